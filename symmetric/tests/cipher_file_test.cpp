// The password cipher file: the cipher rows against their engine entries,
// the header's writer and reader, the camouflage count and the camouflage
// number's width.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "bignum/longnumber.h"
#include "primitives/lonu_code.h"
#include "symm_test_util.h"
#include "symmetric/cipher_file.h"

using namespace symm_file;

namespace {

// One line of the table below, written out independently of the program's own table so that a
// change there is noticed. The label is for display and the name goes into files; they differ for
// rows 0, 11 and 16.
struct expected_row {
  int index;
  const char* label;
  const char* name;
  const char* marker;
  const char* mac;
  int rounds, depth, half;
};

const expected_row expected[] = {
    {0, "AES", "aes", "_ae", "sha2", 0, 1, 16},
    {1, "Yeffg_7_1", "Yeffg_7_1", "_c3", "Gruvs_c", 4, 2, 65},
    {2, "Gruvs_3", "Gruvs_3", "_f3", "Gruvs_c", 4, 2, 65},
    {3, "Gruvs_o2", "Gruvs_o2", "_o2", "Gruvs_c", 4, 2, 512},
    {4, "Gruvs_o5", "Gruvs_o5", "_o5", "Gruvs_c", 4, 2, 512},
    {5, "Gruvs_l", "Gruvs_l", "_l", "Gruvs_b", 4, 2, 512},
    {6, "Gruvs_ls", "Gruvs_ls", "_ls", "Gruvs_c", 4, 2, 512},
    {7, "Gruvs_l3", "Gruvs_l3", "_l3", "Gruvs_c", 4, 3, 512},
    {8, "Gruvs_lb", "Gruvs_lb", "_lb", "Gruvs_b", 4, 3, 512},
    {9, "Gruvs_lc", "Gruvs_lc", "_lc", "Gruvs_c", 4, 3, 512},
    {10, "Gruvs_ld", "Gruvs_ld", "_ld", "Gruvs_d", 4, 3, 512},
    {11, "Threefish", "threefish", "_tf", "skein", 0, 1, 128},
    {12, "F_cnt_1c", "F_cnt_1c", "_1c", "Gruvs_c", 4, 3, 512},
    {13, "F_cnt_1d", "F_cnt_1d", "_1d", "Gruvs_d", 4, 4, 512},
    {14, "W_ryo_9h", "W_ryo_9h", "_1b", "Gruvs_b", 4, 4, 512},
    {15, "flight", "flight", "_fl", "JH", 3, 1, 512},
    {16, "flight_x", "flightx", "_fx", "JH", 3, 1, 512},
    {17, "chimera", "chimera", "_ff", "skein", 3, 1, 512},
};

// The stream reads the string's own buffer without a copy, so the string must live until the
// stream is closed. The cast is needed for fmemopen's parameter, while "rb" allows reading alone.
std::FILE* memory_file(const std::string& bytes) {
  return fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "rb");
}

// The header keeps what was read before a failing step, which the width test below uses to look at
// the tokens.
read_result read_text(const std::string& bytes, header& h, bool legacy = false) {
  std::FILE* f = memory_file(bytes);
  const read_result r = read_header(f, h, legacy);
  std::fclose(f);
  return r;
}

// Short made-up values with the name of a real row. "00ab" begins with a zero byte on purpose:
// reader and writer must treat it as text and not shorten it.
header sample(bool plsc) {
  header h;
  h.salt = "0a1b2c";
  h.algo = "Gruvs_lc";
  h.factor = 40;
  h.domain = "stretchdom_253";
  h.mac_hash = "Gruvs_c";
  h.mac = "ffee";
  h.nonce = "1234";
  h.has_plsc = plsc;
  if (plsc) h.plsc = "00ab";
  return h;
}

}  // namespace

