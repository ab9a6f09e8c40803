// Frozen bytes of the pieces in front of a cipher file's body and of the
// signed compound: a header for a fixed id, domain, B and algo; an inner
// head from scripted draws, one redraw forming "X:" again with its left
// neighbour; the name rewrites; a compound from a fixed pool. Other
// installations read these bytes, so a changed byte is a broken format.
// (QK_FREEZE_GOLDEN=1 writes them anew after a deliberate format change.)
#include <gtest/gtest.h>

#include <cstdlib>

#include "ecrypt/compound.h"
#include "ecrypt/ecipher_format.h"
#include "testsupport/files.h"
#include "testsupport/folders.h"
#include "testsupport/recording_reporter.h"
#include "testsupport/script_tap.h"
#include "testsupport/seeded_tap.h"

using namespace testsupport;

namespace {

// Compares with the committed fixture, or writes it when freezing.
void expect_golden(const std::string& name, const std::string& got) {
  const std::string golden = std::string(QK_TEST_DATA) + "/" + name;
  if (std::getenv("QK_FREEZE_GOLDEN")) write_file(golden, got);
  const bytes want = read_file(golden);
  EXPECT_EQ(bytes(got.begin(), got.end()), want) << name;
}

}  // namespace

TEST(golden_fixtures, header_for_a_fixed_key_and_point) {
  longnumber bx, by;
  // Bx's top byte is 0x0a: written "0a", two digits for every byte.
  bx.from_hex("0a5c1e9b3f7d2a8046e1c9b7f0d3a2e5c8b1f4a7d0e3c6b9f2a5d8e1b4c7f0a3");
  by.from_hex("7e3b9d1f5a2c8e4b0d6f1a3c5e7b9d2f4a6c8e0b1d3f5a7c9e2b4d6f8a0c1e35");
  const std::string h = ecipher_header("alice_1", "p256r1", bx, by, "W_ryo_9h");
  EXPECT_EQ(h.rfind("kid: alice_1 domnam: p256r1\n Bx: 0a5c", 0), 0u);
  EXPECT_TRUE(header_refusal("alice_1", "p256r1", h, false, true).empty());
  expect_golden("golden_header.txt", h);
}

TEST(golden_fixtures, inner_head_from_scripted_draws) {
  // The pair at 27-28 reads "X:" and is drawn again as ':' 'b'; the new ':'
  // forms "X:" with its left neighbour at 26, drawn again as 'c' 'd'. Then
  // the filler's b1, b2 and R8 for a 1,000,000-byte file: R16 = 40,000,
  // R8 = 7, so 1587 blanks.
  std::initializer_list<int> first = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10,  11,  12,  13, 14,
                                      15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 'X', 'X',
                                      ':', 30};
  script_tap tap(first);
  for (int b : {int(':'), int('b'), int('c'), int('d'), 0x9c, 0x40, 7}) tap.left.push_back(b);
  std::uint8_t rnd[30];
  ASSERT_TRUE(draw_inner_random(tap, rnd));
  std::uint64_t z = 0;
  ASSERT_TRUE(draw_filler(tap, 1000000, z));
  EXPECT_EQ(z, 1587u);
  EXPECT_TRUE(tap.left.empty());
  const std::string head = inner_head(rnd, inner_head_name("/home/u/my file.X:txt"), z);
  EXPECT_EQ(head.substr(26, 4), "cdb\x1e");
  EXPECT_EQ(head.substr(30, 20), " fnam: my_file.X_txt");
  EXPECT_EQ(head.size(), 30u + 20 + 1587 + 3);
  expect_golden("golden_inner_head.bin", head);
}

TEST(golden_fixtures, name_rewrite_table) {
  std::string table;
  for (const char* p : {"my file.txt", "aX:b.X:t", "archive.tar.gz", "README", ".profile",
                        "notes.my ext"})
    table += std::string(p) + " -> " + inner_head_name(wxString("/d/") + p).ToStdString() + "\n";
  EXPECT_EQ(table,
            "my file.txt -> my_file.txt\n"
            "aX:b.X:t -> aX_b.X_t\n"
            "archive.tar.gz -> archive.tar.gz\n"
            "README -> README\n"
            ".profile -> .profile\n"
            "notes.my ext -> notes.my ext\n");
  expect_golden("golden_name_rewrites.txt", table);
}

class golden_compound : public folder_test {};

TEST_F(golden_compound, compound_from_a_fixed_pool) {
  recording_reporter rec;
  seeded_tap tap(16003);
  const std::string doc(5000, 'd');
  put(path("doc"), doc + "end_sig: split_here: tail");
  const wxString sig = "Domnam: p256r1\n r: 0a11\n s: 2b22 \nHash: sha2";
  ASSERT_TRUE(write_compound(tap, sig, wpath("doc"), wpath("doc.sf")));
  const std::string got = get_text(path("doc.sf"));
  EXPECT_EQ(got.rfind(sig.ToStdString() + "  end_sig:", 0), 0u);
  expect_golden("golden_compound.sf", got);
  // The frozen compound splits back into the document and the signature.
  std::remove(path("doc").c_str());
  ASSERT_EQ(split_compound(wpath("doc.sf")), 1);
  EXPECT_EQ(get_text(path("doc")), doc + "end_sig: split_here: tail");
  EXPECT_EQ(get_text(path("doc.ecsg")), sig.ToStdString() + "  ");
}
