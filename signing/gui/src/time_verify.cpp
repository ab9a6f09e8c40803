/*
 * Runs the dialog that checks a timestamp, keeping the text of its fields in the logic object.
 * Handlers that work on the fields follow one path: pull() copies the editable fields into the
 * logic, the logic acts, and push() writes its state back with a colour for the verdict. A
 * repeating timer lets the logic end the dialog and drives a countdown. The logic is opened before
 * the controls are built, so after a failed opening there is no window to show or fill.
 */
#include "signing/time_verify.h"

#include <wx/filedlg.h>

#include "common/dialog_logic.h"
#include "common/end_dialog.h"
#include "common/file_drop.h"
#include "keys/load_ell_key.h"

// The three backgrounds of the result field; push() picks one from the verdict held by the logic.
const wxColour time_verify::rejected_colour(255, 120, 120);
const wxColour time_verify::valid_colour(120, 255, 120);
const wxColour time_verify::pending_colour(255, 200, 170);

const long time_verify::ID_BUTTON1 = wxNewId();
const long time_verify::ID_STATICTEXT1 = wxNewId();
const long time_verify::ID_STATICTEXT2 = wxNewId();
const long time_verify::ID_STAMPEE_CTRL = wxNewId();
const long time_verify::ID_BUTTON3 = wxNewId();
const long time_verify::ID_STATICTEXT5 = wxNewId();
const long time_verify::ID_TIM_SIG_FIL_CTRL = wxNewId();
const long time_verify::ID_STATICTEXT4 = wxNewId();
const long time_verify::ID_STATICTEXT3 = wxNewId();
const long time_verify::ID_TIM_INF_CTRL = wxNewId();
const long time_verify::ID_TEXTCTRL3 = wxNewId();
const long time_verify::ID_BUTTON5 = wxNewId();
const long time_verify::ID_STATICTEXT6 = wxNewId();
const long time_verify::ID_STATICTEXT7 = wxNewId();
const long time_verify::ID_KYID_CTRL = wxNewId();
const long time_verify::ID_KYFULLNAM_CTRL = wxNewId();
const long time_verify::ID_TEXTCTRL1 = wxNewId();
const long time_verify::ID_BUTTON2 = wxNewId();
const long time_verify::ID_STATICTEXT8 = wxNewId();
const long time_verify::ID_STATICTEXT9 = wxNewId();
const long time_verify::ID_EVALCTRL = wxNewId();
const long time_verify::ID_TEXTCTRL2 = wxNewId();
const long time_verify::ID_TIMER1 = wxNewId();
const long time_verify::ID_COUNTDOWN = wxNewId();

namespace {
// Writes only when the text differs, so push() can run often without moving the cursor in an
// unchanged field. ChangeValue() sends no text event.
void show(wxTextCtrl* c, const wxString& value) {
  if (c->GetValue() != value) c->ChangeValue(value);
}
}  // namespace

// The default key chooser keeps a reference to keys, so keys must outlive the dialog.
time_verify::time_verify(wxWindow* parent, const time_verify_env& env, keys_env& keys,
                         wxWindowID id)
    : env_(env), logic_(env_) {
  // Only empty hooks are filled, so a caller's own chooser stays in place. The default returns an
  // empty string on cancel.
  if (!env_.choose_file) {
    env_.choose_file = [](const wxString& message, const wxString& folder) {
      return wxFileSelector(message, folder, wxEmptyString, wxEmptyString, "*", wxFD_OPEN, nullptr);
    };
  }
  if (!env_.choose_pubkey) {
    env_.choose_pubkey = [this, &keys](ell_pubkey& target) {
      LoadEllKey chooser(this, keys, &target, env_.check_armed);
      chooser.ShowModal();
    };
  }
  opened_ = logic_.open();
  // From here on layout_ has no controls if opening failed, and the window itself has not been
  // created. Code that runs regardless of opened_ must not touch either.
  if (!opened_) return;
  // The ids are matched to the controls by position, so their order must follow the layout's ids
  // struct.
  layout_.build(
      this, parent, id,
      {ID_BUTTON1,        ID_STATICTEXT1,      ID_STATICTEXT2, ID_STAMPEE_CTRL, ID_BUTTON3,
       ID_STATICTEXT5,    ID_TIM_SIG_FIL_CTRL, ID_STATICTEXT4, ID_STATICTEXT3,  ID_TIM_INF_CTRL,
       ID_TEXTCTRL3,      ID_BUTTON5,          ID_STATICTEXT6, ID_STATICTEXT7,  ID_KYID_CTRL,
       ID_KYFULLNAM_CTRL, ID_TEXTCTRL1,        ID_BUTTON2,     ID_STATICTEXT8,  ID_STATICTEXT9,
       ID_EVALCTRL,       ID_TEXTCTRL2});
  timer_.SetOwner(this, ID_TIMER1);
  timer_.Start(time_verify_logic::timer_ms, wxTIMER_CONTINUOUS);
  Bind(wxEVT_BUTTON, &time_verify::on_exit, this, ID_BUTTON1);
  Bind(wxEVT_BUTTON, &time_verify::pick_stamped_file, this, ID_BUTTON3);
  Bind(wxEVT_BUTTON, &time_verify::sel_stamp_pubkey, this, ID_BUTTON5);
  // Lets the logic show its state in the middle of a call. It only pushes: the handler has already
  // pulled, and a pull here would overwrite what the logic has just set.
  logic_.set_show([this] {
    push();
    // Repaints at once; otherwise the new result would appear only after control returns to the
    // event loop.
    layout_.result->Update();
  });
  Bind(wxEVT_BUTTON, &time_verify::verify_stamp, this, ID_BUTTON2);
  Bind(wxEVT_TIMER, &time_verify::verify_timeout, this, ID_TIMER1);
  layout_.stampee->SetDropTarget(new single_file_drop_target(
      [this](const wxString& name) {
        // Pulled first because push() writes all fields: without it, text typed since the last
        // handler would be replaced by the older text in the logic.
        pull();
        logic_.take_dropped(name);
        push();
      },
      logic_.busy_flag()));
  // Fills the new controls with the state that open() left in the logic.
  push();
}