TEST(CipherRows, EighteenRowsWithTheEngineMarkersAndTriples) {
  ASSERT_EQ(sizeof expected / sizeof expected[0], std::size_t(rows));
  for (const expected_row& e : expected) {
    const row& r = symm_rows()[e.index];
    EXPECT_EQ(r.index, e.index);
    EXPECT_STREQ(r.label, e.label) << e.index;
    EXPECT_STREQ(r.name, e.name) << e.index;
    EXPECT_STREQ(r.mac_hash, e.mac) << e.index;
    EXPECT_STREQ(symm_marker(r), e.marker) << e.index;
    const cipher_triple t = symm_triple(r);
    EXPECT_EQ(t.rounds, e.rounds) << e.index;
    EXPECT_EQ(t.depth, e.depth) << e.index;
    EXPECT_EQ(t.half, e.half) << e.index;
    // Compares addresses, so the lookup must return the entry of the table itself and not a copy
    // or another row with the same name.
    EXPECT_EQ(symm_row_by_name(e.name, false), &r);
  }
}

// The first three are names close to real ones, two differing in case and one in an underscore;
// they are labels of the dialog and must not be accepted from a file. In legacy mode one row is
// refused and the remaining names are still found.
TEST(CipherRows, NamesMatchExactlyAndTheLegacyReaderRefusesGruvsLb) {
  EXPECT_EQ(symm_row_by_name("AES", false), nullptr);
  EXPECT_EQ(symm_row_by_name("Threefish", false), nullptr);
  EXPECT_EQ(symm_row_by_name("flight_x", false), nullptr);
  EXPECT_EQ(symm_row_by_name("gruvs_lc", false), nullptr);
  EXPECT_EQ(symm_row_by_name("Gruvs_lb", true), nullptr);
  ASSERT_NE(symm_row_by_name("Gruvs_lb", false), nullptr);
  for (const expected_row& e : expected)
    if (std::strcmp(e.name, "Gruvs_lb") != 0) {
      EXPECT_NE(symm_row_by_name(e.name, true), nullptr);
    }
}

// Settings 0 to 8 have a row; values outside them, such as -1, 9 and 100, give -1 for no
// selection.
TEST(CipherRows, DefaultCipherPreselection) {
  const int table[][2] = {{0, 0},   {1, 11}, {2, 16},  {3, 14}, {4, 12}, {5, 13},
                          {6, 5},   {7, 9},  {8, 17},  {-1, -1}, {9, -1}, {100, -1}};
  for (const auto& c : table) EXPECT_EQ(def_cip_row(c[0]), c[1]) << c[0];
}

// The first two bytes form R = 256 * first + second, and the count is the root of R * L / 20003,
// cut to a whole number, plus the third byte.
TEST(CamouflageCount, TruncatedRootPlusTheThirdByte) {
  // R is 65535, and 65535 * 1000000 / 20003 is about 3276259 with a root just above 1810; 1810 +
  // 255 = 2065. With a length of 0 the root vanishes and the third byte alone remains, as the next
  // two lines show.
  EXPECT_EQ(camouflage_count(255, 255, 255, 1000000), 2065u);
  EXPECT_EQ(camouflage_count(200, 7, 0, 0), 0u);
  EXPECT_EQ(camouflage_count(9, 9, 77, 0), 77u);
  // R = 1, L = 20003 * 4 - 1: the root just below 2 is cut to 1.
  EXPECT_EQ(camouflage_count(0, 1, 3, 80011), 4u);
  // 64-bit lengths stay exact in the product.
  EXPECT_EQ(camouflage_count(0, 1, 0, 20003ull * 1000000ull * 1000000ull), 1000000u);
}

// The written text is compared in full because other programs and older files depend on its
// blanks, such as the one before each line end and the two after the MAC's hash name.
TEST(CipherHeader, FiveOrSixLinesOfTheFixedFormats) {
  EXPECT_EQ(write_header(sample(false)),
            "salt: 0a1b2c \nalgo: Gruvs_lc \nstretch: 40 stretchdom_253 \n"
            "MAC: Gruvs_c  ffee \nnonce: 1234 \n");
  EXPECT_EQ(write_header(sample(true)),
            "salt: 0a1b2c \nalgo: Gruvs_lc \nstretch: 40 stretchdom_253 \n"
            "MAC: Gruvs_c  ffee \nnonce: 1234 \nplsc: 00ab \n");
}

