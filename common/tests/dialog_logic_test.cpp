/*
 * Exercises the decisions behind the dialogs without opening a window. The logic objects get Ok,
 * close or timer events as direct calls and answer with the dialog's result, or with nullopt once
 * they have ended; ticks are counted, so no test waits for real time. The busy flag is a plain
 * byte here, and single_file_drop works on real files while a recording reporter collects its
 * messages. The drop test depends on the global msg_dialog_on, which it sets and puts back.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "common/dialog_logic.h"
#include "common/report.h"
#include "testsupport/folders.h"
#include "testsupport/recording_reporter.h"

namespace fs = std::filesystem;

TEST(ThrowerLogic, TimeLimitIsCutTo31Seconds) {
  // Zero and negative seconds both give 0 ms. From 31 on the result stays the same: 32 and 100
  // both give 31000.
  const struct {
    int seconds;
    int ms;
  } cases[] = {{0, 0}, {-4, 0}, {1, 1000}, {3, 3000}, {30, 30000}, {31, 31000},
               {32, 31000}, {90, 31000}, {100, 31000}};
  for (const auto& c : cases) EXPECT_EQ(thrower_logic(c.seconds).timer_ms(), c.ms) << c.seconds;
}

TEST(ThrowerLogic, EndsOnceWithTheFirstAction) {
  {
    thrower_logic l(5);
    EXPECT_EQ(l.on_ok(), 1);
    EXPECT_TRUE(l.ended());
    // After the first answer the other events yield nullopt, so a timer that fires just after Ok
    // cannot replace the 1.
    EXPECT_EQ(l.on_timer(), std::nullopt);
    EXPECT_EQ(l.on_close(), std::nullopt);
  }
  {
    thrower_logic l(5);
    EXPECT_EQ(l.on_timer(), 0);
    EXPECT_EQ(l.on_ok(), std::nullopt);
  }
  {
    thrower_logic l(0);
    EXPECT_EQ(l.on_close(), wxID_CANCEL);
    // Pins the number behind the toolkit's constant, since callers receive it as the box's answer.
    EXPECT_EQ(wxID_CANCEL, 5101);
    EXPECT_EQ(l.on_ok(), std::nullopt);
  }
}

TEST(AskDialogLogic, OkOneNoAndCloseZero) {
  ask_dialog_logic ok, no, closed;
  EXPECT_EQ(ok.on_ok(), 1);
  EXPECT_EQ(no.on_no(), 0);
  EXPECT_EQ(closed.on_close(), 0);
  EXPECT_EQ(ok.on_no(), std::nullopt);
  EXPECT_EQ(no.on_ok(), std::nullopt);
}

TEST(AskInputLogic, OkCopiesTheTypedText) {
  wxString answer = "John";
  // The logic keeps the address and writes the result through it, so the string has to outlive the
  // object.
  ask_input_logic l(&answer);
  EXPECT_EQ(l.proposed(), "John");
  EXPECT_EQ(l.on_ok("John"), 1);
  EXPECT_EQ(answer, "John");

  wxString other = "John";
  ask_input_logic typed(&other);
  // An empty text is a valid answer: the string ends up as after a cancel, and only the 1 tells
  // the two apart.
  EXPECT_EQ(typed.on_ok(""), 1);
  EXPECT_EQ(other, "");
}

TEST(AskInputLogic, CancelEmptiesTheAnswer) {
  wxString answer = "proposal";
  ask_input_logic l(&answer);
  EXPECT_EQ(l.on_cancel(), 0);
  EXPECT_EQ(answer, "");
  EXPECT_EQ(l.on_ok("late"), std::nullopt);
  EXPECT_EQ(answer, "");
}

// Ticks of 30 seconds: the first two restart the timer once more, the third
// (90 seconds after construction) gives up with the answer emptied.
TEST(AskInputLogic, GivesUpAtTheThirdTick) {
  EXPECT_EQ(ask_input_logic::tick_ms, 30000);
  wxString answer = "typed so far";
  ask_input_logic l(&answer);
  EXPECT_EQ(l.on_tick(), ask_input_logic::tick_action::restart_once);
  EXPECT_EQ(l.ticks(), 1);
  EXPECT_EQ(l.on_tick(), ask_input_logic::tick_action::restart_once);
  EXPECT_EQ(l.ticks(), 2);
  EXPECT_EQ(answer, "typed so far");
  EXPECT_FALSE(l.ended());
  EXPECT_EQ(l.on_tick(), ask_input_logic::tick_action::give_up);
  EXPECT_TRUE(l.ended());
  EXPECT_EQ(answer, "");
  EXPECT_EQ(l.on_ok("too late"), std::nullopt);
  EXPECT_EQ(l.on_tick(), ask_input_logic::tick_action::ignore);
  EXPECT_EQ(answer, "");
}

TEST(AskInputLogic, OkJustBeforeTheLimitStillCounts) {
  wxString answer;
  ask_input_logic l(&answer);
  l.on_tick();
  l.on_tick();  // 60 seconds: the last interval runs
  EXPECT_EQ(l.on_ok("at 89 seconds"), 1);
  EXPECT_EQ(answer, "at 89 seconds");
  EXPECT_EQ(l.on_tick(), ask_input_logic::tick_action::ignore);
  EXPECT_EQ(answer, "at 89 seconds");
}

// ---- The busy flag and the single-file drop ------------------------------------------

TEST(BusyScope, SetsTheFlagAndRestoresWhatItFound) {
  std::uint8_t busy = 0;
  {
    busy_scope action(busy);
    EXPECT_EQ(busy, 1);
    {
      busy_scope nested(busy);
      // The inner scope found 1 and puts 1 back; clearing to 0 instead would end the outer
      // action's busy state too early.
      EXPECT_EQ(busy, 1);
    }
    EXPECT_EQ(busy, 1) << "a nested operation leaves the outer action busy";
  }
  EXPECT_EQ(busy, 0);
  // Every way out restores it, an early return and an exception included.
  const auto leave_early = [&](bool early) {
    busy_scope action(busy);
    if (early) return 1;
    throw 2;
  };
  EXPECT_EQ(leave_early(true), 1);
  EXPECT_EQ(busy, 0);
  EXPECT_THROW(leave_early(false), int);
  EXPECT_EQ(busy, 0);
}

namespace {
// The self-closing messages with their seconds.
std::vector<std::pair<wxString, int>> thrown_shown(const testsupport::recording_reporter& rec) {
  std::vector<std::pair<wxString, int>> v;
  for (const auto& e : rec.log)
    if (e.how == testsupport::recording_reporter::entry::thrown) v.emplace_back(e.text, e.seconds);
  return v;
}
class SingleFileDrop : public testsupport::folder_test {};
}  // namespace

TEST_F(SingleFileDrop, TakesExactlyOneExistingFile) {
  put(path("doc.txt"), "x");
  fs::create_directory(path("folder"));
  const wxString file = wxString::FromUTF8(path("doc.txt"));
  const wxString folder = wxString::FromUTF8(path("folder"));
  const wxString missing = wxString::FromUTF8(path("absent.txt"));
  const wxString many = "Can only enter single filename here.\nDrop rejected!";
  const wxString none = "File does not exist\nDrop rejected!";
  struct row {
    std::vector<wxString> names;
    bool taken;
    std::vector<std::pair<wxString, int>> shown;
  };
  // The row with a missing and an existing file expects the message about the number of files, so
  // the count is judged before existence. An empty list is refused without a message.
  const row rows[] = {
      {{file}, true, {}},
      {{}, false, {}},
      {{file, file}, false, {{many, 3}}},
      {{missing, file}, false, {{many, 3}}},
      {{missing}, false, {{none, 5}}},
      {{folder}, false, {{none, 5}}},
  };
  const bool was_on = msg_dialog_on;
  msg_dialog_on = true;
  for (const row& r : rows) {
    // A new recorder for each row keeps the messages of earlier rows out of the comparison.
    testsupport::recording_reporter rec;
    wxArrayString files;
    for (const wxString& n : r.names) files.Add(n);
    wxString field = "as it was";
    EXPECT_EQ(single_file_drop(files, field), r.taken) << r.names.size();
    EXPECT_EQ(field, r.taken ? file : wxString("as it was"));
    EXPECT_EQ(thrown_shown(rec), r.shown);
  }
  msg_dialog_on = was_on;
}

// The countdown in the title of a dialog that ends itself: nothing while
// more than 30 s are left, then the seconds left after the title.
TEST(ClosingTitle, ShowsTheSecondsLeftFromThirtyOn) {
  // The boundary lies between 31, which shows nothing, and 30. A negative rest such as -6 is shown
  // as 0, and the ellipsis appears only when there is a title to separate.
  const struct {
    const char* title;
    long long left;
    const char* shown;
  } cases[] = {
      {"", 186, ""},
      {"", 31, ""},
      {"", 30, "closing in 30 s"},
      {"", 24, "closing in 24 s"},
      {"", 0, "closing in 0 s"},
      {"", -6, "closing in 0 s"},
      {"Sign", 36, "Sign"},
      {"Sign", 6, "Sign \u2026 closing in 6 s"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.left);
    EXPECT_EQ(closing_title(wxString::FromUTF8(c.title), c.left), wxString::FromUTF8(c.shown));
  }
}
