// End-mark search and file joining: the search's start-offset window, near
// misses, empty marks and unreadable files; the joins' byte layout, the
// pool filler, the failures that must leave no output behind.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>

#include <string>
#include <vector>

#include "cipher_test_util.h"
#include "engine/file_join.h"
#include "testsupport/step_faults.h"

namespace {

using namespace cipher_test;

// Tests the search for an end mark in a file and the joining of two files with optional text and
// pool bytes between them. The search tests write small files from tables and compare the result
// and the position, which is the offset just past the mark. The join tests build the expected
// bytes in memory, then make inputs, pool, writes and commit steps fail in turn. After a failure
// they compare the folder listing with one taken before, so a leftover staging file is noticed as
// well as a damaged target.
struct seek_case {
  const char* what;
  std::string content;
  std::string mark;
  std::uint64_t limit;
  bool found;
  std::uint64_t position;
};

// The result keeps the length total only while offset plus the mark's length does not exceed it,
// since replace would otherwise lengthen the string. at(998, "X:", 1000) puts the mark in the last
// two bytes.
std::string at(std::size_t offset, const std::string& mark, std::size_t total) {
  std::string s(total, '.');
  s.replace(offset, mark.size(), mark);
  return s;
}

class SeekTerminator : public folder_test {};

TEST_F(SeekTerminator, Table) {
  // The limit bounds where a mark may start, not where it ends: with limit 1000 a mark at 999 is
  // found and gives 999 + 2 = 1001, while one at 1000 is missed. Limit 0 behaves like limit 1. In
  // "aaab" the attempt at offset 0 fails on its third byte and the match starts at 1, so a search
  // that resumes after the failed byte would miss it. The mark at 4095 has its first byte at the
  // end of a 4096-byte block.
  const std::vector<seek_case> cases = {
      {"mark starting at limit - 1", at(999, "X:", 1200), "X:", 1000, true, 1001},
      {"mark starting at the limit", at(1000, "X:", 1200), "X:", 1000, false, 0},
      {"mark ending at the end of the file", at(998, "X:", 1000), "X:", 1000, true, 1000},
      {"near miss overlapping the mark", "aaab", "aab", 10, true, 4},
      {"mark at the start", "end_header_info::rest", "end_header_info::", 2000, true, 17},
      {"first of two", at(10, "X:", 40).replace(30, 2, "X:"), "X:", 1000, true, 12},
      {"limit 0 still tries offset 0", "X:abc", "X:", 0, true, 2},
      {"limit 0 tries offset 0 alone", ".X:abc", "X:", 0, false, 0},
      {"limit 1 tries offset 0 alone", ".X:abc", "X:", 1, false, 0},
      {"one-character mark", "abc:def", ":", 100, true, 4},
      {"file shorter than the mark", "X", "X:", 1000, false, 0},
      {"empty file", "", "X:", 1000, false, 0},
      {"mark cut by the end of the file", "....X", "X:", 1000, false, 0},
      {"across the read blocks", at(4095, "end_header_info::", 5000), "end_header_info::", 5000,
       true, 4095 + 17},
      {"long text before a far mark", at(9000, "split_here:", 9100), "split_here:", 10000, true,
       9011},
  };
  for (const seek_case& c : cases) {
    put(path("f"), bytes(c.content.begin(), c.content.end()));
    recording_reporter rep;
    // The misses in the table expect 0, so a search that has read the file overwrites the 77. The
    // next two tests show it kept when no search took place.
    std::uint64_t pos = 77;
    EXPECT_EQ(seek_terminator(path("f"), c.mark, pos, c.limit), c.found) << c.what;
    EXPECT_EQ(pos, c.position) << c.what;
    EXPECT_TRUE(rep.messages().empty()) << c.what << ": " << rep.all();
  }
}

TEST_F(SeekTerminator, EmptyMarkOpensNothing) {
  recording_reporter rep;
  std::uint64_t pos = 77;
  // The file does not exist, and opening it would bring the message checked in the next test.
  // Silence therefore shows that the mark is tested first.
  EXPECT_FALSE(seek_terminator(path("missing"), "", pos, 1000));
  EXPECT_EQ(pos, 77u);
  EXPECT_TRUE(rep.messages().empty());
}

TEST_F(SeekTerminator, UnreadableFileIsReported) {
  recording_reporter rep;
  std::uint64_t pos = 77;
  EXPECT_FALSE(seek_terminator(path("missing"), "X:", pos, 1000));
  EXPECT_EQ(pos, 77u);
  ASSERT_EQ(rep.messages().size(), 1u);
  EXPECT_EQ(rep.messages()[0], "could not open file to seek terminator");
}

TEST_F(SeekTerminator, HighBytesDoNotMatchAsciiMarks) {
  // 0xd8 0xba is no "X:" whatever the locale; the mark after it is found.
  put(path("f"), bytes{0xd8, 0xba, 'X', 0x3a, 'X', ':'});
  std::uint64_t pos = 0;
  EXPECT_TRUE(seek_terminator(path("f"), "X:", pos, 100));
  // With the top bit dropped, 0xd8 0xba becomes 0x58 0x3a, which is "X:", and the search would
  // stop at position 2. The real mark starts at offset 2 and ends at 4.
  EXPECT_EQ(pos, 4u);
}

struct from_case {
  const char* what;
  std::string content;
  std::uint64_t from;
  bool found;
  std::uint64_t position;
};

TEST_F(SeekTerminator, FromAnOffsetSilently) {
  // Positions count from the start of the file, not from the start offset: a search from 11 passes
  // the mark at 10 and finds the one at 30, giving 32. In the last row the mark starts 8191 bytes
  // after offset 100, on the last byte of the second 4096-byte block counted from there.
  const std::vector<from_case> cases = {
      {"mark at the start offset", at(10, "X:", 40), 10, true, 12},
      {"mark before the start offset is passed", at(10, "X:", 40).replace(30, 2, "X:"), 11, true,
       32},
      {"half a mark at the start offset is no mark", at(10, "X:", 40), 11, false, 0},
      {"from 0 as seek_terminator", "XX:", 0, true, 3},
      {"no mark after the start", at(3, "X:", 40), 5, false, 0},
      {"start at the end", at(3, "X:", 40), 40, false, 0},
      {"start beyond the end", at(3, "X:", 40), 1000, false, 0},
      {"far beyond any limit", at(9000, "X:", 9100), 8999, true, 9002},
      {"across the read blocks", at(4096 + 100 + 4095, "X:", 9000), 100, true, 4096 + 100 + 4097},
  };
  for (const from_case& c : cases) {
    put(path("f"), bytes(c.content.begin(), c.content.end()));
    recording_reporter rep;
    std::uint64_t pos = 0;
    EXPECT_EQ(seek_mark_from(path("f"), "X:", c.from, pos), c.found) << c.what;
    // After a miss the position is left open here, unlike in the table for seek_terminator.
    if (c.found) EXPECT_EQ(pos, c.position) << c.what;
    EXPECT_TRUE(rep.messages().empty()) << c.what << ": " << rep.all();
  }
  recording_reporter rep;
  std::uint64_t pos = 0;
  EXPECT_FALSE(seek_mark_from(path("missing"), "X:", 0, pos));
  EXPECT_FALSE(seek_mark_from(path("f"), "", 0, pos));
  // The largest 64-bit offset does not fit a signed file offset and would wrap if a length were
  // added. It must count as a start beyond the end.
  EXPECT_FALSE(seek_mark_from(path("f"), "X:", ~std::uint64_t(0), pos));
  EXPECT_TRUE(rep.messages().empty()) << rep.all();
}

class JoinFiles : public folder_test {
protected:
  void SetUp() override {
    folder_test::SetUp();
    trailing_ = seeded_bytes(2345, 0x7472);
    put(path("trailing"), trailing_);
  }
  bytes trailing_;
};

TEST_F(JoinFiles, LayoutForPilotsOfSeveralLengths) {
  const wxString text = wxString::FromUTF8("\n\nstamp_data: \xc3\xa9\xe2\x82\xac");
  // The same text as the bytes expected in the file: 16 characters but 19 bytes, as the last two
  // take two and three bytes in UTF-8.
  const std::string utf8 = "\n\nstamp_data: \xc3\xa9\xe2\x82\xac";
  for (std::size_t pilot_len : {std::size_t(0), std::size_t(1), std::size_t(999),
                                std::size_t(1000), std::size_t(2000), std::size_t(70001)}) {
    const bytes pilot = seeded_bytes(pilot_len, pilot_len + 1);
    put(path("pilot"), pilot);
    // The twin has the same seed and is never handed to the join, so it foretells the filler bytes
    // the join draws from tap.
    seeded_tap tap(0x66), twin(0x66);
    const std::uint64_t count = 37;
    ASSERT_TRUE(join_files_ex(tap, path("pilot"), path("trailing"), path("out"), text, count));
    // The layout is pilot, text, filler, trailing file. For a pilot of 1000 bytes that makes 1000
    // + 19 + 37 + 2345 = 3401.
    bytes want = pilot;
    want.insert(want.end(), utf8.begin(), utf8.end());
    for (std::uint64_t i = 0; i < count; ++i) want.push_back(twin.next());
    want.insert(want.end(), trailing_.begin(), trailing_.end());
    EXPECT_TRUE(get(path("out")) == want) << "pilot of " << pilot_len;
    EXPECT_EQ(tap.drawn, count);

    ASSERT_TRUE(join_files(path("pilot"), path("trailing"), path("plain")));
    EXPECT_TRUE(get(path("plain")) == cat(pilot, trailing_));
    seeded_tap none(1);
    ASSERT_TRUE(join_files_ex(none, path("pilot"), path("trailing"), path("ex0"), "", 0));
    EXPECT_TRUE(get(path("ex0")) == get(path("plain"))) << "count 0 and no text: join_files";
    EXPECT_EQ(none.drawn, 0u);
  }
}

TEST_F(JoinFiles, OutputMayBeOneOfTheInputs) {
  const bytes pilot = seeded_bytes(3000, 3);
  put(path("pilot"), pilot);
  // The target is also the first input, so it must not be truncated before it has been read. The
  // result has 3000 + 2345 bytes.
  ASSERT_TRUE(join_files(path("pilot"), path("trailing"), path("pilot")));
  EXPECT_TRUE(get(path("pilot")) == cat(pilot, trailing_));
}

TEST_F(JoinFiles, FailuresLeaveNoOutput) {
  put(path("pilot"), seeded_bytes(1500, 4));
  put(path("old"), to_bytes("older output"));
  struct failure {
    const char* what;
    std::string pilot, trailing, out;
    const char* message;
  };
  // On POSIX systems a folder can often be opened for reading and fails only at the first read,
  // yet it must give the same message as a missing pilot.
  const std::vector<failure> cases = {
      {"pilot missing", path("nope"), path("trailing"), path("old"),
       "pilotfile could not be opened"},
      {"trailing missing", path("pilot"), path("nope"), path("old"),
       "trailing file could not be opened"},
      {"target folder missing", path("pilot"), path("trailing"), path("no/such/out"),
       "targetfile could not be opened"},
      {"pilot is a folder", dir_.string(), path("trailing"), path("old"),
       "pilotfile could not be opened"},
  };
  const std::vector<std::string> before = listing();
  for (const failure& f : cases) {
    recording_reporter rep;
    seeded_tap tap(5);
    EXPECT_FALSE(join_files_ex(tap, f.pilot, f.trailing, f.out, "head", 10)) << f.what;
    EXPECT_FALSE(join_files(f.pilot, f.trailing, f.out)) << f.what;
    // One message from each of the two calls. The assertion also guards the index below.
    ASSERT_EQ(rep.messages().size(), 2u) << f.what;
    EXPECT_EQ(rep.messages()[0], f.message) << f.what;
    EXPECT_EQ(listing(), before) << f.what << ": something was left behind";
    EXPECT_TRUE(get(path("old")) == to_bytes("older output")) << f.what;
  }
}

TEST_F(JoinFiles, FailedPoolDrawLeavesNoOutput) {
  put(path("pilot"), seeded_bytes(10, 6));
  const std::vector<std::string> before = listing();
  seeded_tap tap(7);
  // The limit lies below the 9000 filler bytes asked for, so the tap gives out before the filler
  // is complete.
  tap.fail_after = 5000;
  EXPECT_FALSE(join_files_ex(tap, path("pilot"), path("trailing"), path("out"), "t", 9000));
  EXPECT_EQ(listing(), before);
}

TEST_F(JoinFiles, FailedWriteLeavesNoOutput) {
  // Files of this process may not grow beyond 4 KiB for a moment: the
  // writes past it fail, and the join must notice.
  put(path("pilot"), seeded_bytes(10000, 8));
  put(path("out"), to_bytes("older output"));
  const std::vector<std::string> before = listing();
  recording_reporter rep;
  bool joined = true;
  {
    // The pilot's 10000 bytes alone exceed the cap. The inner block keeps the cap to the join, as
    // it applies to the whole process.
    file_size_cap limit(4096);
    joined = join_files(path("pilot"), path("trailing"), path("out"));
  }
  EXPECT_FALSE(joined);
  EXPECT_EQ(listing(), before);
  EXPECT_TRUE(get(path("out")) == to_bytes("older output"));
  EXPECT_NE(rep.all().find("Error writing the output file!"), std::string::npos) << rep.all();
}

// The output is on disk before it takes its name: each step of the commit
// (flush to disk, close, rename, the folder's flush) failing in turn is
// reported; up to the rename the older output stays byte for byte, and
// nothing staged stays behind.
TEST_F(JoinFiles, FailedCommitStepKeepsTheOlderOutput) {
  using store_io::step_kind;
  put(path("pilot"), seeded_bytes(3000, 9));
  // The folder's flush comes after the rename, so its failure returns false with the new content
  // already in place. A false result therefore does not prove that the target is unchanged.
  const struct {
    step_kind kind;
    bool replaced;
  } rows[] = {{step_kind::fsync, false},
              {step_kind::close, false},
              {step_kind::rename, false},
              {step_kind::sync_folder, true}};
  for (const auto& r : rows) {
    SCOPED_TRACE(int(r.kind));
    // Written anew for each row and before the listing is taken, so no row depends on what the
    // previous one left.
    put(path("out"), to_bytes("older output"));
    const std::vector<std::string> before = listing();
    recording_reporter rep;
    bool joined = true;
    {
      step_faults faults;
      faults.only(r.kind);
      faults.fail_at(1, EIO);
      joined = join_files(path("pilot"), path("trailing"), path("out"));
      // Shows that the join reached the step. Without this, a join failing for another reason
      // could pass for the injected fault.
      EXPECT_EQ(faults.count(), 1);
    }
    EXPECT_FALSE(joined);
    EXPECT_EQ(listing(), before);
    if (r.replaced) {
      EXPECT_TRUE(get(path("out")) == cat(seeded_bytes(3000, 9), trailing_));
    } else {
      EXPECT_TRUE(get(path("out")) == to_bytes("older output"));
    }
    EXPECT_NE(rep.all().find("Error writing the output file!"), std::string::npos) << rep.all();
  }
}

}  // namespace
