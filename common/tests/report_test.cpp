/*
 * Checks where messages and questions go: to stdout or a default answer when no reporter is
 * installed, otherwise to the installed one. The switch msg_dialog_on and the installed reporter
 * are shared by the tests, so a test that changes them has to put them back.
 */
#include <gtest/gtest.h>

#include "common/report.h"
#include "testsupport/recording_reporter.h"

TEST(Report, SwitchOffPrintsBareTextAndReturnsOne) {
  ASSERT_FALSE(msg_dialog_on);
  testing::internal::CaptureStdout();
  EXPECT_EQ(throw_msg("first", 5), 1);
  EXPECT_EQ(news_message("second"), 1);
  // No line break or separator is added, so the two texts run together.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "firstsecond");
}

namespace {
// Answers questions with preset values and leaves the rest to headless_reporter.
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
  // The reporter is held by address and s is a local, so it must be taken out again before the
  // test returns.
  set_reporter(&s);
  wxString a = "proposed";
  EXPECT_EQ(ask_yes_no("go on?"), 1);
  EXPECT_EQ(ask_input("name?", a), 1);
  EXPECT_EQ(a, "typed");
  set_reporter(nullptr);
  EXPECT_EQ(ask_yes_no("go on?"), 0);
  EXPECT_EQ(ask_input("name?", a), 0);
  // Without a reporter ask_input also empties the answer: the "typed" from the earlier call must
  // not pass for a new reply.
  EXPECT_TRUE(a.empty());
}

// The two boxes print their caption above the text when nothing is shown:
// with the switch off, and through the headless reporter.
TEST(Report, BoxesPrintTheirCaptionWhenNotShown) {
  ASSERT_FALSE(msg_dialog_on);
  testing::internal::CaptureStdout();
  EXPECT_EQ(box_message("plain"), 1);
  EXPECT_EQ(titled_message("RED ALERT:", "titled"), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Message\nplainRED ALERT:\ntitled");

  msg_dialog_on = true;
  testing::internal::CaptureStdout();
  EXPECT_EQ(box_message("plain"), 1);
  EXPECT_EQ(titled_message("Grave Problem:", "titled"), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Message\nplainGrave Problem:\ntitled");
  // Left on, the switch would break the tests that assert it is off at their start.
  msg_dialog_on = false;
}

// The installed reporter is handed each box with its kind and caption.
TEST(Report, BoxesReachTheInstalledReporter) {
  // Constructing the recorder is enough to install it; no set_reporter call is needed.
  testsupport::recording_reporter rec;
  EXPECT_EQ(box_message("key is neutral element!?!"), 1);
  EXPECT_EQ(titled_message("Grave Problem:", "cipherfile corrupted?"), 1);
  EXPECT_EQ(throw_msg("closes itself", 4), 1);
  using entry = testsupport::recording_reporter::entry;
  ASSERT_EQ(rec.log.size(), 3u);
  EXPECT_EQ(rec.log[0].how, entry::box);
  EXPECT_EQ(rec.log[0].caption, "Message");
  EXPECT_EQ(rec.log[0].text, "key is neutral element!?!");
  EXPECT_EQ(rec.log[1].how, entry::titled);
  EXPECT_EQ(rec.log[1].caption, "Grave Problem:");
  EXPECT_EQ(rec.log[1].text, "cipherfile corrupted?");
  EXPECT_EQ(rec.log[2].how, entry::thrown);
  // The 4 is the second argument of throw_msg, handed on unchanged.
  EXPECT_EQ(rec.log[2].seconds, 4);
  EXPECT_TRUE(rec.log[2].caption.empty());
}
