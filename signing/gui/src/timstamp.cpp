/*
 * Connects the controls of the timestamp creation dialog to a separate logic object that makes the
 * decisions. Most button, text and drop handlers follow one path: pull copies the controls into
 * the logic's fields, one logic method runs, and push writes the fields back. Methods that can end
 * the dialog return an optional code, which finish turns into the end of the modal run. A
 * repeating timer drives the timeout and the countdown without touching the fields.
 */
#include "signing/timstamp.h"

#include <wx/filedlg.h>

#include "common/dialog_logic.h"
#include "common/end_dialog.h"
#include "common/file_drop.h"
#include "keys/ellky_load1.h"

// The ids are drawn at program start, so they are not compile-time constants and cannot serve as
// case labels. Static initialisers in other source files must not rely on them being set yet.
const long timstamp::ID_BUTTON1 = wxNewId();
const long timstamp::ID_STATICTEXT1 = wxNewId();
const long timstamp::ID_STATICTEXT2 = wxNewId();
const long timstamp::ID_STAMPEE_CTRL = wxNewId();
const long timstamp::ID_BUTTON3 = wxNewId();
const long timstamp::ID_STATICTEXT5 = wxNewId();
const long timstamp::ID_TIM_SIG_FIL_CTRL = wxNewId();
const long timstamp::ID_STATICTEXT3 = wxNewId();
const long timstamp::ID_TIM_INF_CTRL = wxNewId();
const long timstamp::ID_BUTTON4 = wxNewId();
const long timstamp::ID_STATICTEXT10 = wxNewId();
const long timstamp::ID_CLI_NAM = wxNewId();
const long timstamp::ID_STATICTEXT4 = wxNewId();
const long timstamp::ID_STATICTEXT11 = wxNewId();
const long timstamp::ID_COMM_CTRL = wxNewId();
const long timstamp::ID_TEXTCTRL3 = wxNewId();
const long timstamp::ID_STATICTEXT6 = wxNewId();
const long timstamp::ID_BUTTON5 = wxNewId();
const long timstamp::ID_STATICTEXT9 = wxNewId();
const long timstamp::ID_KYID_CTRL = wxNewId();
const long timstamp::ID_KYFULLNAM_CTRL = wxNewId();
const long timstamp::ID_CHOICE1 = wxNewId();
const long timstamp::ID_STATICTEXT7 = wxNewId();
const long timstamp::ID_BUTTON2 = wxNewId();
const long timstamp::ID_STATICTEXT8 = wxNewId();
const long timstamp::ID_TEXTCTRL1 = wxNewId();
const long timstamp::ID_TEXTCTRL2 = wxNewId();
const long timstamp::ID_TIMER1 = wxNewId();
const long timstamp::ID_COUNTDOWN = wxNewId();

namespace {
// ChangeValue sends no wxEVT_TEXT, whereas SetValue would re-enter make_timing_info from its own
// push. Skipping equal text also leaves the caret alone in the box being typed in.
void show(wxTextCtrl* c, const wxString& value) {
  if (c->GetValue() != value) c->ChangeValue(value);
}
}  // namespace

