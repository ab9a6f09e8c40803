/*
 * Puts the password tool's window in front of its logic object, with fields_ as the one state the
 * two share. Most buttons go through run, which fills fields_ from the controls, calls one logic
 * method and writes path, salt and key back. Choosing or dropping a file bypasses run and touches
 * only the path. The constructor depends on its order: the controls must exist before they are
 * filled, and the salt it shows is whatever the logic's construction left in fields_.
 */
#include "symmetric/advancd_symm.h"

#include <wx/filedlg.h>
#include <wx/intl.h>

#include "common/ask_input.h"
#include "common/file_drop.h"
#include "login/mylogin_env.h"

const long advancd_symm::ID_BUTTON1 = wxNewId();
const long advancd_symm::ID_STATICTEXT1 = wxNewId();
const long advancd_symm::ID_STATICTEXT2 = wxNewId();
const long advancd_symm::ID_TEXTCTRL1 = wxNewId();
const long advancd_symm::ID_BUTTON3 = wxNewId();
const long advancd_symm::ID_STATICTEXT7 = wxNewId();
const long advancd_symm::ID_TEXTCTRL4 = wxNewId();
const long advancd_symm::ID_LEGACY_BOX = wxNewId();
const long advancd_symm::ID_STATICTEXT8 = wxNewId();
const long advancd_symm::ID_TEXTCTRL5 = wxNewId();
const long advancd_symm::ID_BUTTON7 = wxNewId();
const long advancd_symm::ID_STATICTEXT3 = wxNewId();
const long advancd_symm::ID_TEXTCTRL2 = wxNewId();
const long advancd_symm::ID_BUTTON4 = wxNewId();
const long advancd_symm::ID_STATICTEXT4 = wxNewId();
const long advancd_symm::ID_SPINCTRL1 = wxNewId();
const long advancd_symm::ID_STATICTEXT5 = wxNewId();
const long advancd_symm::ID_CHOICE1 = wxNewId();
const long advancd_symm::ID_STATICTEXT6 = wxNewId();
const long advancd_symm::ID_PLSC = wxNewId();
const long advancd_symm::ID_BUTTON2 = wxNewId();
const long advancd_symm::ID_TEXTCTRL3 = wxNewId();
const long advancd_symm::ID_BUTTON5 = wxNewId();
const long advancd_symm::ID_STATICTEXT9 = wxNewId();
const long advancd_symm::ID_BUTTON6 = wxNewId();

namespace {
const char* const select_message = "Choose a file to operate on";
const char* const select_extension = "*|ciph";
// Description and pattern alternate between the bars, giving two filters; the first, all files, is
// the one initially active.
const char* const select_wildcard = "plainfiles (*.*)|*|ciphers(*.ciph)|*.ciph";
}  // namespace

