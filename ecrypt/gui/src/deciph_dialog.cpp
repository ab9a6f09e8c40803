#include "ecrypt/deciph_dialog.h"

#include <wx/filedlg.h>
#include <wx/intl.h>

#include "common/file_drop.h"
#include "ecrypt/cap_questn.h"

const long deciph_dialog::ID_BUTTON3 = wxNewId();
const long deciph_dialog::ID_STATICTEXT1 = wxNewId();
const long deciph_dialog::ID_STATICTEXT2 = wxNewId();
const long deciph_dialog::ID_TEXTCTRL1 = wxNewId();
const long deciph_dialog::ID_BUTTON1 = wxNewId();
const long deciph_dialog::ID_STATICTEXT3 = wxNewId();
const long deciph_dialog::ID_BUTTON2 = wxNewId();
const long deciph_dialog::ID_STATICTEXT5 = wxNewId();
const long deciph_dialog::ID_STATICTEXT6 = wxNewId();
const long deciph_dialog::ID_STATICTEXT4 = wxNewId();
const long deciph_dialog::ID_TEXTCTRL2 = wxNewId();
const long deciph_dialog::ID_TEXTCTRL3 = wxNewId();
const long deciph_dialog::ID_TEXTCTRL4 = wxNewId();
const long deciph_dialog::ID_CHECKBOX1 = wxNewId();
const long deciph_dialog::ID_BUTTON4 = wxNewId();

namespace {
const char* const select_message = "Choose a file to decipher";
}  // namespace

deciph_dialog::deciph_dialog(wxWindow* parent, const deciph_dialog_env& env, wxWindowID id)
    : enc_(env.enc),
      store_(env.store),
      env_{enc_, store_, env.cur_privkey, env.def_privkey, env.last_cipdir, env.cryptpath, {}, {}, {}},
      logic_(env_) {
  if (!enc_.ask_cap)
    enc_.ask_cap = [this](wxString& text, bool& legacy) { return ask_cap_key(this, text, legacy); };
  env_.choose_file = env.choose_file ? env.choose_file : [](const wxString& start) {
    return wxFileSelector(_(select_message), start, wxEmptyString, wxEmptyString, "*", wxFD_OPEN,
                          nullptr);
  };
  auto choose_key = env.choose_key;
  env_.choose_key = [this, choose_key] {
    if (choose_key) choose_key(this);
  };
  env_.request_close = [this] { Close(false); };
  armed_ = !enc_.guard || enc_.guard();

  layout_.build(this, parent, id,
                {ID_BUTTON3, ID_STATICTEXT1, ID_STATICTEXT2, ID_TEXTCTRL1, ID_BUTTON1,
                 ID_STATICTEXT3, ID_BUTTON2, ID_STATICTEXT5, ID_STATICTEXT6, ID_STATICTEXT4,
                 ID_TEXTCTRL2, ID_TEXTCTRL3, ID_TEXTCTRL4, ID_CHECKBOX1, ID_BUTTON4});
  Bind(wxEVT_BUTTON, &deciph_dialog::OnClose, this, ID_BUTTON3);
  Bind(wxEVT_BUTTON, &deciph_dialog::OnChooseFile, this, ID_BUTTON1);
  Bind(wxEVT_BUTTON, &deciph_dialog::OnSelectPrivkey, this, ID_BUTTON2);
  Bind(wxEVT_BUTTON, &deciph_dialog::OnDoDecipher, this, ID_BUTTON4);
  layout_.file->SetDropTarget(
      new single_file_drop_target([this](const wxString& name) { OnDropFile(name); }));
}

deciph_dialog::~deciph_dialog() = default;

int deciph_dialog::ShowModal() {
  if (!armed_) return 0;
  return wxDialog::ShowModal();
}

void deciph_dialog::take() {
  fields_.file = layout_.file->GetLineText(0);
  fields_.no_splice = layout_.no_splice->GetValue();
}

void deciph_dialog::show() {
  layout_.file->ChangeValue(fields_.file);
  layout_.key_id->ChangeValue(fields_.key_id);
  layout_.holder->ChangeValue(fields_.holder);
  layout_.domain->ChangeValue(fields_.domain);
}

bool deciph_dialog::read_ecc_header(wxString path) {
  return logic_.decipher().read_ecc_header(path);
}

bool deciph_dialog::load_decipher_key(wxString id) {
  return logic_.decipher().load_decipher_key(id);
}

void deciph_dialog::DoDecipher(wxCommandEvent&) {
  take();
  logic_.decipher().do_decipher(fields_.file, fields_.no_splice);
}

void deciph_dialog::DoDecipherCBC(wxString path) {
  take();
  logic_.decipher().do_decipher_cbc(path, fields_.no_splice);
}

void deciph_dialog::OnDoDecipher(wxCommandEvent&) {
  take();
  logic_.on_do_decipher(fields_);
}

void deciph_dialog::OnClose(wxCommandEvent&) { Close(false); }

void deciph_dialog::OnChooseFile(wxCommandEvent&) {
  take();
  logic_.on_choose_file(fields_);
  show();
}

void deciph_dialog::OnSelectPrivkey(wxCommandEvent&) {
  take();
  logic_.on_select_privkey(fields_);
  show();
}

void deciph_dialog::OnDropFile(const wxString& path) {
  take();
  logic_.on_drop(path, fields_);
  show();
}
