/*
 * Shows a text until Ok, the close box or a single timer tick ends it. The constructor builds the
 * controls, binds the handlers, fits the box to the text and starts the timer last. Each event
 * then gets a code from the logic object, and finish ends the box with it.
 */
#include "common/thrower.h"

const long thrower::ID_TEXTCTRL1 = wxNewId();
const long thrower::ID_BUTTON1 = wxNewId();
const long thrower::ID_TIMER1 = wxNewId();

thrower::thrower(wxWindow* parent, const wxString& text, int seconds, wxWindowID id,
                 const wxPoint&, const wxSize&)
    : logic_(seconds) {
  layout_.build(this, parent, id, ID_TEXTCTRL1, ID_BUTTON1);
  // Only our own buttons end the box; Escape is not one of them.
  SetEscapeId(wxID_NONE);
  timer_.SetOwner(this, ID_TIMER1);

  Bind(wxEVT_BUTTON, &thrower::OnOk, this, ID_BUTTON1);
  Bind(wxEVT_TIMER, &thrower::OnTimer, this, ID_TIMER1);
  Bind(wxEVT_CLOSE_WINDOW, &thrower::OnClose, this);

  layout_.message->SetValue(text);
  layout_.fit(this, text);
  // With 0 ms no tick comes and the box waits for the user. Otherwise the time counts from here,
  // not from ShowModal.
  if (logic_.timer_ms() > 0)
    timer_.StartOnce(logic_.timer_ms());
  else
    timer_.Stop();
}

thrower::~thrower() { timer_.Stop(); }

void thrower::finish(std::optional<int> code) {
  if (!code) return;
  timer_.Stop();
  if (IsModal())
    EndModal(*code);
  else {
    SetReturnCode(*code);
    Hide();
  }
}

void thrower::OnOk(wxCommandEvent&) { finish(logic_.on_ok()); }
void thrower::OnTimer(wxTimerEvent&) { finish(logic_.on_timer()); }
void thrower::OnClose(wxCloseEvent&) { finish(logic_.on_close()); }
