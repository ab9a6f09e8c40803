/*
 * Opens the dialog that checks a signature over a file, and joins its controls to the logic object
 * that does the work. The constructor builds the controls, fills the hooks in env_ that the caller
 * left empty, binds the events and then opens the logic. The logic reads and writes text fields
 * through hooks that name a field by verify_field, and control() turns that name into a widget.
 * Button handlers forward to the logic, and where it hands back an exit code, finish() closes the
 * dialog with it. If opening fails, ShowModal() returns at once.
 */
#include "signing/elliptic_verify.h"

#include <algorithm>

#include <wx/filedlg.h>
#include <wx/intl.h>

#include "bignum/longnumber.h"

#include "common/end_dialog.h"
#include "common/file_drop.h"
#include "keys/key_loaders.h"
#include "keys/load_ell_key.h"

using signing::verify_field;

// The ids are drawn once during static initialisation, so every instance of the dialog shares
// them. Bind() filters on these values, which is why each control must be created with its own id.
const long elliptic_verify::ID_BUTTON5 = wxNewId();
const long elliptic_verify::ID_STATICTEXT1 = wxNewId();
const long elliptic_verify::ID_STATICTEXT2 = wxNewId();
const long elliptic_verify::ID_TEXTCTRL1 = wxNewId();
const long elliptic_verify::ID_BUTTON1 = wxNewId();
const long elliptic_verify::ID_STATICTEXT11 = wxNewId();
const long elliptic_verify::ID_TEXTCTRL9 = wxNewId();
const long elliptic_verify::ID_STATICTEXT3 = wxNewId();
const long elliptic_verify::ID_STATICTEXT10 = wxNewId();
const long elliptic_verify::ID_BUTTON2 = wxNewId();
const long elliptic_verify::ID_STATICTEXT4 = wxNewId();
const long elliptic_verify::ID_STATICTEXT5 = wxNewId();
const long elliptic_verify::ID_STATICTEXT6 = wxNewId();
const long elliptic_verify::ID_TEXTCTRL2 = wxNewId();
const long elliptic_verify::ID_TEXTCTRL3 = wxNewId();
const long elliptic_verify::ID_TEXTCTRL4 = wxNewId();
const long elliptic_verify::ID_STATICTEXT7 = wxNewId();
const long elliptic_verify::ID_TEXTCTRL5 = wxNewId();
const long elliptic_verify::ID_STATICTEXT9 = wxNewId();
const long elliptic_verify::ID_STATICTEXT8 = wxNewId();
const long elliptic_verify::ID_TEXTCTRL6 = wxNewId();
const long elliptic_verify::ID_TEXTCTRL7 = wxNewId();
const long elliptic_verify::ID_BUTTON4 = wxNewId();
const long elliptic_verify::ID_BUTTON6 = wxNewId();
const long elliptic_verify::ID_BUTTON7 = wxNewId();
const long elliptic_verify::ID_BUTTON3 = wxNewId();
const long elliptic_verify::ID_TEXTCTRL8 = wxNewId();

