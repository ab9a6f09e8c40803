/*
 * Carries out the actions of a private key list and answers each with a list_action: refill the
 * list and select a row, end with a code, or, when default-built, neither. Handlers that act on an
 * existing key go through choose first, which records the row and key id in the shared gnupg
 * state; the caller and later steps such as the export read the choice from there.
 */
#include "gnupg/gpg_manag_priv_logic.h"

#include <utility>
#include <wx/intl.h>

#include "common/report.h"
#include "common/store_io.h"
#include "gnupg/gpg_key_ops.h"
#include "gnupg/gpg_keylist.h"

namespace {
constexpr int short_seconds = 1;
constexpr int message_seconds = 2;

}  // namespace

gpg_manag_priv_logic::gpg_manag_priv_logic(key_manager_env env, std::function<int()> make_key)
    : env_(env), make_key_(std::move(make_key)) {}

bool gpg_manag_priv_logic::choose(int row) {
  gnupg_state& st = env_.gpg.state;
  const gpg_key k = priv_key_at(st, row);
  // A row without a key leaves the earlier choice in the state untouched.
  if (!k.present) return false;
  st.gpg_priv_sel = row;
  st.gpg_priv_id = k.kid;
  return true;
}

list_action gpg_manag_priv_logic::open() {
  // An empty list is where a new user starts: "Make new" must be reachable.
  if (get_privkeylist(env_.gpg) >= 0) return list_action::refill_with(wxNOT_FOUND);
  // Reached for a negative count only; zero keys still opens the list.
  return list_action::end_with(wxID_CANCEL);
}

list_action gpg_manag_priv_logic::on_use(int row) {
  choose(row);
  return list_action::end_with(chose_key);
}

list_action gpg_manag_priv_logic::on_select_sign(int row) {
  if (!choose(row)) {
    throw_msg(wxGetTranslation("nothing selected!"), message_seconds);
    return {};
  }
  return list_action::end_with(chose_key);
}

list_action gpg_manag_priv_logic::on_delete(int row) {
  if (!choose(row)) {
    throw_msg(wxGetTranslation("No key selected!"), short_seconds);
    return {};
  }
  // The fingerprint is copied out before the deletion, since the list is read again afterwards and
  // the row may then stand for another key.
  const wxString fpr = priv_key_at(env_.gpg.state, row).fpr;
  if (!gpg_delete_priv(env_.gpg, fpr)) return {};
  if (get_privkeylist(env_.gpg) > 0) return list_action::refill_with(0);
  news_message(wxGetTranslation("error in Delete Key,\n should not occur?!?"));
  return {};
}

list_action gpg_manag_priv_logic::on_export(int row) {
  if (!choose(row)) {
    throw_msg(wxGetTranslation("No key selected!"), short_seconds);
    return {};
  }
  const gpg_key k = priv_key_at(env_.gpg.state, row);
  const wxString path = choose_path(env_, export_request(env_.key_tray_dir, k.line));
  // An empty path means that no file was chosen, so nothing is exported or reported.
  if (path.empty()) return {};
  report_export(gpg_export_priv(env_.gpg, path, env_.gpg.state.gpg_priv_id),
                wxGetTranslation("Private key not exported"));
  return {};
}

list_action gpg_manag_priv_logic::on_import() {
  const wxString path = choose_path(
      env_,
      key_file_request(wxGetTranslation("Select a private key file"), env_.key_tray_dir, "asc|"));
  if (path.empty() || !store_io::exists(path)) return {};
  bool already = false;
  if (gpg_import_priv(env_.gpg, path, &already))
    return list_action::refill_with(int(lines().size()) - 1);
  // A key that was there already is no failure, so that case gets no "Import failed!".
  if (!already) throw_msg(wxGetTranslation("Import failed!"), message_seconds);
  return {};
}

list_action gpg_manag_priv_logic::on_make_new() {
  // An empty std::function would throw when called, hence the test first; a result other than 1
  // leaves the list as it is.
  if (!make_key_ || make_key_() != 1) return {};
  if (get_privkeylist(env_.gpg) > 0) return list_action::refill_with(0);
  news_message(wxGetTranslation("error in Make Key,\n should not occur?!?"));
  return {};
}