time_verify::~time_verify() { timer_.Stop(); }

int time_verify::ShowModal() {
  // Needed because the window was never created when opening failed; the caller gets a cancel
  // instead.
  if (!opened_) return wxID_CANCEL;
  return wxDialog::ShowModal();
}

// Takes over only the five fields passed back to the logic. Timing, both domains and the result go
// the other way only, so text in those controls never reaches the logic.
void time_verify::pull() {
  time_verify_fields& f = logic_.fields();
  f.stampee = layout_.stampee->GetValue();
  f.target = layout_.target->GetValue();
  f.claimed = layout_.claimed->GetValue();
  f.key_id = layout_.key_id->GetValue();
  f.key_holder = layout_.key_holder->GetValue();
}

void time_verify::push() {
  const time_verify_fields& f = logic_.fields();
  show(layout_.stampee, f.stampee);
  show(layout_.target, f.target);
  show(layout_.timing, f.timing_box);
  show(layout_.claimed, f.claimed);
  show(layout_.key_id, f.key_id);
  show(layout_.key_holder, f.key_holder);
  show(layout_.key_domain, f.key_domain);
  show(layout_.cur_domain, f.current_domain);
  show(layout_.result, f.result);
  // Any look other than valid or rejected gets the pending colour, so a new state is not shown as
  // a verdict by accident.
  const wxColour& back = f.look == stamp_verdict_look::valid      ? valid_colour
                         : f.look == stamp_verdict_look::rejected ? rejected_colour
                                                                  : pending_colour;
  // Compared first to avoid repainting and flicker when the verdict has not changed.
  if (layout_.result->GetBackgroundColour() != back) {
    layout_.result->SetBackgroundColour(back);
    layout_.result->Refresh();
  }
}

// Without a code the dialog stays open. With one, both the timer and the countdown stop before
// closing, so no further tick acts on a dialog that is ending.
void time_verify::finish(std::optional<int> code) {
  if (!code) return;
  timer_.Stop();
  countdown_.stop();
  end_dialog(this, *code);
}

void time_verify::on_exit(wxCommandEvent&) { finish(logic_.on_exit()); }

void time_verify::pick_stamped_file(wxCommandEvent&) {
  pull();
  logic_.pick_stamped_file();
  push();
}

void time_verify::sel_stamp_pubkey(wxCommandEvent&) {
  pull();
  const std::optional<int> code = logic_.sel_stamp_pubkey();
  // Pushed before finish(), so the fields show the outcome even when a code closes the dialog.
  push();
  finish(code);
}

void time_verify::verify_stamp(wxCommandEvent&) {
  // The check uses the text as it stands at the click, including edits made by hand since the last
  // action.
  pull();
  const std::optional<int> code = logic_.verify_stamp();
  push();
  finish(code);
}

void time_verify::verify_timeout(wxTimerEvent&) {
  const std::optional<int> code = logic_.verify_timeout();
  // The countdown advances only while the dialog stays open. No pull or push is done here, so a
  // tick does not disturb typing.
  if (!code) countdown_.tick(logic_.seconds_left());
  finish(code);
}
