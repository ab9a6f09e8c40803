/*
 * Shows a question and turns a button press or the close box into the dialog's end. Each handler
 * asks the logic object for a code and hands it to finish, which ends the run.
 */
#include "common/ask_dialog.h"

const long AskDialog::ID_TEXTCTRL1 = wxNewId();
const long AskDialog::ID_OK = wxNewId();
const long AskDialog::ID_CANCEL = wxNewId();

AskDialog::AskDialog(wxWindow* parent, const wxString& text) {
  layout_.build(this, parent, ID_TEXTCTRL1, ID_OK, ID_CANCEL);
  SetEscapeId(wxID_NONE);

  Bind(wxEVT_BUTTON, &AskDialog::OnOk, this, ID_OK);
  Bind(wxEVT_BUTTON, &AskDialog::OnNo, this, ID_CANCEL);
  Bind(wxEVT_CLOSE_WINDOW, &AskDialog::OnClose, this);

  layout_.question->SetValue(text);
  layout_.fit(this, text);
}

AskDialog::~AskDialog() = default;

void AskDialog::finish(std::optional<int> code) {
  // An empty optional means that the event does not end the dialog.
  if (!code) return;
  // EndModal belongs to a running ShowModal; a dialog shown without one is hidden and keeps the
  // code.
  if (IsModal()) {
    EndModal(*code);
  } else {
    SetReturnCode(*code);
    Hide();
  }
}

void AskDialog::OnOk(wxCommandEvent&) { finish(logic_.on_ok()); }
void AskDialog::OnNo(wxCommandEvent&) { finish(logic_.on_no()); }
void AskDialog::OnClose(wxCloseEvent&) { finish(logic_.on_close()); }
