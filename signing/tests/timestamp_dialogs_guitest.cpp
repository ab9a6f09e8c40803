// The timestamp maker and checker on a real (virtual) display: a stamp made
// by clicks and typing, checked by a click, the result field's colours,
// the fonts and the screenshots.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

#include <wx/choice.h>
#include <wx/dnd.h>
#include <wx/textctrl.h>

#include "../../common/tests/gui_test_util.h"
#include "engine/pool_tap.h"
#include "keys/keys_env.h"
#include "signing/time_verify.h"
#include "signing/timstamp.h"
#include "testsupport/folders.h"
#include "testsupport/recording_reporter.h"
#include "timestamp_test_util.h"

using namespace gui_test;
using namespace ts_test;
namespace fs = std::filesystem;

namespace {

// The result is null when the named window is not a text control. The tests use it unchecked, so
// the name passed in has to belong to a wxTextCtrl.
wxTextCtrl* text(wxWindow* top, const char* name) {
  return dynamic_cast<wxTextCtrl*>(named(top, name));
}

// Both dialogs draw on the one stamp_world held here, so a stamp the maker writes can be checked
// afterwards under the same key and login state.
class TimestampDialogs : public testsupport::folder_test {
public:
  void SetUp() override {
    folder_test::SetUp();
    fs::create_directories(dir_ / "work");
    // Relative names resolve inside work from here on, which is why the screenshots are saved
    // through old_cwd_.
    fs::current_path(dir_ / "work");
    put(path("work/doc.txt"), "the stamped document\n");
    w.publish(w.cur_pubkey);
  }
  void TearDown() override {
    pending_timers().clear();
    folder_test::TearDown();
  }
  // The values go in by position, so their order has to follow that of keys_env. Each test calls
  // this once and hands the same result to both dialogs.
  keys_env keys() {
    return keys_env{secrets,     tray,          w.login,      w.cur_domain, stretch,
                    w.portfolio, w.cur_privkey, w.cur_pubkey, tap};
  }

  stamp_world w;
  testsupport::recording_reporter r;
  wxString secrets = "x_secrets";
  wxString tray = "key_tray/";
  ell_domain stretch;
  // Members are built in the order they are declared, so this has to stay below w: placed above
  // it, get() would be called on a pool that does not exist yet.
  rand_pool_tap tap{w.pool.get()};
};

}  // namespace

