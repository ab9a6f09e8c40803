/*
 * Shows one public key in editable fields and lets the user save it, retrieve a stored one or
 * import one from a file. Handlers pass the field texts or a chooser callback to the logic, and
 * finish then refreshes the fields and ends the dialog if the logic gave a code. As the logic must
 * open in the constructor, a failed open makes ShowModal return at once.
 */
#include "keys/load_save_pub.h"
#include "common/end_dialog.h"

#include <wx/filedlg.h>
#include <wx/intl.h>

#include "keys/load_ell_key.h"

const long LoadSave_ell_pub::ID_BUTTON4 = wxNewId();
const long LoadSave_ell_pub::ID_STATICTEXT1 = wxNewId();
const long LoadSave_ell_pub::ID_STATICTEXT2 = wxNewId();
const long LoadSave_ell_pub::ID_STATICTEXT3 = wxNewId();
const long LoadSave_ell_pub::ID_STATICTEXT4 = wxNewId();
const long LoadSave_ell_pub::ID_TEXTCTRL1 = wxNewId();
const long LoadSave_ell_pub::ID_TEXTCTRL2 = wxNewId();
const long LoadSave_ell_pub::ID_TEXTCTRL3 = wxNewId();
const long LoadSave_ell_pub::ID_STATICTEXT5 = wxNewId();
const long LoadSave_ell_pub::ID_TEXTCTRL4 = wxNewId();
const long LoadSave_ell_pub::ID_STATICTEXT6 = wxNewId();
const long LoadSave_ell_pub::ID_TEXTCTRL5 = wxNewId();
const long LoadSave_ell_pub::ID_BUTTON1 = wxNewId();
const long LoadSave_ell_pub::ID_BUTTON2 = wxNewId();
const long LoadSave_ell_pub::ID_BUTTON3 = wxNewId();

// check_armed is copied for the chooser and then moved into the logic. This relies on check_armed_
// being declared ahead of logic_; in the reverse order the copy would be taken from a moved-from
// function.
LoadSave_ell_pub::LoadSave_ell_pub(wxWindow* parent, keys_env& env,
                                   std::function<bool()> check_armed, wxWindowID id)
    : env_(env), check_armed_(check_armed), logic_(env, std::move(check_armed)) {
  opened_ = logic_.open();
  layout_.build(this, parent, id,
                {ID_BUTTON4, ID_STATICTEXT1, ID_STATICTEXT2, ID_STATICTEXT3, ID_STATICTEXT4,
                 ID_TEXTCTRL1, ID_TEXTCTRL2, ID_TEXTCTRL3, ID_STATICTEXT5, ID_TEXTCTRL4,
                 ID_STATICTEXT6, ID_TEXTCTRL5, ID_BUTTON1, ID_BUTTON2, ID_BUTTON3});
  Bind(wxEVT_BUTTON, &LoadSave_ell_pub::on_exit, this, ID_BUTTON4);
  Bind(wxEVT_BUTTON, &LoadSave_ell_pub::on_save_locally, this, ID_BUTTON1);
  Bind(wxEVT_BUTTON, &LoadSave_ell_pub::on_retrieve, this, ID_BUTTON2);
  Bind(wxEVT_BUTTON, &LoadSave_ell_pub::on_import_pell, this, ID_BUTTON3);
  if (opened_) show_fields();
}

LoadSave_ell_pub::~LoadSave_ell_pub() = default;

int LoadSave_ell_pub::ShowModal() {
  if (!opened_) return wxID_CANCEL;
  return wxDialog::ShowModal();
}

// ChangeValue sends no text event, unlike SetValue.
void LoadSave_ell_pub::show_fields() {
  const pub_fields f = logic_.fields();
  layout_.id->ChangeValue(f.id);
  layout_.holder->ChangeValue(f.holder);
  layout_.domain->ChangeValue(f.domain);
  layout_.x->ChangeValue(f.x);
  layout_.y->ChangeValue(f.y);
}

// The refresh comes before the test of code, so an action that keeps the dialog open still updates
// the fields. An empty code means stay open.
void LoadSave_ell_pub::finish(std::optional<int> code) {
  if (logic_.take_refresh()) show_fields();
  if (!code) return;
  end_dialog(this, *code);
}

void LoadSave_ell_pub::on_exit(wxCommandEvent&) { finish(logic_.on_exit()); }

void LoadSave_ell_pub::on_save_locally(wxCommandEvent&) {
  // The five texts are matched by position: id, holder, domain, x, y.
  finish(logic_.on_save_locally({layout_.id->GetValue(), layout_.holder->GetValue(),
                                 layout_.domain->GetValue(), layout_.x->GetValue(),
                                 layout_.y->GetValue()}));
}

void LoadSave_ell_pub::on_retrieve(wxCommandEvent&) {
  // The logic decides whether and when to open the chooser. The chooser works on shown through its
  // address and its modal result is dropped, so the logic has to judge by shown alone.
  finish(logic_.on_retrieve([this](ell_pubkey& shown) {
    LoadEllKey chooser(this, env_, &shown, check_armed_);
    chooser.ShowModal();
  }));
}

void LoadSave_ell_pub::on_import_pell(wxCommandEvent&) {
  // Passed as a callback as well; a cancelled file chooser returns an empty string.
  finish(logic_.on_import([this] {
    return wxFileSelector(_("Choose a file to open"), env_.key_tray_dir, wxEmptyString,
                          wxEmptyString, "regular pell|*.pell|anyfile|*", wxFD_OPEN, this);
  }));
}
