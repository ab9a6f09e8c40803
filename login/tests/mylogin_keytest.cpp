// The login dialog driven from the keyboard, through the X server: Enter in
// the passphrase field logs in, and a refused passphrase gives the field
// the focus back.
#include <gtest/gtest.h>

#include <wx/uiaction.h>

#include "login/mylogin.h"
#include "mylogin_gui_util.h"

namespace {

using namespace login_test;
using namespace gui_test;

constexpr const char* pw = "Kiefern im Wind";

class MyLoginKeys : public login_gui_case {};

// Text and keys as a user gives them: through the X server to the control
// that has the keyboard focus.
void type_keys(wxWindow* field, const wxString& text) {
  wxGetTopLevelParent(field)->Raise();  // the keyboard's focus on this window
  field->SetFocus();
  wxTheApp->Yield(true);
  wxUIActionSimulator sim;
  sim.Text(text.utf8_str());
  wxTheApp->Yield(true);
  sim.Char(WXK_RETURN);
  wxTheApp->Yield(true);
}

TEST_F(MyLoginKeys, EnterLogsInAndAWrongPassphraseGivesTheFieldBackTheFocus) {
  set_up_login(pw);
  mylogin d(nullptr, s->env);
  wxWindow* pass = named(&d, "ID_TEXTCTRL1");
  ASSERT_NE(pass, nullptr);
  bool refocused = false;
  bool selected = false;
  after(400, [&] {
    // Move the pointer onto the dialog: without a window manager the
    // keyboard follows it.
    wxUIActionSimulator().MouseMove(d.GetScreenRect().GetPosition() + wxPoint(20, 20));
    type_keys(pass, "falsch");
    EXPECT_TRUE(d.IsModal());
    EXPECT_TRUE(rec.saw("Wrong Passphrase!")) << rec.all();
    named(&d, "ID_BUTTON1")->SetFocus();  // where a click would have left it
    type(&d, "ID_TEXTCTRL1", "falsch");
    click(&d, "ID_BUTTON1");
    refocused = wxWindow::FindFocus() == pass;
    long from = 0, to = 0;
    control<wxTextCtrl>(&d, "ID_TEXTCTRL1")->GetSelection(&from, &to);
    selected = from == 0 && to == long(field(&d, "ID_TEXTCTRL1").length());
    after(500, [&] {
      EXPECT_TRUE(save_screenshot(&d, "mylogin_wrong.png", wxPoint(650, 480)));
      // Typing replaces the selected filler.
      wxUIActionSimulator sim;
      sim.Text(wxString(pw).utf8_str());
      wxTheApp->Yield(true);
      sim.Char(WXK_RETURN);
    });
  });
  after(8000, [&] { close_box(&d); });  // an Enter that went nowhere
  EXPECT_EQ(d.ShowModal(), 1) << rec.all();
  EXPECT_TRUE(refocused);
  EXPECT_TRUE(selected);
  EXPECT_EQ(rec.count("Wrong Passphrase!"), 2);
  EXPECT_EQ(s->state.logged_in, 1);
}

}  // namespace
