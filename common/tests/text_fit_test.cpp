#include <gtest/gtest.h>

#include "common/text_fit.h"

namespace {

// Every character 10 pixels wide.
int mono(const wxString& s) { return 10 * static_cast<int>(s.length()); }

struct wrap_case {
  const char* text;
  int width;
  int lines;
};

class WrappedLines : public ::testing::TestWithParam<wrap_case> {};

TEST_P(WrappedLines, Count) {
  const wrap_case& c = GetParam();
  EXPECT_EQ(wrapped_line_count(wxString::FromUTF8(c.text), c.width, mono), c.lines)
      << c.text << " at " << c.width;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, WrappedLines,
    ::testing::Values(wrap_case{"", 100, 1}, wrap_case{"\n", 100, 2},
                      wrap_case{"0123456789", 100, 1},       // exactly full
                      wrap_case{"0123456789a", 100, 2},      // one over: broken in the word
                      wrap_case{"aaaa bbbb cccc", 100, 2},   // "aaaa bbbb " | "cccc"
                      wrap_case{"aaaa bbbbbb", 100, 2},      // the word moves down whole
                      wrap_case{"aa bbbbbbbbbbbbbbbbbbbbbbbbb", 100, 4},  // moved, then broken
                      wrap_case{"one\ntwo\nthree", 30, 4},   // "thr" | "ee"
                      wrap_case{"x", 1, 1},                  // narrower than a character
                      wrap_case{"xyz", 1, 3},
                      wrap_case{"word   ", 40, 1}));          // trailing blanks hang

TEST(FitTextBox, ShortTextKeepsTheGivenSize) {
  const text_box_limits l{379, 207, 980, 700, 20, 10, 15};
  const text_box_size s = fit_text_box("Error\ncould not open file!", l, mono);
  EXPECT_EQ(s.width, 379);
  EXPECT_EQ(s.height, 207);
  EXPECT_FALSE(s.scrolls);
}

TEST(FitTextBox, AWideLineWidensUpToTheLimitThenWraps) {
  const text_box_limits l{100, 50, 520, 700, 20, 10, 15};
  // 45 characters: 470 pixels with the frame, one line.
  text_box_size s = fit_text_box(wxString('a', 45), l, mono);
  EXPECT_EQ(s.width, 470);
  EXPECT_EQ(s.height, 50);
  // 120 characters: the limit of 500 pixels of text, so three lines.
  s = fit_text_box(wxString('a', 120), l, mono);
  EXPECT_EQ(s.width, 520);
  EXPECT_EQ(s.height, 3 * 15 + 10);
  EXPECT_FALSE(s.scrolls);
}

TEST(FitTextBox, ManyLinesGrowDownToTheLimitAndScroll) {
  const text_box_limits l{100, 50, 520, 400, 20, 10, 15};
  wxString text;
  for (int i = 0; i < 20; ++i) text += "line\n";
  text_box_size s = fit_text_box(text, l, mono);  // 21 lines
  EXPECT_EQ(s.height, 21 * 15 + 10);
  EXPECT_FALSE(s.scrolls);
  for (int i = 0; i < 20; ++i) text += "line\n";
  s = fit_text_box(text, l, mono);
  EXPECT_EQ(s.height, 400);
  EXPECT_TRUE(s.scrolls);
}

TEST(FitTextBox, LimitsBelowTheGivenSizeKeepTheGivenSize) {
  const text_box_limits l{600, 300, 500, 200, 20, 10, 15};
  const text_box_size s = fit_text_box(wxString('a', 200), l, mono);
  EXPECT_EQ(s.width, 600);
  EXPECT_EQ(s.height, 300);
}

}  // namespace