elliptic_verify::elliptic_verify(wxWindow* parent, const signing::verify_env& env,
                                 wxWindowID id, const wxPoint& pos, const wxSize& size)
    : env_(env), logic_(env_) {
  // The ids go in by position and are all of the same type, so a swapped pair would still compile
  // and attach a handler to the wrong control. The controls must exist before the bindings and the
  // drop target below use layout_.
  layout_.build(this, parent, id, pos, size,
                {ID_BUTTON5,     ID_STATICTEXT1, ID_STATICTEXT2, ID_TEXTCTRL1,  ID_BUTTON1,
                 ID_STATICTEXT11, ID_TEXTCTRL9,  ID_STATICTEXT3, ID_STATICTEXT10, ID_BUTTON2,
                 ID_STATICTEXT4, ID_STATICTEXT5, ID_STATICTEXT6, ID_TEXTCTRL2,  ID_TEXTCTRL3,
                 ID_TEXTCTRL4,   ID_STATICTEXT7, ID_TEXTCTRL5,   ID_STATICTEXT9, ID_STATICTEXT8,
                 ID_TEXTCTRL6,   ID_TEXTCTRL7,   ID_BUTTON4,     ID_BUTTON6,    ID_BUTTON7,
                 ID_BUTTON3,     ID_TEXTCTRL8});

  // The logic sees the fields through the seam only.
  env_.fields.first_line = [this](verify_field f) { return control(f)->GetLineText(0); };
  // ChangeValue() sends no text event, unlike SetValue(), so a write by the logic is not mistaken
  // for typing.
  env_.fields.set_text = [this](verify_field f, const wxString& text) {
    control(f)->ChangeValue(text);
  };
  env_.fields.set_colour = [this](verify_field f, const signing::rgb& c) {
    wxTextCtrl* w = control(f);
    w->SetBackgroundColour(wxColour(c.r, c.g, c.b));
    w->Refresh();
  };
  // A hook supplied by the caller wins; the default is installed only into an empty one. This one
  // returns an empty string when the user cancels.
  if (!env_.choose_file)
    env_.choose_file = [this](const signing::file_request& q) {
      return wxFileSelector(q.message, q.folder, wxEmptyString, q.extension, q.wildcard,
                            wxFD_OPEN, this);
    };
  // The result of ShowModal() is dropped, so a caller learns of a choice only through the key it
  // passed in.
  if (!env_.choose_key)
    env_.choose_key = [this](ell_pubkey& target) {
      LoadEllKey chooser(this, env_.keys, &target, env_.check_armed);
      chooser.ShowModal();
    };
  if (!env_.load_key)
    env_.load_key = [this](ell_pubkey& target, const wxString& key_id) {
      return load_pubky_store(env_.keys, target, key_id);
    };
  if (!env_.runner.start) env_.runner = signing::joinable_thread_runner();

  Bind(wxEVT_BUTTON, &elliptic_verify::OnClose, this, ID_BUTTON5);
  Bind(wxEVT_TEXT_ENTER, &elliptic_verify::enter_verify_file, this, ID_TEXTCTRL1);
  Bind(wxEVT_BUTTON, &elliptic_verify::sel_verify_file, this, ID_BUTTON1);
  Bind(wxEVT_BUTTON, &elliptic_verify::sel_verify_pubkey, this, ID_BUTTON2);
  Bind(wxEVT_BUTTON, &elliptic_verify::load_pubky_file, this, ID_BUTTON4);
  Bind(wxEVT_BUTTON, &elliptic_verify::ecsg_verify, this, ID_BUTTON6);
  Bind(wxEVT_BUTTON, &elliptic_verify::load_domfile, this, ID_BUTTON7);
  Bind(wxEVT_BUTTON, &elliptic_verify::store_ext_pubky, this, ID_BUTTON3);
  // The control takes ownership of the drop target, so it is not deleted here.
  layout_.document->SetDropTarget(new single_file_drop_target(
      [this](const wxString& name) { logic_.drop_verify_file(name); }));

  // The logic is opened last, once every hook is filled and the controls exist. The result is kept
  // because a constructor cannot refuse to show the dialog.
  opened_ = logic_.open();
  if (opened_) {
    // Tall enough for a whole coordinate of the system domain and of the key
    // shown now; a wider key chosen later scrolls.
    longnumber& p = env_.keys.cur_domain.p;
    p.setsize(true);
    // Hexadecimal digits for a number whose highest set bit is topbit, rounded up: topbit 255
    // gives 259 / 4 = 64 digits, topbit 4 gives 2, and a negative topbit gives 0.
    const int domain_digits = p.topbit < 0 ? 0 : (p.topbit + 4) / 4;
    layout_.fit_coordinates(std::max({domain_digits, int(layout_.ax->GetValue().length()),
                                      int(layout_.ay->GetValue().length())}));
  }
}

elliptic_verify::~elliptic_verify() = default;

int elliptic_verify::ShowModal() {
  // Without this check a dialog whose logic failed to open would still be shown; the caller sees
  // it as a cancel.
  if (!opened_) return wxID_CANCEL;
  return wxDialog::ShowModal();
}

// Maps a field name of the logic to its widget. A new verify_field value needs a case here,
// otherwise its text lands in the result box.
wxTextCtrl* elliptic_verify::control(verify_field f) const {
  switch (f) {
    case verify_field::document:
      return layout_.document;
    case verify_field::signature:
      return layout_.signature;
    case verify_field::key_id:
      return layout_.key_id;
    case verify_field::holder:
      return layout_.holder;
    case verify_field::key_domain:
      return layout_.key_domain;
    case verify_field::ax:
      return layout_.ax;
    case verify_field::ay:
      return layout_.ay;
    case verify_field::system_domain:
      return layout_.system_domain;
    case verify_field::result:
      break;
  }
  // Reached for the result field and for any value without a case, so the function returns a
  // control on every path.
  return layout_.result;
}

// An empty code means the dialog stays open; a present one becomes the dialog's return code.
void elliptic_verify::finish(std::optional<int> code) {
  if (code) end_dialog(this, *code);
}

void elliptic_verify::OnClose(wxCommandEvent&) { end_dialog(this, wxID_CANCEL); }
void elliptic_verify::sel_verify_file(wxCommandEvent&) { finish(logic_.sel_verify_file()); }
// The only forwarding handler that takes no exit code, so pressing Enter in the file field does
// not close the dialog from here.
void elliptic_verify::enter_verify_file(wxCommandEvent&) { logic_.enter_verify_file(); }
void elliptic_verify::sel_verify_pubkey(wxCommandEvent&) { finish(logic_.sel_verify_pubkey()); }
void elliptic_verify::load_pubky_file(wxCommandEvent&) { finish(logic_.load_pubky_file()); }
void elliptic_verify::ecsg_verify(wxCommandEvent&) { finish(logic_.ecsg_verify()); }
void elliptic_verify::load_domfile(wxCommandEvent&) { finish(logic_.load_domfile()); }
void elliptic_verify::store_ext_pubky(wxCommandEvent&) { finish(logic_.store_ext_pubky()); }
