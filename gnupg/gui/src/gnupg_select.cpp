/*
 * Connects the version choice's controls to its logic: the constructor builds them and takes
 * labels and preselection from the logic, a pick may be corrected by it, and OK and Cancel end the
 * dialog with the code it returns.
 */
#include "gnupg/gnupg_select.h"

#include "login/pw_request.h"

const long gnupg_select::ID_STATICTEXT1 = wxNewId();
const long gnupg_select::ID_CHOICE1 = wxNewId();
const long gnupg_select::ID_BUTTON1 = wxNewId();
const long gnupg_select::ID_BUTTON2 = wxNewId();

gnupg_select::gnupg_select(gpg_env& env, wxWindow* parent, wxWindowID id, const wxPoint& pos,
                           const wxSize& size)
    : logic_(env) {
  layout_.build(this, parent, id, pos, size, {ID_STATICTEXT1, ID_CHOICE1, ID_BUTTON1, ID_BUTTON2});
  // Must follow build(), which appends the entries that SetString relabels here.
  layout_.choice->SetString(gnupg_select_logic::entry_gpg,
                            logic_.label(gnupg_select_logic::entry_gpg));
  layout_.choice->SetString(gnupg_select_logic::entry_gpg2,
                            logic_.label(gnupg_select_logic::entry_gpg2));
  layout_.choice->SetSelection(logic_.preselected());
  Bind(wxEVT_CHOICE, &gnupg_select::gnupg_select_pick, this, ID_CHOICE1);
  Bind(wxEVT_BUTTON, &gnupg_select::gnupg_select_ok, this, ID_BUTTON1);
  Bind(wxEVT_BUTTON, &gnupg_select::gnupg_select_cancel, this, ID_BUTTON2);
}

gnupg_select::~gnupg_select() = default;

void gnupg_select::gnupg_select_pick(wxCommandEvent&) {
  const int picked = layout_.choice->GetSelection();
  if (picked == wxNOT_FOUND) return;
  // The logic may answer with a different entry than the one picked. SetSelection sends no choice
  // event, so the correction does not come back here.
  const int shown = logic_.on_pick(picked);
  if (shown != picked) layout_.choice->SetSelection(shown);
}

void gnupg_select::gnupg_select_ok(wxCommandEvent&) {
  const int picked = layout_.choice->GetSelection();
  finish(logic_.on_ok(picked == wxNOT_FOUND ? gnupg_select_logic::no_entry : picked));
}

void gnupg_select::gnupg_select_cancel(wxCommandEvent&) { finish(logic_.on_cancel()); }

void gnupg_select::finish(int code) {
  // EndModal is only valid while ShowModal runs; otherwise the code is stored and the window
  // merely hidden.
  if (IsModal()) {
    EndModal(code);
  } else {
    SetReturnCode(code);
    Hide();
  }
}

void show_gpg_prompt(const wxString& prompt, wxString& result) {
  pw_request dialog(nullptr, prompt, &result);
  dialog.ShowModal();
}
