/*
 * Lets the user load a stored private key as the current one. Opening fills two parallel arrays,
 * so a selected row index leads to the id whose record is read, decoded with the login key and set
 * into the environment. A result code ends a handler with a decision; an empty result means
 * nothing was loaded. The handlers share a busy flag, which makes the timer tick stand back while
 * one of them works.
 */
#include "keys/ellky_load1_logic.h"

#include <wx/intl.h>

#include "bignum/longnumber.h"
#include "common/dialog_logic.h"
#include "common/report.h"
#include "keys/key_list_editor.h"
#include "login/keystore.h"

namespace pc = priv_chooser_text;

namespace {
wxString tr(const char* text) { return wxGetTranslation(text); }
}  // namespace

bool ellky_load1_logic::open() {
  if (!guard()) return false;
  busy_scope busy(busy_);
  list_store_names(env_, store_file::priv_names, priv_chooser_list_width, rows_, ids_);
  return true;
}

std::optional<int> ellky_load1_logic::on_load(int sel) {
  busy_scope busy(busy_);
  if (!guard()) return left_code;
  // Past this test the index is in range: with three ids only 0, 1 and 2 get through, and an empty
  // list refuses everything.
  if (sel < 0 || std::size_t(sel) >= ids_.size()) {
    throw_msg(tr(pc::nothing_selected), pc::nothing_selected_seconds);
    return std::nullopt;
  }
  if (!load(ids_[std::size_t(sel)])) return std::nullopt;
  throw_msg(tr(pc::accepted), pc::accepted_seconds);
  return loaded_code;
}

bool ellky_load1_logic::load(const wxString& id) {
  store_env store = store_of(env_);
  priv_record rec;
  record_field missing = record_field::none;
  longnumber d(8, true);
  {
    store_access access(store, store_file::priv_keys, store_access::mode::read_only);
    if (!access.unlocked()) return false;
    const find_result found = find_priv_record(access.path(), id, priv_chooser_find, rec, &missing);
    // Relocked before the outcome is looked at, so none of the returns below needs a relock of its
    // own.
    access.relock();
    if (found == find_result::damaged) return false;  // reported by the finder
    if (found == find_result::not_found || found == find_result::no_file) {
      news_message(tr(pc::not_found));
      return false;
    }
    if (found == find_result::field_missing) {
      news_message(tr(missing == record_field::name     ? pc::name_error
                      : missing == record_field::domain ? pc::domain_error
                                                        : pc::d_error));
      return false;
    }
  }
  if (!decode_stored_d(rec.d_hex, env_.login.login_key, d)) {
    news_message(tr(pc::bad_d));
    return false;
  }
  d.grow(4);
  wxString holder = rec.name;
  holder.Replace("_", " ");
  wxString dom_name = rec.domain;
  wxString key_id = id;
  // A key of another listed domain keeps its own domain name. With an unlisted domain, d is
  // reduced modulo the current order, the current domain's name is taken and the id is marked:
  // "k1" becomes "k1x", and d = 10 with q = 7 becomes 3. The store was opened read-only, so this
  // changes only the key in memory.
  if (dom_name != env_.cur_domain.name) {
    throw_msg(tr(pc::other_domain), pc::other_domain_seconds);
    ell_domain listed;
    if (domlist_fetch(env_.dom_portfolio, listed, dom_name) < 0) {
      throw_msg(tr(pc::adopted), pc::adopted_seconds);
      d.lonumod(env_.cur_domain.q);
      d.grow(4);
      dom_name = env_.cur_domain.name;
      key_id += "x";
    }
  }
  return privky_set(env_.cur_privkey, d, dom_name, key_id, holder) == 1;
}

std::optional<int> ellky_load1_logic::on_tick() {
  if (busy_) return std::nullopt;
  busy_scope busy(busy_);
  throw_msg(tr(pc::timeout), pc::timeout_seconds);
  return left_code;
}