TEST_F(TimestampDialogs, AStampMadeByClicksIsCheckedValidByAClick) {
  keys_env k = keys();
  w.def_hash = 0;
  // The click on ID_BUTTON3 takes this path as the chosen file. The stamp's own name is the same
  // path with .ects added.
  w.chosen = wpath("work/doc.txt");
  {
    timstamp maker(nullptr, w.maker_env(), k);
    // Show returns at once, so the test can go on to send clicks itself. ShowModal would hold it
    // in the dialog's own event loop.
    maker.Show();
    EXPECT_EQ(maker.GetName(), "id");
    EXPECT_EQ(named(&maker, "ID_STATICTEXT1")->GetFont().GetPointSize(), 14);
    EXPECT_EQ(named(&maker, "ID_BUTTON2")->GetFont().GetPointSize(), 11);
    EXPECT_EQ(named(&maker, "ID_TEXTCTRL1")->GetFont().GetPointSize(), 6);
    EXPECT_EQ(named(&maker, "ID_BUTTON2")->GetBackgroundColour(), wxColour(167, 208, 247));
    auto* hash = dynamic_cast<wxChoice*>(named(&maker, "ID_CHOICE1"));
    ASSERT_NE(hash, nullptr);
    EXPECT_EQ(hash->GetCount(), 9u);
    EXPECT_EQ(hash->GetSelection(), 1) << "def_hash 0 preselects sha512";
    EXPECT_EQ(text(&maker, "ID_TIM_INF_CTRL")->GetValue(), "-");
    EXPECT_EQ(text(&maker, "ID_KYID_CTRL")->GetValue(), "jr01");

    click(&maker, "ID_BUTTON3");
    EXPECT_EQ(text(&maker, "ID_STAMPEE_CTRL")->GetValue(), wpath("work/doc.txt"));
    EXPECT_EQ(text(&maker, "ID_TIM_SIG_FIL_CTRL")->GetValue(), wpath("work/doc.txt.ects"));
    // Typing in the client field rebuilds the timing text.
    text(&maker, "ID_CLI_NAM")->SetValue("ACME Ltd");
    // SetValue sends a text event, unlike ChangeValue, and that is what lets the dialog react. The
    // blank in "ACME Ltd" turns into an underscore, which keeps the client a single word for a
    // reader that splits at blanks.
    EXPECT_TRUE(
        text(&maker, "ID_TIM_INF_CTRL")
            ->GetValue()
            .StartsWith("Timestamping doc.txt for ACME_Ltd\nat: 2024-03-05 14:07:09 UTC \n"));
    // This moves off the preselected entry 1. SetSelection sends no event, so the choice can only
    // take effect if the dialog reads the control when ID_BUTTON2 is clicked.
    hash->SetSelection(0);
    click(&maker, "ID_BUTTON2");
    EXPECT_TRUE(r.saw("Timestamp generated!")) << r.all();
    EXPECT_TRUE(
        save_screenshot(&maker, (old_cwd_ / "timstamp_dialog.png").string(), wxPoint(20, 20)));
    click(&maker, "ID_BUTTON1");
    EXPECT_EQ(maker.GetReturnCode(), 0);
  }
  // Without a stamp file the checker has nothing to read, so the test stops here.
  ASSERT_TRUE(exists(path("work/doc.txt.ects")));
  // The exact listing also shows that making the stamp left no extra file behind in the folder.
  EXPECT_EQ(testsupport::listing(dir_ / "work"),
            (std::vector<std::string>{"doc.txt", "doc.txt.ects"}));

  time_verify checker(nullptr, w.checker_env(), k);
  checker.Show();
  EXPECT_EQ(named(&checker, "ID_EVALCTRL")->GetFont().GetPointSize(), 16);
  EXPECT_EQ(named(&checker, "ID_EVALCTRL")->GetBackgroundColour(), wxColour(255, 200, 170));
  EXPECT_EQ(text(&checker, "ID_EVALCTRL")->GetValue(), "Not evaluated yet");
  EXPECT_EQ(text(&checker, "ID_KYID_CTRL")->GetValue(), "jr01");
  click(&checker, "ID_BUTTON3");
  // The name appears as soon as the file is chosen, before the click on ID_BUTTON2 that runs the
  // check, so at this point it is only what the stamp claims.
  EXPECT_EQ(text(&checker, "ID_TEXTCTRL3")->GetValue(), "Jane_Roe");
  click(&checker, "ID_BUTTON2");
  EXPECT_EQ(text(&checker, "ID_EVALCTRL")->GetValue(), "Valid Time Stamp") << r.all();
  EXPECT_EQ(named(&checker, "ID_EVALCTRL")->GetBackgroundColour(), wxColour(120, 255, 120));
  EXPECT_TRUE(text(&checker, "ID_TIM_INF_CTRL")
                  ->GetValue()
                  .StartsWith("Timestamped  doc.txt    for client ACME_Ltd\n"));
  EXPECT_TRUE(
      save_screenshot(&checker, (old_cwd_ / "time_verify_dialog.png").string(), wxPoint(20, 20)));
  // The colour comes back as hex text: 120 is 78 and 255 is FF, giving #78FF78.
  EXPECT_EQ(shown_background(named(&checker, "ID_EVALCTRL"), wxColour(120, 255, 120)), "#78FF78");

  // One byte changed: rejected on red. While the check's boxes are up the
  // result field no longer shows the earlier verdict.
  put(path("work/doc.txt"), "the stamped documenT\n");
  wxString result_under_box;
  r.thrown_answer = [&](const wxString&) {
    // More than one box may come up during the check. Only the first non-empty reading is kept, so
    // later boxes cannot overwrite it.
    if (result_under_box.empty()) result_under_box = text(&checker, "ID_EVALCTRL")->GetValue();
    return 1;
  };
  click(&checker, "ID_BUTTON2");
  // The callback refers to locals of this test while r belongs to the fixture and outlives them,
  // so it is taken out once the click is done.
  r.thrown_answer = nullptr;
  EXPECT_EQ(result_under_box, "Undetermined yet");
  EXPECT_EQ(text(&checker, "ID_EVALCTRL")->GetValue(), "Timestamp rejected");
  EXPECT_EQ(named(&checker, "ID_EVALCTRL")->GetBackgroundColour(), wxColour(255, 120, 120));
  EXPECT_EQ(shown_background(named(&checker, "ID_EVALCTRL"), wxColour(255, 120, 120)), "#FF7878");
  EXPECT_EQ(text(&checker, "ID_TIM_INF_CTRL")->GetValue(), "Invalid Time stamp!");
  EXPECT_EQ(testsupport::listing(dir_ / "work"),
            (std::vector<std::string>{"doc.txt", "doc.txt.ects"}));
  click(&checker, "ID_BUTTON1");
  EXPECT_EQ(checker.GetReturnCode(), 0);
}

