#include "ecrypt/elliptic_encipher.h"

#include <wx/filedlg.h>
#include <wx/intl.h>

#include "common/end_dialog.h"
#include "common/file_drop.h"
#include "ecrypt/cap_questn.h"
#include "keys/load_ell_key.h"

const long elliptic_encipher::ID_BUTTON4 = wxNewId();
const long elliptic_encipher::ID_STATICTEXT1 = wxNewId();
const long elliptic_encipher::ID_STATICTEXT2 = wxNewId();
const long elliptic_encipher::ID_TEXTCTRL1 = wxNewId();
const long elliptic_encipher::ID_BUTTON1 = wxNewId();
const long elliptic_encipher::ID_STATICTEXT3 = wxNewId();
const long elliptic_encipher::ID_BUTTON2 = wxNewId();
const long elliptic_encipher::ID_STATICTEXT8 = wxNewId();
const long elliptic_encipher::ID_TEXTCTRL2 = wxNewId();
const long elliptic_encipher::ID_TEXTCTRL7 = wxNewId();
const long elliptic_encipher::ID_STATICTEXT9 = wxNewId();
const long elliptic_encipher::ID_TEXTCTRL3 = wxNewId();
const long elliptic_encipher::ID_BUTTON3 = wxNewId();
const long elliptic_encipher::ID_STATICTEXT4 = wxNewId();
const long elliptic_encipher::ID_TEXTCTRL4 = wxNewId();
const long elliptic_encipher::ID_NADABOX = wxNewId();
const long elliptic_encipher::ID_STATICTEXT5 = wxNewId();
const long elliptic_encipher::ID_TEXTCTRL5 = wxNewId();
const long elliptic_encipher::ID_BUTTON6 = wxNewId();
const long elliptic_encipher::ID_STATICTEXT7 = wxNewId();
const long elliptic_encipher::ID_TEXTCTRL6 = wxNewId();
const long elliptic_encipher::ID_STATICTEXT6 = wxNewId();
const long elliptic_encipher::ID_BUTTON5 = wxNewId();
const long elliptic_encipher::ID_CHOICE1 = wxNewId();

elliptic_encipher::elliptic_encipher(wxWindow* parent, elliptic_encipher_env& env, wxWindowID id)
    : env_(env), logic_(env) {
  // The cap question opens over this dialog unless the caller scripts it.
  logic_.set_cap_question(
      [this](wxString& text, bool& legacy) { return ask_cap_key(this, text, legacy); });
  opened_ = logic_.open(fields_);
  layout_.build(this, parent, id,
                {ID_BUTTON4, ID_STATICTEXT1, ID_STATICTEXT2, ID_TEXTCTRL1, ID_BUTTON1,
                 ID_STATICTEXT3, ID_BUTTON2, ID_STATICTEXT8, ID_TEXTCTRL2, ID_TEXTCTRL7,
                 ID_STATICTEXT9, ID_TEXTCTRL3, ID_BUTTON3, ID_STATICTEXT4, ID_TEXTCTRL4,
                 ID_NADABOX, ID_STATICTEXT5, ID_TEXTCTRL5, ID_BUTTON6, ID_STATICTEXT7,
                 ID_TEXTCTRL6, ID_STATICTEXT6, ID_BUTTON5, ID_CHOICE1});
  Connect(ID_BUTTON4, wxEVT_COMMAND_BUTTON_CLICKED,
          wxCommandEventHandler(elliptic_encipher::on_exit_ee));
  Connect(ID_BUTTON1, wxEVT_COMMAND_BUTTON_CLICKED,
          wxCommandEventHandler(elliptic_encipher::sel_ee_file));
  Connect(ID_BUTTON2, wxEVT_COMMAND_BUTTON_CLICKED,
          wxCommandEventHandler(elliptic_encipher::sel_recip_key_store));
  Connect(ID_BUTTON3, wxEVT_COMMAND_BUTTON_CLICKED,
          wxCommandEventHandler(elliptic_encipher::choose_pubky_file));
  Connect(ID_BUTTON6, wxEVT_COMMAND_BUTTON_CLICKED,
          wxCommandEventHandler(elliptic_encipher::raru_info_ee));
  Connect(ID_BUTTON5, wxEVT_COMMAND_BUTTON_CLICKED,
          wxCommandEventHandler(elliptic_encipher::ell_encipher));
  // drop_ee_file: one dropped existing file (the adapter's rule).
  layout_.file->SetDropTarget(new single_file_drop_target([this](const wxString& name) {
    take();
    logic_.take_dropped(fields_, name);
    show();
  }));
  show();
}

elliptic_encipher::~elliptic_encipher() = default;

int elliptic_encipher::ShowModal() {
  if (!opened_) return wxID_CANCEL;
  return wxDialog::ShowModal();
}

void elliptic_encipher::take() {
  fields_.file = layout_.file->GetValue();
  fields_.key_id = layout_.key_id->GetValue();
  fields_.holder = layout_.holder->GetValue();
  fields_.domain = layout_.domain->GetValue();
  fields_.ax = layout_.ax->GetValue();
  fields_.ay = layout_.ay->GetValue();
  fields_.cap = layout_.cap->GetValue();
  fields_.cipher_name = layout_.cipher_name->GetValue();
  fields_.choice = layout_.cipher->GetSelection();
}

void elliptic_encipher::show() {
  layout_.file->ChangeValue(fields_.file);
  layout_.key_id->ChangeValue(fields_.key_id);
  layout_.holder->ChangeValue(fields_.holder);
  layout_.domain->ChangeValue(fields_.domain);
  layout_.ax->ChangeValue(fields_.ax);
  layout_.ay->ChangeValue(fields_.ay);
  layout_.cap->SetValue(fields_.cap);
  layout_.cipher_name->ChangeValue(fields_.cipher_name);
  layout_.cipher->SetSelection(fields_.choice < 0 ? wxNOT_FOUND : fields_.choice);
}

void elliptic_encipher::finish(std::optional<int> code) {
  show();
  if (code) Close(false);
}

void elliptic_encipher::on_exit_ee(wxCommandEvent&) { Close(false); }

void elliptic_encipher::sel_ee_file(wxCommandEvent&) {
  take();
  finish(logic_.on_select_file(fields_, [](const wxString& folder) {
    return wxFileSelector(_(encipher_text::select_title), folder, wxEmptyString, wxEmptyString,
                          "*", wxFD_OPEN, nullptr);
  }));
}

void elliptic_encipher::sel_recip_key_store(wxCommandEvent&) {
  take();
  finish(logic_.on_store_key(fields_, [this](ell_pubkey& target) {
    LoadEllKey chooser(this, env_.keys, &target, env_.guard);
    chooser.ShowModal();
  }));
}

void elliptic_encipher::choose_pubky_file(wxCommandEvent&) {
  take();
  finish(logic_.on_pell_key(fields_, [this] {
    return wxFileSelector(_(encipher_text::pell_title), env_.keys.key_tray_dir, wxEmptyString,
                          "pell", "*.pell", wxFD_OPEN, nullptr);
  }));
}

void elliptic_encipher::raru_info_ee(wxCommandEvent&) { logic_.raru_info(); }

void elliptic_encipher::ell_encipher(wxCommandEvent&) {
  take();
  finish(logic_.on_encipher(fields_));
}
