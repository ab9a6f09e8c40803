// The private-key display's logic: the lines joined, the single countdown
// restarted by every change, the caller's string changed only by the update.
#include <gtest/gtest.h>

#include <wx/defs.h>

#include "keys/pw_show_logic.h"
#include "testsupport/recording_reporter.h"

namespace {

using testsupport::recording_reporter;
namespace pt = pw_show_text;

// Covers both line endings: "ab\r\ncd" must come back as "abcd", so the carriage return goes as
// well as the newline. A lone "\n" and an empty text both replace "original" with an empty string
// and still count as an update, with result 1.
TEST(pw_show_logic, the_update_joins_the_lines_without_separator) {
  const struct {
    const char* typed;
    const char* back;
  } rows[] = {{"ab12", "ab12"}, {"ab\ncd\nef", "abcdef"}, {"ab\r\ncd", "abcd"}, {"", ""},
              {"\n", ""}};
  for (const auto& r : rows) {
    recording_reporter rep;
    wxString caller = "original";
    pw_show_logic logic(caller, 0);
    EXPECT_EQ(logic.on_exit_update(r.typed), 1) << r.typed;
    EXPECT_EQ(caller, r.back) << r.typed;
    EXPECT_EQ(rep.seconds_of(pt::accepted), 3);
    // The update has already ended the dialog, so a later cancel yields no second result.
    EXPECT_EQ(logic.on_cancel(), std::nullopt);
  }
}

// Each change moves the deadline to its own time plus 30000 ms: opening at 1000 gives 31000, the
// change at 20000 gives 50000, and the one at 45000 gives 75000. The end is inclusive, so 74999
// yields nothing and 75000 yields 0.
TEST(pw_show_logic, every_change_restarts_the_single_countdown) {
  recording_reporter rep;
  wxString caller = "abc";
  pw_show_logic logic(caller, 1000);
  EXPECT_EQ(logic.on_change(1000), pw_show_logic::countdown_ms);  // the text put in
  EXPECT_EQ(logic.on_timer(30999), std::nullopt);
  EXPECT_EQ(logic.on_change(20000), pw_show_logic::countdown_ms);
  EXPECT_EQ(logic.on_timer(31000), std::nullopt) << "30 s after opening, 11 s after the change";
  EXPECT_EQ(logic.on_change(45000), pw_show_logic::countdown_ms);
  EXPECT_EQ(logic.on_timer(74999), std::nullopt);
  EXPECT_TRUE(rep.log.empty());
  EXPECT_EQ(logic.on_timer(75000), 0);
  EXPECT_EQ(rep.seconds_of(pt::timeout), 3);
  EXPECT_EQ(caller, "abc");
  // Once the countdown has ended the dialog, an update is refused and may not touch the caller's
  // string.
  EXPECT_EQ(logic.on_exit_update("zzz"), std::nullopt);
  EXPECT_EQ(caller, "abc");
}

TEST(pw_show_logic, cancel_and_close_leave_the_string) {
  recording_reporter rep;
  wxString caller = "abc";
  pw_show_logic cancel(caller, 0);
  EXPECT_EQ(cancel.on_cancel(), 0);
  EXPECT_TRUE(rep.log.empty()) << "no message";
  pw_show_logic close(caller, 0);
  EXPECT_EQ(close.on_close(), int(wxID_CANCEL));
  // 99999 is far past the 30000 ms deadline, yet a closed dialog must not end again.
  EXPECT_EQ(close.on_timer(99999), std::nullopt);
  EXPECT_EQ(caller, "abc");
}

TEST(pw_show_logic, a_countdown_ending_during_the_accepted_message_keeps_the_update) {
  recording_reporter rep;
  wxString caller = "abc";
  pw_show_logic logic(caller, 0);
  // Starts at 7 so that the empty value expected below also proves that the callback ran and
  // called on_timer.
  std::optional<int> tick = 7;
  // Runs while on_exit_update is still showing its message, which imitates a timer event arriving
  // inside that nested wait. At 60000 the countdown from 0 is long over, so only the update
  // already under way holds the timeout back.
  rep.thrown_answer = [&](const wxString&) {
    tick = logic.on_timer(60000);
    return 1;
  };
  EXPECT_EQ(logic.on_exit_update("def"), 1);
  EXPECT_EQ(tick, std::nullopt);
  EXPECT_EQ(caller, "def");
  EXPECT_FALSE(rep.saw(pt::timeout));
}

}  // namespace
