/*
 * Asks for one line of text and gives up when its timer has run long enough. The constructor
 * builds the controls, starts the timer, binds the handlers and fills in the prompt and the
 * proposed answer. From then on each event goes to the logic object, and finish ends the dialog
 * with the resulting code.
 */
#include "common/ask_input.h"

#include <wx/intl.h>
#include <wx/sizer.h>

#include "common/report.h"

const long AskInput::ID_BUTTON1 = wxNewId();
const long AskInput::ID_TEXTCTRL1 = wxNewId();
const long AskInput::ID_STATICTEXT2 = wxNewId();
const long AskInput::ID_TEXTCTRL2 = wxNewId();
const long AskInput::ID_BUTTON2 = wxNewId();
const long AskInput::ID_TIMER1 = wxNewId();

namespace {
constexpr int timeout_message_seconds = 2;
}

AskInput::AskInput(wxWindow* parent, const wxString& prompt, wxString* result, wxWindowID id,
                   const wxPoint&, const wxSize&, bool masked)
    : logic_(result), masked_(masked) {
  // The braces follow the member order of ask_input_layout::ids: cancel, prompt, label, answer,
  // ok. A swap would compile and bind the handlers to the wrong controls.
  layout_.build(this, parent, id,
                {ID_BUTTON1, ID_TEXTCTRL1, ID_STATICTEXT2, ID_TEXTCTRL2, ID_BUTTON2}, masked);
  SetEscapeId(wxID_NONE);
  timer_.SetOwner(this, ID_TIMER1);
  // The limit runs from construction, not from showing.
  timer_.Start(ask_input_logic::tick_ms, wxTIMER_CONTINUOUS);
  GetSizer()->Fit(this);
  GetSizer()->SetSizeHints(this);

  Bind(wxEVT_BUTTON, &AskInput::OnCancel, this, ID_BUTTON1);
  Bind(wxEVT_TEXT_ENTER, &AskInput::OnOk, this, ID_TEXTCTRL2);
  Bind(wxEVT_BUTTON, &AskInput::OnOk, this, ID_BUTTON2);
  Bind(wxEVT_TIMER, &AskInput::OnTimer, this, ID_TIMER1);
  Bind(wxEVT_CLOSE_WINDOW, &AskInput::OnCloseWindow, this);

  layout_.prompt->SetValue(prompt);
  layout_.fit(this, prompt);
  layout_.answer->SetValue(logic_.proposed());
}

AskInput::~AskInput() { timer_.Stop(); }

void AskInput::finish(std::optional<int> code) {
  // Only an empty optional stops here; one that holds 0 is a real code and ends the dialog.
  if (!code) return;
  timer_.Stop();
  // A password taken is not left in the field for the dialog's lifetime.
  if (masked_) layout_.answer->ChangeValue(wxEmptyString);
  if (IsModal()) {
    EndModal(*code);
  } else {
    SetReturnCode(*code);
    Hide();
  }
}

// The text is read before finish runs, which empties a masked field.
void AskInput::OnOk(wxCommandEvent&) { finish(logic_.on_ok(layout_.answer->GetValue())); }
void AskInput::OnCancel(wxCommandEvent&) { finish(logic_.on_cancel()); }
void AskInput::OnCloseWindow(wxCloseEvent&) { finish(logic_.on_cancel()); }

void AskInput::OnTimer(wxTimerEvent&) {
  switch (logic_.on_tick()) {
    case ask_input_logic::tick_action::ignore:
      break;
    case ask_input_logic::tick_action::restart_once:
      // Restarts the repeating timer as a single shot, so just one more tick follows, a full
      // tick_ms from now.
      timer_.StartOnce(ask_input_logic::tick_ms);
      break;
    case ask_input_logic::tick_action::give_up:
      // Comes before the message, so that the timer is stopped and the code set while that box is
      // up.
      finish(0);
      // The modal call returns once this box is gone.
      throw_msg(_("timeout\ncancelling dialog!"), timeout_message_seconds);
      break;
  }
}
