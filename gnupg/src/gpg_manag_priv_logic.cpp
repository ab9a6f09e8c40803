#include "gnupg/gpg_manag_priv_logic.h"

#include <utility>
#include <wx/intl.h>

#include "common/report.h"
#include "common/store_io.h"
#include "gnupg/gpg_key_ops.h"
#include "gnupg/gpg_keylist.h"

namespace {
constexpr int empty_seconds = 3;
constexpr int short_seconds = 1;
constexpr int message_seconds = 2;

list_action refill(int select) {
  list_action a;
  a.refill = true;
  a.select = select;
  return a;
}

list_action end_with(int code) {
  list_action a;
  a.end = true;
  a.code = code;
  return a;
}
}  // namespace

gpg_manag_priv_logic::gpg_manag_priv_logic(key_manager_env env, std::function<int()> make_key)
    : env_(env), make_key_(std::move(make_key)) {}

bool gpg_manag_priv_logic::choose(int row) {
  gnupg_state& st = env_.gpg.state;
  const gpg_key k = priv_key_at(st, row);
  if (!k.present) return false;
  st.gpg_priv_sel = row;
  st.gpg_priv_id = k.kid;
  return true;
}

list_action gpg_manag_priv_logic::open() {
  if (get_privkeylist(env_.gpg) > 0) return refill(wxNOT_FOUND);
  throw_msg(wxGetTranslation("No private Key present!\nPlease Create one using GnuPG directly "
                             "first.\nAborting!"),
            empty_seconds);
  return end_with(wxID_CANCEL);
}

list_action gpg_manag_priv_logic::on_use(int row) {
  choose(row);
  return end_with(chose_key);
}

list_action gpg_manag_priv_logic::on_select_sign(int row) {
  if (!choose(row)) {
    throw_msg(wxGetTranslation("nothing selected!"), message_seconds);
    return {};
  }
  return end_with(chose_key);
}

list_action gpg_manag_priv_logic::on_delete(int row) {
  if (!choose(row)) {
    throw_msg(wxGetTranslation("No key selected!"), short_seconds);
    return {};
  }
  const wxString fpr = priv_key_at(env_.gpg.state, row).fpr;
  if (!gpg_delete_priv(env_.gpg, fpr)) return {};
  if (get_privkeylist(env_.gpg) > 0) return refill(0);
  news_message(wxGetTranslation("error in Delete Key,\n should not occur?!?"));
  return {};
}

list_action gpg_manag_priv_logic::on_export(int row) {
  if (!choose(row)) {
    throw_msg(wxGetTranslation("No key selected!"), short_seconds);
    return {};
  }
  const gpg_key k = priv_key_at(env_.gpg.state, row);
  file_request req;
  req.message = wxGetTranslation("select output filename");
  req.folder = env_.key_tray_dir;
  req.name = export_file_name(k.line);
  req.extension = "asc";
  req.filter = wxGetTranslation("asc files (*.asc)|*.asc|All files (*.*)|*.*");
  req.save = true;
  const wxString path = env_.choose_file ? env_.choose_file(req) : wxString();
  if (path.empty()) return {};
  switch (gpg_export_priv(env_.gpg, path, env_.gpg.state.gpg_priv_id)) {
    case export_outcome::done:
      break;
    case export_outcome::empty:
      throw_msg(wxGetTranslation("Private key not exported"), short_seconds);
      break;
    case export_outcome::failed:
      throw_msg(wxGetTranslation("Warning:no export!"), message_seconds);
      break;
  }
  return {};
}

list_action gpg_manag_priv_logic::on_import() {
  file_request req;
  req.message = wxGetTranslation("Select a private key file");
  req.folder = env_.key_tray_dir;
  req.extension = "asc|";
  req.filter = wxGetTranslation("asc file (*.asc)|*.asc|all files(*.*)|*.*");
  const wxString path = env_.choose_file ? env_.choose_file(req) : wxString();
  if (path.empty() || !store_io::exists(path)) return {};
  if (gpg_import_priv(env_.gpg, path)) return refill(int(lines().size()) - 1);
  throw_msg(wxGetTranslation("Import failed!"), message_seconds);
  return {};
}

list_action gpg_manag_priv_logic::on_make_new() {
  if (!make_key_ || make_key_() != 1) return {};
  if (get_privkeylist(env_.gpg) > 0) return refill(0);
  news_message(wxGetTranslation("error in Make Key,\n should not occur?!?"));
  return {};
}
