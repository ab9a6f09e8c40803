/*
 * Connects the controls of a passphrase-change dialog to chang_pasphr_logic, which makes the
 * decisions. Handlers hand the field contents to the logic, and apply() ends the dialog once a
 * result carries an end code. The logic is asked to open before the controls are built; if it
 * refuses, no handler is bound and ShowModal() returns without entering the modal loop.
 */
#include "login/chang_pasphr.h"

#include "login/mylogin_gui_util.h"

const long changPasphr::ID_BUTTON1 = wxNewId();
const long changPasphr::ID_STATICTEXT1 = wxNewId();
const long changPasphr::ID_TEXTCTRL1 = wxNewId();
const long changPasphr::ID_STATICTEXT2 = wxNewId();
const long changPasphr::ID_TEXTCTRL2 = wxNewId();
const long changPasphr::ID_STATICTEXT3 = wxNewId();
const long changPasphr::ID_TEXTCTRL3 = wxNewId();
const long changPasphr::ID_BUTTON2 = wxNewId();
const long changPasphr::ID_BUTTON3 = wxNewId();
const long changPasphr::ID_STATICTEXT5 = wxNewId();
const long changPasphr::ID_TEXTCTRL5 = wxNewId();
const long changPasphr::ID_STATICTEXT4 = wxNewId();
const long changPasphr::ID_SPINCTRL1 = wxNewId();

changPasphr::changPasphr(wxWindow* parent, login_env& env, std::function<bool()> check_armed,
                         wxWindowID id, const wxPoint& pos, const wxSize& size)
    : logic_(env, std::move(check_armed)) {
  opened_ = logic_.open();
  // The braces fill chang_pasphr_layout::ids by position. Every member is a long, so two swapped
  // ids would still compile and attach a handler to the wrong control; keep this order equal to
  // the struct's.
  layout_.build(this, parent, id, pos, size,
                {ID_BUTTON1, ID_STATICTEXT1, ID_TEXTCTRL1, ID_STATICTEXT2, ID_TEXTCTRL2,
                 ID_STATICTEXT3, ID_TEXTCTRL3, ID_BUTTON2, ID_BUTTON3, ID_STATICTEXT5,
                 ID_TEXTCTRL5, ID_STATICTEXT4, ID_SPINCTRL1},
                chang_pasphr_logic::factor_min, chang_pasphr_logic::factor_max);
  if (!opened_) return;
  Bind(wxEVT_BUTTON, &changPasphr::on_exit, this, ID_BUTTON1);
  Bind(wxEVT_BUTTON, &changPasphr::change_pasphr, this, ID_BUTTON2);
  // Enter in the repeat field acts like the change button. The other fields are built without
  // wxTE_PROCESS_ENTER and have no such binding.
  Bind(wxEVT_TEXT_ENTER, &changPasphr::change_pasphr, this, ID_TEXTCTRL3);
  Bind(wxEVT_BUTTON, &changPasphr::new_salt, this, ID_BUTTON3);
  Bind(wxEVT_CLOSE_WINDOW, &changPasphr::on_close, this);
  // ChangeValue sets the text without sending a text event, unlike SetValue on a text control.
  layout_.salt->ChangeValue(logic_.salt_field());
  layout_.factor->SetValue(logic_.factor());
}

changPasphr::~changPasphr() = default;

int changPasphr::ShowModal() {
  if (!opened_) return 0;
  return wxDialog::ShowModal();
}

// A result without an end code leaves the dialog open, so the user can correct the input and try
// again.
void changPasphr::apply(const action_result& r) {
  if (r.end) login_gui::finish(this, *r.end);
}

void changPasphr::on_exit(wxCommandEvent&) { apply(logic_.on_exit()); }
void changPasphr::on_close(wxCloseEvent&) { apply(logic_.on_close()); }

void changPasphr::new_salt(wxCommandEvent&) {
  logic_.new_salt();
  layout_.salt->ChangeValue(logic_.salt_field());
}

void changPasphr::change_pasphr(wxCommandEvent&) {
  wxString new_pw = layout_.new_pw->GetLineText(0);
  wxString repeat = layout_.repeat->GetLineText(0);
  wxString old_pw = layout_.old_pw->GetLineText(0);
  // The first three arguments are all strings, in the order new, repeat, old, which differs from
  // the order on screen (old, new, repeat); a mix-up would compile.
  apply(logic_.change(new_pw, repeat, old_pw, layout_.salt->GetValue(),
                      layout_.factor->GetValue()));
}
