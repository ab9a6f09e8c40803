/*
 * Connects the dialog's controls to logic_, which makes the decisions. Each button or close
 * handler calls logic_ and gives the dialog_step it returns to apply, which ends the dialog only
 * on close. The constructor opens logic_ first, then builds the controls, and only then binds and
 * fills them, since layout_'s pointers are set by build. If opening gave false, ShowModal returns
 * without showing anything.
 */
#include "app/settings_dialog.h"

#include <wx/dirdlg.h>

const long Settings::ID_BUTTON3 = wxNewId();
const long Settings::ID_STATICTEXT2 = wxNewId();
const long Settings::ID_BUTTON1 = wxNewId();
const long Settings::ID_STATICTEXT1 = wxNewId();
const long Settings::ID_TEXTCTRL1 = wxNewId();
const long Settings::ID_BUTTON2 = wxNewId();
const long Settings::ID_STATICTEXT3 = wxNewId();
const long Settings::ID_TEXTCTRL2 = wxNewId();
const long Settings::ID_BUTTON4 = wxNewId();
const long Settings::ID_STATICTEXT4 = wxNewId();
const long Settings::ID_CHOICE1 = wxNewId();
const long Settings::ID_STATICTEXT5 = wxNewId();
const long Settings::ID_CHOICE2 = wxNewId();

Settings::Settings(wxWindow* parent, wxWindowID id, program_context& ctx,
                   std::function<bool()> check_armed)
    : logic_(ctx, std::move(check_armed)) {
  opened_ = logic_.open();
  // The ids go in by position, so the list must keep the member order of settings_ids; a swapped
  // pair of buttons would send clicks to the wrong handlers.
  layout_.build(this, parent, id,
                {ID_BUTTON3, ID_STATICTEXT2, ID_BUTTON1, ID_STATICTEXT1, ID_TEXTCTRL1, ID_BUTTON2,
                 ID_STATICTEXT3, ID_TEXTCTRL2, ID_BUTTON4, ID_STATICTEXT4, ID_CHOICE1,
                 ID_STATICTEXT5, ID_CHOICE2});
  SetEscapeId(wxID_NONE);
  Bind(wxEVT_BUTTON, &Settings::OnCancel, this, ID_BUTTON3);
  Bind(wxEVT_BUTTON, &Settings::settings_exit, this, ID_BUTTON1);
  Bind(wxEVT_BUTTON, &Settings::sel_sign_dir, this, ID_BUTTON2);
  Bind(wxEVT_BUTTON, &Settings::sel_ciph_dir, this, ID_BUTTON4);
  Bind(wxEVT_CLOSE_WINDOW, &Settings::OnCloseWindow, this);

  // ChangeValue, unlike SetValue, sends no text event, so filling a field does not look like
  // typing.
  layout_.sign_dir->ChangeValue(logic_.sign_field());
  layout_.cipher_dir->ChangeValue(logic_.cipher_field());
  layout_.cipher->SetSelection(logic_.cipher_selection());
  layout_.hash->SetSelection(logic_.hash_selection());
}

Settings::~Settings() = default;

int Settings::ShowModal() {
  if (!opened_) return wxID_CANCEL;
  return wxDialog::ShowModal();
}

void Settings::apply(dialog_step step) {
  if (step != dialog_step::close) return;
  // EndModal is valid only while a modal loop runs; a modeless dialog is just hidden and stays
  // alive for its owner. Accepting also ends with wxID_CANCEL, so callers cannot tell the outcomes
  // apart by it.
  if (IsModal()) {
    EndModal(wxID_CANCEL);
  } else {
    Hide();
  }
}

// A cancelled chooser gives nullopt, which stays distinct from an empty path.
std::optional<wxString> Settings::choose_folder(const wxString& message, const wxString& start) {
  wxDirDialog chooser(this, message, start, wxDD_DEFAULT_STYLE);
  if (chooser.ShowModal() != wxID_OK) return std::nullopt;
  return chooser.GetPath();
}

void Settings::OnCancel(wxCommandEvent&) { apply(logic_.on_cancel()); }
void Settings::OnCloseWindow(wxCloseEvent&) { apply(logic_.on_cancel()); }

void Settings::settings_exit(wxCommandEvent&) {
  apply(logic_.on_accept(layout_.sign_dir->GetValue(), layout_.cipher_dir->GetValue(),
                         layout_.cipher->GetSelection(), layout_.hash->GetSelection()));
}

void Settings::sel_sign_dir(wxCommandEvent&) {
  // The chooser is passed as a callback, so logic_ supplies its message and start folder.
  const dialog_step step = logic_.on_select_sign_dir(
      [this](const wxString& m, const wxString& s) { return choose_folder(m, s); });
  layout_.sign_dir->ChangeValue(logic_.sign_field());
  apply(step);
}

void Settings::sel_ciph_dir(wxCommandEvent&) {
  const dialog_step step = logic_.on_select_ciph_dir(
      [this](const wxString& m, const wxString& s) { return choose_folder(m, s); });
  layout_.cipher_dir->ChangeValue(logic_.cipher_field());
  apply(step);
}
