/*
 * Connects the passphrase prompt's window to its logic: submit, tick and close events become calls
 * on the logic, and apply carries out what it answers. The logic is constructed before the window
 * and the timer, so it exists before an event can arrive.
 */
#include "login/pw_request.h"

#include "login/mylogin_gui_util.h"

const long pw_request::ID_STATICTEXT1 = wxNewId();
const long pw_request::ID_TEXTCTRL1 = wxNewId();
const long pw_request::ID_TEXTCTRL2 = wxNewId();
const long pw_request::ID_BUTTON1 = wxNewId();
const long pw_request::ID_TIMER1 = wxNewId();

pw_request::pw_request(wxWindow* parent, const wxString& prompt, wxString* result,
                       wxWindowID id, const wxPoint& pos, const wxSize& size)
    : logic_(result) {
  // The order here is both text fields, then the button, as pw_request_layout::ids declares them;
  // it differs from the login dialog's order.
  layout_.build(this, parent, id, pos, size,
                {ID_STATICTEXT1, ID_TEXTCTRL1, ID_TEXTCTRL2, ID_BUTTON1});
  Bind(wxEVT_BUTTON, &pw_request::pw_submit, this, ID_BUTTON1);
  Bind(wxEVT_TEXT_ENTER, &pw_request::pw_submit, this, ID_TEXTCTRL2);
  Bind(wxEVT_TIMER, &pw_request::pw_autosubmit, this, ID_TIMER1);
  Bind(wxEVT_CLOSE_WINDOW, &pw_request::on_close, this);
  layout_.prompt->ChangeValue(prompt);
  timer_.SetOwner(this, ID_TIMER1);
  timer_.Start(pw_request_logic::tick_ms, wxTIMER_CONTINUOUS);
}

pw_request::~pw_request() { timer_.Stop(); }

void pw_request::apply(const action_result& r) {
  if (r.fill) layout_.passphrase->ChangeValue(wxString::FromUTF8(r.fill));
  if (r.end) {
    timer_.Stop();
    login_gui::finish(this, *r.end);
  }
}

void pw_request::pw_submit(wxCommandEvent&) {
  // The text is read out before apply runs, which may overwrite the field with a filler.
  apply(logic_.on_submit(layout_.passphrase->GetLineText(0)));
}

void pw_request::pw_autosubmit(wxTimerEvent&) {
  // A callable is passed instead of the text, so a tick reads the passphrase out of the field just
  // when on_tick asks for it.
  apply(logic_.on_tick([this] { return layout_.passphrase->GetLineText(0); }));
}

void pw_request::on_close(wxCloseEvent&) { apply(logic_.on_close()); }
