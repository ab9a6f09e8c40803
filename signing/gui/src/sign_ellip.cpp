/*
 * Runs the dialog that signs one file or several with an elliptic curve key. The constructor fills
 * missing file choosers, creates and opens the logic, builds the controls, and starts a periodic
 * timer if opening succeeded. Handlers pass the user's input to the logic, copy its view back into
 * the fields where it may have changed, and hand any exit code to finish(). Each timer tick either
 * ends the dialog or shows the remaining seconds in the title. The timer has to stop before the
 * logic is destroyed.
 */
#include "signing/sign_ellip.h"

#include <wx/arrstr.h>
#include <wx/filedlg.h>
#include <wx/intl.h>

#include "common/dialog_logic.h"
#include "common/end_dialog.h"
#include "common/file_drop.h"

// One set of ids for all instances, drawn at static initialisation. ID_TIMER1 belongs to no
// control; it ties the timer events to their handler.
const long sign_ellip::ID_BUTTON4 = wxNewId();
const long sign_ellip::ID_STATICTEXT1 = wxNewId();
const long sign_ellip::ID_CHECKBOX1 = wxNewId();
const long sign_ellip::ID_STATICTEXT2 = wxNewId();
const long sign_ellip::ID_TEXTCTRL1 = wxNewId();
const long sign_ellip::ID_BUTTON1 = wxNewId();
const long sign_ellip::ID_STATICTEXT3 = wxNewId();
const long sign_ellip::ID_TEXTCTRL2 = wxNewId();
const long sign_ellip::ID_BUTTON2 = wxNewId();
const long sign_ellip::ID_STATICTEXT5 = wxNewId();
const long sign_ellip::ID_TEXTCTRL5 = wxNewId();
const long sign_ellip::ID_STATICTEXT6 = wxNewId();
const long sign_ellip::ID_STATICTEXT4 = wxNewId();
const long sign_ellip::ID_STATICBITMAP1 = wxNewId();
const long sign_ellip::ID_CHOICE1 = wxNewId();
const long sign_ellip::ID_TEXTCTRL3 = wxNewId();
const long sign_ellip::ID_BUTTON3 = wxNewId();
const long sign_ellip::ID_BUTTON5 = wxNewId();
const long sign_ellip::ID_TEXTCTRL4 = wxNewId();
const long sign_ellip::ID_TIMER1 = wxNewId();

sign_ellip::sign_ellip(wxWindow* parent, const sign_env& env, wxWindowID id) : env_(env) {
  if (!env_.choose_file) {
    env_.choose_file = [this](const wxString& message,
                              const wxString& start) -> std::optional<wxString> {
      const wxString chosen =
          wxFileSelector(message, start, wxEmptyString, wxEmptyString, "*", wxFD_OPEN, this);
      // wxFileSelector() reports a cancel as an empty string, which is turned into an empty
      // optional here.
      if (chosen.empty()) return std::nullopt;
      return chosen;
    };
  }
  if (!env_.choose_files) {
    env_.choose_files = [this](const wxString& message, const wxString& start) {
      wxFileDialog dialog(this, message, start, wxEmptyString, "*",
                          wxFD_OPEN | wxFD_MULTIPLE | wxFD_FILE_MUST_EXIST);
      wxArrayString paths;
      // On cancel the array stays empty, so no files chosen and a cancelled dialog look the same
      // to the caller.
      if (dialog.ShowModal() == wxID_OK) dialog.GetPaths(paths);
      return paths;
    };
  }
  // The logic is created only now so that it starts from an env_ with both choosers filled.
  logic_.emplace(env_);
  opened_ = logic_->open();
  // The controls are built even if opening failed, but they are then left without values and the
  // timer is not started. The ids are matched by position.
  layout_.build(this, parent, id,
                {ID_BUTTON4, ID_STATICTEXT1, ID_CHECKBOX1, ID_STATICTEXT2, ID_TEXTCTRL1,
                 ID_BUTTON1, ID_STATICTEXT3, ID_TEXTCTRL2, ID_BUTTON2, ID_STATICTEXT5,
                 ID_TEXTCTRL5, ID_STATICTEXT6, ID_STATICTEXT4, ID_STATICBITMAP1, ID_CHOICE1,
                 ID_TEXTCTRL3, ID_BUTTON3, ID_BUTTON5, ID_TEXTCTRL4});
  Bind(wxEVT_BUTTON, &sign_ellip::sign_exit, this, ID_BUTTON4);
  Bind(wxEVT_BUTTON, &sign_ellip::sel_sign_file, this, ID_BUTTON1);
  Bind(wxEVT_BUTTON, &sign_ellip::sel_sign_key, this, ID_BUTTON2);
  Bind(wxEVT_BUTTON, &sign_ellip::sign_file, this, ID_BUTTON3);
  Bind(wxEVT_BUTTON, &sign_ellip::sign_files, this, ID_BUTTON5);
  Bind(wxEVT_TIMER, &sign_ellip::sign_timeout, this, ID_TIMER1);
  // The control owns the drop target. It is also given the busy member of the logic, so the logic
  // must exist by this point.
  layout_.file->SetDropTarget(new single_file_drop_target(
      [this](const wxString& path) { drop_sign_file(path); }, logic_->busy));
  SetReturnCode(sign_ellip_logic::ended_code);
  if (!opened_) return;
  const sign_view& v = logic_->view();
  layout_.current_domain->ChangeValue(v.current_domain);
  show_key();
  // A negative choice means none, and the list is then left without a selection being set.
  if (v.hash_choice >= 0) layout_.hash->SetSelection(v.hash_choice);
  // Started last, when the controls hold their values and the tick handler is bound.
  timer_.SetOwner(this, ID_TIMER1);
  timer_.Start(sign_ellip_logic::timer_ms, wxTIMER_CONTINUOUS);
}

