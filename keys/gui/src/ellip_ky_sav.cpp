/*
 * Puts the elliptic key pair dialog on screen and carries text between its controls, held in
 * layout_, and the rules, held in logic_. A button handler hands a logic action to run, which
 * pulls the controls into the logic's fields, calls the action and pushes the fields back. Where
 * an action needs another dialog or a file chooser, it gets one through the ports set up here. A
 * repeating timer ticks the logic, which can end the dialog on its own. The logic has to open
 * successfully in the constructor, or ShowModal returns at once without showing the window.
 */
#include "keys/ellip_ky_sav.h"

#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/filefn.h>
#include <wx/intl.h>

#include "common/end_dialog.h"
#include "keys/ellky_load1.h"
#include "keys/key_transfer_ports.h"
#include "keys/pw_show.h"

// These ids are drawn once, during static initialisation, and shared by the layout that creates
// the controls and the Bind calls that listen to them.
const long ellip_ky_sav::ID_BUTTON1 = wxNewId();
const long ellip_ky_sav::ID_STATICTEXT1 = wxNewId();
const long ellip_ky_sav::ID_STATICTEXT11 = wxNewId();
const long ellip_ky_sav::ID_STATICTEXT10 = wxNewId();
const long ellip_ky_sav::ID_STATICTEXT2 = wxNewId();
const long ellip_ky_sav::ID_TEXTCTRL1 = wxNewId();
const long ellip_ky_sav::ID_STATICTEXT3 = wxNewId();
const long ellip_ky_sav::ID_TEXTCTRL2 = wxNewId();
const long ellip_ky_sav::ID_STATICTEXT4 = wxNewId();
const long ellip_ky_sav::ID_TEXTCTRL3 = wxNewId();
const long ellip_ky_sav::ID_STATICTEXT9 = wxNewId();
const long ellip_ky_sav::ID_TEXTCTRL7 = wxNewId();
const long ellip_ky_sav::ID_STATICTEXT5 = wxNewId();
const long ellip_ky_sav::ID_TEXTCTRL4 = wxNewId();
const long ellip_ky_sav::ID_BUTTON9 = wxNewId();
const long ellip_ky_sav::ID_BUTTON6 = wxNewId();
const long ellip_ky_sav::ID_BUTTON4 = wxNewId();
const long ellip_ky_sav::ID_STATICTEXT6 = wxNewId();
const long ellip_ky_sav::ID_STATICTEXT7 = wxNewId();
const long ellip_ky_sav::ID_TEXTCTRL5 = wxNewId();
const long ellip_ky_sav::ID_STATICTEXT8 = wxNewId();
const long ellip_ky_sav::ID_TEXTCTRL6 = wxNewId();
const long ellip_ky_sav::ID_BUTTON5 = wxNewId();
const long ellip_ky_sav::ID_CHECKBOX1 = wxNewId();
const long ellip_ky_sav::ID_BUTTON2 = wxNewId();
const long ellip_ky_sav::ID_CHECKBOX2 = wxNewId();
const long ellip_ky_sav::ID_BUTTON3 = wxNewId();
const long ellip_ky_sav::ID_BUTTON8 = wxNewId();
const long ellip_ky_sav::ID_BUTTON10 = wxNewId();
const long ellip_ky_sav::ID_BUTTON7 = wxNewId();
const long ellip_ky_sav::ID_TIMER1 = wxNewId();

namespace {

// The lambdas keep self and a reference to env, so both must outlive the returned ports. That
// holds when env is a member of the dialog that owns the logic.
key_pair_ports ports_for(ellip_ky_sav* self, ellip_ky_sav_env& env) {
  key_pair_ports p;
  // The function is copied into the lambda; when none was supplied the answer is -1.
  p.select_domain = [self, f = env.select_domain] { return f ? f(self) : -1; };
  p.load_stored_key = [self, &env] {
    ellky_load1 chooser(self, env.keys, env.check_armed, -1);
    return chooser.ShowModal();
  };
  // text goes to the display by reference, and the modal result tells the caller how the display
  // ended.
  p.show_d = [self](wxString& text) {
    PWShow display(text, self, -1);
    return display.ShowModal();
  };
  p.choose_folder = [self](const wxString& message) {
    return wxDirSelector(message, wxEmptyString, wxDD_DEFAULT_STYLE, wxDefaultPosition, self);
  };
  // The overwrite prompt has the chooser ask before it accepts an existing file. A cancelled
  // chooser yields an empty string.
  p.choose_save_path = [self](const wxString& title, const wxString& folder,
                              const wxString& name) {
    return wxFileSelector(title, folder, name, ".pell", "*.pell", wxFD_SAVE | wxFD_OVERWRITE_PROMPT,
                          self);
  };
  p.folder_exists = [](const wxString& folder) { return wxDirExists(folder); };
  p.fill_lonu = env.fill_lonu;
  p.export_questions = toolkit_export_ports(self, env.key_tray_dir);
  p.choose_import_file = [self, &env] { return choose_import_file(self, env.key_tray_dir); };
  p.ask_passphrase = toolkit_passphrase(self);
  return p;
}

}  // namespace