// fields_ is declared before logic_ in the class, so it is already constructed when logic_
// receives it; keep that order.
advancd_symm::advancd_symm(wxWindow* parent, const advancd_symm_env& env, wxWindowID id)
    : logic_(env, fields_) {
  // The prompt uses this dialog as its parent, so it must not be asked before build has created
  // the window. Any result other than 1 counts as no answer.
  logic_.set_repeat_question([this](const wxString& prompt, wxString& answer) {
    answer.clear();
    AskInput ask(this, prompt, &answer, wxID_ANY, wxDefaultPosition, wxDefaultSize, true);
    return ask.ShowModal() == 1;
  });
  // The ids are matched by position and are all long, so a swapped pair still compiles but ties a
  // handler to the wrong control. The tenth, ID_TEXTCTRL5, lands in field5, for example.
  layout_.build(this, parent, id,
                {ID_BUTTON1, ID_STATICTEXT1, ID_STATICTEXT2, ID_TEXTCTRL1, ID_BUTTON3,
                 ID_STATICTEXT7, ID_TEXTCTRL4, ID_LEGACY_BOX, ID_STATICTEXT8, ID_TEXTCTRL5,
                 ID_BUTTON7, ID_STATICTEXT3, ID_TEXTCTRL2, ID_BUTTON4, ID_STATICTEXT4,
                 ID_SPINCTRL1, ID_STATICTEXT5, ID_CHOICE1, ID_STATICTEXT6, ID_PLSC, ID_BUTTON2,
                 ID_TEXTCTRL3, ID_BUTTON5, ID_STATICTEXT9, ID_BUTTON6});
  layout_.domain->ChangeValue(logic_.domain_name());
  layout_.salt->ChangeValue(fields_.salt);
  const int row = logic_.preselection();
  layout_.cipher->SetSelection(row < 0 ? wxNOT_FOUND : row);
  // The control takes ownership of the drop target, so it is not deleted here.
  layout_.file->SetDropTarget(new single_file_drop_target([this](const wxString& name) {
    logic_.take_dropped(fields_, name);
    layout_.file->ChangeValue(fields_.path);
  }));

  Bind(wxEVT_BUTTON, &advancd_symm::OnAbort, this, ID_BUTTON1);
  Bind(wxEVT_BUTTON, &advancd_symm::OnSelectFile, this, ID_BUTTON3);
  Bind(wxEVT_BUTTON, &advancd_symm::OnNewSalt, this, ID_BUTTON4);
  Bind(wxEVT_BUTTON, &advancd_symm::OnDoSymmetric, this, ID_BUTTON2);
  // Enter in the passphrase field acts like the button above; wxWidgets sends this event only if
  // the control has wxTE_PROCESS_ENTER.
  Bind(wxEVT_TEXT_ENTER, &advancd_symm::OnDoSymmetric, this, ID_TEXTCTRL4);
  Bind(wxEVT_BUTTON, &advancd_symm::OnEncipher, this, ID_BUTTON5);
  Bind(wxEVT_BUTTON, &advancd_symm::OnDecipher, this, ID_BUTTON6);
  Bind(wxEVT_BUTTON, &advancd_symm::OnPreviewKdf, this, ID_BUTTON7);
}

// The key stays in fields_ between actions, since run wipes only the passphrase.
advancd_symm::~advancd_symm() {
  wipe_text(fields_.passphrase);
  wipe_text(fields_.key);
}

// Key and domain are not read back, so edits there never reach the logic. The cipher is
// wxNOT_FOUND (-1) when nothing is selected.
void advancd_symm::take() {
  fields_.path = layout_.file->GetValue();
  fields_.passphrase = layout_.password->GetValue();
  fields_.legacy = layout_.legacy->GetValue();
  fields_.salt = layout_.salt->GetValue();
  fields_.factor = layout_.factor->GetValue();
  fields_.cipher = layout_.cipher->GetSelection();
  fields_.camouflage = layout_.camouflage->GetValue();
}

// The passphrase must stay out of this: run has wiped it by now, and writing it back would
// overwrite what the user typed.
void advancd_symm::show() {
  layout_.file->ChangeValue(fields_.path);
  layout_.salt->ChangeValue(fields_.salt);
  layout_.key->ChangeValue(fields_.key);
}

template <typename Action>
void advancd_symm::run(Action action) {
  take();
  action();
  wipe_text(fields_.passphrase);
  show();
}

void advancd_symm::OnAbort(wxCommandEvent&) {
  // EndModal is valid only while the dialog is modal; shown otherwise, it is just hidden and not
  // destroyed.
  if (IsModal()) {
    EndModal(0);
  } else {
    SetReturnCode(0);
    Hide();
  }
}

void advancd_symm::OnSelectFile(wxCommandEvent&) {
  const wxString chosen =
      wxFileSelector(_(select_message), logic_.select_folder(), wxEmptyString,
                     select_extension, _(select_wildcard), wxFD_OPEN, nullptr);
  // A path typed since the last action is not yet in fields_, so it is fetched before the logic
  // sees the choice. A cancelled selector yields an empty string.
  fields_.path = layout_.file->GetValue();
  if (logic_.on_file_chosen(fields_, chosen)) layout_.file->ChangeValue(fields_.path);
}

void advancd_symm::OnNewSalt(wxCommandEvent&) {
  run([this] { logic_.on_new_salt(fields_); });
}

void advancd_symm::OnDoSymmetric(wxCommandEvent&) {
  run([this] { logic_.on_do_symmetric(fields_); });
}

void advancd_symm::OnEncipher(wxCommandEvent&) {
  run([this] { logic_.on_encipher(fields_); });
}

void advancd_symm::OnDecipher(wxCommandEvent&) {
  run([this] { logic_.on_decipher(fields_); });
}

void advancd_symm::OnPreviewKdf(wxCommandEvent&) {
  run([this] { logic_.on_preview_kdf(fields_); });
}
