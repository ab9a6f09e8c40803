/*
 * Runs a set-up dialog in which a passphrase is typed twice. The handlers pass both fields to
 * hatching_logic, and apply() carries out the answer on the controls: refill them, clear them or
 * end the dialog. The logic is created after the controls and supplies the salt on display.
 */
#include "login/hatching.h"

#include "login/mylogin_gui_util.h"

const long hatching::ID_STATICTEXT3 = wxNewId();
const long hatching::ID_STATICTEXT4 = wxNewId();
const long hatching::ID_STATICTEXT1 = wxNewId();
const long hatching::ID_TEXTCTRL1 = wxNewId();
const long hatching::ID_STATICTEXT2 = wxNewId();
const long hatching::ID_TEXTCTRL2 = wxNewId();
const long hatching::ID_STATICTEXT5 = wxNewId();
const long hatching::ID_SALT_INI = wxNewId();
const long hatching::ID_BUTTON1 = wxNewId();

hatching::hatching(wxWindow* parent, login_env& env, wxWindowID id, const wxPoint& pos,
                   const wxSize& size) {
  layout_.build(this, parent, id, pos, size,
                {ID_STATICTEXT3, ID_STATICTEXT4, ID_STATICTEXT1, ID_TEXTCTRL1, ID_STATICTEXT2,
                 ID_TEXTCTRL2, ID_STATICTEXT5, ID_SALT_INI, ID_BUTTON1});
  Bind(wxEVT_TEXT_ENTER, &hatching::hatch_and_imprint, this, ID_TEXTCTRL2);
  Bind(wxEVT_BUTTON, &hatching::hatch_and_imprint, this, ID_BUTTON1);
  Bind(wxEVT_CLOSE_WINDOW, &hatching::on_close, this);
  // logic_ is empty up to here, and the handlers and logic() dereference it without a test, so it
  // has to be filled before the dialog starts to receive events.
  logic_.emplace(env);
  layout_.salt->ChangeValue(logic_->salt_hex());
}

hatching::~hatching() = default;

// A null fill leaves the fields as they are. Clearing comes after filling, so a result asking for
// both leaves them empty.
void hatching::apply(const action_result& r) {
  if (r.fill) {
    layout_.first->ChangeValue(wxString::FromUTF8(r.fill));
    layout_.second->ChangeValue(wxString::FromUTF8(r.fill));
  }
  if (r.clear_fields) {
    layout_.first->Clear();
    layout_.second->Clear();
  }
  if (r.end) login_gui::finish(this, *r.end);
}

// Reads just the two passphrase fields; text in the salt field is never passed back to the logic.
void hatching::hatch_and_imprint(wxCommandEvent&) {
  wxString first = layout_.first->GetValue();
  wxString second = layout_.second->GetValue();
  apply(logic_->hatch_and_imprint(first, second));
}

void hatching::on_close(wxCloseEvent&) { apply(logic_->on_close()); }

int show_hatching(wxWindow* parent, login_env& env) {
  hatching* d = new hatching(parent, env, -1);
  const int result = d->ShowModal();
  // Destroy() is the wxWidgets way to delete a top-level window: it waits until pending events are
  // handled, which a plain delete would not.
  d->Destroy();
  return result;
}