// Members are initialised in the order of their declaration, so env_ has to be declared ahead of
// logic_, which is built from its parts.
ellip_ky_sav::ellip_ky_sav(wxWindow* parent, ellip_ky_sav_env env, wxWindowID id)
    : env_(std::move(env)),
      logic_(env_.keys, env_.key_tray_dir, key_pair_ports{}, env_.check_armed) {
  // The ports are set here, ahead of open, and refer to the member env_ rather than to the
  // parameter, which has been moved from and ends with this call.
  logic_.ports() = ports_for(this, env_);
  // The ids are matched by position: swapping two of them would attach a handler to the wrong
  // control.
  layout_.build(this, parent, id,
                {ID_BUTTON1,   ID_STATICTEXT1, ID_STATICTEXT11, ID_STATICTEXT10, ID_STATICTEXT2,
                 ID_TEXTCTRL1, ID_STATICTEXT3, ID_TEXTCTRL2,    ID_STATICTEXT4,  ID_TEXTCTRL3,
                 ID_STATICTEXT9, ID_TEXTCTRL7, ID_STATICTEXT5,  ID_TEXTCTRL4,    ID_BUTTON9,
                 ID_BUTTON6,   ID_BUTTON4,     ID_STATICTEXT6,  ID_STATICTEXT7,  ID_TEXTCTRL5,
                 ID_STATICTEXT8, ID_TEXTCTRL6, ID_BUTTON5,      ID_CHECKBOX1,    ID_BUTTON2,
                 ID_CHECKBOX2, ID_BUTTON3,     ID_BUTTON8,      ID_BUTTON10,     ID_BUTTON7});
  timer_.SetOwner(this, ID_TIMER1);
  Bind(wxEVT_BUTTON, &ellip_ky_sav::on_cancel_exit, this, ID_BUTTON1);
  // Enter in the d field does the same as the Refresh_A button.
  Bind(wxEVT_TEXT_ENTER, &ellip_ky_sav::get_priv_d, this, ID_TEXTCTRL4);
  Bind(wxEVT_BUTTON, &ellip_ky_sav::get_priv_d, this, ID_BUTTON4);
  Bind(wxEVT_BUTTON, &ellip_ky_sav::on_export_pub, this, ID_BUTTON3);
  Bind(wxEVT_BUTTON, &ellip_ky_sav::on_show_privkey, this, ID_BUTTON9);
  Bind(wxEVT_BUTTON, &ellip_ky_sav::on_load_stored_key, this, ID_BUTTON6);
  Bind(wxEVT_BUTTON, &ellip_ky_sav::on_make_new_key, this, ID_BUTTON5);
  Bind(wxEVT_BUTTON, &ellip_ky_sav::on_store_internally, this, ID_BUTTON2);
  Bind(wxEVT_BUTTON, &ellip_ky_sav::on_store_public, this, ID_BUTTON10);
  Bind(wxEVT_BUTTON, &ellip_ky_sav::on_export_secret_key, this, ID_BUTTON7);
  Bind(wxEVT_BUTTON, &ellip_ky_sav::on_import, this, ID_BUTTON8);
  Bind(wxEVT_TIMER, &ellip_ky_sav::kysav_timeout, this, ID_TIMER1);
  Bind(wxEVT_CLOSE_WINDOW, &ellip_ky_sav::on_close, this);
  // Only what the user types sends these: the dialog fills its fields with
  // ChangeValue.
  for (long typed : {ID_TEXTCTRL1, ID_TEXTCTRL2, ID_TEXTCTRL4})
    Bind(wxEVT_TEXT, &ellip_ky_sav::on_typed, this, typed);
  // After a failed open the controls exist but stay unfilled and the timer never starts.
  opened_ = logic_.open();
  if (!opened_) return;
  push();
  timer_.Start(ellip_ky_sav_logic::timer_ms, wxTIMER_CONTINUOUS);
}

