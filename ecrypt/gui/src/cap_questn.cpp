#include "ecrypt/cap_questn.h"

#include <wx/intl.h>
#include <wx/sizer.h>

const long Cap_Questn::ID_BUTTON1 = wxNewId();
const long Cap_Questn::ID_STATICTEXT1 = wxNewId();
const long Cap_Questn::ID_BUTTON2 = wxNewId();
const long Cap_Questn::ID_TEXTCTRL1 = wxNewId();
const long Cap_Questn::ID_CHECKBOX1 = wxNewId();

Cap_Questn::Cap_Questn(wxWindow* parent, wxString* text, bool* legacy, wxWindowID id)
    : text_(text), legacy_(legacy), capq_timer_(this) {
  ui_.build(this, parent, id, {ID_BUTTON1, ID_STATICTEXT1, ID_BUTTON2, ID_TEXTCTRL1, ID_CHECKBOX1});
  ui_.key->SetValue(*text_);
  Connect(ID_BUTTON1, wxEVT_COMMAND_BUTTON_CLICKED, wxCommandEventHandler(Cap_Questn::OnAbort));
  Connect(ID_BUTTON2, wxEVT_COMMAND_BUTTON_CLICKED,
          wxCommandEventHandler(Cap_Questn::OnDoCapped));
  Connect(ID_TEXTCTRL1, wxEVT_COMMAND_TEXT_ENTER, wxCommandEventHandler(Cap_Questn::OnDoCapped));
  // Escape ends the question like the close box (no cancel button to press).
  Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& e) {
    if (e.GetKeyCode() == WXK_ESCAPE && IsModal())
      EndModal(wxID_CANCEL);
    else
      e.Skip();
  });
  ui_.hint->SetLabel(_("Replace \"intrinsic\" by Password for extrinsic Capping"));
  GetSizer()->Fit(this);
  // The key field has the focus, its preset selected, so typing replaces
  // it and Enter answers with what was typed (never "Abort" by accident).
  // The toolkit picks its own first focus when the window appears: the
  // field takes it back once the dialog is up.
  SetDefaultItem(ui_.capped);
  Bind(wxEVT_INIT_DIALOG, [this](wxInitDialogEvent& e) {
    e.Skip();
    CallAfter([this] {
      ui_.key->SetFocus();
      ui_.key->SelectAll();
    });
  });
}

Cap_Questn::~Cap_Questn() {
  // The field held the key: leave nothing of it in the control.
  if (ui_.key) ui_.key->ChangeValue(wxString(wxUniChar(' '), ui_.key->GetValue().length()));
}

void Cap_Questn::OnDoCapped(wxCommandEvent&) {
  *text_ = ui_.key->GetLineText(0);
  *legacy_ = ui_.legacy->GetValue();
  EndModal(1);
}

void Cap_Questn::OnAbort(wxCommandEvent&) {
  text_->clear();
  EndModal(0);
}

int ask_cap_key(wxWindow* parent, wxString& text, bool& legacy) {
  Cap_Questn q(parent, &text, &legacy);
  return q.ShowModal();
}
