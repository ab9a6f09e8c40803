/*
 * Joins the public-key list editor's window to its logic. The constructor opens the logic, builds
 * the controls and binds each button to a lambda; the base class passes the answer to finish(),
 * which closes the dialog when it holds a code. Import and export hand the logic a callback that
 * shows the file chooser, so the logic settles whether and when the user is asked.
 */
#include "keys/delete_pub.h"

#include <wx/filedlg.h>
#include <wx/intl.h>

const long DeletePubEllky::ID_BUTTON2 = wxNewId();
const long DeletePubEllky::ID_STATICTEXT1 = wxNewId();
const long DeletePubEllky::ID_STATICTEXT3 = wxNewId();
const long DeletePubEllky::ID_EXP_BUTTON = wxNewId();
const long DeletePubEllky::ID_BUTTON3 = wxNewId();
const long DeletePubEllky::ID_BUTTON5 = wxNewId();
const long DeletePubEllky::ID_BUTTON4 = wxNewId();
const long DeletePubEllky::ID_BUTTON6 = wxNewId();
const long DeletePubEllky::ID_BUTTON7 = wxNewId();
const long DeletePubEllky::ID_BUTTON1 = wxNewId();
const long DeletePubEllky::ID_LISTBOX1 = wxNewId();
const long DeletePubEllky::ID_TIMER1 = wxNewId();

// The position and size go unused: build() creates the dialog at the default position and fits it
// to its grid.
DeletePubEllky::DeletePubEllky(wxWindow* parent, keys_env& env,
                               std::function<bool()> check_armed, wxWindowID id, const wxPoint&,
                               const wxSize&)
    : timed_list_dialog(wxID_CANCEL), env_(env), logic_(env, std::move(check_armed)) {
  const bool opened = logic_.open();
  layout_.build(this, parent, id,
                {ID_BUTTON2, ID_STATICTEXT1, ID_STATICTEXT3, ID_EXP_BUTTON, ID_BUTTON3,
                 ID_BUTTON5, ID_BUTTON4, ID_BUTTON6, ID_BUTTON7, ID_BUTTON1, ID_LISTBOX1});
  on(wxEVT_BUTTON, ID_BUTTON2, [this] { return logic_.on_exit(); });
  on(wxEVT_BUTTON, ID_EXP_BUTTON, [this] { return export_pell(); });
  on(wxEVT_BUTTON, ID_BUTTON3, [this] { return import_pell(); });
  // Nothing here refreshes the list after a move: start() inserts the rows once, so a new order
  // shows only in an editor opened afresh.
  on(wxEVT_BUTTON, ID_BUTTON5, [this] { return logic_.on_move_down(selection()); });
  on(wxEVT_BUTTON, ID_BUTTON4, [this] { return logic_.on_move_up(selection()); });
  on(wxEVT_BUTTON, ID_BUTTON6, [this] { return logic_.on_move_bottom(selection()); });
  on(wxEVT_BUTTON, ID_BUTTON7, [this] { return logic_.on_move_top(selection()); });
  on(wxEVT_BUTTON, ID_BUTTON1, [this] { return logic_.on_delete(selection()); });
  start(opened, layout_.list, logic_.rows(), ID_TIMER1, delete_pub_logic::timer_ms,
        [this] { return logic_.on_timer(); });
}

DeletePubEllky::answer DeletePubEllky::import_pell() {
  return logic_.on_import([this] {
    return wxFileSelector(_("Choose a file to import"), env_.key_tray_dir, wxEmptyString,
                          "pell|", "regular pell|*.pell|anyfile|*", wxFD_OPEN, this);
  });
}

DeletePubEllky::answer DeletePubEllky::export_pell() {
  // The selection is read before on_export() runs, so the logic gets the row marked at the click,
  // or wxNOT_FOUND (-1) for none.
  return logic_.on_export(selection(), [this](const wxString& proposed) {
    return wxFileSelector(_("Filename for export, please leave \".pell\" extension."),
                          env_.key_tray_dir, proposed, ".pell", "*.pell",
                          wxFD_SAVE | wxFD_OVERWRITE_PROMPT, this);
  });
}