ellip_ky_sav::~ellip_ky_sav() {
  timer_.Stop();
  // The d field held the secret: overwrite what the control keeps.
  if (layout_.d) layout_.d->ChangeValue(wxString(' ', layout_.d->GetValue().length()));
}

// Returns the cancel code without entering a modal loop if the logic did not open.
int ellip_ky_sav::ShowModal() {
  if (!opened_) return wxID_CANCEL;
  return wxDialog::ShowModal();
}

// ax and ay are left out: they are read-only displays that flow from the logic to the screen.
void ellip_ky_sav::pull() {
  key_pair_fields& f = logic_.fields();
  f.id = layout_.id->GetValue();
  f.holder = layout_.holder->GetValue();
  f.key_domain = layout_.key_domain->GetValue();
  f.default_domain = layout_.default_domain->GetValue();
  f.d = layout_.d->GetValue();
  f.other_domains = layout_.other_domains->GetValue();
  f.store_public = layout_.store_public->GetValue();
}

// The two tick boxes are not written back, so the user's choice in them survives each action.
void ellip_ky_sav::push() {
  const key_pair_fields& f = logic_.fields();
  layout_.id->ChangeValue(f.id);
  layout_.holder->ChangeValue(f.holder);
  layout_.key_domain->ChangeValue(f.key_domain);
  layout_.default_domain->ChangeValue(f.default_domain);
  layout_.d->ChangeValue(f.d);
  layout_.ax->ChangeValue(f.ax);
  layout_.ay->ChangeValue(f.ay);
}

// action points to a member function of the logic. The fields are pushed even when the outcome is
// to close, so the controls show the logic's final state before Close sends the close event. Once
// closing_ is set, a late button event does nothing.
void ellip_ky_sav::run(ellip_ky_sav_logic::outcome (ellip_ky_sav_logic::*action)()) {
  if (closing_) return;
  pull();
  const ellip_ky_sav_logic::outcome o = (logic_.*action)();
  push();
  if (o == ellip_ky_sav_logic::outcome::closes) Close();
}

void ellip_ky_sav::get_priv_d(wxCommandEvent&) { run(&ellip_ky_sav_logic::get_priv_d); }
// Leaves without pulling the controls, so unsaved text never reaches the logic here.
void ellip_ky_sav::on_cancel_exit(wxCommandEvent&) { Close(); }
void ellip_ky_sav::on_export_pub(wxCommandEvent&) { run(&ellip_ky_sav_logic::on_export_pub); }
void ellip_ky_sav::on_show_privkey(wxCommandEvent&) { run(&ellip_ky_sav_logic::on_show_privkey); }
void ellip_ky_sav::on_load_stored_key(wxCommandEvent&) {
  run(&ellip_ky_sav_logic::on_load_stored_key);
}
void ellip_ky_sav::on_make_new_key(wxCommandEvent&) { run(&ellip_ky_sav_logic::on_make_new_key); }
void ellip_ky_sav::on_store_internally(wxCommandEvent&) {
  run(&ellip_ky_sav_logic::on_store_internally);
}
void ellip_ky_sav::on_store_public(wxCommandEvent&) { run(&ellip_ky_sav_logic::on_store_public); }
void ellip_ky_sav::on_export_secret_key(wxCommandEvent&) {
  run(&ellip_ky_sav_logic::on_export_secret_key);
}
void ellip_ky_sav::on_import(wxCommandEvent&) { run(&ellip_ky_sav_logic::on_import); }

// Tells the logic that the user is active; the typed text itself is read later, by pull.
void ellip_ky_sav::on_typed(wxCommandEvent&) { logic_.on_typed(); }

// An ordinary tick leaves the controls alone. Pushing on each tick would overwrite half-typed text
// with the older fields.
void ellip_ky_sav::kysav_timeout(wxTimerEvent&) {
  if (logic_.on_tick() == ellip_ky_sav_logic::outcome::closes) {
    push();
    Close();
  }
}

// Closing from a button, the timer or the window frame ends up here. closing_ is set first so that
// run refuses further actions, and the modal result is wxID_CANCEL even after a successful action.
void ellip_ky_sav::on_close(wxCloseEvent&) {
  closing_ = true;
  timer_.Stop();
  end_dialog(this, wxID_CANCEL);
}
