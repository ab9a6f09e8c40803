/*
 * Connects the login dialog's window to the object that decides: button, Enter, timer and close
 * events are handed to the logic, and apply carries out the action_result that comes back. The
 * dialog's end passes through apply too, so the timer and the return code are handled in one
 * place. The constructor creates the window before anything is bound to it, and whoever shows the
 * dialog destroys it afterwards.
 */
#include "login/mylogin.h"

#include "login/mylogin_gui_util.h"

const long mylogin::ID_STATICTEXT1 = wxNewId();
const long mylogin::ID_TEXTCTRL1 = wxNewId();
const long mylogin::ID_BUTTON1 = wxNewId();
const long mylogin::ID_STATICTEXT2 = wxNewId();
const long mylogin::ID_TEXTCTRL2 = wxNewId();
const long mylogin::ID_LEGACY_BOX = wxNewId();
const long mylogin::ID_TIMER1 = wxNewId();

mylogin::mylogin(wxWindow* parent, login_env& env, wxWindowID id, const wxPoint& pos,
                 const wxSize& size) {
  // The ids are matched by position to mylogin_layout::ids. All are long, so two swapped ones
  // still compile but attach the handlers to the wrong controls.
  layout_.build(this, parent, id, pos, size,
                {ID_STATICTEXT1, ID_TEXTCTRL1, ID_BUTTON1, ID_STATICTEXT2, ID_TEXTCTRL2,
                 ID_LEGACY_BOX});
  Bind(wxEVT_BUTTON, &mylogin::do_login, this, ID_BUTTON1);
  Bind(wxEVT_TEXT_ENTER, &mylogin::do_login, this, ID_TEXTCTRL1);
  Bind(wxEVT_TIMER, &mylogin::on_timer, this, ID_TIMER1);
  Bind(wxEVT_CLOSE_WINDOW, &mylogin::on_close, this);
  timer_.SetOwner(this, ID_TIMER1);
  timer_.Start(mylogin_logic::timer_ms, wxTIMER_CONTINUOUS);
  // The salt file is read once the window exists (its reports come first).
  logic_.emplace(env);
  layout_.salt->ChangeValue(logic_->salt_field());
}

mylogin::~mylogin() { timer_.Stop(); }

void mylogin::apply(const action_result& r) {
  if (r.fill) layout_.passphrase->ChangeValue(wxString::FromUTF8(r.fill));
  if (r.clear_fields) layout_.passphrase->Clear();
  if (r.end) {
    // A dialog that is not modal is merely hidden by finish, so a timer left running would keep
    // calling on_timer after the end.
    timer_.Stop();
    login_gui::finish(this, *r.end);
  }
}

void mylogin::do_login(wxCommandEvent&) {
  wxString typed = layout_.passphrase->GetLineText(0);
  const action_result r = logic_->do_login(typed, layout_.legacy->GetValue());
  apply(r);
  if (r.end) return;
  // A refused passphrase is typed again at once: the field takes the focus
  // back from the message, its filler selected so typing replaces it.
  layout_.passphrase->SetFocus();
  layout_.passphrase->SelectAll();
}

void mylogin::on_timer(wxTimerEvent&) { apply(logic_->on_timer()); }
void mylogin::on_close(wxCloseEvent&) { apply(logic_->on_close()); }

int show_mylogin(wxWindow* parent, login_env& env) {
  mylogin* d = new mylogin(parent, env, -1);
  const int result = d->ShowModal();
  // The result is taken first because Destroy gives the dialog up for deletion; d must not be used
  // after it.
  d->Destroy();
  return result;
}
