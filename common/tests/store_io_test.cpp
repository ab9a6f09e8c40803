// The no-replace rename and the private work folder of the staged-file
// plumbing.
#include "common/store_io.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>

#include "testsupport/folders.h"
#include "testsupport/step_faults.h"

namespace fs = std::filesystem;

namespace {

class StoreIo : public testsupport::folder_test {
protected:
  // The name goes through wxConvFileName, the conversion wxWidgets uses for file names, so a test
  // folder with non-ASCII characters still names the same file.
  wxString wx(const std::string& name) const { return wxString(path(name).c_str(), *wxConvFileName); }
};

// The result is 0 or an errno value, compared directly. A dangling link counts as a taken name,
// although a check that follows links would find nothing there.
TEST_F(StoreIo, RenameNoReplaceMovesOnlyOntoAFreeName) {
  struct row {
    const char* what;
    bool target_file;
    bool target_dangling_link;
    bool source_present;
    int result;
  };
  const row rows[] = {
      {"free name", false, false, true, 0},
      {"existing file", true, false, true, EEXIST},
      {"dangling link", false, true, true, EEXIST},
      {"missing source", false, false, false, ENOENT},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    const std::string from = path("from"), to = path("to");
    // Clears what the row before left behind. std::remove takes away a link itself, not what it
    // points to, and a name that is already gone does no harm here.
    std::remove(from.c_str());
    std::remove(to.c_str());
    if (r.source_present) put(from, "new bytes");
    if (r.target_file) put(to, "old bytes");
    if (r.target_dangling_link) {
      ASSERT_EQ(::symlink(path("nowhere").c_str(), to.c_str()), 0);
    }

    EXPECT_EQ(store_io::rename_no_replace(wx("from"), wx("to")), r.result);
    if (r.result == 0) {
      EXPECT_FALSE(exists(from));
      EXPECT_EQ(get_text(to), "new bytes");
      continue;
    }
    EXPECT_EQ(exists(from), r.source_present);
    if (r.source_present) {
      EXPECT_EQ(get_text(from), "new bytes");
    }
    if (r.target_file) {
      EXPECT_EQ(get_text(to), "old bytes");
    }
    if (r.target_dangling_link) {
      // lstat looks at the link itself; stat would follow it and fail, since its target was never
      // made.
      struct stat st;
      EXPECT_EQ(::lstat(to.c_str(), &st), 0);
      EXPECT_TRUE(S_ISLNK(st.st_mode));
      // A rename or copy that wrote through the link would have created this file.
      EXPECT_FALSE(exists(path("nowhere")));
    }
  }
}

TEST_F(StoreIo, WorkFolderIsPrivateShortAndBesideItsTarget) {
  store_io::work_folder w;
  ASSERT_TRUE(w.create_beside(wx("out.txt")));
  const std::string made = store_io::local(w.path());
  EXPECT_EQ(fs::path(made).parent_path(), dir_);
  const std::string name = fs::path(made).filename().string();
  // The name is ".qk" and six more characters, 3 + 6 = 9 in all.
  EXPECT_EQ(name.rfind(".qk", 0), 0u) << name;
  EXPECT_EQ(name.size(), 9u) << name;
  struct stat st;
  ASSERT_EQ(::lstat(made.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  // The mask 07777 also covers the set-id and sticky bits, so the mode must be exactly owner-only.
  EXPECT_EQ(st.st_mode & 07777, 0700u);
  EXPECT_EQ(store_io::local(w.file("body")), made + "/body");

  // The first folder still exists here, so the same target must lead to a second, different name.
  store_io::work_folder other;
  ASSERT_TRUE(other.create_beside(wx("out.txt")));
  EXPECT_NE(other.path(), w.path());
}

TEST_F(StoreIo, WorkFolderGoesWithItsContentOnEveryPath) {
  put(path("keep.txt"), "outside");
  // Lives outside the lambda because the work folder object is gone, and its path with it, by the
  // time the disk is checked.
  std::string made;
  // A return in the middle of the work leaves nothing behind either.
  const auto work = [&](bool leave_early) {
    store_io::work_folder w;
    if (!w.create_beside(wx("target"))) return false;
    made = store_io::local(w.path());
    put(made + "/a", "1");
    if (leave_early) return false;
    fs::create_directories(made + "/sub/deeper");
    put(made + "/sub/deeper/b", "2");
    ::symlink(path("keep.txt").c_str(), (made + "/link").c_str());
    ::symlink(dir_.c_str(), (made + "/sub/dirlink").c_str());
    return true;
  };
  for (bool early : {true, false}) {
    // The result of work is ignored, so an empty name is the sign that no folder was made. Without
    // the clearing, the second round could pass on the path of the first.
    made.clear();
    work(early);
    ASSERT_FALSE(made.empty());
    // symlink_status does not follow links, so even a dangling link left under this name would
    // count as a leftover.
    EXPECT_FALSE(fs::exists(fs::symlink_status(made))) << made;
  }
  EXPECT_EQ(get_text(path("keep.txt")), "outside") << "links are removed, never followed";
  // sub/dirlink points back to the test folder, so a removal that went through it would have
  // emptied the folder around the work folder too.
  EXPECT_TRUE(fs::is_directory(dir_));
}

TEST_F(StoreIo, WorkFolderMovesReleasesAndRefusesAMissingFolder) {
  store_io::work_folder a;
  ASSERT_TRUE(a.create_beside(wx("t")));
  const std::string made = store_io::local(a.path());
  {
    // The move hands over the duty to remove the folder: a is left not ok, and the folder goes
    // when b leaves its block.
    store_io::work_folder b(std::move(a));
    EXPECT_FALSE(a.ok());
    EXPECT_EQ(store_io::local(b.path()), made);
    EXPECT_TRUE(fs::is_directory(made));
  }
  EXPECT_FALSE(fs::exists(made));

  {
    store_io::work_folder kept;
    ASSERT_TRUE(kept.create_beside(wx("t")));
    put(store_io::local(kept.file("x")), "stays");
    // The path is copied before release, so the check below does not depend on what the object
    // reports afterwards.
    const std::string p = store_io::local(kept.path());
    kept.release();
    EXPECT_EQ(get_text(p + "/x"), "stays");
  }

  store_io::work_folder missing;
  EXPECT_FALSE(missing.create_beside(wx("no/such/folder/t")));
  EXPECT_FALSE(missing.ok());
  // With no folder made there is nothing to remove, and that counts as success.
  EXPECT_TRUE(missing.discard());
}

// Each routine asks the fault seam before its disk steps and fails with the
// errno the seam answers; the old target of a staged set stays byte for byte.
TEST_F(StoreIo, EveryDiskStepFailsWithTheErrnoOfTheSeam) {
  using store_io::step_kind;
  put(path("a"), "source");
  const struct {
    const char* name;
    step_kind kind;
    // Each row runs twice, first with the fault and then without it, so its steps must be
    // repeatable.
    std::function<bool()> run;
  } rows[] = {
      {"write_bytes write", step_kind::write,
       [&] { return store_io::write_bytes(wx("b"), "xy", 2, false); }},
      {"write_bytes close", step_kind::close,
       [&] { return store_io::write_bytes(wx("b"), "xy", 2, false); }},
      {"copy write", step_kind::write, [&] { return store_io::copy(wx("a"), wx("b")); }},
      {"copy fsync", step_kind::fsync, [&] { return store_io::copy(wx("a"), wx("b")); }},
      {"copy close", step_kind::close, [&] { return store_io::copy(wx("a"), wx("b")); }},
      {"sync", step_kind::fsync, [&] { return store_io::sync(wx("a")); }},
      {"sync_folder_of", step_kind::sync_folder, [&] { return store_io::sync_folder_of(wx("a")); }},
      {"rename", step_kind::rename, [&] {
         // The source is written inside the run, so the failing and the succeeding call both find
         // a file to move.
         put(path("c"), "moved");
         return store_io::rename(wx("c"), wx("d"));
       }},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    testsupport::step_faults faults;
    faults.only(r.kind);
    faults.fail_at(1, EIO);
    // Cleared so that EIO can only come from this run, not from an earlier row.
    errno = 0;
    EXPECT_FALSE(r.run());
    EXPECT_EQ(errno, EIO);
    // A count of one shows that the routine did not try the failed step again.
    EXPECT_EQ(faults.count(), 1);
    faults.reset();
    EXPECT_TRUE(r.run()) << "the same step without the fault";
  }
  EXPECT_EQ(get_text(path("a")), "source");
  EXPECT_TRUE(store_io::sync_folder_of(wx("a")));
  EXPECT_FALSE(store_io::sync_folder_of(wx("no/such/folder/a")));
}

TEST_F(StoreIo, StagedCommitReportsEveryFailedStep) {
  using store_io::step_kind;
  for (step_kind kind : {step_kind::fsync, step_kind::rename, step_kind::sync_folder}) {
    SCOPED_TRACE(int(kind));
    put(path("t"), "old");
    {
      // The inner block ends the staged set before the folder is listed, so the listing also shows
      // that no temporary outlives it.
      store_io::staged_set staged;
      const wxString temp = staged.add(wx("t"));
      ASSERT_FALSE(temp.empty());
      // Written before the faults are set up, so that the first counted step belongs to commit and
      // not to this preparation.
      ASSERT_TRUE(store_io::write_bytes(temp, "new", 3, false));
      testsupport::step_faults faults;
      faults.only(kind);
      faults.fail_at(1, ENOSPC);
      EXPECT_FALSE(staged.replaced());
      EXPECT_FALSE(staged.commit());
      EXPECT_EQ(staged.replaced(), kind == step_kind::sync_folder);
    }
    // Before the rename the old file stays; after it the folder flush is
    // what failed, and the new file is in place.
    EXPECT_EQ(get_text(path("t")), kind == step_kind::sync_folder ? "new" : "old");
    EXPECT_EQ(listing(), std::vector<std::string>{"t"});
  }
}

}  // namespace
