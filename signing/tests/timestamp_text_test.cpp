// The timing text, the time file, the digest tables and the timestamp
// digest B, with a pinned clock in UTC.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include <mbedtls/sha256.h>
#include <mbedtls/sha512.h>

#include "bignum/longnumber.h"
#include "primitives/gruvs_develop.h"
#include "signing/timestamp_digest.h"
#include "signing/timestamp_text.h"
#include "testsupport/bytes.h"
#include "testsupport/folders.h"

using namespace signing;
using testsupport::folder_test;

namespace {

constexpr std::int64_t march_5_14_07_09 = 1709647629;  // 2024-03-05 14:07:09 UTC
constexpr std::int64_t march_5_09_07_05 = 1709629625;  // 2024-03-05 09:07:05 UTC

void utc() {
  setenv("TZ", "UTC", 1);
  tzset();
}

wxString u8(const char* s) { return wxString::FromUTF8(s); }

timing_fields example() {
  return timing_fields{"/home/u/my report.pdf", "ACME Ltd", "MEZ", "Jane Roe", "jr01",
                       "first version"};
}

std::string hex_of(const std::vector<std::uint8_t>& b) {
  static const char digits[] = "0123456789abcdef";
  std::string s;
  for (std::uint8_t c : b) {
    s += digits[c >> 4];
    s += digits[c & 15];
  }
  return s;
}

}  // namespace

TEST(TimingText, TheExampleByteForByte) {
  utc();
  EXPECT_EQ(timing_text(example(), march_5_14_07_09),
            "Timestamping my_report.pdf for ACME_Ltd\n"
            "at: 2024-03-05 14:07:09 MEZ \n"
            "by Jane_Roe using_key: jr01\n"
            "Comment: first_version");
}

TEST(TimingText, FileNamesClientsTimesAndComments) {
  utc();
  struct row {
    const char* path;
    const char* file;
  } rows[] = {
      {"/home/u/my report.final.pdf", "my_report.final.pdf"},
      {"/home/u/.profile", ".profile"},
      {"/home/u/notes", "notes"},
      {"/home/u/ends.", "ends."},
      {"/home/u/a.b c", "a.b_c"},
      {"-", "-"},
      {"plain.txt", "plain.txt"},
  };
  for (const row& r : rows) EXPECT_EQ(timing_file_name(r.path), r.file) << r.path;

  timing_fields f = example();
  f.comment = "";
  const wxString t = timing_text(f, march_5_09_07_05);
  EXPECT_TRUE(t.Contains("\nat: 2024-03-05 09:07:05 MEZ \n")) << t;
  EXPECT_TRUE(t.EndsWith("\nComment: ")) << t;
  f.zone = "";
  EXPECT_TRUE(timing_text(f, march_5_09_07_05).Contains("09:07:05  \nby ")) << "two blanks";
}

TEST(TimingText, WhiteSpaceAndControlsInEveryVariablePartBecomeUnderscores) {
  utc();
  // Tab, line feed, a C0 control, DEL, a C1 control, no-break space, em
  // space, line separator, paragraph separator, right-to-left override.
  const wxString bad[] = {u8("a\tb"),
                          u8("a\nb"),
                          u8("a\x01"
                             "b"),
                          u8("a\x7f"
                             "b"),
                          u8("a\xc2\x85"
                             "b"),
                          u8("a\xc2\xa0"
                             "b"),
                          u8("a\xe2\x80\x83"
                             "b"),
                          u8("a\xe2\x80\xa8"
                             "b"),
                          u8("a\xe2\x80\xa9"
                             "b"),
                          u8("a\xe2\x80\xae"
                             "b"),
                          u8("a\rb")};
  for (const wxString& w : bad) {
    ASSERT_FALSE(w.empty());
    EXPECT_EQ(timing_word(w), "a_b") << w.utf8_str().data();
    for (int part = 0; part < 6; ++part) {
      timing_fields f{"/d/f", "c", "z", "s", "k", "m"};
      wxString* target[] = {&f.stamped_path, &f.client, &f.zone, &f.stamper, &f.key_id, &f.comment};
      *target[part] = part == 0 ? "/d/" + w : w;
      const wxString t = timing_text(f, march_5_14_07_09);
      EXPECT_TRUE(t.Contains("a_b")) << part;
      EXPECT_EQ(t.Freq('\n'), 3u) << "still four lines, part " << part;
    }
  }
  EXPECT_EQ(timing_word(u8("Ünïcode-ok.txt")), u8("Ünïcode-ok.txt"));
  // A character without a UTF-8 form would leave no time file to write.
  wxString lone = "a";
  lone += wxUniChar(0xd800);
  lone += "b";
  EXPECT_EQ(timing_word(lone), "a_b");
  std::string bytes;
  EXPECT_TRUE(time_file_bytes(
      timing_text(timing_fields{lone, lone, lone, lone, lone, lone}, march_5_14_07_09), bytes));
}

