// The passphrase prompt under a real display: its controls, Enter, the
// close box.
#include <gtest/gtest.h>

#include "../../common/tests/gui_keys.h"
#include "login/pw_request.h"
#include "mylogin_gui_util.h"

namespace {

using namespace login_test;
using namespace gui_test;

// Shows the passphrase prompt modally and drives it from queued callbacks. The caller's string is
// passed by pointer: a submit stores the typed text there, puts a filler in the field and ends
// with 1, while the close box ends with wxID_CANCEL and touches neither. No login session is
// needed, so the fixture is the plain gui_case.
class PwRequestWindow : public gui_case {};

TEST_F(PwRequestWindow, LayoutEnterAndScreenshot) {
  wxString result;
  pw_request d(nullptr, "Enter passphrase for key 0x1234ABCD", &result);
  EXPECT_EQ(d.GetTitle(), "");
  EXPECT_TRUE(d.HasFlag(wxSTAY_ON_TOP));
  expect_text(&d, "ID_STATICTEXT1", "Passphrase request(autosubmit after 90s)", 11);
  EXPECT_EQ(field(&d, "ID_TEXTCTRL1"), "Enter passphrase for key 0x1234ABCD");
  auto* pass = control<wxTextCtrl>(&d, "ID_TEXTCTRL2");
  ASSERT_NE(pass, nullptr);
  EXPECT_TRUE(pass->HasFlag(wxTE_PASSWORD));
  // Without this style the toolkit sends no text-enter event for the key. The press_enter() below
  // would not notice, as it builds that event itself.
  EXPECT_TRUE(pass->HasFlag(wxTE_PROCESS_ENTER));
  EXPECT_EQ(pass->GetBackgroundColour(), wxColour(253, 208, 208));
  expect_text(&d, "ID_BUTTON1", "Submit", 8);
  EXPECT_EQ(named(&d, "ID_BUTTON1")->GetBackgroundColour(), wxColour(195, 253, 200));

  after(400, [&] {
    EXPECT_TRUE(save_screenshot(&d, "pw_request.png", wxPoint(640, 880)));
    type(&d, "ID_TEXTCTRL2", "gpg words");
    press_enter(&d, "ID_TEXTCTRL2");
  });
  EXPECT_EQ(d.ShowModal(), 1);
  EXPECT_EQ(result, "gpg words");
  EXPECT_EQ(field(&d, "ID_TEXTCTRL2"), "kwqwizyy cr nfw wnsh bxj ijx");
}

TEST_F(PwRequestWindow, EnterOnTheKeyboardSubmits) {
  wxString result;
  pw_request d(nullptr, "Enter passphrase", &result);
  after(300, [&] {
    type(&d, "ID_TEXTCTRL2", "typed words");
    // Goes through key_enter() instead of a ready-made event, so the path from the key to the
    // submit is covered too.
    key_enter(&d, "ID_TEXTCTRL2");
  });
  EXPECT_EQ(d.ShowModal(), 1);
  EXPECT_EQ(result, "typed words");
  EXPECT_EQ(field(&d, "ID_TEXTCTRL2"), "kwqwizyy cr nfw wnsh bxj ijx");
}

TEST_F(PwRequestWindow, TheCloseBoxLeavesTheResult) {
  // Starts non-empty so that even an empty string written on closing would show.
  wxString result = "as set";
  pw_request d(nullptr, "prompt", &result);
  wxTheApp->CallAfter([&] {
    type(&d, "ID_TEXTCTRL2", "typed");
    close_box(&d);
  });
  EXPECT_EQ(d.ShowModal(), wxID_CANCEL);
  EXPECT_EQ(result, "as set");
  EXPECT_EQ(field(&d, "ID_TEXTCTRL2"), "typed");
}

}  // namespace
