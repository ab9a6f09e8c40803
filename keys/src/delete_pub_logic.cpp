#include "keys/delete_pub_logic.h"

#include <algorithm>
#include <vector>

#include <wx/intl.h>

#include "common/dialog_logic.h"
#include "common/report.h"
#include "keys/key_loaders.h"
#include "keys/load_save_pub_logic.h"
#include "keys/pell_writer.h"
#include "keys/pub_store.h"
#include "login/keystore.h"

namespace edt = editor_text;
namespace et = entry_text;

namespace {
wxString tr(const char* text) { return wxGetTranslation(text); }
}  // namespace

bool delete_pub_logic::selected(int sel) const {
  if (sel >= 0 && std::size_t(sel) < key_ids_.size()) return true;
  throw_msg(tr(edt::nothing_selected), edt::nothing_selected_seconds);
  return false;
}

int delete_pub_logic::record_of_row(const keylist& list, const wxString& id, int position) {
  if (position >= 0 && std::size_t(position) < list.size() &&
      list[std::size_t(position)]->id == id)
    return position;
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i]->id == id) return int(i);
  news_message(tr(edt::not_found));
  return -1;
}

std::optional<int> delete_pub_logic::row_action(int sel, const row_work& work,
                                                const char* question) {
  idle_count_ = 0;
  busy_scope busy(nostop_);
  if (!guard()) return cancel_code;
  if (!selected(sel)) return std::nullopt;
  if (question != nullptr &&
      ask_yes_no(wxString::Format(tr(question), key_ids_[std::size_t(sel)],
                                  holders_[std::size_t(sel)])) != 1)
    return std::nullopt;
  pub_rewrite rw(env_);
  if (!rw.read(nostop_ != 0)) return std::nullopt;
  return work(rw, key_ids_[std::size_t(sel)]);
}

std::optional<int> delete_pub_logic::on_delete(int sel) {
  // A deleted key is gone for good: asked before the store is opened.
  return row_action(
      sel, [&](pub_rewrite& rw, const wxString& id) { return remove(rw, sel, id); },
      edt::delete_question);
}

std::optional<int> delete_pub_logic::remove(pub_rewrite& rw, int sel, const wxString& id) {
  keylist& list = rw.list();
  const int at = record_of_row(list, id, sel);
  if (at < 0) return std::nullopt;
  std::unique_ptr<ell_pubkey> gone = std::move(list[std::size_t(at)]);
  list.erase(list.begin() + at);
  if (!rw.store()) return std::nullopt;
  if (gone->id == env_.cur_pubkey.id) {
    if (list.empty())
      throw_msg(tr(edt::messed_up), edt::messed_up_seconds);
    else
      pubky_copy(env_.cur_pubkey, list.front().get());
  }
  pubky_free(*gone);
  return changed_code;
}

std::optional<int> delete_pub_logic::on_export(int sel, const save_chooser& choose) {
  // The key list is read from work copies; nothing is written back, since
  // the export leaves the store as it is.
  return row_action(sel, [&](pub_rewrite& rw, const wxString& id) -> std::optional<int> {
    const int at = record_of_row(rw.list(), id, sel);
    if (at < 0) return std::nullopt;
    ell_pubkey& k = *rw.list()[std::size_t(at)];
    const wxString path = choose ? choose(k.id + ".pell") : wxString();
    write_pell(path, {k.id, k.holder, k.dom_name, coordinate_hex(k.Q.x), coordinate_hex(k.Q.y)});
    return std::nullopt;
  });
}

std::optional<int> delete_pub_logic::on_import(const open_chooser& choose) {
  idle_count_ = 0;
  busy_scope busy(nostop_);
  if (!guard()) return cancel_code;
  const wxString path = choose ? choose() : wxString();
  if (path.empty()) {
    keys_message(tr(edt::no_importfile));
    return std::nullopt;
  }
  ell_pubkey key;
  pubky_init_trivial(key, env_.cur_domain);
  if (!read_pell(key, path)) {
    keys_message(tr(edt::invalid_importfile));
    return std::nullopt;
  }
  if (!domlist_has(env_.dom_portfolio, key.dom_name)) {
    keys_message(tr(edt::domain_unknown));
    return std::nullopt;
  }
  ell_domain dom;
  domlist_fetch(env_.dom_portfolio, dom, key.dom_name);
  if (!ellpt_on_curve(key.Q, dom)) {
    keys_message(tr(edt::off_curve));
    return std::nullopt;
  }
  if (key.Q.inf) {
    keys_message(tr(edt::neutral));
    return std::nullopt;
  }
  if (!accept_pubky(env_, key, true)) {
    throw_msg(tr(et::invalid), et::invalid_seconds);
    return std::nullopt;
  }
  if (!pub_values_fit(key.id, key.holder, key.dom_name, coordinate_hex(key.Q.x),
                      coordinate_hex(key.Q.y)))
    return std::nullopt;
  store_env store = store_of(env_);
  if (!check_pub_key_id(store, key.id, false)) {
    news_message(key.id + tr(et::pub_in_use));
    return std::nullopt;
  }
  if (!check_priv_key_id(store, key.id, false)) {
    throw_msg(key.id + tr(et::priv_in_use), et::priv_in_use_seconds);
    return std::nullopt;
  }
  if (!append_pub_key(env_, key.id, key.holder, key.dom_name, coordinate_hex(key.Q.x),
                      coordinate_hex(key.Q.y)))
    return std::nullopt;
  return changed_code;
}

std::optional<int> delete_pub_logic::move(int sel, move_kind kind) {
  return row_action(sel, [&](pub_rewrite& rw, const wxString& id) { return reorder(rw, id, kind); });
}

std::optional<int> delete_pub_logic::reorder(pub_rewrite& rw, const wxString& id, move_kind kind) {
  keylist& list = rw.list();
  if (list.size() <= 1) return std::nullopt;
  const int at = record_of_row(list, id, -1);
  if (at < 0) return std::nullopt;
  const std::size_t i = std::size_t(at), last = list.size() - 1;
  const bool up = kind == move_kind::up || kind == move_kind::top;
  if (up && i == 0) {
    news_message(tr(edt::on_top));
    return std::nullopt;
  }
  if (!up && i == last) {
    news_message(tr(edt::on_bottom));
    return std::nullopt;
  }
  switch (kind) {
    case move_kind::up: std::swap(list[i - 1], list[i]); break;
    case move_kind::down: std::swap(list[i], list[i + 1]); break;
    case move_kind::top: std::rotate(list.begin(), list.begin() + at, list.begin() + at + 1); break;
    case move_kind::bottom: std::rotate(list.begin() + at, list.begin() + at + 1, list.end()); break;
  }
  if (!rw.store()) return std::nullopt;
  return changed_code;
}