// The zone field's preset is the system's own abbreviation at the clock
// value: summer and winter apart, "MEZ" only where the system calls its
// zone so.
TEST(TimingText, ZoneAbbreviationIsTheSystems) {
  constexpr std::int64_t january_15_12_00 = 1705320000;  // 2024-01-15 12:00:00 UTC
  constexpr std::int64_t july_15_12_00 = 1721044800;     // 2024-07-15 12:00:00 UTC
  const struct {
    const char* tz;
    std::int64_t at;
    const char* zone;
  } rows[] = {
      {"UTC", january_15_12_00, "UTC"},
      {"UTC", july_15_12_00, "UTC"},
      {"MEZ-1MESZ,M3.5.0,M10.5.0/3", january_15_12_00, "MEZ"},
      {"MEZ-1MESZ,M3.5.0,M10.5.0/3", july_15_12_00, "MESZ"},
      {"EST5EDT,M3.2.0,M11.1.0", january_15_12_00, "EST"},
      {"EST5EDT,M3.2.0,M11.1.0", july_15_12_00, "EDT"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(r.tz) + " at " + std::to_string(r.at));
    setenv("TZ", r.tz, 1);
    tzset();
    EXPECT_EQ(zone_abbreviation(r.at), r.zone);
  }
  utc();
}

TEST(TimeFile, GoldenBytes) {
  utc();
  std::string bytes;
  ASSERT_TRUE(time_file_bytes(timing_text(example(), march_5_14_07_09), bytes));
  EXPECT_EQ(bytes,
            "\n* ************************************************ \n\n"
            "Timestamping my_report.pdf for ACME_Ltd\nat: 2024-03-05 14:07:09 MEZ \n"
            "by Jane_Roe using_key: jr01\nComment: first_version"
            "\n* ************************************************ \n");
  EXPECT_EQ(std::string(kStarLine).size(), 52u);
  ASSERT_TRUE(time_file_bytes("-", bytes));
  EXPECT_EQ(bytes, std::string(kStarLine) + "\n\n-" + kStarLine + "\n");
  ASSERT_TRUE(time_file_bytes(u8("Timestamping \xc3\xa4"), bytes));
  EXPECT_NE(bytes.find("Timestamping \xc3\xa4"), std::string::npos) << "UTF-8, no BOM";
  EXPECT_EQ(bytes.compare(0, 3, "\n* "), 0);
}