TEST(CipherHeader, ReaderGivesBackWhatTheWriterWrote) {
  for (bool plsc : {false, true}) {
    const header w = sample(plsc);
    header h;
    // Binary bytes follow the mark, as in a real file, and must not disturb the reading of the
    // lines before it.
    ASSERT_EQ(read_text(write_header(w) + mark + "\x01\x02 binary", h), read_result::ok);
    EXPECT_EQ(h.salt, w.salt);
    EXPECT_EQ(h.algo, w.algo);
    EXPECT_EQ(h.factor, w.factor);
    EXPECT_EQ(h.domain, w.domain);
    EXPECT_TRUE(h.has_mac);
    EXPECT_EQ(h.mac_hash, w.mac_hash);
    EXPECT_EQ(h.mac, w.mac);
    EXPECT_EQ(h.nonce, w.nonce);
    EXPECT_EQ(h.has_plsc, plsc);
    EXPECT_EQ(h.plsc, w.plsc);
  }
}

// The texts end or go wrong one step later from group to group, so each result names the place.
// The factors 0 and 800 are accepted, while -1 and 801 are refused. After a complete third line
// the next token decides: the mark means the legacy form, the end of the text a broken header.
TEST(CipherHeader, EachFailingStepIsNamed) {
  struct c {
    const char* text;
    read_result r;
  } cases[] = {
      {"", read_result::salt_error},
      {"salz: 12 \n", read_result::salt_error},
      {"salt: 12 \nalgo:", read_result::algo_error},
      {"salt: 12 \nalgo: aes \nstretch: x \n", read_result::stretch_error},
      {"salt: 12 \nalgo: aes \nstretch: 801 d \nMAC: sha2  ab \nnonce: 1 \n",
       read_result::stretch_error},
      {"salt: 12 \nalgo: aes \nstretch: -1 d \nMAC: sha2  ab \nnonce: 1 \n",
       read_result::stretch_error},
      {"salt: 12 \nalgo: aes \nstretch: 2147483647 d \nend_header_info::",
       read_result::stretch_error},
      {"salt: 12 \nalgo: aes \nstretch: 800 d \nMAC: sha2  ab \nnonce: 1 \nend_header_info::",
       read_result::ok},
      {"salt: 12 \nalgo: aes \nstretch: 0 d \nMAC: sha2  ab \nnonce: 1 \nend_header_info::",
       read_result::ok},
      {"salt: 12 \nalgo: aes \nstretch: 3 ", read_result::domain_error},
      {"salt: 12 \nalgo: aes \nstretch: 3 stretchdom_253 \n", read_result::broken},
      {"salt: 12 \nalgo: aes \nstretch: 3 stretchdom_253 \nend_header_info::xx",
       read_result::legacy},
      {"salt: 12 \nalgo: aes \nstretch: 3 d \nMAC: ", read_result::mac_type_error},
      {"salt: 12 \nalgo: aes \nstretch: 3 d \nMAC: sha2 ", read_result::mac_value_error},
      {"salt: 12 \nalgo: aes \nstretch: 3 d \nMAC: sha2  ab \nnonc: 1 ",
       read_result::nonce_error},
      {"salt: 12 \nalgo: aes \nstretch: 3 d \nMAC: sha2  ab \nnonce: 1 \nend_header_info::",
       read_result::ok},
  };
  for (const c& k : cases) {
    header h;
    EXPECT_EQ(read_text(k.text, h), k.r) << k.text;
  }
}

