/*
 * Lets the user choose a stored public key and copies it into the caller's target. Opening fills
 * the rows and their ids, and a selection is turned into an id whose record is read, parsed and
 * checked against its domain's curve before the copy. A failed load gives an empty result, so
 * another row can be tried, while success, timeout and a failed armed check give the close code.
 * The busy flag keeps a tick from interrupting a handler.
 */
#include "keys/load_ell_key_logic.h"

#include <wx/intl.h>

#include "common/dialog_logic.h"
#include "common/report.h"
#include "keys/key_list_editor.h"
#include "keys/key_loaders.h"
#include "login/keystore.h"

namespace ct = chooser_text;
namespace lt = loader_text;

namespace {
wxString tr(const char* text) { return wxGetTranslation(text); }
}  // namespace

bool load_ell_key_logic::open() {
  // The armed check is optional: without one installed the chooser opens regardless.
  if (check_armed_ && !check_armed_()) return false;
  busy_scope busy(busy_);
  list_store_names(env_, store_file::pub_names, pub_chooser_list_width, rows_, ids_);
  return true;
}

std::optional<int> load_ell_key_logic::on_load(int sel) {
  busy_scope busy(busy_);
  if (check_armed_ && !check_armed_()) return close_code;
  // Covers no selection as well as a row beyond the list, so the lookup below cannot run out of
  // range.
  if (sel < 0 || std::size_t(sel) >= ids_.size()) {
    throw_msg(tr(ct::nothing_selected), ct::nothing_selected_seconds);
    return std::nullopt;
  }
  if (!load(ids_[std::size_t(sel)])) return std::nullopt;
  throw_msg(tr(ct::accepted), ct::accepted_seconds);
  return close_code;
}

// The target is written only by the final copy; each earlier exit leaves its key unchanged.
bool load_ell_key_logic::load(const wxString& id) {
  store_env store = store_of(env_);
  pub_record rec;
  record_field missing = record_field::none;
  ell_pubkey local;
  {
    store_access access(store, store_file::pub_keys, store_access::mode::read_only, false);
    if (!access.unlocked()) {
      throw_msg(tr(ct::unlock_failed), ct::unlock_failed_seconds);
      return false;
    }
    const find_result found = find_pub_record(access.path(), id, pub_chooser_find, rec, &missing);
    // The record is in rec by now, so the store can be relocked ahead of the parsing and all
    // messages.
    access.relock();
    if (found == find_result::damaged) return false;  // reported by the finder
    if (found == find_result::not_found || found == find_result::no_file) {
      news_message(tr(ct::not_found));
      return false;
    }
    // A missing y is let through for the moment: x is parsed first, so that a malformed x is
    // reported before an absent y.
    if (found == find_result::field_missing && missing != record_field::y) {
      news_message(tr(field_read_error(missing)));
      return false;
    }
    if (!parse_coordinate(local.Q.x, rec.x_hex)) {
      news_message(tr(lt::ax_parse));
      return false;
    }
    if (found == find_result::field_missing) {
      news_message(tr(lt::ay_error));
      return false;
    }
  }
  if (!parse_coordinate(local.Q.y, rec.y_hex)) {
    news_message(tr(lt::ay_parse));
    return false;
  }
  // Only x and y are read: the flag of the point stays the target's.
  local.Q.inf = target_.Q.inf;
  local.id = id;
  local.holder = rec.name;
  local.dom_name = rec.domain;
  // Needed up to the curve test, as the domain pointer may refer to it.
  ell_domain scratch;
  const ell_domain* dom = key_domain(env_, local.dom_name, scratch);
  if (dom == nullptr) {
    news_message(tr(ct::unknown_domain));
    return false;
  }
  if (!ellpt_on_curve(local.Q, *dom)) {
    keys_message(tr(lt::incompatible));
    return false;
  }
  if (local.Q.inf) {
    keys_message(tr(ct::neutral));
    return false;
  }
  return pubky_copy(target_, &local) == 1;
}

std::optional<int> load_ell_key_logic::on_tick() {
  // A tick that comes during a load or an open message of another handler is dropped, not
  // postponed.
  if (busy_) return std::nullopt;
  busy_scope busy(busy_);
  throw_msg(tr(ct::timeout), ct::timeout_seconds);
  return close_code;
}
