// The signed compound: written and split back, the older one-marker form,
// markers inside the document, and taken names kept as "_old" files.
#include <gtest/gtest.h>

#include "ecrypt/compound.h"
#include "testsupport/files.h"
#include "testsupport/folders.h"
#include "testsupport/recording_reporter.h"
#include "testsupport/seeded_tap.h"

using namespace testsupport;

namespace {

const std::string sig_text = "Domnam: p256r1\n r: 0a11\n s: 2b22 \nHash: sha2";

class compound_test : public folder_test {
public:
  recording_reporter rec;
  seeded_tap tap{31};

  // The compound of `doc` at doc + ".sf", by the writer.
  void write(const bytes& doc) {
    put(path("doc"), doc);
    ASSERT_TRUE(write_compound(tap, wxString::FromUTF8(sig_text.c_str()), wpath("doc"),
                               wpath("doc.sf")));
    std::remove(path("doc").c_str());
  }
};

}  // namespace

TEST(compound_filler, divisor_16003) {
  EXPECT_EQ(compound_filler(65535, 1000000, 255), 2023u + 255u);  // at most 2,278
  EXPECT_EQ(compound_filler(65535, 0, 9), 9u);
  EXPECT_EQ(compound_filler(65535, -5, 9), 9u);
  EXPECT_EQ(compound_filler(40000, 1000000, 7), 1580u + 7u);
  EXPECT_EQ(compound_filler(65535, 1000000000, 0), 63993u);  // the cipher file's 16009 would give 63981
  wxString d, s;
  EXPECT_TRUE(compound_names("/x/a_b.txt.sf", d, s));
  EXPECT_EQ(d, "/x/a_b.txt");
  EXPECT_EQ(s, "/x/a_b.txt.ecsg");
  EXPECT_FALSE(compound_names("/x/a.SF", d, s));
  EXPECT_FALSE(compound_names("/x/a.sfx", d, s));
}

TEST_F(compound_test, written_layout_and_split_by_two_markers) {
  const struct {
    const char* what;
    std::string doc;
  } rows[] = {
      {"plain", "the document\n"},
      {"empty", ""},
      {"markers inside", "a split_here: b end_sig: c split_here:"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    seeded_tap probe(tap);  // the writer's draws: b1, b2, R8
    std::uint8_t b1, b2, r8;
    probe.next_byte(b1);
    probe.next_byte(b2);
    probe.next_byte(r8);
    write(bytes(r.doc.begin(), r.doc.end()));
    const std::uint64_t z = compound_filler(256u * b1 + b2, std::int64_t(r.doc.size()), r8);
    EXPECT_EQ(get_text(path("doc.sf")),
              sig_text + "  end_sig:" + std::string(z, ' ') + "split_here:" + r.doc);
    ASSERT_EQ(split_compound(wpath("doc.sf")), 1);
    EXPECT_EQ(listing(), (std::vector<std::string>{"doc", "doc.ecsg"}));
    EXPECT_EQ(get_text(path("doc")), r.doc);
    EXPECT_EQ(get_text(path("doc.ecsg")), sig_text + "  ");
    std::remove(path("doc").c_str());
    std::remove(path("doc.ecsg").c_str());
  }
}

TEST_F(compound_test, older_form_and_missing_marker) {
  put(path("old.sf"), sig_text + "split_here:" + "doc bytes");
  ASSERT_EQ(split_compound(wpath("old.sf")), 1);
  EXPECT_EQ(get_text(path("old")), "doc bytes");
  EXPECT_EQ(get_text(path("old.ecsg")), sig_text);

  put(path("bad.sf"), sig_text + "  end_sig: no marker after");
  const auto before = snapshot();
  EXPECT_EQ(split_compound(wpath("bad.sf")), 0);
  EXPECT_EQ(snapshot(), before);
}

TEST_F(compound_test, taken_names_become_old_files_or_the_user_is_asked) {
  write(bytes{'n', 'e', 'w'});
  put(path("doc"), "older doc");
  put(path("doc.ecsg"), "older sig");
  ASSERT_EQ(split_compound(wpath("doc.sf")), 1);
  EXPECT_EQ(get_text(path("doc_old")), "older doc");
  EXPECT_EQ(get_text(path("doc.ecsg_old")), "older sig");
  EXPECT_EQ(get_text(path("doc")), "new");

  // Now both "_old" files exist too: No leaves everything as it was.
  write(bytes{'n', 'e', 'w', '2'});
  put(path("doc"), "older doc");
  const auto before = snapshot();
  rec.yes_no.push_back(0);
  EXPECT_EQ(split_compound(wpath("doc.sf")), 0);
  EXPECT_EQ(snapshot(), before);
  bool asked = false;
  for (const auto& e : rec.log)
    if (e.how == recording_reporter::entry::question)
      asked = e.text ==
              "Attention, File with orig name and its *_old file already exist\nreplace the *_old file?";
  EXPECT_TRUE(asked);
  EXPECT_EQ(rec.log.back().text, "Deciphering aborted,\nno file was replaced.");

  // Yes for the signature, No for the document: both questions come before
  // any file moves, so the signature's "_old" file survives too.
  rec.clear();
  rec.yes_no.push_back(1);
  rec.yes_no.push_back(0);
  EXPECT_EQ(split_compound(wpath("doc.sf")), 0);
  EXPECT_EQ(snapshot(), before);
  int questions = 0;
  for (const auto& e : rec.log)
    if (e.how == recording_reporter::entry::question) ++questions;
  EXPECT_EQ(questions, 2);
  EXPECT_EQ(rec.log.back().text, "Deciphering aborted,\nno file was replaced.");

  // Yes to both: each old file is replaced by the one it held the name of.
  rec.clear();
  rec.yes_no.push_back(1);
  rec.yes_no.push_back(1);
  ASSERT_EQ(split_compound(wpath("doc.sf")), 1);
  EXPECT_EQ(get_text(path("doc")), "new2");
  EXPECT_EQ(get_text(path("doc_old")), "older doc");
  EXPECT_EQ(get_text(path("doc.ecsg_old")), sig_text + "  ");
  EXPECT_EQ(listing(), (std::vector<std::string>{"doc", "doc.ecsg", "doc.ecsg_old", "doc_old"}));
}
