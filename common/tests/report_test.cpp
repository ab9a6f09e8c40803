#include <gtest/gtest.h>

#include "common/report.h"

TEST(Report, SwitchOffPrintsBareTextAndReturnsOne) {
  ASSERT_FALSE(msg_dialog_on);
  testing::internal::CaptureStdout();
  EXPECT_EQ(throw_msg("first", 5), 1);
  EXPECT_EQ(news_message("second"), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "firstsecond");
}

namespace {
struct scripted : headless_reporter {
  int yes = 1;
  wxString typed = "typed";
  int ask_yes_no(const wxString&) override { return yes; }
  int ask_input(const wxString&, wxString& answer) override {
    answer = typed;
    return 1;
  }
};
}  // namespace

TEST(Report, InstalledReporterAnswersQuestions) {
  scripted s;
  set_reporter(&s);
  wxString a = "proposed";
  EXPECT_EQ(ask_yes_no("go on?"), 1);
  EXPECT_EQ(ask_input("name?", a), 1);
  EXPECT_EQ(a, "typed");
  set_reporter(nullptr);
  EXPECT_EQ(ask_yes_no("go on?"), 0);
  EXPECT_EQ(ask_input("name?", a), 0);
  EXPECT_TRUE(a.empty());
}