namespace {

// `n` ticks of the dialog's timer, as the toolkit delivers them.
void tick(wxWindow* dialog, long timer_id, int n) {
  wxTimer stand_in(dialog, timer_id);  // never started: gives the events their id
  for (int i = 0; i < n; ++i) {
    // The event takes its id from the timer it is built on, which selects the handler.
    // ProcessEvent runs that handler before returning, so the dialog's state can be checked right
    // after tick and no real time has to pass.
    wxTimerEvent ev(stand_in);
    dialog->GetEventHandler()->ProcessEvent(ev);
  }
}

}  // namespace

// A refused drop's box stays up while the idle timer runs on: every tick
// during it finds the dialog busy, so the keys stay and the dialog stays
// open under the box; the first tick after it ends the dialog as usual.
TEST_F(TimestampDialogs, TicksDuringARefusedDropNeverEndTheDialogUnderTheBox) {
  keys_env k = keys();
  w.def_hash = 0;
  struct row {
    const char* name;
    // A factory rather than a finished dialog, so that each one is built inside the loop, after
    // the login and key have been set again.
    std::function<std::unique_ptr<wxDialog>()> make;
    long timer_id;
  };
  const row rows[] = {
      {"checker",
       [&] { return std::unique_ptr<wxDialog>(new time_verify(nullptr, w.checker_env(), k)); },
       time_verify::ID_TIMER1},
      {"maker",
       [&] { return std::unique_ptr<wxDialog>(new timstamp(nullptr, w.maker_env(), k)); },
       timstamp::ID_TIMER1},
  };
  // An idle dialog ends on tick tick_limit + 1, as the countdown test shows, so this many ticks
  // goes one beyond the point where it would have closed.
  const int past_limit = time_verify_logic::tick_limit + 2;
  for (const row& c : rows) {
    SCOPED_TRACE(c.name);
    // The end of the previous row's dialog logs out and wipes the key, so both are restored for
    // every row.
    w.login.logged_in = 1;
    privky_from_int(w.cur_privkey, 1234567, w.cur_domain, "jr01", "Jane Roe");
    std::unique_ptr<wxDialog> dialog = c.make();
    // Ending the dialog sets 0, so -7 still being there proves that it was not ended in between.
    dialog->SetReturnCode(-7);
    dialog->Show();
    wxWindow* field = named(dialog.get(), "ID_STAMPEE_CTRL");
    ASSERT_NE(field, nullptr);
    auto* target = dynamic_cast<wxFileDropTarget*>(field->GetDropTarget());
    ASSERT_NE(target, nullptr);

    std::vector<bool> open_under_box;
    r.thrown_answer = [&](const wxString& text) {
      // Both refusals end in this text. The filter gives one entry per refused drop, and the ticks
      // run inside the callback, before OnDropFiles has returned.
      if (text.EndsWith("Drop rejected!")) {
        tick(dialog.get(), c.timer_id, past_limit);
        open_under_box.push_back(dialog->IsShown() && w.login.logged_in == 1);
      }
      return 1;
    };
    wxArrayString two;
    // The same existing file is added twice, so the number of names is the only ground for
    // refusal.
    two.Add(wpath("work/doc.txt"));
    two.Add(wpath("work/doc.txt"));
    EXPECT_FALSE(target->OnDropFiles(5, 5, two));
    wxArrayString missing;
    missing.Add(wpath("work/absent.txt"));
    EXPECT_FALSE(target->OnDropFiles(5, 5, missing));
    // The callback captures dialog and open_under_box by reference, and both are gone when this
    // pass of the loop ends.
    r.thrown_answer = nullptr;
    EXPECT_TRUE(r.saw("Can only enter single filename here.\nDrop rejected!"));
    EXPECT_TRUE(r.saw("File does not exist\nDrop rejected!"));
    EXPECT_EQ(open_under_box, (std::vector<bool>{true, true}));
    EXPECT_EQ(dialog->GetReturnCode(), -7);
    EXPECT_NE(text(dialog.get(), "ID_STAMPEE_CTRL")->GetValue(), wpath("work/absent.txt"));

    // One tick is enough because those that arrived under the boxes still counted as idle time; a
    // fresh dialog would need tick_limit + 1.
    tick(dialog.get(), c.timer_id, 1);
    EXPECT_FALSE(dialog->IsShown()) << "idle past the limit, the dialog ends";
    EXPECT_EQ(dialog->GetReturnCode(), 0);
    EXPECT_EQ(w.login.logged_in, 0) << "and the keys are wiped";
    // Otherwise messages recorded for the checker could satisfy the maker's r.saw checks.
    r.clear();
  }
}

