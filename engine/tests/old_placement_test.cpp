// The placement of a deciphered file under a name that may be taken: the
// old file moves to "_old", the user decides about an existing "_old".
#include "engine/old_placement.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hdr_test_util.h"

namespace {

using namespace cipher_test;

// Files with known short texts are set up, a placement is run with prepared answers, and the texts
// and the folder listing show which file ended up where. A taken target is moved to its "_old"
// name before the new file takes its place, and a question is asked only if "_old" is itself a
// file. A refusal has to leave the files as they were.
class OldPlacement : public folder_test {
protected:
  void put_named(const std::string& name, const std::string& text) { put_text(path(name), text); }
  std::string text(const std::string& name) const { return get_text(path(name)); }
};

TEST_F(OldPlacement, TableOfTakenNames) {
  struct row {
    const char* what;
    const char* target;  // "" none, "file", "dir"
    const char* old;     // the same for O_old
    // An answer of 1 means yes. The folder rows also use 1, so their refusal cannot come from a
    // "No".
    int answer;
    bool placed;
    int questions;
    std::vector<std::string> names_after;
    const char* target_after;  // text of O afterwards
    const char* old_after;     // text of O_old afterwards ("" none)
  };
  // In the replace row "prior" moves from O to O_old, "older" is lost and "new" lands in O. In the
  // keep row nothing moves and src stays.
  const row rows[] = {
      {"free name", "", "", 0, true, 0, {"O"}, "new", ""},
      {"O taken", "file", "", 0, true, 0, {"O", "O_old"}, "new", "prior"},
      {"O and O_old taken, replace", "file", "file", 1, true, 1, {"O", "O_old"}, "new", "prior"},
      {"O and O_old taken, keep", "file", "file", 0, false, 1, {"O", "O_old", "src"}, "prior",
       "older"},
      {"O a folder", "dir", "", 1, false, 0, {"O", "src"}, nullptr, ""},
      {"O_old a folder", "file", "dir", 1, false, 0, {"O", "O_old", "src"}, "prior", nullptr},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    // The rows share one folder, so leftovers of the row before would otherwise count as taken
    // names.
    for (const auto& e : fs::directory_iterator(dir_)) fs::remove_all(e.path());
    put_named("src", "new");
    if (std::string(r.target) == "file") put_named("O", "prior");
    if (std::string(r.target) == "dir") fs::create_directory(path("O"));
    if (std::string(r.old) == "file") put_named("O_old", "older");
    if (std::string(r.old) == "dir") fs::create_directory(path("O_old"));

    recording_reporter rep;
    rep.answer = r.answer;
    EXPECT_EQ(place_keeping_old(path("src"), path("O")), r.placed);
    EXPECT_EQ(int(rep.questions().size()), r.questions);
    EXPECT_EQ(listing(), r.names_after);
    // A null text marks a name that is a folder and has nothing to read; the listing has already
    // shown that it is still there.
    if (r.target_after != nullptr) {
      EXPECT_EQ(text("O"), r.target_after);
    }
    if (r.old_after != nullptr && *r.old_after != '\0') {
      EXPECT_EQ(text("O_old"), r.old_after);
    }
    if (!r.placed) {
      EXPECT_EQ(text("src"), "new") << "the source stays for the caller";
    }
    // Fails only for a refusal without a message; a successful placement may be silent or not.
    EXPECT_FALSE(rep.messages().empty() && !r.placed) << "a refusal is explained";
  }
}

// Two parts that belong together: every question comes before any rename,
// so a "No" or a folder at the second name leaves all files as they were,
// even after a "Yes" for the first.
TEST_F(OldPlacement, APairMovesNothingUntilBothNamesAreSettled) {
  struct row {
    const char* what;
    bool second_is_folder;
    std::vector<int> answers;
    bool placed;
    int questions;
  };
  // The first row is the critical one: A has been agreed to when B is declined, and A must still
  // hold its prior text. In the folder row one question is expected, since a folder at B is
  // refused without asking.
  const row rows[] = {
      {"yes, then no", false, {1, 0}, false, 2},
      {"no at once", false, {0}, false, 1},
      {"yes, then a folder at the second name", true, {1}, false, 1},
      {"yes to both", false, {1, 1}, true, 2},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    for (const auto& e : fs::directory_iterator(dir_)) fs::remove_all(e.path());
    put_named("s1", "new one");
    put_named("s2", "new two");
    put_named("A", "prior A");
    put_named("A_old", "older A");
    if (r.second_is_folder) {
      fs::create_directory(path("B"));
    } else {
      put_named("B", "prior B");
      put_named("B_old", "older B");
    }
    recording_reporter rep;
    // The answers are used up in order, the first for A_old and the second for B_old.
    rep.yes_no.assign(r.answers.begin(), r.answers.end());
    EXPECT_EQ(place_pair_keeping_old(path("s1"), path("A"), path("s2"), path("B")), r.placed);
    EXPECT_EQ(int(rep.questions().size()), r.questions);
    if (r.placed) {
      EXPECT_EQ(text("A"), "new one");
      EXPECT_EQ(text("A_old"), "prior A");
      EXPECT_EQ(text("B"), "new two");
      EXPECT_EQ(text("B_old"), "prior B");
      // The sources must be gone as well, so the pair was moved and not copied.
      EXPECT_EQ(listing(), (std::vector<std::string>{"A", "A_old", "B", "B_old"}));
    } else {
      EXPECT_EQ(text("s1"), "new one");
      EXPECT_EQ(text("s2"), "new two");
      EXPECT_EQ(text("A"), "prior A");
      EXPECT_EQ(text("A_old"), "older A");
      if (!r.second_is_folder) {
        EXPECT_EQ(text("B"), "prior B");
        EXPECT_EQ(text("B_old"), "older B");
      }
    }
  }
}

}  // namespace
