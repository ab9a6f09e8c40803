/*
 * Joins the private-key list editor's window to its logic: the constructor opens the logic, builds
 * the controls, then binds each button to a lambda whose answer the base class passes to finish().
 */
#include "keys/del_imp_priv.h"

#include <wx/intl.h>

#include "keys/key_transfer_ports.h"
#include "keys/priv_import.h"

const long Del_imp_priv::ID_BUTTON2 = wxNewId();
const long Del_imp_priv::ID_STATICTEXT2 = wxNewId();
const long Del_imp_priv::ID_STATICTEXT1 = wxNewId();
const long Del_imp_priv::ID_BUTTON1 = wxNewId();
const long Del_imp_priv::ID_LISTBOX1 = wxNewId();
const long Del_imp_priv::ID_BUTTON3 = wxNewId();
const long Del_imp_priv::ID_TIMER1 = wxNewId();

Del_imp_priv::Del_imp_priv(wxWindow* parent, keys_env& env, std::function<bool()> check_armed,
                           wxWindowID id)
    : timed_list_dialog(wxID_CANCEL), env_(env), logic_(env, std::move(check_armed)) {
  const bool opened = logic_.open();
  layout_.build(this, parent, id,
                {ID_BUTTON2, ID_STATICTEXT2, ID_STATICTEXT1, ID_BUTTON1, ID_LISTBOX1, ID_BUTTON3});
  on(wxEVT_BUTTON, ID_BUTTON2, [this] { return logic_.on_exit(); });
  // GetSelection() gives wxNOT_FOUND (-1) when no row is marked, and that value goes to
  // on_delete() as it is.
  on(wxEVT_BUTTON, ID_BUTTON1, [this] { return logic_.on_delete(layout_.list->GetSelection()); });
  on(wxEVT_BUTTON, ID_BUTTON3, [this] { return import_key(); });
  start(opened, layout_.list, logic_.rows(), ID_TIMER1, del_imp_priv_logic::timer_ms,
        [this] { return logic_.on_timer(); });
}

Del_imp_priv::answer Del_imp_priv::import_key() {
  return logic_.on_import([this] {
    // A set choose_file_ takes the place of the file chooser; a cancelled chooser gives "", which
    // still reaches import_priv_key().
    const wxString path =
        choose_file_ ? choose_file_() : choose_import_file(this, env_.key_tray_dir);
    return import_priv_key(env_, path, toolkit_passphrase(this));
  });
}
