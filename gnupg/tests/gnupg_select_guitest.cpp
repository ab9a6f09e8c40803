/*
 * Drives the real version dialog and passphrase prompt against programs on a prepared PATH. Since
 * ShowModal blocks, each test first hands when_modal a callback that inspects the open dialog,
 * copies out what it sees and closes it; the checks on results and on the gnupg state follow after
 * that.
 */
#include <gtest/gtest.h>

#include <wx/choice.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "../../common/tests/gui_test_util.h"
#include "gnupg/gnupg_select.h"
#include "gnupg_test_util.h"

using namespace gnupg_test;
using namespace gui_test;

namespace {

// The version dialog on a PATH with which, gpg and gpg2 (both the real gpg).
class GnupgSelectDialog : public fake_path_test {
protected:
  void SetUp() override {
    fake_path_test::SetUp();
    link("which", "/usr/bin/which");
    link("gpg", "/usr/bin/gpg");
    // Both names lead to the same program, so the dialog finds two versions even where no separate
    // gpg2 is installed.
    link("gpg2", "/usr/bin/gpg");
    st.gpg_prefix = gpg_prefix_initial;
  }
  void TearDown() override {
    pending_timers().clear();
    fake_path_test::TearDown();
  }
  // Declared before env, which is initialised with it and works on this same state; the tests read
  // the dialog's effect here.
  gnupg_state st;
  gpg_env env{st, nullptr, 20000};
};

TEST_F(GnupgSelectDialog, ShowsTheVersionsPreselectsGpgAndEndsWithTheChoice) {
  std::string label1, label2, heading;
  int selected = -1;
  when_modal([&](wxDialog* d) {
    auto* choice = dynamic_cast<wxChoice*>(named(d, "ID_CHOICE1"));
    auto* text = dynamic_cast<wxStaticText*>(named(d, "ID_STATICTEXT1"));
    ASSERT_NE(choice, nullptr);
    ASSERT_NE(text, nullptr);
    ASSERT_EQ(choice->GetCount(), 3u);
    EXPECT_EQ(choice->GetString(0), "disable GnuPG");
    label1 = utf8(choice->GetString(1));
    label2 = utf8(choice->GetString(2));
    heading = utf8(text->GetLabel());
    selected = choice->GetSelection();
    EXPECT_TRUE(save_screenshot(d, "gnupg_select.png", wxPoint(120, 120)));
    choice->SetSelection(2);
    click(d, "ID_BUTTON1");
  });
  int result = -1;
  {
    gnupg_select dialog(env, nullptr);
    EXPECT_EQ(dialog.GetTitle(), "");
    result = dialog.ShowModal();
  }
  EXPECT_EQ(heading, "Select GnuPG");
  // rfind with position 0 tests for a prefix, which leaves the installed version number open.
  EXPECT_EQ(label1.rfind("GnuPG 1: gpg (GnuPG) ", 0), 0u) << label1;
  EXPECT_EQ(label2.rfind("GnuPG 2: gpg (GnuPG) ", 0), 0u) << label2;
  EXPECT_EQ(selected, 1);
  // The dialog ends with the index of the chosen entry, and entry 2 makes the prefix "gpg2 ".
  EXPECT_EQ(result, 2);
  EXPECT_EQ(st.gpg_prefix, "gpg2 ");

  // The next opening preselects the prefix and Cancel leaves it.
  when_modal([&](wxDialog* d) {
    selected = dynamic_cast<wxChoice*>(named(d, "ID_CHOICE1"))->GetSelection();
    click(d, "ID_BUTTON2");
  });
  {
    gnupg_select dialog(env, nullptr);
    result = dialog.ShowModal();
  }
  EXPECT_EQ(selected, 2);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(st.gpg_prefix, "gpg2 ");
}

TEST_F(GnupgSelectDialog, APickOfAMissingProgramIsMovedBack) {
  // Takes away the links from SetUp so that gpg2 is missing this time.
  unlink_all();
  link("which", "/usr/bin/which");
  link("gpg", "/usr/bin/gpg");
  recording_reporter rec;
  int after_pick = -1;
  when_modal([&](wxDialog* d) {
    auto* choice = dynamic_cast<wxChoice*>(named(d, "ID_CHOICE1"));
    ASSERT_NE(choice, nullptr);
    EXPECT_EQ(choice->GetString(2), "GnuPG 2 not present");
    choice->SetSelection(2);
    // SetSelection sends no event in wxWidgets, so the user's pick is delivered by hand; otherwise
    // the dialog's handler would not run.
    wxCommandEvent ev(wxEVT_CHOICE, choice->GetId());
    ev.SetEventObject(choice);
    ev.SetInt(2);
    choice->GetEventHandler()->ProcessEvent(ev);
    after_pick = choice->GetSelection();
    d->Close();
  });
  gnupg_select dialog(env, nullptr);
  EXPECT_EQ(dialog.ShowModal(), wxID_CANCEL);
  // The handler went back from the missing entry 2 to gpg at entry 1.
  EXPECT_EQ(after_pick, 1);
  EXPECT_EQ(shown_log(rec), (std::vector<shown>{{"throw", "gpg2 not accressible", 1}}));
  EXPECT_EQ(st.gpg_prefix, "gpg ") << "set by the probe";
}

// The program's prompt answers a passphrase request of a run: typed into
// the real pw_request, submitted, and written to the child.
class GpgPrompt : public fake_path_test {
protected:
  void TearDown() override {
    pending_timers().clear();
    fake_path_test::TearDown();
  }
};

TEST_F(GpgPrompt, TheTypedPassphraseReachesTheChild) {
  script("gpg",
         "echo '[GNUPG:] USERID_HINT 0123456789ABCDEF Ann <ann@x.org>'\n"
         "echo '[GNUPG:] GET_HIDDEN passphrase.enter'; read p\n"
         "[ \"$p\" = 'typed words' ] && echo '[GNUPG:] SIG_CREATED'");
  gnupg_state st;
  // A known version spares gpg_run_pw the version query, which would run the script once more; at
  // 1.4 no loopback option is added either.
  st.gpg1_version = "gpg (GnuPG) 1.4.23";
  gpg_env env{st, show_gpg_prompt, 20000};
  std::string prompt;
  when_modal([&](wxDialog* d) {
    auto* text = dynamic_cast<wxTextCtrl*>(named(d, "ID_TEXTCTRL1"));
    auto* pass = dynamic_cast<wxTextCtrl*>(named(d, "ID_TEXTCTRL2"));
    ASSERT_NE(text, nullptr);
    ASSERT_NE(pass, nullptr);
    prompt = utf8(text->GetValue());
    pass->ChangeValue("typed words");
    click(d, "ID_BUTTON1");
  });
  wxArrayString out, err;
  const run_result r = gpg_run_pw(env, args({"gpg", "--status-fd", "1"}), out, err, "SIG_CREATED");
  EXPECT_TRUE(r.found);
  // The hint's key id and protocol words are gone; only the user id is shown.
  EXPECT_EQ(prompt,
            "Enter password for GnuPG private key access! \nAnn <ann@x.org>");
}

}  // namespace
