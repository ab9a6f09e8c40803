#include <gtest/gtest.h>

#include "common/dialog_logic.h"

TEST(ThrowerLogic, TimeLimitIsCutTo31Seconds) {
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
  ask_input_logic l(&answer);
  EXPECT_EQ(l.proposed(), "John");
  EXPECT_EQ(l.on_ok("John"), 1);
  EXPECT_EQ(answer, "John");

  wxString other = "John";
  ask_input_logic typed(&other);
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
