/*
 * Checks the routines that cut a file in two at a marker, and the search for a delimiter's end
 * position, by running them on real files in a temp folder. Expected values come from hand-written
 * tables or, for block boundaries and random input, from a simple in-memory model of the same
 * rules. The fixture's helpers write the input, capture what is printed and read both outputs back
 * into the struct the model returns, so the two compare field by field. Outputs are named without
 * a folder and land beside the input, and repeated runs in one test overwrite them.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "common/file_split.h"
#include "testsupport/folders.h"

using namespace testsupport;

namespace {

// The splitting rules written out plainly, byte by byte through a sliding
// window, to compare the block-wise routines against.
struct plain_split {
  // The routine's return value. It is not simply "marker found": split_file answers 1 for a
  // missing marker too, while split_file_restart answers 0.
  int result;
  std::string head, tail;
  // The exact text printed to stdout; empty means that nothing may be printed.
  std::string message;
};

// Needs a marker of at least one byte: an empty one would match at once here, while split_file
// refuses it. For "abcX:def" and "X:" the window fails at 0, 1 and 2, matches at 3, and the tail
// starts at 5.
plain_split plain_split_file(const std::string& in, const std::string& m) {
  const std::size_t n = m.size();
  // Input shorter than the marker goes whole into the head without a warning. Input of the same
  // length is still searched, and warns if it differs.
  if (in.size() < n) return {1, in, "", ""};
  std::string head;
  std::size_t i = 0;
  for (;;) {
    if (in.compare(i, n, m) == 0) return {1, head, in.substr(i + n), ""};
    head += in[i];
    ++i;
    // Once the window no longer fits, the whole input is returned, not the collected head, which
    // still lacks the last n - 1 bytes. For "ab" and "X:" the head holds only "a" at this point.
    if (i + n > in.size()) return {1, in, "", "Warning, Splitmarker not found"};
  }
}

// The restart marker is looked for only behind the first marker, and what lies between them is
// dropped. In "headX:dropR!tail" the rest is "dropR!tail", R! is found at 4, and the tail starts
// at 6.
plain_split plain_split_restart(const std::string& in, const std::string& m1,
                                const std::string& m2) {
  const plain_split first = plain_split_file(in, m1);
  if (in.size() < m1.size()) return {0, in, "", ""};
  if (!first.message.empty()) return {0, in, "", "Warning, Splitmarker 1 not found"};
  const std::string after = first.tail;
  // Too few bytes left for the restart marker gives 0 silently, as in "headX:R"; enough bytes
  // without a match gives 0 with a warning. The head is kept in both cases.
  if (after.size() < m2.size()) return {0, first.head, "", ""};
  const std::size_t at = after.find(m2);
  if (at == std::string::npos) return {0, first.head, "", "Warning, Restartmarker not found"};
  return {1, first.head, after.substr(at + m2.size()), ""};
}

}  // namespace

class SplitFile : public folder_test {
protected:
  // Splits `content` held in a file of the temp folder; returns what the
  // routine did, with the text it reported.
  plain_split run(const std::string& content, const wxString& marker) {
    put(path("in.bin"), content);
    // The capture spans just the call under test. It must be ended by GetCapturedStdout before
    // another begins, as gtest allows one at a time.
    testing::internal::CaptureStdout();
    const int r = split_file(path("in.bin"), "h.out", "t.out", marker);
    const std::string said = testing::internal::GetCapturedStdout();
    return {r, get_text(path("h.out")), get_text(path("t.out")), said};
  }
  plain_split run_restart(const std::string& content, const wxString& m1, const wxString& m2) {
    put(path("in.bin"), content);
    testing::internal::CaptureStdout();
    const int r = split_file_restart(path("in.bin"), "h.out", "t.out", m1, m2);
    const std::string said = testing::internal::GetCapturedStdout();
    return {r, get_text(path("h.out")), get_text(path("t.out")), said};
  }
};

TEST_F(SplitFile, Cases) {
  const struct {
    const char* name;
    // A std::string with an explicit length, because the binary case holds zero bytes and a plain
    // C string would end at the first one.
    std::string content;
    const char* marker;
    plain_split want;
  } cases[] = {
      {"middle", "abcX:def", "X:", {1, "abc", "def", ""}},
      {"at start", "X:abc", "X:", {1, "", "abc", ""}},
      {"at end", "abcX:", "X:", {1, "abc", "", ""}},
      {"only marker", "X:", "X:", {1, "", "", ""}},
      {"first of two", "aX:bX:c", "X:", {1, "a", "bX:c", ""}},
      {"X before marker", "abXX:cd", "X:", {1, "abX", "cd", ""}},
      {"missing", "abcdef", "X:", {1, "abcdef", "", "Warning, Splitmarker not found"}},
      {"marker cut at end", "abcX", "X:", {1, "abcX", "", "Warning, Splitmarker not found"}},
      {"as long as marker", "ab", "X:", {1, "ab", "", "Warning, Splitmarker not found"}},
      {"shorter than marker", "X", "X:", {1, "X", "", ""}},
      {"empty file", "", "X:", {1, "", "", ""}},
      {"binary zeros", std::string("a\0b\0X:\0c", 8), "X:", {1, std::string("a\0b\0", 4),
                                                                std::string("\0c", 2), ""}},
      {"long marker", "hdr\nend_header_info::body", "end_header_info::", {1, "hdr\n", "body", ""}},
      {"stamp marker", "sig\nstamp_data: data", "\nstamp_data: ", {1, "sig", "data", ""}},
  };
  // The case "abXX:cd" catches a matcher that fails on the second X and moves on without trying it
  // as a new start; the right head is "abX".
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const plain_split got = run(c.content, c.marker);
    EXPECT_EQ(got.result, c.want.result);
    EXPECT_EQ(got.head, c.want.head);
    EXPECT_EQ(got.tail, c.want.tail);
    EXPECT_EQ(got.message, c.want.message);
  }
}

// An empty marker is turned down before the outputs are created, for either of the two restart
// markers as well.
TEST_F(SplitFile, EmptyMarkerTouchesNothing) {
  put(path("in.bin"), "abc");
  EXPECT_EQ(split_file(path("in.bin"), "h.out", "t.out", ""), 0);
  EXPECT_EQ(split_file_restart(path("in.bin"), "h.out", "t.out", "", "R"), 0);
  EXPECT_EQ(split_file_restart(path("in.bin"), "h.out", "t.out", "X", ""), 0);
  EXPECT_FALSE(exists(path("h.out")));
  EXPECT_FALSE(exists(path("t.out")));
}

// Markers that straddle the reading blocks, near misses before them, and
// files of several blocks, against the plain byte-wise rules.
TEST_F(SplitFile, BlockBoundariesMatchPlainRules) {
  const std::size_t block = 64 * 1024;
  const std::string markers[] = {"X:", "end_header_info::", "Z"};
  for (const std::string& m : markers) {
    // With "X:", block - 2 ends the marker on the last byte of the first block, block - 1 puts one
    // byte on each side of the boundary, and block starts it in the second.
    for (std::size_t at : {block - m.size() - 1, block - m.size(), block - 1, block, block + 1,
                           2 * block - 1, 3 * block + 7}) {
      std::string content = pattern_letters(3 * block + 100, unsigned(at));
      // The near miss goes in first, so the marker written next stays whole even where they
      // overlap. The long marker leaves "end" in front of the real one; "Z" has no shorter
      // beginning, so nothing is changed.
      content.replace(at - 3, m.size() - 1, m.substr(0, m.size() - 1));  // a near miss
      content.replace(at, m.size(), m);
      SCOPED_TRACE(m + " at " + std::to_string(at));
      const plain_split want = plain_split_file(content, m);
      const plain_split got = run(content, m);
      EXPECT_EQ(got.result, want.result);
      EXPECT_EQ(got.head.size(), want.head.size());
      // Compared inside EXPECT_TRUE so that a failure doesn't print two strings of nearly 200 KB;
      // the size check above gives a first hint.
      EXPECT_TRUE(got.head == want.head);
      EXPECT_TRUE(got.tail == want.tail);
    }
    SCOPED_TRACE(m + " absent");
    const std::string none = pattern_letters(2 * block + 3, 99);
    // Guards the premise: if the pattern happened to contain the marker, the checks below would
    // mean nothing.
    ASSERT_EQ(none.find(m), std::string::npos);
    const plain_split got = run(none, m);
    EXPECT_EQ(got.result, 1);
    EXPECT_TRUE(got.head == none);
    EXPECT_EQ(got.tail, "");
  }
}

TEST_F(SplitFile, RandomInputsMatchPlainRules) {
  // The fixed seed makes a failing round repeatable, and the trace shows its input. Few letters,
  // contents of 0 to 23 bytes and markers of 1 to 3 make matches, near misses and overlaps
  // frequent.
  std::mt19937 rng(7);
  const char alphabet[] = "XY:a";
  for (int round = 0; round < 300; ++round) {
    std::string content(rng() % 24, 'a');
    for (char& ch : content) ch = alphabet[rng() % 4];
    std::string m1(1 + rng() % 3, 'X'), m2(1 + rng() % 3, 'Y');
    // Picks from X, Y and the colon only, so "a" in the content never belongs to a marker. The two
    // markers may turn out equal.
    for (char& ch : m1) ch = alphabet[rng() % 3];
    for (char& ch : m2) ch = alphabet[rng() % 3];
    SCOPED_TRACE("'" + content + "' '" + m1 + "' '" + m2 + "'");
    const plain_split w1 = plain_split_file(content, m1);
    const plain_split g1 = run(content, m1);
    EXPECT_EQ(g1.result, w1.result);
    EXPECT_EQ(g1.head, w1.head);
    EXPECT_EQ(g1.tail, w1.tail);
    EXPECT_EQ(g1.message, w1.message);
    const plain_split w2 = plain_split_restart(content, m1, m2);
    const plain_split g2 = run_restart(content, m1, m2);
    EXPECT_EQ(g2.result, w2.result);
    EXPECT_EQ(g2.head, w2.head);
    EXPECT_EQ(g2.tail, w2.tail);
    EXPECT_EQ(g2.message, w2.message);
  }
}

// Answers 1 only when both markers are found in order. Without the first marker the whole input
// becomes the head, even if R! occurs in it.
TEST_F(SplitFile, RestartCases) {
  const struct {
    const char* name;
    std::string content;
    plain_split want;
  } cases[] = {
      {"both markers", "headX:dropR!tail", {1, "head", "tail", ""}},
      {"nothing between", "headX:R!tail", {1, "head", "tail", ""}},
      {"nothing after", "headX:dropR!", {1, "head", "", ""}},
      {"second restart kept", "hX:dR!tR!u", {1, "h", "tR!u", ""}},
      {"first marker missing", "headdropR!tail", {0, "headdropR!tail", "",
                                                   "Warning, Splitmarker 1 not found"}},
      {"restart missing", "headX:droptail", {0, "head", "", "Warning, Restartmarker not found"}},
      {"ends inside restart window", "headX:R", {0, "head", "", ""}},
      {"ends after first marker", "headX:", {0, "head", "", ""}},
      {"shorter than first marker", "X", {0, "X", "", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const plain_split got = run_restart(c.content, "X:", "R!");
    EXPECT_EQ(got.result, c.want.result);
    EXPECT_EQ(got.head, c.want.head);
    EXPECT_EQ(got.tail, c.want.tail);
    EXPECT_EQ(got.message, c.want.message);
  }
}

TEST_F(SplitFile, OutputsGoBesideAFolderPathOrIntoTheWorkingFolder) {
  fs::create_directory(dir_ / "sub");
  put(path("sub/in.bin"), "abX:cd");
  EXPECT_EQ(split_file(path("sub/in.bin"), "h.out", "t.out", "X:"), 1);
  EXPECT_EQ(get_text(path("sub/h.out")), "ab");
  EXPECT_EQ(get_text(path("sub/t.out")), "cd");

  // A bare input name has no folder to pass on to the outputs, so they follow the working folder,
  // which is moved here to keep them in the temp folder.
  scoped_cwd cwd(dir_);
  put("bare.bin", "efX:gh");
  EXPECT_EQ(split_file("bare.bin", "bh.out", "bt.out", "X:"), 1);
  EXPECT_EQ(get_text(path("bh.out")), "ef");
  EXPECT_EQ(get_text(path("bt.out")), "gh");
  EXPECT_EQ(split_output_path("/a/b/c.txt", "x"), "/a/b/x");
  EXPECT_EQ(split_output_path("/c.txt", "x"), "/x");
  EXPECT_EQ(split_output_path("c.txt", "x"), "x");
}

TEST_F(SplitFile, ExistingOutputsAreOverwritten) {
  // The old contents are longer than the new, so opening without truncation would leave old bytes
  // behind "ab".
  put(path("h.out"), "old head, longer than the new one");
  put(path("t.out"), "old tail, longer than the new one");
  EXPECT_EQ(run("abX:cd", "X:").result, 1);
  EXPECT_EQ(get_text(path("h.out")), "ab");
  EXPECT_EQ(get_text(path("t.out")), "cd");
}

// The files are opened in the order input, head, tail, and the first failure stops the split, so
// outputs later in that order are not created.
TEST_F(SplitFile, OpenFailuresAreReported) {
  testing::internal::CaptureStdout();
  EXPECT_EQ(split_file(path("missing.bin"), "h.out", "t.out", "X:"), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "could not open file to split");
  EXPECT_FALSE(exists(path("h.out")));

  put(path("in.bin"), "abX:cd");
  testing::internal::CaptureStdout();
  EXPECT_EQ(split_file(path("in.bin"), "no/h.out", "t.out", "X:"), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "could not open splicehead file");
  EXPECT_FALSE(exists(path("t.out")));

  testing::internal::CaptureStdout();
  EXPECT_EQ(split_file_restart(path("in.bin"), "h.out", "no/t.out", "X:", "c"), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "could not open splicetail file");
  // The head was already open when the tail failed, so it stays behind, but empty: nothing is
  // copied until both are open.
  EXPECT_TRUE(exists(path("h.out")));
  EXPECT_EQ(get_text(path("h.out")), "");
}

// Writes to a full device fail; the split says so and answers 0. The files
// already written stay for the caller to judge.
TEST_F(SplitFile, FailedWritesAnswerZero) {
  // The input must be named without a folder here. Output names are then used unchanged, so
  // "/dev/full" reaches the device instead of being put behind the input's folder.
  scoped_cwd cwd(dir_);
  // Eight bytes may sit in a stream buffer until the flush or close, while 300000 span several
  // blocks and can fail during the copy. Both must be noticed.
  for (std::size_t size : {std::size_t(8), std::size_t(300000)}) {
    SCOPED_TRACE(size);
    std::string content = pattern_letters(size);
    content.replace(size / 2, 2, "X:");
    put("in.bin", content);

    testing::internal::CaptureStdout();
    EXPECT_EQ(split_file("in.bin", "h.out", "/dev/full", "X:"), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Warning, couldn't write second outfile");

    testing::internal::CaptureStdout();
    EXPECT_EQ(split_file("in.bin", "/dev/full", "t.out", "X:"), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Warning, couldn't write first outfile");

    testing::internal::CaptureStdout();
    // The failed write is what gets reported, in place of the warning about the marker. At size 8
    // the content is even shorter than this nine-letter marker.
    EXPECT_EQ(split_file("in.bin", "/dev/full", "t.out", "not there"), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Warning, couldn't write first outfile");

    testing::internal::CaptureStdout();
    // The restart marker is the single byte right behind "X:", so it matches at once and leaves a
    // tail that isn't empty. At size 8 the marker is byte 6 and the tail byte 7; with no tail
    // there would be no write to fail.
    EXPECT_EQ(split_file_restart("in.bin", "h.out", "/dev/full", "X:", content.substr(size / 2 + 2, 1)), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Warning, couldn't write second outfile");

    testing::internal::CaptureStdout();
    EXPECT_EQ(split_file_restart("in.bin", "/dev/full", "t.out", "X:", content.substr(size / 2 + 2, 1)), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Warning, couldn't write first outfile");
  }
  EXPECT_TRUE(fs::is_character_file("/dev/full"));
}

// On Linux a folder can be opened for reading and fails only at the first read, so the read error
// is expected here, not the open error.
TEST_F(SplitFile, UnreadableInputAnswersZero) {
  fs::create_directory(dir_ / "folder");
  testing::internal::CaptureStdout();
  EXPECT_EQ(split_file(path("folder"), "h.out", "t.out", "X:"), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "could not read file to split");
}

class SeekDelimiter : public folder_test {};

TEST_F(SeekDelimiter, PositionJustPastTheDelimiter) {
  put(path("f"), "abcDEFghiDEF");
  const struct {
    const char* delim;
    // The delimiter must end within this many bytes: the first "DEF" ends at 6, so 6 finds it and
    // 5 doesn't. A limit below the delimiter's own length still allows a match at the very start,
    // as "abc" with 0 shows.
    std::uint32_t limit;
    int result;
    std::int32_t position;
  } cases[] = {
      {"DEF", 100, 1, 6}, {"DEF", 6, 1, 6},  {"DEF", 5, 0, 0},     {"abc", 0, 1, 3},
      {"abc", 2, 1, 3},   {"XYZ", 100, 0, 0}, {"ghiDEF", 12, 1, 12}, {"ghiDEF", 11, 0, 0},
      {"abcDEFghiDEFx", 100, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.delim) + " " + std::to_string(c.limit));
    // Starts at a value no case expects, which proves that the position is written on failure too,
    // as 0.
    std::int32_t pos = -1;
    EXPECT_EQ(seek_delimiter(path("f"), c.delim, &pos, c.limit), c.result);
    EXPECT_EQ(pos, c.position);
  }
}

TEST_F(SeekDelimiter, AcrossBlocks) {
  std::string content = pattern_letters(200000);
  // The E is the last byte of the first 64 KB and "ND" opens the next. The end is 65535 + 3 =
  // 65538, so the limit of 65537 below is one byte short.
  content.replace(65535, 3, "END");
  put(path("f"), content);
  std::int64_t pos = 0;
  EXPECT_EQ(seek_delimiter(path("f"), "END", &pos, 1u << 20), 1);
  EXPECT_EQ(pos, 65538);
  EXPECT_EQ(seek_delimiter(path("f"), "END", &pos, 65537), 0);
  EXPECT_EQ(pos, 0);
}

TEST_F(SeekDelimiter, Failures) {
  put(path("f"), "abc");
  // Preset to a nonzero value, here and before the next call, to show that a refused delimiter
  // also resets the position.
  std::int32_t pos = 5;
  testing::internal::CaptureStdout();
  EXPECT_EQ(seek_delimiter(path("f"), "", &pos, 10), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Zero Terminator length - are you nuts?");
  EXPECT_EQ(pos, 0);

  pos = 5;
  testing::internal::CaptureStdout();
  // One character that takes three bytes in UTF-8; it is refused with a message and not searched
  // for as bytes.
  EXPECT_EQ(seek_delimiter(path("f"), wxString::FromUTF8("\xe2\x82\xac"), &pos, 10), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error: Illegal symbol in delimiter\nAborting!");
  EXPECT_EQ(pos, 0);

  testing::internal::CaptureStdout();
  EXPECT_EQ(seek_delimiter(path("missing"), "a", &pos, 10), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "could not open target file");

  testing::internal::CaptureStdout();
  // Counts as an ordinary "not found", so nothing is printed.
  EXPECT_EQ(seek_delimiter(path("f"), "abcd", &pos, 10), 0);  // file shorter than delimiter
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}
