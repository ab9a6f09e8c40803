/*
 * Carries out the actions of the public key list, each answering with a list_action that tells the
 * window whether to refill, select or end. Handlers that work on a row pass it to choose, which
 * puts the key's id into the shared gpg state, and the gpg operations take the id from there. open
 * comes before on_tick, because it sets the flag that on_tick reads.
 */
#include "gnupg/gpg_add_pub_logic.h"

#include <wx/intl.h>

#include "common/report.h"
#include "common/store_io.h"
#include "gnupg/gpg_key_ops.h"
#include "gnupg/gpg_keylist.h"

namespace {
constexpr int empty_seconds = 3;
constexpr int short_seconds = 1;
constexpr int message_seconds = 2;


void no_key_selected() { throw_msg(wxGetTranslation("No key selected!"), short_seconds); }
}  // namespace

// A row without a key leaves the earlier selection in the state as it was and gives false; delete,
// export and sign then stop with a notice.
bool gpg_add_pub_logic::choose(int row) {
  gnupg_state& st = env_.gpg.state;
  const gpg_key k = pub_key_at(st, row);
  if (!k.present) return false;
  st.gpg_pub_sel = row;
  st.gpg_pub_id = k.kid;
  return true;
}

list_action gpg_add_pub_logic::open() {
  close_pending_ = false;
  if (get_pubkeylist(env_.gpg) > 0) return list_action::refill_with(wxNOT_FOUND);
  throw_msg(wxGetTranslation("No public key present!\nPlease create a first one using GnuPG "
                             "directly.\nAborting!"),
            empty_seconds);
  // An empty list does not end the window here: open answers with no action, and the next on_tick
  // ends it with closed_empty.
  close_pending_ = true;
  return {};
}

list_action gpg_add_pub_logic::on_tick() const {
  return close_pending_ ? list_action::end_with(closed_empty) : list_action{};
}

list_action gpg_add_pub_logic::on_use(int row) {
  choose(row);
  return list_action::end_with(chose_key);
}

list_action gpg_add_pub_logic::on_import() {
  const wxString path = choose_path(
      env_, key_file_request(wxGetTranslation("Select a public key file"), env_.key_tray_dir, ""));
  if (path.empty()) return {};
  if (!store_io::exists(path)) {
    throw_msg(wxGetTranslation("Public-key-file does not exist"), message_seconds);
    return {};
  }
  bool already = false;
  // After an import the last row is selected: 5 display lines give row 4.
  if (gpg_import_pub(env_.gpg, path, &already))
    return list_action::refill_with(int(lines().size()) - 1);
  // The flag filled by the import tells a case that needs no failure notice from a real failure.
  if (!already) throw_msg(wxGetTranslation("Import failed!"), message_seconds);
  return {};
}

list_action gpg_add_pub_logic::on_import_text(const wxArrayString& text) {
  bool already = false;
  if (gpg_import_key_text(env_.gpg, text, &already))
    return list_action::refill_with(int(lines().size()) - 1);
  // A text refused for its length has had its own message; gpg never ran.
  if (text.size() <= gpg_text_line_limit && !already)
    throw_msg(wxGetTranslation("Import failed!"), message_seconds);
  return {};
}

list_action gpg_add_pub_logic::on_delete(int row) {
  if (!choose(row)) {
    no_key_selected();
    return {};
  }
  if (!gpg_delete_pub(env_.gpg, env_.gpg.state.gpg_pub_id)) return {};
  // The list is read again because the rows have shifted, and no row is selected afterwards.
  if (get_pubkeylist(env_.gpg) > 0) return list_action::refill_with(wxNOT_FOUND);
  news_message(wxGetTranslation("error in Delete Key,\n should not occur?!?"));
  return {};
}

list_action gpg_add_pub_logic::on_export(int row) {
  if (!choose(row)) {
    no_key_selected();
    return {};
  }
  const wxString path =
      choose_path(env_, export_request(env_.key_tray_dir, pub_key_at(env_.gpg.state, row).line));
  // An empty path means the user cancelled or the env has no chooser; the export then ends without
  // a notice.
  if (path.empty()) return {};
  report_export(gpg_export_pub(env_.gpg, path, env_.gpg.state.gpg_pub_id),
                wxGetTranslation("Public key not exported"));
  return {};
}

list_action gpg_add_pub_logic::on_sign(int row) {
  if (!choose(row)) {
    no_key_selected();
    return {};
  }
  if (gpg_sign_key(env_.gpg, env_.gpg.state.gpg_pub_id)) {
    throw_msg(wxGetTranslation("Public key signed"), short_seconds);
  } else {
    throw_msg(wxGetTranslation("Public key not signed!"), message_seconds);
  }
  return {};
}
