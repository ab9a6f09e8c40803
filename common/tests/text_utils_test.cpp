/*
 * Tables of inputs and expected results drive the checks of string reversal, splitting,
 * shortening, hex reading, small primes and UTF-8 conversion. Several output arguments start with
 * stale content, so a helper that appends to them or leaves them alone shows up. The hex reader
 * runs over a temporary stdio stream, and what it leaves unread is compared as well. The UTF-8
 * tests count the toolkit's assertions with an assert_watch, whose counter is shared by its
 * instances and set to zero by each new one.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/text_utils.h"

TEST(ReverseWxstring, OddEvenEmpty) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {{"12345", "54321"}, {"1234", "4321"}, {"", ""}, {"7", "7"}, {"ab", "ba"}};
  for (const auto& c : cases) {
    wxString s(c.in);
    reverse_wxstring(s);
    EXPECT_EQ(s, c.out) << c.in;
  }
}

TEST(SplitString, DropsEmptyFields) {
  const struct {
    const char* text;
    char sep;
    std::vector<std::string> fields;
  } cases[] = {
      {"a::b:", ':', {"a", "b"}},
      {"", ':', {}},
      {":::", ':', {}},
      {"abc", ':', {"abc"}},
      {":pub:u:4096:1:", ':', {"pub", "u", "4096", "1"}},
      {"a b", ':', {"a b"}},
      {"x y  z", ' ', {"x", "y", "z"}},
  };
  for (const auto& c : cases) {
    wxArrayString fields;
    // The array is not empty on entry, so the count below holds only if split_string clears it
    // first.
    fields.Add("left over");
    const int n = split_string(c.text, fields, c.sep);
    // Stops the test on a wrong count, because the loop below indexes both lists by the expected
    // size.
    ASSERT_EQ(n, int(c.fields.size())) << c.text;
    ASSERT_EQ(fields.GetCount(), c.fields.size()) << c.text;
    for (std::size_t i = 0; i < c.fields.size(); ++i) EXPECT_EQ(fields[i], c.fields[i]) << c.text;
  }
}

// Only the space separates words: a tab or line break does not start a new one. A one-letter word
// brings the blank after it along, so "John Q Public" gives "Jo", "Q " and "Pu".
TEST(CleanBlanks, TwoLettersPerWord) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"  John   Doe  ", "JoDo"}, {"John Doe", "JoDo"}, {"John Q Public", "JoQ Pu"},
      {"A B C", "A C"},         {"John", "Jo"},       {"J", "J"},
      {"", ""},                 {"   ", ""},          {"John\tDoe", "Jo"},
      {"John\nDoe Smith", "JoSm"},
  };
  for (const auto& c : cases) {
    wxString result = "stale";
    clean_blanks(c.in, result);
    EXPECT_EQ(result, c.out) << '"' << c.in << '"';
  }
}

TEST(HexValue, DigitsAndOthers) {
  for (int c = 0; c < 256; ++c) {
    int want = -1;
    if (c >= '0' && c <= '9') want = c - '0';
    if (c >= 'a' && c <= 'f') want = c - 'a' + 10;
    if (c >= 'A' && c <= 'F') want = c - 'A' + 10;
    EXPECT_EQ(hex_value(c), want) << c;
  }
  EXPECT_EQ(hex_value('g'), -1);
  EXPECT_EQ(hex_value(' '), -1);
}

namespace {
// A stdio stream over a text, as the domain file reader has it.
struct text_file {
  std::FILE* f;
  explicit text_file(const char* text) : f(std::tmpfile()) {
    std::fputs(text, f);
    std::rewind(f);
  }
  ~text_file() { std::fclose(f); }
  // Drains the stream from where the reader stopped. The character is held in an int so that EOF
  // stays distinct from a 0xFF byte.
  std::string rest() {
    std::string s;
    int c;
    while ((c = std::fgetc(f)) != EOF) s += char(c);
    return s;
  }
};
}  // namespace

// The last byte read lands in buf[0]: "01 02 03" is stored as 03 02 01. A group that is not two
// hex digits ends the number and is itself consumed, while the blank after it stays, so "01 0G 03"
// leaves " 03".
TEST(ReadHexBytes, StoresLeastSignificantFirst) {
  const struct {
    const char* text;
    int count;
    int stored;
    std::vector<std::uint8_t> bytes;
    const char* left;
  } cases[] = {
      {"01 02 03", 8, 3, {0x03, 0x02, 0x01}, ""},
      {"01 0G 03", 8, 1, {0x01}, " 03"},
      {"01 02 03", 2, 2, {0x02, 0x01}, " 03"},
      {"0a1b2c", 8, 3, {0x2c, 0x1b, 0x0a}, ""},
      {"0a 1b 2c", 8, 3, {0x2c, 0x1b, 0x0a}, ""},
      {"  \n FF\tee\n", 8, 2, {0xee, 0xff}, ""},
      {"0a 1 2c", 8, 1, {0x0a}, " 2c"},  // a lone digit ends the number
      {"zz 01", 8, 0, {}, " 01"},
      {"", 8, 0, {}, ""},
  };
  for (const auto& c : cases) {
    text_file t(c.text);
    std::uint8_t buf[8];
    // The fill value makes any write past the stored bytes visible.
    std::memset(buf, 0xAA, sizeof buf);
    EXPECT_EQ(read_hex_bytes(t.f, buf, c.count), c.stored) << c.text;
    for (int i = 0; i < c.stored; ++i) EXPECT_EQ(buf[i], c.bytes[i]) << c.text << " byte " << i;
    for (int i = c.stored; i < 8; ++i) EXPECT_EQ(buf[i], 0xAA) << c.text << " untouched " << i;
    EXPECT_EQ(t.rest(), c.left) << c.text;
  }
}

TEST(ReadHexBytes, NoCountReadsNothing) {
  for (int count : {0, -3}) {
    text_file t("01 02");
    std::uint8_t buf[2] = {0x55, 0x55};
    EXPECT_EQ(read_hex_bytes(t.f, buf, count), 0);
    EXPECT_EQ(buf[0], 0x55);
    EXPECT_EQ(t.rest(), "01 02");
  }
}

// 46337 * 46337 is 2147117569, which still fits in 32 signed bits. Its only divisor besides 1 and
// itself is 46337, so a trial division that ended before the root would call it prime.
TEST(IsSmallPrime, AgreesWithSieve) {
  const struct {
    std::int32_t a;
    int prime;
  } cases[] = {{2, 1},   {3, 1},   {4, 0},   {5, 1},   {7, 1},    {11, 1},
               {997, 1}, {999, 0}, {961, 0}, {9, 0},   {25, 0},   {49, 0},
               {65521, 1}, {2147483647, 1}, {2147483646, 0}, {46337 * 46337, 0}};
  for (const auto& c : cases) EXPECT_EQ(is_small_prime(c.a), c.prime) << c.a;

  constexpr int n = 20000;
  std::vector<bool> composite(n + 1, false);
  // Marking starts at i * i because smaller multiples have a smaller prime factor and are marked
  // already; for 7 the first one is 49.
  for (int i = 2; i * i <= n; ++i)
    if (!composite[i])
      for (int j = i * i; j <= n; j += i) composite[j] = true;
  for (int a = 2; a <= n; ++a) ASSERT_EQ(is_small_prime(a), composite[a] ? 0 : 1) << a;
}

#include "testsupport/assert_watch.h"

TEST(Utf8Exact, OnlyTextsThatEncodeBackToTheSameBytes) {
  const struct {
    // A std::string keeps its length, which the text with an embedded zero byte needs.
    std::string bytes;
    bool ok;
    // Zero for the refused texts, which means the "stale" content must be emptied on failure too.
    std::size_t chars;
  } cases[] = {
      {"", true, 0},
      {"plain", true, 5},
      {"Gr\xc3\xbc\xc3\x9f" "e \xce\xa9", true, 7},
      {"\xf0\x9f\x94\x91", true, 1},
      {std::string("a\0b", 3), true, 3},
      {"\xf4\x9b\x9a\x99", false, 0},  // decodes beyond U+10FFFF
      {"\xe5" "a", false, 0},          // a lead byte without its followers
      {"\xc0\xaf", false, 0},          // overlong
      {"\xf5\x80\x80\x80", false, 0},
      {"ok\xff", false, 0},
  };
  testsupport::assert_watch w;
  for (const auto& c : cases) {
    wxString t = "stale";
    EXPECT_EQ(utf8_exact(c.bytes, t), c.ok) << c.bytes;
    EXPECT_EQ(t.length(), c.chars) << c.bytes;
    if (!c.ok) continue;
    std::string back = "stale";
    EXPECT_TRUE(utf8_bytes(t, back));
    EXPECT_EQ(back, c.bytes);
  }
  EXPECT_EQ(w.count(), 0);
}

TEST(Utf8Bytes, RefusesCharactersBeyondUnicodeWithoutAnAssertion) {
  // The four bytes after the x decode to 0x11B699, above the last Unicode character 0x10FFFF, and
  // arrive as one character.
  const wxString bad = wxString::FromUTF8("x\xf4\x9b\x9a\x99");
  ASSERT_EQ(bad.length(), 2u) << "the toolkit's decoder accepts it";
  testsupport::assert_watch w;
  std::string bytes = "stale";
  EXPECT_FALSE(utf8_bytes(bad, bytes));
  EXPECT_TRUE(bytes.empty());
  // An empty text succeeds with empty bytes, so only the return value tells it from a refusal.
  EXPECT_TRUE(utf8_bytes(wxString(), bytes));
  EXPECT_TRUE(bytes.empty());
  EXPECT_EQ(w.count(), 0);
  (void)bad.utf8_str();
  EXPECT_EQ(w.count(), 1) << "the watch sees the toolkit's own assertion";
}
