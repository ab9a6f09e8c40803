// The signing dialog under a real X server: its nineteen controls by
// window name, one signature made through the buttons, the screenshot, and
// the three ways out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <wx/checkbox.h>
#include <wx/dnd.h>
#include <wx/choice.h>
#include <wx/statbmp.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include "../../common/tests/gui_test_util.h"
#include "sign_test_util.h"
#include "signing/sign_ellip.h"
#include "signing/sign_ellip_layout.h"

using namespace sign_test;
using namespace gui_test;

namespace {

// Runs the signing dialog in a real modal loop and checks what its buttons, timer, close box and
// drop target do. Since ShowModal blocks, a test first queues a lambda with after(); it runs
// inside the loop, works the controls found by window name and ends the dialog, and the return
// value is checked afterwards. Keys, documents, the message log and the worker's runner come from
// the base fixture, which the dialog reaches through env(). Settings such as def_hash and guard_ok
// must be in place before the dialog is constructed.
class SignDialog : public sign_case {
protected:
  void TearDown() override {
    // Queued callbacks hold references to test state, so they are dropped before the base fixture
    // is torn down.
    pending_timers().clear();
    sign_case::TearDown();
  }
  static wxString text_of(wxWindow* top, const char* name) {
    auto* t = dynamic_cast<wxTextCtrl*>(named(top, name));
    return t ? t->GetValue() : wxString("<none>");
  }
};

TEST_F(SignDialog, ControlsSignOneFileAndExit) {
  def_hash = 0;
  sign_ellip dialog(nullptr, env());
  const char* const names[] = {"ID_BUTTON4",   "ID_STATICTEXT1", "ID_CHECKBOX1", "ID_STATICTEXT2",
                               "ID_TEXTCTRL1", "ID_BUTTON1",     "ID_STATICTEXT3", "ID_TEXTCTRL2",
                               "ID_BUTTON2",   "ID_STATICTEXT5", "ID_TEXTCTRL5", "ID_STATICTEXT6",
                               "ID_STATICTEXT4", "ID_STATICBITMAP1", "ID_CHOICE1", "ID_TEXTCTRL3",
                               "ID_BUTTON3",   "ID_BUTTON5",     "ID_TEXTCTRL4"};
  for (const char* n : names) EXPECT_NE(named(&dialog, n), nullptr) << n;
  EXPECT_EQ(named(&dialog, "ID_BUTTON4")->GetLabel(), "Cancel/Exit");
  EXPECT_EQ(named(&dialog, "ID_BUTTON3")->GetLabel(), "Create Signature");
  EXPECT_EQ(named(&dialog, "ID_BUTTON5")->GetLabel(), "Multiple Signatures");
  EXPECT_EQ(named(&dialog, "ID_STATICTEXT1")->GetFont().GetPointSize(), 15);
  EXPECT_EQ(text_of(&dialog, "ID_TEXTCTRL2"), "alice");
  EXPECT_EQ(text_of(&dialog, "ID_TEXTCTRL5"), "Alice_Doe");
  EXPECT_EQ(text_of(&dialog, "ID_TEXTCTRL3"), "p256r1");
  EXPECT_EQ(text_of(&dialog, "ID_TEXTCTRL4"), "p256r1");
  EXPECT_FALSE(named(&dialog, "ID_TEXTCTRL2")->IsEnabled());
  auto* choice = dynamic_cast<wxChoice*>(named(&dialog, "ID_CHOICE1"));
  ASSERT_NE(choice, nullptr);
  ASSERT_EQ(choice->GetCount(), 8u);
  // The rows keep the order of the hash indexes, so row 4 here is index 4 for the signing action.
  EXPECT_EQ(choice->GetString(4), "Gruvs_lx3(4096 bit)");
  EXPECT_EQ(choice->GetSelection(), 1);  // def_hash 0: sha512
  EXPECT_EQ(dialog.GetBackgroundColour(), wxColour(248, 226, 226));

  const wxString d = doc("a.txt");
  after(300, [&] {
    // ChangeValue sets the text without sending a text event, so the dialog has to read the field
    // when the button is pressed.
    dynamic_cast<wxTextCtrl*>(named(&dialog, "ID_TEXTCTRL1"))->ChangeValue(d);
    dynamic_cast<wxCheckBox*>(named(&dialog, "ID_CHECKBOX1"))->SetValue(true);
    click(&dialog, "ID_BUTTON3");
    EXPECT_TRUE(log.saw(sign_text::created)) << log.all();
    EXPECT_TRUE(save_screenshot(&dialog, "sign_ellip_dialog.png", wxPoint(20, 20)));
    // Ends the modal loop; without it ShowModal would block until the idle timeout.
    click(&dialog, "ID_BUTTON4");
  });
  EXPECT_EQ(dialog.ShowModal(), 1);
  wxString hash;
  EXPECT_TRUE(verifies(d, "alice", &hash));
  // Row 1, the sha512 entry preselected above, is written into the signature as "sha4".
  EXPECT_EQ(hash, "sha4");
}

// The end 186 s after opening comes as no surprise: from 30 s before it the
// title counts the seconds left.
TEST_F(SignDialog, TheTitleCountsDownTheLastThirtySeconds) {
  sign_ellip dialog(nullptr, env());
  std::vector<std::string> titles;
  after(300, [&] {
    wxTimer source(&dialog, sign_ellip::ID_TIMER1);  // never started: the ticks are sent
    // 31 ticks in 186 s make 6 s a tick. After tick 25 there are 186 - 150 = 36 s left, after tick
    // 26 it is 30 and after tick 27 it is 24.
    for (int i = 0; i < 27; ++i) {
      wxTimerEvent tick(source);
      dialog.GetEventHandler()->ProcessEvent(tick);
      titles.push_back(dialog.GetTitle().ToStdString());
    }
    // 27 ticks are still below the limit of 31, so the countdown must not have ended the dialog.
    EXPECT_TRUE(dialog.IsModal());
    click(&dialog, "ID_BUTTON4");
  });
  EXPECT_EQ(dialog.ShowModal(), 1);
  ASSERT_EQ(titles.size(), 27u);
  EXPECT_EQ(titles[24], "");  // 36 s left
  EXPECT_EQ(titles[25], "closing in 30 s");
  EXPECT_EQ(titles[26], "closing in 24 s");
}

TEST_F(SignDialog, GuardRefusingAtConstructionReturnsZeroUnshown) {
  guard_ok = false;
  sign_ellip dialog(nullptr, env());
  // No callback is queued to close the dialog, so ShowModal has to return without entering a loop.
  EXPECT_EQ(dialog.ShowModal(), 0);
  EXPECT_FALSE(dialog.IsShown());
}

TEST_F(SignDialog, CloseBoxWhileTheWorkerRunsCleansUpAndCancels) {
  // Holds the worker's body back until the join, so that it is still unfinished when the box is
  // closed.
  runner.run_at_join = true;
  {
    // The inner scope destroys the dialog before the last checks: closing leaves the worker
    // pending, and it is the destruction that joins it.
    sign_ellip dialog(nullptr, env());
    after(300, [&] { close_box(&dialog); });
    EXPECT_EQ(dialog.ShowModal(), wxID_CANCEL);
    EXPECT_TRUE(runner.pending());
  }
  EXPECT_TRUE(log.saw(sign_text::obsolete_worker));
  EXPECT_FALSE(runner.pending());
}

TEST_F(SignDialog, DropsOnTheFileFieldTakeOneExistingFile) {
  sign_ellip dialog(nullptr, env());
  wxWindow* field = named(&dialog, "ID_TEXTCTRL1");
  ASSERT_NE(field, nullptr);
  auto* target = dynamic_cast<wxFileDropTarget*>(field->GetDropTarget());
  ASSERT_NE(target, nullptr);
  const wxString a = doc("a.txt"), b = doc("b.txt");
  // The refusals' boxes show while the dialog is busy: no idle tick during
  // them can end it.
  std::vector<int> busy_under_box;
  // Called while a message box would be open, which is the moment when busy must already be set.
  log.thrown_answer = [&](const wxString& text) {
    if (text.EndsWith("Drop rejected!")) busy_under_box.push_back(dialog.logic().busy);
    return 1;
  };
  wxArrayString two;
  two.Add(a);
  two.Add(b);
  target->OnDropFiles(0, 0, two);
  EXPECT_TRUE(log.saw("Can only enter single filename here.\nDrop rejected!"));
  EXPECT_EQ(text_of(&dialog, "ID_TEXTCTRL1"), "");
  wxArrayString missing;
  missing.Add(wpath("none.txt"));
  target->OnDropFiles(0, 0, missing);
  EXPECT_TRUE(log.saw("File does not exist\nDrop rejected!"));
  EXPECT_EQ(text_of(&dialog, "ID_TEXTCTRL1"), "");
  // The hook refers to locals of this test, while the log belongs to the fixture and outlives
  // them.
  log.thrown_answer = nullptr;
  EXPECT_EQ(busy_under_box, (std::vector<int>{1, 1}));
  EXPECT_EQ(dialog.logic().busy, 0);
  wxArrayString one;
  one.Add(a);
  target->OnDropFiles(0, 0, one);
  EXPECT_EQ(text_of(&dialog, "ID_TEXTCTRL1"), a);
  // An accepted drop also moves the folder in which the next file chooser starts.
  EXPECT_EQ(last_docdir, wdir_);
  EXPECT_EQ(dialog.logic().busy, 0);
}

TEST_F(SignDialog, MissingPictureGivesAnEmptyBitmap) {
  EXPECT_FALSE(sign_ellip_layout::load_picture(wpath("none.png")).IsOk());
  put(path("bad.png"), std::string("not a picture"));
  EXPECT_FALSE(sign_ellip_layout::load_picture(wpath("bad.png")).IsOk());
  // Neither the missing nor the undecodable picture may produce a message; the unusable bitmap is
  // the whole report.
  EXPECT_TRUE(log.log.empty());
}

}  // namespace