TEST(DigestTables, MakerAndCheckerRows) {
  struct row {
    const char* name;
    std::uint32_t h1, h2;
    bool maker_time_verbose, checker_time_verbose;
  } rows[] = {
      {"sha2", 32, 32, true, true},         {"sha4", 64, 64, true, true},
      {"JH", 64, 64, true, true},           {"skein", 128, 128, false, true},
      {"Gruvs_lx", 512, 128, false, false}, {"Gruvs_lx3", 512, 128, false, false},
      {"Gruvs_c", 512, 128, false, false},  {"Gruvs_d", 512, 512, false, false},
      {"Gruvs_b", 512, 512, false, false},  {"Gruvs_lc", 512, 128, false, false},
  };
  for (const row& r : rows) {
    const stamp_digest_row* m = maker_digest_row(r.name);
    ASSERT_NE(m, nullptr) << r.name;
    EXPECT_EQ(stamped_digest_bytes(*m), r.h1) << r.name;
    EXPECT_EQ(time_digest_bytes(*m), r.h2) << r.name;
    EXPECT_EQ(m->time_verbose, r.maker_time_verbose) << r.name;
    const stamp_digest_row& c = checker_digest_row(r.name);
    EXPECT_EQ(stamped_digest_bytes(c), r.h1) << r.name;
    EXPECT_EQ(time_digest_bytes(c), r.h2) << r.name;
    EXPECT_EQ(c.time_verbose, r.checker_time_verbose) << r.name;
  }
  struct extra {
    const char* name;
    stamp_routine routine;
    std::uint32_t h1, h2;
  } extras[] = {
      {"Gruvs_3", stamp_routine::gruvs_3, 128, 128},
      {"Gruvs_o2", stamp_routine::by_name, 256, 128},
      {"Gruvs_o5", stamp_routine::by_name, 512, 128},
      {"Gruvs_l", stamp_routine::by_name, 512, 128},
      {"Gruvs_ld", stamp_routine::by_name, 512, 512},
      {"Gruvs_lb", stamp_routine::by_name, 512, 512},
      {"Gruvs_4", stamp_routine::by_name, 512, 128},
      {"Yeffg_7_1", stamp_routine::by_name, 512, 128},
      {"anything", stamp_routine::by_name, 512, 128},
  };
  for (const extra& e : extras) {
    EXPECT_EQ(maker_digest_row(e.name), nullptr) << e.name;
    const stamp_digest_row& c = checker_digest_row(e.name);
    EXPECT_EQ(c.routine, e.routine) << e.name;
    EXPECT_EQ(stamped_digest_bytes(c), e.h1) << e.name;
    EXPECT_EQ(time_digest_bytes(c), e.h2) << e.name;
  }
}

class StampDigest : public folder_test {};

TEST_F(StampDigest, ShaDigestsAreTheStandardOnesInTheSystemsByteOrder) {
  const std::string doc = "the stamped document\n";
  const std::string tf = std::string(kStarLine) + "\n\nTimestamping x" + kStarLine + "\n";
  const wxString d = file("doc.txt", doc);
  const wxString t = file("time", tf);
  unsigned char s256[32], t256[32], s512[64], t512[64];
  mbedtls_sha256_ret(reinterpret_cast<const unsigned char*>(doc.data()), doc.size(), s256, 0);
  mbedtls_sha256_ret(reinterpret_cast<const unsigned char*>(tf.data()), tf.size(), t256, 0);
  mbedtls_sha512_ret(reinterpret_cast<const unsigned char*>(doc.data()), doc.size(), s512, 0);
  mbedtls_sha512_ret(reinterpret_cast<const unsigned char*>(tf.data()), tf.size(), t512, 0);
  struct row {
    const char* name;
    const unsigned char* h1;
    const unsigned char* h2;
    std::size_t n;
  } rows[] = {{"sha2", s256, t256, 32}, {"sha4", s512, t512, 64}};
  for (const row& r : rows) {
    const stamp_digest_row& m = *maker_digest_row(r.name);
    longnumber h1(8), h2(8);
    ASSERT_TRUE(stamp_hash(m, r.name, d, false, h1));
    ASSERT_TRUE(stamp_hash(m, r.name, t, true, h2));
    h1.setsize(true);
    h2.setsize(true);
    // Byte 0 of the published digest is the least significant byte.
    std::size_t n1 = r.n, n2 = r.n;
    while (n1 > 0 && r.h1[n1 - 1] == 0) --n1;
    while (n2 > 0 && r.h2[n2 - 1] == 0) --n2;
    ASSERT_EQ(h1.used, n1) << r.name;
    ASSERT_EQ(h2.used, n2) << r.name;
    EXPECT_EQ(std::vector<std::uint8_t>(h1.buf, h1.buf + n1),
              std::vector<std::uint8_t>(r.h1, r.h1 + n1));
    std::vector<std::uint8_t> joined = joined_digests(h1, h2);
    std::vector<std::uint8_t> expect(r.h1, r.h1 + n1);
    expect.insert(expect.end(), r.h2, r.h2 + n2);
    EXPECT_EQ(joined, expect) << r.name;
    // Developed exactly as develop_o(B, L1 + L2, 2, 3, 2).
    std::vector<std::uint8_t> b;
    ASSERT_EQ(stamp_digest(m, r.name, d, t, b), stamp_digest_failure::none);
    ASSERT_EQ(develop_o(expect.data(), int(expect.size()), 2, 3, 2), 1);
    EXPECT_EQ(b, expect) << r.name;
    std::vector<std::uint8_t> swapped(joined);
    ASSERT_EQ(develop_o(swapped.data(), int(swapped.size()), 3, 2, 2), 1);
    EXPECT_NE(b, swapped) << "rounds and paths are not interchangeable";
  }
}

