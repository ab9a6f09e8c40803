// The pool's remix dialog under a real (virtual) X display, driven by the
// events the toolkit would deliver.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <thread>
#include <vector>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include "../../common/tests/gui_keys.h"
#include "testsupport/pool_test_util.h"
#include "primitives/pool_prompts_gui.h"
#include "primitives/seedial.h"

using namespace gui_test;
using namespace pool_test;

namespace {

// Both messages are matched against the log as whole texts, so the spaces before the line breaks
// count.
const wxString kSuccess = "PRNG has been successfully remixed \nwith input string";
const wxString kAlert =
    "Alert! Error in PRNG development!\n stop crypto-ops immediately!\nrestart quilmk and "
    "\nmanually refresh PRNG! ";

// Hands the field the event directly, without a key press. Command events climb to the parent
// windows, so a handler bound on the dialog receives it as well. ProcessEvent returns after the
// handlers have run.
void press_enter(wxTextCtrl* field) {
  wxCommandEvent ev(wxEVT_TEXT_ENTER, field->GetId());
  ev.SetEventObject(field);
  field->GetEventHandler()->ProcessEvent(ev);
}

}  // namespace

class SeedialWindow : public pool_case {
protected:
  void TearDown() override {
    // Timers go first, while what the base class tears down still exists. The callbacks given to
    // after hold references to a test's locals.
    pending_timers().clear();
    pool_case::TearDown();
  }
};

TEST_F(SeedialWindow, DevelopRemixesThePoolAndShowsSuccess) {
  prime(*pool);
  // Priming may log messages of its own; clearing here leaves just those of the dialog to be
  // checked.
  log.clear();
  const bytes state_before = capacity_bytes(pool->state);
  const bytes output_before = capacity_bytes(pool->output);
  Seedial dialog(nullptr, *pool);
  EXPECT_EQ(dialog.GetName(), "id");
  EXPECT_TRUE(dialog.GetTitle().empty());

  auto* cancel = dynamic_cast<wxButton*>(named(&dialog, "ID_BUTTON2"));
  auto* develop = dynamic_cast<wxButton*>(named(&dialog, "ID_BUTTON1"));
  auto* title = dynamic_cast<wxStaticText*>(named(&dialog, "ID_STATICTEXT1"));
  auto* hint = dynamic_cast<wxStaticText*>(named(&dialog, "ID_STATICTEXT2"));
  auto* field = dynamic_cast<wxTextCtrl*>(named(&dialog, "ID_TEXTCTRL1"));
  // A null pointer means that the control is missing or has another type, and either stops the
  // test before the pointers are used.
  ASSERT_TRUE(cancel && develop && title && hint && field);
  EXPECT_EQ(cancel->GetLabel(), "Cancel/Exit");
  EXPECT_EQ(develop->GetLabel(), "Develop and exit");
  EXPECT_EQ(title->GetLabel(), "Develop/rejuvenate Random Generator with long Pass-sentence");
  EXPECT_EQ(hint->GetLabel(), "No need to memorize, just type ;-)");
  EXPECT_EQ(field->GetValue(), "Type something irregular into this field");
  EXPECT_EQ(cancel->GetBackgroundColour(), wxColour(246, 154, 154));
  EXPECT_EQ(develop->GetBackgroundColour(), wxColour(245, 204, 243));
  EXPECT_EQ(cancel->GetFont().GetPointSize(), 11);
  EXPECT_EQ(title->GetFont().GetPointSize(), 12);
  EXPECT_EQ(hint->GetFont().GetPointSize(), 10);
  EXPECT_EQ(develop->GetFont().GetPointSize(), 8);
  EXPECT_EQ(field->GetFont().GetPointSize(), 8);
  EXPECT_TRUE(field->HasFlag(wxTE_PROCESS_ENTER));
  EXPECT_FALSE(field->IsMultiLine());
  for (wxWindow* w : {static_cast<wxWindow*>(cancel), static_cast<wxWindow*>(develop)}) {
    // wxDialog handles the stock OK and Cancel ids itself and would end the dialog with those ids
    // as its result, not with the 1 and 0 the tests expect.
    EXPECT_NE(w->GetId(), wxID_OK);
    EXPECT_NE(w->GetId(), wxID_CANCEL);
  }

  const wxString typed = "the quick brown fox typed a long irregular sentence, 1234";
  field->SetValue(typed);
  // ShowModal blocks, so the click has to be scheduled beforehand; it runs inside the dialog's own
  // event loop.
  after(400, [&] {
    EXPECT_TRUE(save_screenshot(&dialog, "seedial.png", wxPoint(40, 400)));
    click(&dialog, "ID_BUTTON1");
  });
  EXPECT_EQ(dialog.ShowModal(), 1);
  EXPECT_EQ(dialog.last_result(), 1);
  EXPECT_TRUE(log.saw(kSuccess));
  EXPECT_NE(capacity_bytes(pool->state), state_before);
  EXPECT_NE(capacity_bytes(pool->output), output_before);
  // The remix replaces contents, not sizes: the state keeps its capacity and reading restarts at
  // the beginning of the output.
  EXPECT_EQ(pool->state.capacity, 2011u);
  EXPECT_EQ(pool->out_pos, 0);
  EXPECT_TRUE(pool->ready());
  // The text stays in the scratch number, scrambled.
  longnumber plain(8);
  plain.set_utf8(typed);
  scratch.setsize(true);
  EXPECT_EQ(scratch.used, plain.used);
  EXPECT_NE(bytes(scratch.buf, scratch.buf + scratch.used),
            bytes(plain.buf, plain.buf + plain.used));
}

