/*
 * Runs read_truncate, truncate_file, copy_range and drop_front on files in the fixture's folder
 * and compares the bytes they leave with the expected tail or range. read_truncate writes the tail
 * to a second file, while truncate_file and drop_front shorten the file itself. The first two
 * answer 1 or 0 and name a failure on stdout; the other two answer a bool and must report nothing.
 * Failures come from missing paths, links, a full device, a size cap, and faults or crashes
 * injected at counted disk steps.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>

#include "common/file_truncate.h"
#include "testsupport/folders.h"
#include "testsupport/recording_reporter.h"
#include "testsupport/step_faults.h"

using namespace testsupport;

namespace {
}  // namespace

class ReadTruncate : public folder_test {};

TEST_F(ReadTruncate, Offsets) {
  put(path("src"), "0123456789");
  // Offset 10 equals the length and 11 lies past it. Both give an empty target and still count as
  // success.
  const struct {
    std::int64_t offset;
    const char* want;
  } cases[] = {{0, "0123456789"}, {4, "456789"}, {9, "9"}, {10, ""}, {11, ""}, {1 << 30, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.offset);
    // Refilled each round with text longer than any expected result, so a target that was
    // overwritten but not emptied first would show leftovers.
    put(path("dst"), "previous content");
    EXPECT_EQ(read_truncate(path("src"), path("dst"), c.offset), 1);
    EXPECT_EQ(get_text(path("dst")), c.want);
    EXPECT_EQ(get_text(path("src")), "0123456789");
  }
  std::int32_t narrow = 3;  // the old 32-bit offsets pass as they are
  EXPECT_EQ(read_truncate(path("src"), path("dst"), narrow), 1);
  EXPECT_EQ(get_text(path("dst")), "3456789");
}

TEST_F(ReadTruncate, ManyBlocks) {
  const std::string content = pattern_letters(300000);
  put(path("src"), content);
  // The offsets sit on and to either side of 64 KiB, where a copy in blocks could slip by one
  // byte. 299999 leaves a single letter.
  for (std::int64_t offset : {0, 1, 65535, 65536, 65537, 299999}) {
    SCOPED_TRACE(offset);
    EXPECT_EQ(read_truncate(path("src"), path("dst"), offset), 1);
    // Comparing inside EXPECT_TRUE keeps a failure from printing up to 300000 letters.
    EXPECT_TRUE(get_text(path("dst")) == content.substr(std::size_t(offset)));
  }
}

// Offsets beyond 32 bits, on a sparse file that takes no room on disk.
TEST_F(ReadTruncate, OffsetsBeyondFourGiB) {
  // 5 GiB + 3 is 5368709123. Cut to 32 bits it would become 1073741827, which lies in the hole, so
  // the target would start with zero bytes instead of "tail".
  const std::int64_t far = (std::int64_t(5) << 30) + 3;
  {
    std::FILE* f = std::fopen(path("big").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(::fseeko(f, off_t(far), SEEK_SET), 0);
    ASSERT_EQ(std::fputs("tail", f), 1);
    ASSERT_EQ(std::fclose(f), 0);
  }
  EXPECT_EQ(read_truncate(path("big"), path("dst"), far), 1);
  EXPECT_EQ(get_text(path("dst")), "tail");
  EXPECT_EQ(read_truncate(path("big"), path("dst"), far + 2), 1);
  EXPECT_EQ(get_text(path("dst")), "il");
  // Comes last because it shortens "big" itself: one byte past far leaves "ail", and far is then
  // beyond the end of the file.
  EXPECT_EQ(truncate_file(path("big"), far + 1), 1);
  EXPECT_EQ(get_text(path("big")), "ail");
}

TEST_F(ReadTruncate, OpenFailuresTouchNothing) {
  testing::internal::CaptureStdout();
  EXPECT_EQ(read_truncate(path("missing"), path("dst"), 0), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Error\ncould not open file to read_truncate!\nDo Nothing.");
  EXPECT_FALSE(exists(path("dst")));

  put(path("src"), "abc");
  testing::internal::CaptureStdout();
  // The folder "no" does not exist, so the target cannot be created although the source opens.
  EXPECT_EQ(read_truncate(path("src"), path("no/dst"), 0), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Error\ncould not open file to truncate-write!\nDo Nothing.");
  EXPECT_EQ(get_text(path("src")), "abc");
}

TEST_F(ReadTruncate, FailedWriteToDeviceAnswersZero) {
  // Writes to /dev/full fail for lack of space. The 8 bytes left of the small source can wait in a
  // buffer until a flush or close, while the large one overruns ordinary buffers during the copy,
  // so both places must notice the error.
  for (std::size_t size : {std::size_t(10), std::size_t(300000)}) {
    SCOPED_TRACE(size);
    put(path("src"), pattern_letters(size));
    testing::internal::CaptureStdout();
    EXPECT_EQ(read_truncate(path("src"), "/dev/full", 2), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Error\ncould not write truncated file!\nDo Nothing.");
  }
  // A device target is never removed.
  EXPECT_TRUE(fs::is_character_file("/dev/full"));
}

TEST_F(ReadTruncate, FailedWriteRemovesPartialTarget) {
  const std::string content = pattern_letters(200000);
  put(path("src"), content);
  put(path("dst"), "old");
  {
    // The cap is set only after the 200000 letters of the source are on disk, and its scope covers
    // just the call that has to fail.
    file_size_cap cap(4096);
    ASSERT_TRUE(cap.ok());
    testing::internal::CaptureStdout();
    EXPECT_EQ(read_truncate(path("src"), path("dst"), 5), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Error\ncould not write truncated file!\nDo Nothing.");
  }
  // The earlier "old" is gone too: read_truncate writes straight into its target, so after a
  // failure it leaves no file rather than a partial one. truncate_file keeps the old content in
  // the same situation.
  EXPECT_FALSE(exists(path("dst")));
  EXPECT_TRUE(get_text(path("src")) == content);
}

TEST_F(ReadTruncate, NegativeOffsetIsRefused) {
  put(path("src"), "abc");
  testing::internal::CaptureStdout();
  // The offset is refused before a target appears, so no empty "dst" may be left.
  EXPECT_EQ(read_truncate(path("src"), path("dst"), -1), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Error\ncould not position file to read_truncate!\nDo Nothing.");
  EXPECT_FALSE(exists(path("dst")));
}

class TruncateFile : public folder_test {};

TEST_F(TruncateFile, Offsets) {
  // Offset 25 is past the ten bytes: the file becomes empty and the answer is still 1.
  const struct {
    std::int64_t offset;
    const char* want;
  } cases[] = {{4, "456789"}, {0, "0123456789"}, {10, ""}, {25, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.offset);
    put(path("f"), "0123456789");
    EXPECT_EQ(truncate_file(path("f"), c.offset), 1);
    EXPECT_EQ(get_text(path("f")), c.want);
    // The shorter content is staged in a copy before it replaces the file, so a forgotten copy
    // would show up here as a second name.
    EXPECT_EQ(listing(), std::vector<std::string>{"f"});
  }
}

TEST_F(TruncateFile, MissingFile) {
  testing::internal::CaptureStdout();
  EXPECT_EQ(truncate_file(path("missing"), 1), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Error\ncould not open file to truncate!\nDo Nothing.");
  EXPECT_TRUE(listing().empty());
}

// A copy that fails part way must not replace the file: that would lose its
// tail.
TEST_F(TruncateFile, FailedCopyKeepsTheFile) {
  const std::string content = pattern_letters(200000);
  put(path("f"), content);
  {
    file_size_cap cap(4096);
    ASSERT_TRUE(cap.ok());
    testing::internal::CaptureStdout();
    EXPECT_EQ(truncate_file(path("f"), 7), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Error\ncould not write truncated file!\nDo Nothing.");
  }
  EXPECT_TRUE(get_text(path("f")) == content);
  // The partly written copy must be gone as well, not only the original intact.
  EXPECT_EQ(listing(), std::vector<std::string>{"f"});
}

TEST_F(TruncateFile, UnreadableFileIsKept) {
  fs::create_directory(dir_ / "d");
  put(path("d/x"), "keep");
  testing::internal::CaptureStdout();
  // On Linux a folder can be opened for reading but not read as a file, so this reaches the read
  // error and not the open error of MissingFile.
  EXPECT_EQ(truncate_file(path("d"), 1), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Error\ncould not read file to truncate!\nDo Nothing.");
  EXPECT_EQ(get_text(path("d/x")), "keep");
  EXPECT_EQ(listing(), std::vector<std::string>{"d"});
}

// Every step of the replacement failing in turn: the file stays byte for
// byte, the failure is said, and nothing staged stays behind.
TEST_F(TruncateFile, FailedStepKeepsTheFileByteForByte) {
  using store_io::step_kind;
  const std::string content = pattern_letters(5000);
  // Step 1 is the fsync of the staged copy and step 2 the rename. The third step, the folder
  // flush, is left out because the file has already been replaced by then.
  for (int at = 1; at <= 2; ++at) {
    for (int error : {EIO, ENOSPC}) {
      SCOPED_TRACE(at);
      put(path("f"), content);
      // Taken after the file is written, as the listing that must be found again once the call has
      // failed.
      const std::vector<std::string> names = listing();
      testing::internal::CaptureStdout();
      {
        step_faults faults;
        faults.fail_at(at, error);
        EXPECT_EQ(truncate_file(path("f"), 7), 0);
        // Steps count from 1 but kinds() is indexed from 0, so at = 2 looks at entry 1, the
        // rename. This proves that the fault hit the intended step.
        EXPECT_EQ(faults.kinds()[std::size_t(at - 1)],
                  at == 1 ? step_kind::fsync : step_kind::rename);
      }
      EXPECT_EQ(testing::internal::GetCapturedStdout(),
                "Error\ncould not write truncated file!\nDo Nothing.");
      EXPECT_TRUE(get_text(path("f")) == content);
      EXPECT_EQ(listing(), names);
    }
  }
}

// A crash before each disk step: the file is the whole old or the whole
// shorter one, and a later truncation is not blocked by a leftover.
TEST_F(TruncateFile, CrashAtEveryStepLeavesOneWholeFile) {
  const std::string content = pattern_letters(5000);
  const auto change = [&] { truncate_file(path("f"), 100); };
  int steps = 0, new_seen = 0;
  // Has no upper bound: the loop ends when the change has fewer than `at` steps and the child
  // finishes with 0. With three steps, rounds 1 to 3 crash and round 4 breaks out.
  for (int at = 1;; ++at) {
    put(path("f"), content);
    const int r = crash_child_at(at, change);
    if (r == 0) break;
    ASSERT_EQ(r, crashed_at_step);
    ++steps;
    const std::string now = get_text(path("f"));
    EXPECT_TRUE(now == content || now == content.substr(100)) << "step " << at << ": "
                                                              << now.size() << " bytes";
    // Crashes before the fsync and before the rename leave the old content. Only the one before
    // the folder flush comes after the rename and finds the shorter file, hence one new_seen in
    // three steps.
    if (now != content) ++new_seen;
  }
  EXPECT_EQ(steps, 3);  // fsync, rename, folder flush
  EXPECT_EQ(new_seen, 1);
  put(path("f"), content);
  EXPECT_EQ(truncate_file(path("f"), 100), 1);
  EXPECT_TRUE(get_text(path("f")) == content.substr(100));
}

TEST_F(TruncateFile, KeepsTheModeOfTheFile) {
  put(path("f"), "0123456789");
  // Replacing by rename puts a new file under the old name, so the mode has to be carried over.
  // 0640 differs from the common defaults 0644 and 0600, which makes a lost mode visible.
  ASSERT_EQ(::chmod(path("f").c_str(), 0640), 0);
  EXPECT_EQ(truncate_file(path("f"), 3), 1);
  EXPECT_EQ(mode_of(path("f")), 0640);
}

class CopyRange : public folder_test {};

TEST_F(CopyRange, RangesIntoAnExistingTarget) {
  put(path("src"), "0123456789");
  // to_end is exclusive: 2 to 5 gives "234". An end past the source is cut to its length, so 8 to
  // 100 gives "89". Empty and reversed ranges, and a start past the end, empty the target and
  // still succeed.
  const struct {
    std::uint64_t from, to_end;
    const char* want;
  } cases[] = {{0, copy_range_to_end, "0123456789"}, {2, 5, "234"}, {3, 3, ""}, {5, 2, ""},
               {8, 100, "89"},  {12, copy_range_to_end, ""},    {0, 1, "0"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + ".." + std::to_string(c.to_end));
    put(path("dst"), "previous content, longer than the source");
    // Collects what is reported while it lives, so the check below can demand silence.
    recording_reporter rep;
    EXPECT_TRUE(copy_range(path("src"), c.from, c.to_end, path("dst")));
    EXPECT_EQ(get_text(path("dst")), c.want);
    EXPECT_EQ(get_text(path("src")), "0123456789");
    EXPECT_TRUE(rep.messages().empty()) << rep.all();
  }
}

TEST_F(CopyRange, ManyBlocks) {
  const std::string content = pattern_letters((3u << 20) + 17);
  put(path("src"), content);
  // copy_range does not create its target, so an empty one has to exist first.
  put(path("dst"), "");
  EXPECT_TRUE(copy_range(path("src"), 5, content.size() - 3, path("dst")));
  // The length is (size - 3) - 5 = size - 8, since the end byte is not copied.
  EXPECT_TRUE(get_text(path("dst")) == content.substr(5, content.size() - 8));
}

TEST_F(CopyRange, RefusesQuietlyWhatItCannotUse) {
  put(path("src"), "0123456789");
  recording_reporter rep;
  EXPECT_FALSE(copy_range(path("src"), 0, copy_range_to_end, path("absent")));
  EXPECT_FALSE(fs::exists(path("absent")));  // never created
  put(path("dst"), "kept");
  // The source has to be found missing before the target is emptied, or "kept" would be lost.
  EXPECT_FALSE(copy_range(path("missing"), 0, copy_range_to_end, path("dst")));
  EXPECT_EQ(get_text(path("dst")), "kept");
  put(path("real"), "real");
  ASSERT_EQ(::symlink(path("real").c_str(), path("link").c_str()), 0);
  // Writing through the link would overwrite "real", so a link is refused as a target.
  EXPECT_FALSE(copy_range(path("src"), 0, copy_range_to_end, path("link")));
  EXPECT_EQ(get_text(path("real")), "real");
  EXPECT_TRUE(rep.messages().empty()) << rep.all();
}

class DropFront : public folder_test {};

TEST_F(DropFront, Offsets) {
  // Dropping all 10 bytes is allowed, but 11 is refused and the file stays whole. truncate_file
  // differs: it accepts an offset past the end and empties the file.
  const struct {
    std::uint64_t from;
    bool ok;
    const char* want;
  } cases[] = {{0, true, "0123456789"}, {1, true, "123456789"}, {4, true, "456789"},
               {10, true, ""},          {11, false, "0123456789"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.from);
    put(path("f"), "0123456789");
    recording_reporter rep;
    EXPECT_EQ(drop_front(path("f"), c.from), c.ok);
    EXPECT_EQ(get_text(path("f")), c.want);
    EXPECT_TRUE(rep.messages().empty()) << rep.all();
  }
}

TEST_F(DropFront, ManyBlocks) {
  const std::string content = pattern_letters((9u << 20) + 5);
  // With 1, the kept bytes overlap their old place almost entirely, so a move within the file in
  // the wrong order would damage them. With 9 MiB only the last 5 bytes remain.
  for (std::uint64_t from : {std::uint64_t(1), std::uint64_t(4u << 20), std::uint64_t(9u << 20)}) {
    SCOPED_TRACE(from);
    put(path("f"), content);
    EXPECT_TRUE(drop_front(path("f"), from));
    EXPECT_TRUE(get_text(path("f")) == content.substr(std::size_t(from)));
  }
}

// Offsets beyond 32 bits, on a sparse file that takes no room on disk.
TEST_F(DropFront, OffsetsBeyondFourGiB) {
  const std::uint64_t far = (std::uint64_t(5) << 30) + 3;
  {
    std::FILE* f = std::fopen(path("big").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(::fseeko(f, off_t(far), SEEK_SET), 0);
    ASSERT_EQ(std::fputs("tail", f), 1);
    ASSERT_EQ(std::fclose(f), 0);
  }
  // The file is 5 GiB + 7 bytes long and 5 GiB + 4 are dropped, which leaves three.
  EXPECT_TRUE(drop_front(path("big"), far + 1));
  EXPECT_EQ(get_text(path("big")), "ail");
}

TEST_F(DropFront, RefusesLinksAndMissingFiles) {
  put(path("real"), "0123456789");
  ASSERT_EQ(::symlink(path("real").c_str(), path("link").c_str()), 0);
  recording_reporter rep;
  EXPECT_FALSE(drop_front(path("link"), 2));
  EXPECT_EQ(get_text(path("real")), "0123456789");
  // Even with nothing to drop, a missing file is a failure and must not be created.
  EXPECT_FALSE(drop_front(path("missing"), 0));
  EXPECT_FALSE(fs::exists(path("missing")));
  EXPECT_TRUE(rep.messages().empty()) << rep.all();
}