// The dialogs tick every 30 s; from 30 s before their end the title counts
// the seconds left down once a second, and the end still comes at the tick.
TEST_F(TimestampDialogs, TheTitleCountsTheLastThirtySecondsDownEachSecond) {
  keys_env k = keys();
  struct row {
    const char* name;
    std::function<std::unique_ptr<wxDialog>()> make;
    long timer_id;
    long countdown_id;
    // The number of timer ticks after which one 30 s interval is left. Each row takes it from its
    // own dialog's limit.
    int ticks_to_last;
  };
  const row rows[] = {
      {"checker",
       [&] { return std::unique_ptr<wxDialog>(new time_verify(nullptr, w.checker_env(), k)); },
       time_verify::ID_TIMER1, time_verify::ID_COUNTDOWN, time_verify_logic::tick_limit},
      {"maker",
       [&] { return std::unique_ptr<wxDialog>(new timstamp(nullptr, w.maker_env(), k)); },
       timstamp::ID_TIMER1, timstamp::ID_COUNTDOWN, timstamp_logic::tick_limit},
  };
  for (const row& c : rows) {
    SCOPED_TRACE(c.name);
    w.login.logged_in = 1;
    privky_from_int(w.cur_privkey, 1234567, w.cur_domain, "jr01", "Jane Roe");
    std::unique_ptr<wxDialog> dialog = c.make();
    dialog->SetReturnCode(-7);
    dialog->Show();
    // The end comes at tick ticks_to_last + 1, so stopping one short of ticks_to_last leaves two
    // intervals, and the title must still be empty.
    tick(dialog.get(), c.timer_id, c.ticks_to_last - 1);
    EXPECT_EQ(dialog->GetTitle(), "");  // 60 s left
    tick(dialog.get(), c.timer_id, 1);
    EXPECT_EQ(dialog->GetTitle(), "closing in 30 s");
    // Six countdown events take 30 down to 24.
    tick(dialog.get(), c.countdown_id, 6);
    EXPECT_EQ(dialog->GetTitle(), "closing in 24 s");
    // With the six before, this makes 36 events for 30 seconds: the title has to stop at 0 and not
    // run on to -6.
    tick(dialog.get(), c.countdown_id, 30);
    EXPECT_EQ(dialog->GetTitle(), "closing in 0 s");
    EXPECT_TRUE(dialog->IsShown()) << "the countdown never ends the dialog";
    // Only the 30 s timer closes the dialog, whatever the countdown has reached.
    tick(dialog.get(), c.timer_id, 1);
    EXPECT_FALSE(dialog->IsShown());
    EXPECT_EQ(dialog->GetReturnCode(), 0);
    r.clear();
  }
}

TEST_F(TimestampDialogs, ARefusedGuardShowsNeitherDialog) {
  keys_env k = keys();
  w.armed = false;
  timstamp maker(nullptr, w.maker_env(), k);
  // ShowModal can be called here only because the refusal makes it return by itself; an opened
  // dialog would wait for a click that never comes. The two dialogs report the refusal
  // differently, the maker with 0 and the checker with wxID_CANCEL.
  EXPECT_EQ(maker.ShowModal(), 0);
  time_verify checker(nullptr, w.checker_env(), k);
  EXPECT_EQ(checker.ShowModal(), wxID_CANCEL);
}
