// Which files are created private: the data folder and what lies in it,
// nothing beside it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "common/file_modes.h"
#include "testsupport/folders.h"

namespace fs = std::filesystem;

namespace {

// Lays out three sibling folders and makes only data the private one. Both the private folder and
// the umask outlive a test, so TearDown has to undo them or later tests would inherit them.
class FileModes : public testsupport::folder_test {
protected:
  void SetUp() override {
    testsupport::folder_test::SetUp();
    // The group and world write bits are masked off here whatever the shell had set: 0666 & ~022 =
    // 0644, the mode expected in docs. An inherited 077 would give 0600 and hide the difference
    // between the two folders.
    old_mask_ = ::umask(022);
    fs::create_directories(path("data/sub"));
    fs::create_directories(path("data2"));
    fs::create_directories(path("docs"));
    set_private_folder(wxString::FromUTF8(path("data").c_str()));
  }
  void TearDown() override {
    set_private_folder(wxString());
    ::umask(old_mask_);
    testsupport::folder_test::TearDown();
  }
  // Keeps the permission bits and drops the file type. A failed stat gives -1, which equals no
  // mode, so a missing file fails the comparison.
  static int mode_of(const std::string& p) {
    struct stat st;
    return ::stat(p.c_str(), &st) == 0 ? int(st.st_mode & 07777) : -1;
  }
  mode_t old_mask_ = 022;
};

// Doubled slashes and ".." must still lead to data, so comparing path text is not enough. A folder
// that doesn't exist gets the usual mode.
TEST_F(FileModes, InsideTheDataFolderOnly) {
  const struct {
    std::string path;
    mode_t mode;
  } cases[] = {
      {path("data/settings.txt"), private_file_mode},
      {path("data//randpool.rnpl"), private_file_mode},
      {path("data/sub/x"), private_file_mode},
      {path("data/../data/x"), private_file_mode},
      {path("data2/x"), usual_file_mode},  // a name that only begins the same
      {path("docs/letter.txt"), usual_file_mode},
      {path("x"), usual_file_mode},
      {path("missing/x"), usual_file_mode},
  };
  for (const auto& c : cases) EXPECT_EQ(creation_mode(c.path), c.mode) << c.path;
}

TEST_F(FileModes, ARelativeDataFolderIsTheOneOfTheWorkingFolder) {
  const fs::path before = fs::current_path();
  fs::current_path(path(""));
  set_private_folder("data");
  // The relative and the full spelling must both match a folder that was set by its relative name.
  EXPECT_EQ(creation_mode(std::string("data/x")), private_file_mode);
  EXPECT_EQ(creation_mode(path("data/x")), private_file_mode);
  EXPECT_EQ(creation_mode(std::string("docs/x")), usual_file_mode);
  fs::current_path(before);
}

TEST_F(FileModes, OpenForWritingCreatesWithTheMode) {
  for (const char* m : {"w", "wb", "a", "ab"}) {
    SCOPED_TRACE(m);
    const std::string in = path(std::string("data/f_") + m[0] + m[1]);
    const std::string out = path(std::string("docs/f_") + m[0] + m[1]);
    for (const std::string& p : {in, out}) {
      std::FILE* f = open_for_writing(p, m);
      ASSERT_NE(f, nullptr) << p;
      EXPECT_EQ(std::fputs("abc", f) >= 0, true);
      EXPECT_EQ(std::fclose(f), 0);
    }
    EXPECT_EQ(mode_of(in), 0600);
    EXPECT_EQ(mode_of(out), 0644) << "the usual mode under umask 022";
  }
  // Appending appends; "w" truncates.
  std::FILE* f = open_for_writing(path("data/f_a"), "a");
  // The loop left "abc" in this file, so "def" has to land behind it.
  ASSERT_NE(f, nullptr);
  std::fputs("def", f);
  std::fclose(f);
  EXPECT_EQ(get_text(path("data/f_a")), "abcdef");
  f = open_for_writing(wxString::FromUTF8(path("data/f_w").c_str()), "w");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  EXPECT_EQ(get_text(path("data/f_w")), "");
  EXPECT_EQ(open_for_writing(path("data/f_r"), "r"), nullptr) << "not a writing mode";
}

// A creation mode has no effect on a file that already exists, so opening must tighten the old
// 0644 itself. The docs file starts at 0640, not 0644, so that a reset to the usual mode would
// show.
TEST_F(FileModes, AnOlderFileInTheDataFolderBecomesPrivateWhenRewritten) {
  put(path("data/old.txt"), "old");
  put(path("docs/old.txt"), "old");
  ::chmod(path("data/old.txt").c_str(), 0644);
  ::chmod(path("docs/old.txt").c_str(), 0640);
  for (const char* p : {"data/old.txt", "docs/old.txt"}) {
    std::FILE* f = open_for_writing(path(p), "wb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
  }
  EXPECT_EQ(mode_of(path("data/old.txt")), 0600);
  EXPECT_EQ(mode_of(path("docs/old.txt")), 0640) << "the user's own file keeps its mode";
}

// Only the last slash is cut off, so "/a//b" keeps one and gives "/a/". The root stays "/", and a
// bare name gives ".".
TEST(ParentFolder, Table) {
  const struct {
    const char* path;
    const char* folder;
  } cases[] = {{"a/b/c", "a/b"}, {"/x", "/"}, {"name", "."}, {"/a//b", "/a/"}, {"a/", "a"}};
  for (const auto& c : cases) EXPECT_EQ(parent_folder(c.path), c.folder) << c.path;
}

TEST_F(FileModes, NoDataFolderNoPrivateFiles) {
  set_private_folder(wxString());
  EXPECT_EQ(creation_mode(path("data/x")), usual_file_mode);
}

}  // namespace
