// The login dialog under a real display: its controls, a login typed into
// it, and the fatal salt error that ends it by its timer.
#include <gtest/gtest.h>

#include "login/mylogin.h"
#include "mylogin_gui_util.h"

namespace {

using namespace login_test;
using namespace gui_test;

// Runs the login dialog modally and drives it from callbacks queued before ShowModal() blocks. The
// modal return code tells the outcome: 1 for a login, wxID_CANCEL for the close box, 0 for a start
// without a salt. The dialog works on the session `s` through s->env, so the login state can be
// checked afterwards; set_up_login() replaces `s` and therefore has to come before the dialog is
// built.
constexpr const char* pw = "Kiefern im Wind";

class MyLoginWindow : public login_gui_case {};

TEST_F(MyLoginWindow, LayoutLoginAndScreenshot) {
  set_up_login(pw);
  mylogin d(nullptr, s->env);
  EXPECT_EQ(d.GetTitle(), "lgn");
  EXPECT_TRUE(d.HasFlag(wxSTAY_ON_TOP));
  EXPECT_TRUE(d.HasFlag(wxCLOSE_BOX));
  expect_text(&d, "ID_STATICTEXT1", "Type your Passphrase:", 13);
  expect_text(&d, "ID_BUTTON1", "Login", 13);
  expect_text(&d, "ID_STATICTEXT2",
              "Attention: NEVER leave Quillmark unattended in logged-in state!", 11);
  expect_text(&d, "ID_LEGACY_BOX", "legacy passphr\ninterpretation", 8);
  EXPECT_EQ(named(&d, "ID_BUTTON1")->GetBackgroundColour(), wxColour(250, 150, 150));
  EXPECT_EQ(named(&d, "ID_STATICTEXT2")->GetForegroundColour(), wxColour(197, 5, 5));
  EXPECT_EQ(named(&d, "ID_STATICTEXT2")->GetBackgroundColour(), wxColour(250, 212, 212));
  auto* pass = control<wxTextCtrl>(&d, "ID_TEXTCTRL1");
  ASSERT_NE(pass, nullptr);
  EXPECT_TRUE(pass->HasFlag(wxTE_PASSWORD));
  EXPECT_TRUE(pass->HasFlag(wxTE_PROCESS_ENTER)) << "Enter logs in";
  EXPECT_EQ(pass->GetFont().GetPointSize(), 8);
  auto* salt = control<wxTextCtrl>(&d, "ID_TEXTCTRL2");
  ASSERT_NE(salt, nullptr);
  EXPECT_FALSE(salt->IsEnabled());
  wxString hex;
  s->state.login_salt.to_hex(hex, false);
  EXPECT_EQ(salt->GetValue(), "Salt: " + hex);
  auto* legacy = control<wxCheckBox>(&d, "ID_LEGACY_BOX");
  ASSERT_NE(legacy, nullptr);
  EXPECT_FALSE(legacy->GetValue());

  // Queued ahead of ShowModal(), which returns only when the dialog ends; the lambda runs inside
  // that call, while the locals it captures by reference are alive.
  after(400, [&] {
    EXPECT_TRUE(save_screenshot(&d, "mylogin.png", wxPoint(650, 480)));
    type(&d, "ID_TEXTCTRL1", pw);
    click(&d, "ID_BUTTON1");
  });
  EXPECT_EQ(d.ShowModal(), 1);
  EXPECT_EQ(field(&d, "ID_TEXTCTRL1"), "qqnoamxh wj sqs dtsp");
  EXPECT_EQ(s->state.logged_in, 1);
}

TEST_F(MyLoginWindow, AWrongPassphraseLeavesItOpenWithTheFiller) {
  set_up_login(pw);
  mylogin d(nullptr, s->env);
  wxTheApp->CallAfter([&] {
    type(&d, "ID_TEXTCTRL1", "falsch");
    click(&d, "ID_BUTTON1");
    EXPECT_TRUE(d.IsModal());
    EXPECT_EQ(field(&d, "ID_TEXTCTRL1"), "qqnoamxh wj sqs dtsp");
    // A refused passphrase does not end the dialog, so without this ShowModal() would not return.
    close_box(&d);
  });
  EXPECT_EQ(d.ShowModal(), wxID_CANCEL);
  EXPECT_TRUE(rec.saw("Wrong Passphrase!"));
  EXPECT_EQ(s->state.logged_in, 0);
}

TEST_F(MyLoginWindow, AMissingSaltEndsItAtTheFirstTick) {
  // Without set_up_login() the fresh folder has no salt file. The hook only checks the dialog's
  // type and closes nothing, so the 0 comes from the dialog itself.
  when_modal([](wxDialog* d) { EXPECT_NE(dynamic_cast<mylogin*>(d), nullptr); });
  EXPECT_EQ(show_mylogin(nullptr, s->env), 0);
  EXPECT_TRUE(rec.saw_part("Fatal Error NO SALT"));
}

}  // namespace
