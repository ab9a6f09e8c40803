/*
 * Shows a secret text for editing during a limited time. Changes of the text restart a one-shot
 * timer with the delay the logic returns, and the buttons, the timer and the close box all end
 * through finish, which does nothing without a code.
 */
#include "keys/pw_show.h"

#include <wx/time.h>

#include "common/end_dialog.h"

const long PWShow::ID_BUTTON1 = wxNewId();
const long PWShow::ID_STATICTEXT1 = wxNewId();
const long PWShow::ID_BUTTON2 = wxNewId();
const long PWShow::ID_TEXTCTRL1 = wxNewId();
const long PWShow::ID_TIMER1 = wxNewId();

namespace {
std::int64_t now_ms() { return wxGetLocalTimeMillis().GetValue(); }
}  // namespace

PWShow::PWShow(wxString& text, wxWindow* parent, wxWindowID id) : logic_(text, now_ms()) {
  layout_.build(this, parent, id, {ID_BUTTON1, ID_STATICTEXT1, ID_BUTTON2, ID_TEXTCTRL1});
  timer_.SetOwner(this, ID_TIMER1);
  // Started once here, then again from on_text or on_timer.
  timer_.StartOnce(pw_show_logic::countdown_ms);
  Bind(wxEVT_BUTTON, &PWShow::on_cancel, this, ID_BUTTON1);
  Bind(wxEVT_BUTTON, &PWShow::on_exit_update, this, ID_BUTTON2);
  Bind(wxEVT_TEXT, &PWShow::on_text, this, ID_TEXTCTRL1);
  Bind(wxEVT_TIMER, &PWShow::on_timer, this, ID_TIMER1);
  Bind(wxEVT_CLOSE_WINDOW, &PWShow::on_close, this);
  // A change of the field's text: the countdown starts again from here.
  layout_.text->SetValue(logic_.text());
  SetReturnCode(pw_show_logic::unchanged_code);
}

PWShow::~PWShow() {
  timer_.Stop();
  // The field held the secret: overwrite what the control keeps.
  if (layout_.text) layout_.text->ChangeValue(wxString(' ', layout_.text->GetValue().length()));
}

void PWShow::finish(std::optional<int> code) {
  if (!code) return;
  timer_.Stop();
  end_dialog(this, *code);
}

void PWShow::on_cancel(wxCommandEvent&) { finish(logic_.on_cancel()); }

void PWShow::on_exit_update(wxCommandEvent&) {
  // Stopped before the text is read, so the countdown cannot end the dialog during the update.
  timer_.Stop();
  finish(logic_.on_exit_update(layout_.text->GetValue()));
}

void PWShow::on_text(wxCommandEvent&) {
  // A text event after the end must not start the timer again.
  if (logic_.ended()) return;
  timer_.StartOnce(logic_.on_change(now_ms()));
}

void PWShow::on_timer(wxTimerEvent&) {
  const std::optional<int> code = logic_.on_timer(now_ms());
  if (!code && !logic_.ended()) {
    // Early by the clock's grain: wait out the rest.
    const std::int64_t rest = logic_.deadline() - now_ms();
    // With 5 ms left the timer runs for 5; with 0 or less it runs for 1, so the delay is always
    // positive.
    timer_.StartOnce(int(rest > 1 ? rest : 1));
    return;
  }
  finish(code);
}

void PWShow::on_close(wxCloseEvent&) { finish(logic_.on_close()); }
