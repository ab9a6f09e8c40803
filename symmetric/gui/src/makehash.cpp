/*
 * Connects the file-hashing dialog's controls to makehash_logic. Each action copies the control
 * values it needs into fields_, lets the logic work on them and copies the outcome back, so the
 * logic never touches a control.
 */
#include "symmetric/makehash.h"

#include <wx/filedlg.h>
#include <wx/intl.h>

#include "common/file_drop.h"

// Allocated once at program start and shared by all instances of the dialog.
const long makehash::ID_BUTTON2 = wxNewId();
const long makehash::ID_STATICTEXT1 = wxNewId();
const long makehash::ID_BUTTON3 = wxNewId();
const long makehash::ID_STATICTEXT2 = wxNewId();
const long makehash::ID_TEXTCTRL1 = wxNewId();
const long makehash::ID_BUTTON1 = wxNewId();
const long makehash::ID_STATICTEXT3 = wxNewId();
const long makehash::ID_STATICTEXT4 = wxNewId();
const long makehash::ID_STATICTEXT5 = wxNewId();
const long makehash::ID_TEXTCTRL2 = wxNewId();
const long makehash::ID_CHOICE1 = wxNewId();

namespace {
const char* const select_message = "Open a file to hash";
}  // namespace

makehash::makehash(wxWindow* parent, const makehash_env& env, wxWindowID id) : logic_(env) {
  // The ids are matched to the members of the struct by position and share one type, so a swapped
  // pair would compile and bind the wrong control.
  layout_.build(this, parent, id,
                {ID_BUTTON2, ID_STATICTEXT1, ID_BUTTON3, ID_STATICTEXT2, ID_TEXTCTRL1,
                 ID_BUTTON1, ID_STATICTEXT3, ID_STATICTEXT4, ID_STATICTEXT5, ID_TEXTCTRL2,
                 ID_CHOICE1});
  // Works only after build() has filled the choice.
  layout_.hash->SetSelection(makehash_format::default_row);
  // The control takes ownership of the drop target. ChangeValue() sets the text without raising
  // wxEVT_TEXT.
  layout_.file->SetDropTarget(new single_file_drop_target([this](const wxString& name) {
    logic_.take_dropped(fields_, name);
    layout_.file->ChangeValue(fields_.path);
  }));
  Bind(wxEVT_BUTTON, &makehash::on_exit, this, ID_BUTTON2);
  Bind(wxEVT_BUTTON, &makehash::make_hash, this, ID_BUTTON3);
  Bind(wxEVT_BUTTON, &makehash::sel_hash_file, this, ID_BUTTON1);
}

makehash::~makehash() = default;

void makehash::on_exit(wxCommandEvent&) {
  // EndModal() is valid only while ShowModal() is running. A modeless dialog is just hidden, so
  // its contents survive until it is shown again.
  if (IsModal()) {
    EndModal(0);
  } else {
    SetReturnCode(0);
    Hide();
  }
}

void makehash::make_hash(wxCommandEvent&) {
  fields_.path = layout_.file->GetValue();
  fields_.choice = layout_.hash->GetSelection();
  logic_.make_hash(fields_);
  // The return value is not needed here: the result text is shown after a failure too.
  layout_.result->ChangeValue(fields_.result);
}

void makehash::sel_hash_file(wxCommandEvent&) {
  const wxString chosen = wxFileSelector(_(select_message), logic_.select_folder(),
                                         wxEmptyString, wxEmptyString, "*", wxFD_OPEN, nullptr);
  // A cancelled selector returns an empty string. The typed path is read first so that fields_ is
  // current; the control is rewritten only when the logic accepts the choice.
  fields_.path = layout_.file->GetValue();
  if (logic_.on_file_chosen(fields_, chosen)) layout_.file->ChangeValue(fields_.path);
}