TEST_F(StampDigest, GoldenShaTwoDigest) {
  const wxString d = file("doc.txt", std::string("the stamped document\n"));
  const wxString t = file("time", std::string(kStarLine) + "\n\nTimestamping x" + kStarLine + "\n");
  std::vector<std::uint8_t> b;
  ASSERT_EQ(stamp_digest(*maker_digest_row("sha2"), "sha2", d, t, b), stamp_digest_failure::none);
  // The time file's SHA-256 ends in a zero byte: B is 32 + 31 bytes.
  EXPECT_EQ(b.size(), 63u);
  EXPECT_EQ(hex_of(b),
            "8dc326f165177c9b9a19a74870fbceefd1e5b0e33d46adb5ab50235e9d5ba9f8cf50405636f360ff06e508"
            "74cb5487aed8bd43d7dc2e57e19ecb783a9c567a");
}

TEST_F(StampDigest, ATrailingZeroDigestByteIsLeftOut) {
  longnumber h1(8), h2(8);
  const std::uint8_t a[4] = {1, 2, 3, 0};
  const std::uint8_t c[3] = {9, 0, 0};
  h1.set_bytes(a, 4);
  h2.set_bytes(c, 3);
  EXPECT_EQ(joined_digests(h1, h2), (std::vector<std::uint8_t>{1, 2, 3, 9}));
}

TEST_F(StampDigest, FailuresNameTheirFile) {
  const wxString empty = file("empty", std::string());
  const wxString some = file("some", std::string("x"));
  std::vector<std::uint8_t> b;
  EXPECT_EQ(stamp_digest(*maker_digest_row("Gruvs_c"), "Gruvs_c", empty, some, b),
            stamp_digest_failure::stamped)
      << "an empty file has no Gruvs digest";
  EXPECT_EQ(stamp_digest(*maker_digest_row("Gruvs_c"), "Gruvs_c", some, empty, b),
            stamp_digest_failure::time);
  EXPECT_EQ(stamp_digest(*maker_digest_row("sha2"), "sha2", wpath("missing"), some, b),
            stamp_digest_failure::stamped);
  EXPECT_EQ(stamp_digest(*maker_digest_row("sha2"), "sha2", empty, some, b),
            stamp_digest_failure::none)
      << "SHA-256 of no bytes is a digest";
}

TEST_F(StampDigest, EveryMakerNameGivesTheTablesLengths) {
  const wxString d = file("doc.bin", testsupport::pattern_bytes(5000, 3));
  const wxString t =
      file("time", std::string(kStarLine) + "\n\nTimestamping doc.bin" + kStarLine + "\n");
  struct row {
    const char* name;
    std::uint32_t h1, h2;
  } rows[] = {
      {"sha2", 32, 32},      {"sha4", 64, 64},       {"JH", 64, 64},
      {"skein", 128, 128},   {"Gruvs_lx", 512, 128}, {"Gruvs_lx3", 512, 128},
      {"Gruvs_c", 512, 128}, {"Gruvs_d", 512, 512},  {"Gruvs_b", 512, 512},
      {"Gruvs_lc", 512, 128},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    const stamp_digest_row& m = *maker_digest_row(r.name);
    longnumber h1(8), h2(8);
    ASSERT_TRUE(stamp_hash(m, r.name, d, false, h1));
    ASSERT_TRUE(stamp_hash(m, r.name, t, true, h2));
    h1.setsize(true);
    h2.setsize(true);
    // Only top zero bytes may be missing: a run of two is already unlikely.
    EXPECT_LE(h1.used, r.h1);
    EXPECT_GE(h1.used, r.h1 - 2);
    EXPECT_LE(h2.used, r.h2);
    EXPECT_GE(h2.used, r.h2 - 2);
    std::vector<std::uint8_t> b;
    ASSERT_EQ(stamp_digest(m, r.name, d, t, b), stamp_digest_failure::none);
    EXPECT_EQ(b.size(), std::size_t(h1.used) + h2.used);
  }
}
