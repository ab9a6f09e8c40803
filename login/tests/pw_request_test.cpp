// The passphrase prompt's logic: the automatic submission at the third tick
// of its timer, the submission by the user, and the close box.
#include <gtest/gtest.h>

#include "login/pw_request_logic.h"

namespace {

namespace T = pw_request_text;

// Each case runs two silent ticks and then a submitting one. The empty string is a case of its own
// because an empty field is submitted too and must replace the caller's text.
TEST(PwRequest, TheThirdTickSubmitsWhatWasTyped) {
  const struct {
    const char* typed;
  } cases[] = {{"half-typ"}, {""}};
  for (const auto& c : cases) {
    wxString result = "caller's";
    pw_request_logic p(&result);
    int reads = 0;
    auto read = [&] {
      ++reads;
      return wxString(c.typed);
    };
    for (int tick = 1; tick <= 2; ++tick) {
      const action_result r = p.on_tick(read);
      EXPECT_FALSE(r.end) << tick;
      EXPECT_EQ(r.fill, nullptr) << tick;
      EXPECT_EQ(p.ticks(), tick);
    }
    EXPECT_EQ(reads, 0) << "the field is read only when it is submitted";
    EXPECT_EQ(result, "caller's");
    const action_result r = p.on_tick(read);
    EXPECT_EQ(r.end, std::optional<int>(0));
    EXPECT_STREQ(r.fill, "nmstrupx sa qmk kwpp akv cwpzx");
    EXPECT_EQ(result, c.typed);
    EXPECT_EQ(reads, 1);
    // Once an end code has been returned, a further tick or submit returns none and leaves the
    // result alone, so a late event can't overwrite the passphrase.
    EXPECT_FALSE(p.on_tick(read).end);
    EXPECT_FALSE(p.on_submit("late").end);
    EXPECT_EQ(result, c.typed);
  }
}

TEST(PwRequest, SubmitHandsTheTextBackAtOnce) {
  for (const char* typed : {"my secret words", ""}) {
    wxString result = "caller's";
    pw_request_logic p(&result);
    // One tick comes first, so the submission falls in the middle of the count. The reader returns
    // "x", which would show in the result if a tick stored it.
    EXPECT_FALSE(p.on_tick([] { return wxString("x"); }).end);
    const action_result r = p.on_submit(typed);
    EXPECT_EQ(r.end, std::optional<int>(1));
    EXPECT_STREQ(r.fill, "kwqwizyy cr nfw wnsh bxj ijx");
    EXPECT_EQ(result, typed);
    // These would be ticks two and three had the count gone on; the user's submission ends it.
    EXPECT_FALSE(p.on_tick([] { return wxString("x"); }).end);
    EXPECT_FALSE(p.on_tick([] { return wxString("x"); }).end);
    EXPECT_EQ(result, typed);
  }
}

TEST(PwRequest, TheCloseBoxLeavesTheResultAndWritesNoFiller) {
  wxString result = "caller's";
  pw_request_logic p(&result);
  const action_result r = p.on_close();
  EXPECT_EQ(r.end, std::optional<int>(wxID_CANCEL));
  EXPECT_EQ(r.fill, nullptr);
  EXPECT_EQ(result, "caller's");
  EXPECT_FALSE(p.on_submit("x").end);
}

}  // namespace