TEST_F(SeedialWindow, EnterInTheFieldDevelops) {
  prime(*pool);
  log.clear();
  const bytes state_before = capacity_bytes(pool->state);
  Seedial dialog(nullptr, *pool);
  auto* field = dynamic_cast<wxTextCtrl*>(named(&dialog, "ID_TEXTCTRL1"));
  ASSERT_NE(field, nullptr);
  // The field is left as it opened, so the text it shows by default is what gets mixed in.
  after(200, [&] { press_enter(field); });
  EXPECT_EQ(dialog.ShowModal(), 1);
  EXPECT_TRUE(log.saw(kSuccess));
  EXPECT_NE(capacity_bytes(pool->state), state_before);
}

TEST_F(SeedialWindow, EnterOnTheKeyboardDevelops) {
  prime(*pool);
  log.clear();
  const bytes state_before = capacity_bytes(pool->state);
  Seedial dialog(nullptr, *pool);
  after(300, [&] {
    // Unlike SetValue, ChangeValue sends no text event, so the key press is the one thing that can
    // trigger the remix.
    dynamic_cast<wxTextCtrl*>(named(&dialog, "ID_TEXTCTRL1"))
        ->ChangeValue("a sentence typed before the Enter key");
    gui_test::key_enter(&dialog, "ID_TEXTCTRL1");
  });
  EXPECT_EQ(dialog.ShowModal(), 1);
  EXPECT_EQ(dialog.last_result(), 1);
  EXPECT_TRUE(log.saw(kSuccess));
  EXPECT_NE(capacity_bytes(pool->state), state_before);
}

TEST_F(SeedialWindow, CancelAndCloseLeaveThePoolAlone) {
  prime(*pool);
  log.clear();
  const bytes state_before = capacity_bytes(pool->state);
  {
    Seedial dialog(nullptr, *pool);
    after(200, [&] { click(&dialog, "ID_BUTTON2"); });
    EXPECT_EQ(dialog.ShowModal(), 0);
  }
  {
    Seedial dialog(nullptr, *pool);
    after(200, [&] { dialog.Close(); });
    EXPECT_EQ(dialog.ShowModal(), 0);
    // -1 means that no remix was tried. ShowModal alone cannot tell, as it answers 0 for a
    // cancelled dialog and for a failed remix.
    EXPECT_EQ(dialog.last_result(), -1);
  }
  EXPECT_EQ(capacity_bytes(pool->state), state_before);
  EXPECT_TRUE(log.texts().empty());
}

TEST_F(SeedialWindow, OpeningInitialisesThePool) {
  ASSERT_EQ(pool->needs_init, 1);
  // The answers are queued before the dialog is built, because its constructor is what asks for
  // them; ShowModal is not needed here.
  prompts.files.push_back(prime_file(3));
  prompts.typed.push_back("typed");
  Seedial dialog(nullptr, *pool);
  EXPECT_EQ(pool->needs_init, 0);
  EXPECT_EQ(prompts.selections, 1);
}

TEST_F(SeedialWindow, FailedMixInIsReported) {
  // The user gives up the initialisation: there is no pool to remix.
  Seedial dialog(nullptr, *pool);
  ASSERT_EQ(pool->needs_init, 1);
  // Drops whatever the abandoned initialisation logged, so that the alert can come just from the
  // button.
  log.clear();
  after(200, [&] { click(&dialog, "ID_BUTTON1"); });
  EXPECT_EQ(dialog.ShowModal(), 0);
  EXPECT_EQ(dialog.last_result(), 0);
  EXPECT_TRUE(log.saw(kAlert));
  EXPECT_FALSE(log.saw(kSuccess));
}

TEST_F(SeedialWindow, PromptsAskThroughTheOneLineInput) {
  gui_pool_prompts prompts_gui;
  wxString answer;
  after(300, [&] {
    wxDialog* d = modal_dialog();
    ASSERT_NE(d, nullptr);
    auto* prompt = dynamic_cast<wxTextCtrl*>(named(d, "ID_TEXTCTRL1"));
    auto* field = dynamic_cast<wxTextCtrl*>(named(d, "ID_TEXTCTRL2"));
    ASSERT_TRUE(prompt && field);
    EXPECT_EQ(prompt->GetValue(), "Type arbitrary charcters into here and forget them.");
    EXPECT_TRUE(field->GetValue().empty());
    field->SetValue("some characters");
    // In this input dialog ID_BUTTON2 accepts the text, while in Seedial the same name belongs to
    // the cancel button.
    click(d, "ID_BUTTON2");
  });
  EXPECT_EQ(prompts_gui.ask_input("Type arbitrary charcters into here and forget them.", answer),
            1);
  EXPECT_EQ(answer, "some characters");

  // Off the main thread nothing is shown: no file, no answer.
  wxString file = "x";
  int asked = -1;
  answer = "x";
  std::thread t([&] {
    file = prompts_gui.select_file("Choose a file to prime random class");
    asked = prompts_gui.ask_input("prompt", answer);
  });
  // Joining before the checks makes the thread's results visible here. The main thread handles no
  // events meanwhile, so a prompt that waited for it would hang.
  t.join();
  EXPECT_TRUE(file.empty());
  EXPECT_EQ(asked, 0);
  EXPECT_TRUE(answer.empty());
}