// Overlong values are cut and not refused as such. The rest of the value then stands where the
// next key word is expected, so the error is reported for the following step: the algorithm after
// a long salt, the nonce after a long MAC.
TEST(CipherHeader, TokensAreCutAtTheirWidths) {
  const std::string long_salt(900, 'a');
  header h;
  // The salt is read 400 characters at a time; the rest is no "algo:".
  EXPECT_EQ(read_text("salt: " + long_salt + " \nalgo: aes \n", h), read_result::algo_error);
  EXPECT_EQ(h.salt.size(), std::size_t(name_width));
  const std::string long_mac(1500, 'b');
  EXPECT_EQ(read_text("salt: 1 \nalgo: aes \nstretch: 3 d \nMAC: sha2  " + long_mac +
                          " \nnonce: 1 \n",
                      h),
            read_result::nonce_error);
  // The first value_width characters are kept, and the b's after them are met in place of
  // "nonce:".
  EXPECT_EQ(h.mac.size(), std::size_t(value_width));
}

// The three lines are filled in and has_mac stays false, which tells a caller that there is
// nothing to check the body against.
TEST(CipherHeader, LegacyFormReadsThreeLines) {
  header h;
  EXPECT_EQ(read_text("salt: ab \nalgo: Gruvs_l \nstretch: 7 stretchdom_253 \nend_header_info::",
                      h, true),
            read_result::legacy);
  EXPECT_EQ(h.salt, "ab");
  EXPECT_EQ(h.algo, "Gruvs_l");
  EXPECT_EQ(h.factor, 7);
  EXPECT_FALSE(h.has_mac);
}

// An enciphered camouflage number whose two top bytes are zero keeps its
// width in the "plsc:" text and gives back the count.
TEST(CamouflageNumber, ZeroTopBytesKeepTheirWidth) {
  dl_test::test_pool tp;
  longnumber file_key(514, true), ckey(514, true);
  file_key.makerand(512, tp.pool);
  ASSERT_TRUE(camouflage_key(ckey, file_key));

  std::uint8_t chosen[camouflage_bytes];
  // A fixed pattern, 5, 42, 79 and so on, cut to one byte. The highest index is the most
  // significant byte, so zeros there become leading zeros in the hex text.
  for (int i = 0; i < camouflage_bytes; ++i) chosen[i] = std::uint8_t(i * 37 + 5);
  chosen[camouflage_bytes - 1] = 0;
  chosen[camouflage_bytes - 2] = 0;
  // The plain number that enciphers to the chosen value.
  longnumber plain(camouflage_bytes + 2, true);
  plain.assign_bytes(chosen, camouflage_bytes, camouflage_bytes);
  plain.setsize(true);
  // Random input would rarely give an enciphered value with two zero top bytes. Deciphering the
  // wanted value first yields the plain number that enciphers to it.
  ASSERT_EQ(plain.lonu_decode(ckey, camouflage_mixer, camouflage_bytes), 1);
  std::uint32_t H = 0;
  for (int i = 0; i < 4; ++i) H |= std::uint32_t(plain.buf[i]) << (8 * i);

  // Enciphering again restores the chosen bytes. The text must still have two digits for each of
  // the camouflage_bytes bytes, so it starts with "0000" instead of being four digits shorter.
  ASSERT_EQ(plain.lonu_encode(ckey, camouflage_mixer), 1);
  const wxString text = lonu_coded_hex(plain);
  ASSERT_EQ(text.length(), std::size_t(2 * camouflage_bytes));
  EXPECT_TRUE(text.StartsWith("0000"));

  longnumber back(8, true);
  back.from_hex(text);
  // The number read back has zero top bytes and cannot tell its own width. Taking the width from
  // the text's length keeps it, and a shorter one would give a different count.
  ASSERT_EQ(back.lonu_decode(ckey, camouflage_mixer, lonu_coded_length(text)), 1);
  back.ensure_capacity(4);
  std::uint32_t got = 0;
  for (int i = 0; i < 4; ++i) got |= std::uint32_t(back.buf[i]) << (8 * i);
  EXPECT_EQ(got, H);
}
