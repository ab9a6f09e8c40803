// The four file dialogs under a real X display, over the real gpg in a
// throw-away home with an empty key ring.
#include <gtest/gtest.h>

#include <chrono>
#include <wx/textctrl.h>

#include "../../common/tests/gui_test_util.h"
#include "common/fit_controls.h"
#include "dialog_shot.h"
#include "file_tools_util.h"
#include "gnupg/gpg_file_dialogs.h"
#include "gnupg_test_util.h"
#include "testsupport/recording_reporter.h"

using namespace gnupg_test;
using namespace gui_test;

namespace {

class FileDialogs : public real_gpg_test {
protected:
  void TearDown() override {
    // Cleared before the base class ends the export of the home, so nothing queued by this test is
    // carried over to the next.
    pending_timers().clear();
    real_gpg_test::TearDown();
  }
  // Shows the dialog, checks its controls and takes its picture while it
  // is up; the dialog ends itself. Its modal result and how long it took.
  template <class dialog_t>
  std::pair<int, std::chrono::milliseconds> run(dialog_t& d, std::vector<const char*> names,
                                                const char* picture, wxPoint place) {
    // Has to be registered before ShowModal(), which does not return until the dialog ends. The
    // lambda copies the names, the picture name and the place, so it does not lean on the
    // parameters of run().
    when_modal([=](wxDialog* up) {
      for (const char* n : names) EXPECT_NE(named(up, n), nullptr) << n;
      std::string cut;
      // The names are gathered first, so that one failure message lists every control that is too
      // small.
      for (const wxString& n : too_small_controls(up)) cut += " " + utf8(n);
      EXPECT_TRUE(cut.empty()) << "cut by the theme:" << cut;
      EXPECT_TRUE(screenshot(up, picture, place));
    });
    const auto start = std::chrono::steady_clock::now();
    const int code = d.ShowModal();
    return {code, std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now() - start)};
  }

  wxString tray = "/nowhere/";
  // The file chooser answers with an empty name, as a cancelled one does, so no test waits for a
  // person.
  key_manager_env keys{env, tray, [](const file_request&) { return wxString(); }};
  tool_env_holder tools{env};
};

TEST_F(FileDialogs, WithAnEmptyRingTheKeyDialogsTellAndEndThemselves) {
  testsupport::recording_reporter rec;
  {
    gnupg_sign d(tools.env(), keys, nullptr);
    const auto [code, took] = run(d, {"ID_BUTTON1", "ID_TEXTCTRL1", "ID_TEXTCTRL3", "ID_BUTTON4"},
                                  "gnupg_sign.png", wxPoint(40, 40));
    EXPECT_EQ(code, 1) << "no failure of gpg: GnuPG stays on";
    // The measured time includes the checks and the picture taken while the dialog is up; all of
    // it has to fit into the five seconds.
    EXPECT_LT(took, std::chrono::seconds(5));
  }
  EXPECT_TRUE(rec.saw("No private key in GnuPG yet!\nMake one under \"Manage Privkeys\" first."))
      << rec.all();
  {
    gpg_enc_dialog d(tools.env(), keys, nullptr);
    const auto [code, took] = run(d, {"ID_BUTTON1", "ID_TEXTCTRL1", "ID_TEXTCTRL2", "ID_BUTTON4"},
                                  "gpg_enc_dialog.png", wxPoint(60, 60));
    EXPECT_EQ(code, 0);
    EXPECT_LT(took, std::chrono::seconds(5));
  }
  {
    gpg_verify d(tools.env(), keys, nullptr);
    const auto [code, took] =
        run(d, {"ID_BUTTON1", "ID_TEXTCTRL2", "ID_TEXTCTRL1", "ID_TEXTCTRL3", "ID_BUTTON6"},
            "gpg_verify.png", wxPoint(80, 80));
    EXPECT_EQ(code, 0);
    EXPECT_LT(took, std::chrono::seconds(5));
    // The dialog has ended, but d lives until the end of this block, so its controls can still be
    // read.
    auto* verdict = dynamic_cast<wxTextCtrl*>(named(&d, "ID_TEXTCTRL3"));
    ASSERT_NE(verdict, nullptr);
    EXPECT_EQ(verdict->GetValue(), "Undetermined");
    EXPECT_EQ(verdict->GetBackgroundColour(), wxColour(200, 200, 200));
  }
  const wxString no_pub =
      "Flawed installation of GnuPG\nno public keys found!\n must create one first\ndirectly in "
      "GnuPG";
  // One notice comes from the encryption dialog and one from the verification dialog; the signing
  // dialog tells of the missing private key instead.
  EXPECT_EQ(rec.count(no_pub), 2);
}

TEST_F(FileDialogs, TheDecipherDialogRefusesAMissingCipherAndEndsWithZero) {
  testsupport::recording_reporter rec;
  gpg_dec_dialog d(tools.env(), nullptr);
  wxString plain_after;
  when_modal([&](wxDialog* up) {
    EXPECT_TRUE(screenshot(up, "gpg_dec_dialog.png", wxPoint(100, 100)));
    auto* cipher = dynamic_cast<wxTextCtrl*>(named(up, "ID_TEXTCTRL1"));
    auto* plain = dynamic_cast<wxTextCtrl*>(named(up, "ID_TEXTCTRL2"));
    ASSERT_NE(cipher, nullptr);
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(plain->IsEnabled());
    // ChangeValue() sends no text event, unlike SetValue(), so it is the click below that makes
    // the dialog look at the name.
    cipher->ChangeValue("/nowhere/x.gpg");
    click(up, "ID_BUTTON3");
    // Read inside the callback, after the refusal and before the click that ends the dialog: a
    // refused cipher must leave the plaintext name empty.
    plain_after = plain->GetValue();
    click(up, "ID_BUTTON1");
  });
  EXPECT_EQ(d.ShowModal(), 0);
  EXPECT_EQ(plain_after, "");
  EXPECT_EQ(rec.shown_texts(),
            (std::vector<std::string>{"file to decipher does not exist!\nDo Nothing."}));
}

}  // namespace