sign_ellip::~sign_ellip() {
  // The tick handler uses logic_, so ticks must end before the reset below empties it.
  timer_.Stop();
  // The logic finishes a worker still running before the window goes.
  logic_.reset();
}

int sign_ellip::ShowModal() {
  if (!opened_) return sign_ellip_logic::ended_code;
  return wxDialog::ShowModal();
}

// Copies the key data from the logic to the screen. It goes one way only, as the logic holds the
// key that counts.
void sign_ellip::show_key() {
  const sign_view& v = logic_->view();
  layout_.key_id->ChangeValue(v.key_id);
  layout_.holder->ChangeValue(v.holder);
  layout_.key_domain->ChangeValue(v.key_domain_name);
}

void sign_ellip::finish(std::optional<int> code) {
  if (!code) return;
  // Stops the ticks first, so that a later one cannot end the dialog a second time.
  timer_.Stop();
  end_dialog(this, *code);
}

void sign_ellip::sign_exit(wxCommandEvent&) { finish(logic_->on_exit()); }

void sign_ellip::sel_sign_file(wxCommandEvent&) {
  // A copy, not a reference, because the call below may change the view. When the file is
  // unchanged, as after a cancel, the field is left alone and keeps a path the user typed.
  const wxString before = logic_->view().file;
  logic_->on_select_file();
  if (logic_->view().file != before) layout_.file->ChangeValue(logic_->view().file);
}

void sign_ellip::drop_sign_file(const wxString& path) {
  logic_->on_dropped_file(path);
  layout_.file->ChangeValue(logic_->view().file);
}

void sign_ellip::sel_sign_key(wxCommandEvent&) {
  // The code is held back until the key fields are refreshed, so the screen matches the logic even
  // when the dialog then closes.
  const std::optional<int> code = logic_->on_select_key();
  show_key();
  finish(code);
}

void sign_ellip::sign_file(wxCommandEvent&) {
  // The path is read from the field at this moment, so a typed path counts as well as a chosen
  // one. GetSelection() gives -1 if no hash is selected, and that value is passed on to the logic.
  finish(logic_->on_sign_file(layout_.file->GetLineText(0), layout_.hash->GetSelection(),
                              layout_.deterministic->GetValue()));
}

void sign_ellip::sign_files(wxCommandEvent&) {
  finish(logic_->on_sign_files(layout_.hash->GetSelection(), layout_.deterministic->GetValue()));
}

void sign_ellip::sign_timeout(wxTimerEvent&) {
  const std::optional<int> code = logic_->on_tick();
  // The title is touched only while the dialog goes on; once a code is present the countdown no
  // longer matters.
  if (!code) SetTitle(closing_title(wxEmptyString, logic_->seconds_left()));
  finish(code);
}