timstamp::timstamp(wxWindow* parent, const timstamp_env& env, keys_env& keys, wxWindowID)
    : env_(env), logic_(env_) {
  if (!env_.choose_file) {
    env_.choose_file = [](const wxString& message, const wxString& folder) {
      return wxFileSelector(message, folder, wxEmptyString, wxEmptyString, "*", wxFD_OPEN, nullptr);
    };
  }
  if (!env_.choose_key) {
    // The lambda keeps a reference to keys, so that object must outlive the dialog.
    env_.choose_key = [this, &keys] {
      ellky_load1 chooser(this, keys, env_.check_armed);
      return chooser.ShowModal();
    };
  }
  opened_ = logic_.open();
  // On refusal no window is created, the layout is not built and the timer stays idle. ShowModal
  // tests the same flag and returns end_code at once.
  if (!opened_) return;
  // The ids are matched by position and share one type, so two swapped entries would still compile
  // but attach handlers to the wrong controls.
  layout_.build(
      this, parent,
      {ID_BUTTON1,        ID_STATICTEXT1,      ID_STATICTEXT2, ID_STAMPEE_CTRL, ID_BUTTON3,
       ID_STATICTEXT5,    ID_TIM_SIG_FIL_CTRL, ID_STATICTEXT3, ID_TIM_INF_CTRL, ID_BUTTON4,
       ID_STATICTEXT10,   ID_CLI_NAM,          ID_STATICTEXT4, ID_STATICTEXT11, ID_COMM_CTRL,
       ID_TEXTCTRL3,      ID_STATICTEXT6,      ID_BUTTON5,     ID_STATICTEXT9,  ID_KYID_CTRL,
       ID_KYFULLNAM_CTRL, ID_CHOICE1,          ID_STATICTEXT7, ID_BUTTON2,      ID_STATICTEXT8,
       ID_TEXTCTRL1,      ID_TEXTCTRL2});
  timer_.SetOwner(this, ID_TIMER1);
  timer_.Start(timstamp_logic::timer_ms, wxTIMER_CONTINUOUS);
  Bind(wxEVT_BUTTON, &timstamp::on_exit, this, ID_BUTTON1);
  Bind(wxEVT_BUTTON, &timstamp::sel_stamp_file, this, ID_BUTTON3);
  Bind(wxEVT_BUTTON, &timstamp::make_timing_info, this, ID_BUTTON4);
  Bind(wxEVT_TEXT, &timstamp::make_timing_info, this, ID_CLI_NAM);
  Bind(wxEVT_TEXT, &timstamp::make_timing_info, this, ID_COMM_CTRL);
  Bind(wxEVT_TEXT, &timstamp::make_timing_info, this, ID_TEXTCTRL3);
  Bind(wxEVT_BUTTON, &timstamp::sel_stamp_key, this, ID_BUTTON5);
  Bind(wxEVT_BUTTON, &timstamp::do_stamping, this, ID_BUTTON2);
  Bind(wxEVT_TIMER, &timstamp::stamp_timeout, this, ID_TIMER1);
  // The window owns the drop target and deletes it. Pulling first keeps text typed in the other
  // boxes from being overwritten by the push.
  layout_.stampee->SetDropTarget(new single_file_drop_target(
      [this](const wxString& name) {
        pull();
        logic_.take_dropped(name);
        push();
      },
      logic_.busy_flag()));
  push();
}

timstamp::~timstamp() { timer_.Stop(); }

int timstamp::ShowModal() {
  if (!opened_) return timstamp_logic::end_code;
  return wxDialog::ShowModal();
}

// Has to run before a logic call that is followed by push, or stale fields would replace what the
// user typed. The two domain boxes are left out because they are filled from the logic alone.
void timstamp::pull() {
  timstamp_fields& f = logic_.fields();
  f.stampee = layout_.stampee->GetValue();
  f.target = layout_.target->GetValue();
  f.timing_box = layout_.timing->GetValue();
  f.client = layout_.client->GetValue();
  f.comment = layout_.comment->GetValue();
  f.zone = layout_.zone->GetValue();
  f.key_id = layout_.key_id->GetValue();
  f.key_holder = layout_.key_holder->GetValue();
  f.hash_choice = layout_.hash->GetSelection();
}

void timstamp::push() {
  const timstamp_fields& f = logic_.fields();
  show(layout_.stampee, f.stampee);
  show(layout_.target, f.target);
  show(layout_.timing, f.timing_box);
  show(layout_.client, f.client);
  show(layout_.comment, f.comment);
  show(layout_.zone, f.zone);
  show(layout_.key_id, f.key_id);
  show(layout_.key_holder, f.key_holder);
  show(layout_.key_domain, f.key_domain);
  show(layout_.cur_domain, f.current_domain);
  if (layout_.hash->GetSelection() != f.hash_choice) layout_.hash->SetSelection(f.hash_choice);
}

// No code means the dialog stays open. Otherwise the timer is stopped first, so no further timeout
// is started while the dialog closes.
void timstamp::finish(std::optional<int> code) {
  if (!code) return;
  timer_.Stop();
  countdown_.stop();
  end_dialog(this, *code);
}

void timstamp::on_exit(wxCommandEvent&) { finish(logic_.on_exit()); }

void timstamp::sel_stamp_file(wxCommandEvent&) {
  pull();
  logic_.sel_stamp_file();
  push();
}

void timstamp::make_timing_info(wxCommandEvent&) {
  pull();
  logic_.make_timing_info();
  push();
}

void timstamp::sel_stamp_key(wxCommandEvent&) {
  pull();
  const std::optional<int> code = logic_.sel_stamp_key();
  // Shows the new values before finish, which may end the dialog.
  push();
  finish(code);
}

void timstamp::do_stamping(wxCommandEvent&) {
  pull();
  logic_.do_stamping();
  push();
}

void timstamp::stamp_timeout(wxTimerEvent&) {
  const std::optional<int> code = logic_.stamp_timeout();
  if (!code) countdown_.tick(logic_.seconds_left());
  finish(code);
}
