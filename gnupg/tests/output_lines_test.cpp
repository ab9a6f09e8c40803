/*
 * Checks that a byte stream is split into lines and decoded alike however its bytes are divided
 * between feed calls. Table rows are decoded at several piece sizes and compared as UTF-8; a
 * separate test pins the valid-prefix lengths.
 */
#include <gtest/gtest.h>

#include "gnupg/output_lines.h"
#include "gnupg_test_util.h"

using namespace gnupg_test;

namespace {

struct lines_case {
  std::string bytes;
  std::vector<std::string> lines;  // as UTF-8
};

std::vector<std::string> decode(const std::string& bytes, std::size_t piece) {
  output_lines dec;
  wxArrayString out;
  for (std::size_t i = 0; i < bytes.size(); i += piece)
    dec.feed(bytes.data() + i, std::min(piece, bytes.size() - i), out);
  // Must follow the last feed: a row like "no end" has no line end to close its line.
  dec.finish(out);
  return utf8(out);
}

class OutputLines : public ::testing::TestWithParam<lines_case> {};

TEST_P(OutputLines, SplitAndDecodeTheSameInAnyPieces) {
  const lines_case& c = GetParam();
  // Size 1 cuts inside every multi-byte character and \r\n pair; 4096 exceeds every row, so each
  // goes in whole.
  for (std::size_t piece : {std::size_t(1), std::size_t(2), std::size_t(3), std::size_t(4096)})
    EXPECT_EQ(decode(c.bytes, piece), c.lines) << "pieces of " << piece;
}

// A lone \r ends a line too, and empty lines are dropped.
INSTANTIATE_TEST_SUITE_P(
    Table, OutputLines,
    ::testing::Values(
        lines_case{"a\nb\n", {"a", "b"}},
        lines_case{"a\r\nb\rc\n", {"a", "b", "c"}},
        lines_case{"\n\n\r\n\r\r\nx", {"x"}},
        lines_case{"no end", {"no end"}},
        lines_case{"", {}},
        lines_case{"caf\xc3\xa9\n\xe2\x82\xac\n", {"caf\xc3\xa9", "\xe2\x82\xac"}},
        // From the first invalid byte on the stream is ISO-8859-1, also in
        // later lines that would be valid UTF-8.
        lines_case{"ok \xc3\xa9\nx\xffy\n\xc3\xa9\n", {"ok \xc3\xa9", "x\xc3\xbfy", "\xc3\x83\xc2\xa9"}},
        lines_case{"\xc0\xaf\n", {"\xc3\x80\xc2\xaf"}},                  // overlong
        lines_case{"\xed\xa0\x80\n", {"\xc3\xad\xc2\xa0\xc2\x80"}},      // surrogate
        lines_case{"\xf4\x9b\x9a\x99\n", {"\xc3\xb4\xc2\x9b\xc2\x9a\xc2\x99"}},  // > U+10FFFF
        lines_case{"cut \xe2\x82\n", {"cut \xc3\xa2\xc2\x82"}}));

TEST(Utf8ValidPrefix, StopsAtTheFirstInvalidByte) {
  EXPECT_EQ(utf8_valid_prefix("abc", 3), 3u);
  // 1 + 2 + 1 bytes are valid before the stray \x80.
  EXPECT_EQ(utf8_valid_prefix("a\xc3\xa9" "b\x80", 5), 4u);
  EXPECT_EQ(utf8_valid_prefix("\xf0\x9f\x98\x80", 4), 4u);
  // A character cut short counts for nothing, not for its 3 bytes present.
  EXPECT_EQ(utf8_valid_prefix("\xf0\x9f\x98", 3), 0u);
  EXPECT_EQ(utf8_valid_prefix("\xf5\x80\x80\x80", 4), 0u);
}

}  // namespace
