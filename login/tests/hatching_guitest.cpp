// The first-run set-up under a real display: its controls, entries that
// differ, and the first start of a fresh data folder driven through it.
#include <gtest/gtest.h>

#include "../../common/tests/gui_keys.h"
#include "login/hatching.h"
#include "mylogin_gui_util.h"

namespace {

using namespace login_test;
using namespace gui_test;

class HatchingWindow : public login_gui_case {};

// The controls are checked before ShowModal, which blocks; everything typed or clicked must
// therefore be scheduled beforehand and runs inside the modal loop.
TEST_F(HatchingWindow, LayoutFirstStartAndScreenshot) {
  hatching d(nullptr, s->env);
  EXPECT_EQ(d.GetTitle(), "");
  EXPECT_EQ(d.GetBackgroundColour(), wxColour(222, 177, 177));
  expect_text(&d, "ID_STATICTEXT3", "Select a passphrase", 13);
  EXPECT_EQ(named(&d, "ID_STATICTEXT3")->GetFont().GetWeight(), wxFONTWEIGHT_BOLD);
  expect_text(&d, "ID_STATICTEXT4", "Make it long, less than 14 chars is reckless!", 11);
  EXPECT_EQ(named(&d, "ID_STATICTEXT4")->GetForegroundColour(), wxColour(141, 15, 15));
  expect_text(&d, "ID_STATICTEXT1", "Carefully select a fairly \nstrong login-Passphrase:", 10);
  expect_text(&d, "ID_STATICTEXT2", "Type again:", 9);
  expect_text(&d, "ID_STATICTEXT5", "Salt in hex notation:", 10);
  expect_text(&d, "ID_BUTTON1", "Hatch and imprint", 10);
  EXPECT_EQ(named(&d, "ID_BUTTON1")->GetBackgroundColour(), wxColour(174, 245, 182));
  EXPECT_TRUE(control<wxTextCtrl>(&d, "ID_TEXTCTRL1")->HasFlag(wxTE_PASSWORD));
  EXPECT_TRUE(control<wxTextCtrl>(&d, "ID_TEXTCTRL2")->HasFlag(wxTE_PASSWORD));
  // Without this style wxWidgets would not send the field's Enter event, which the set-up relies
  // on to start from the keyboard.
  EXPECT_TRUE(control<wxTextCtrl>(&d, "ID_TEXTCTRL2")->HasFlag(wxTE_PROCESS_ENTER));
  // The salt is already drawn when the dialog is built, so the field can show it before any entry.
  EXPECT_EQ(field(&d, "ID_SALT_INI"), d.logic().salt_hex());

  rec.yes_no = {0};  // no key pair
  after(400, [&] {
    EXPECT_TRUE(save_screenshot(&d, "hatching.png", wxPoint(40, 780)));
    type(&d, "ID_TEXTCTRL1", "Lerchen singen");
    // The entries differ only in the case of the last letter, so the comparison must be
    // case-sensitive. The dialog has to stay open for a second try.
    type(&d, "ID_TEXTCTRL2", "Lerchen singeN");
    click(&d, "ID_BUTTON1");
    EXPECT_TRUE(d.IsModal());
    EXPECT_EQ(field(&d, "ID_TEXTCTRL2"), "Lerchen singeN") << "the fields keep their text";
    type(&d, "ID_TEXTCTRL2", "Lerchen singen");
    press_enter(&d, "ID_TEXTCTRL2");
  });
  EXPECT_EQ(d.ShowModal(), 1) << "a fresh folder is set up in its first start";
  EXPECT_TRUE(rec.saw("two passphrase entries dont match"));
  EXPECT_FALSE(rec.saw("resetted and blanked private keys"));
  EXPECT_FALSE(rec.saw("Secret files seem damaged or missing\n overwrite with blank(OK) or Cancel?"));
  // Both fields end up with a fixed filler in place of the passphrase, so it does not linger in
  // the controls. The next test expects the same text after another passphrase.
  EXPECT_EQ(field(&d, "ID_TEXTCTRL1"), "qqnoamxh wj sqs dtsp");
  EXPECT_EQ(field(&d, "ID_TEXTCTRL2"), "qqnoamxh wj sqs dtsp");
  EXPECT_TRUE(exists("ell_knamfile.knf_c3"));
  EXPECT_TRUE(exists("e_ell_Keyfile.kyf_cph"));
  EXPECT_TRUE(exists("paphr_hash.gruv"));
}

TEST_F(HatchingWindow, EnterOnTheKeyboardInTheSecondFieldHatches) {
  hatching d(nullptr, s->env);
  rec.yes_no = {0};  // no key pair
  // The entries agree at once and no button is clicked, so Enter alone has to carry the set-up
  // through.
  after(300, [&] {
    type(&d, "ID_TEXTCTRL1", "Amseln pfeifen");
    type(&d, "ID_TEXTCTRL2", "Amseln pfeifen");
    key_enter(&d, "ID_TEXTCTRL2");
  });
  EXPECT_EQ(d.ShowModal(), 1) << rec.all();
  EXPECT_TRUE(exists("paphr_hash.gruv")) << "the set-up ran to its end";
  EXPECT_EQ(field(&d, "ID_TEXTCTRL2"), "qqnoamxh wj sqs dtsp");
  EXPECT_TRUE(exists("ell_knamfile.knf_c3"));
}

TEST_F(HatchingWindow, ShowHatchingBuildsShowsAndDestroys) {
  // Registered first because show_hatching builds its own dialog and blocks until it closes,
  // leaving the test no other moment to reach it.
  when_modal([](wxDialog* d) {
    EXPECT_NE(dynamic_cast<hatching*>(d), nullptr);
    close_box(d);
  });
  EXPECT_EQ(show_hatching(nullptr, s->env), wxID_CANCEL);
  // Building the dialog records the salt, so the file exists even though the set-up was cancelled.
  EXPECT_TRUE(exists("salt.txt"));
}

}  // namespace
