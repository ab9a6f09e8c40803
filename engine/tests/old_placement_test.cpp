// The placement of a deciphered file under a name that may be taken: the
// old file moves to "_old", the user decides about an existing "_old".
#include "engine/old_placement.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hdr_test_util.h"

namespace {

using namespace cipher_test;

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
    int answer;
    bool placed;
    int questions;
    std::vector<std::string> names_after;
    const char* target_after;  // text of O afterwards
    const char* old_after;     // text of O_old afterwards ("" none)
  };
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
    if (r.target_after != nullptr) {
      EXPECT_EQ(text("O"), r.target_after);
    }
    if (r.old_after != nullptr && *r.old_after != '\0') {
      EXPECT_EQ(text("O_old"), r.old_after);
    }
    if (!r.placed) {
      EXPECT_EQ(text("src"), "new") << "the source stays for the caller";
    }
    EXPECT_FALSE(rep.messages().empty() && !r.placed) << "a refusal is explained";
  }
}

}  // namespace
