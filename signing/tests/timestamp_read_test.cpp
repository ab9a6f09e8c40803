// The claimed-signer reader and the time-part reader with its summary.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "signing/timestamp_read.h"

using namespace signing;

namespace {

// Presents a string as an open FILE*, which is what the readers take. The stream reads straight
// from the buffer of text, so the string must stay unchanged and alive until f is closed.
struct mem_file {
  explicit mem_file(const std::string& s) : text(s) {
    // fmemopen may refuse a size of zero, so an empty string gets an empty temporary file instead.
    f = text.empty() ? std::tmpfile() : fmemopen(text.data(), text.size(), "rb");
  }
  ~mem_file() {
    // The destructor body runs before the members are destroyed, so the stream is closed while its
    // buffer still exists.
    if (f) std::fclose(f);
  }
  std::string text;
  std::FILE* f;
};

claimed_signer signer_of(const std::string& s) {
  mem_file m(s);
  return read_claimed_signer(m.f);
}

time_part_read part_of(const std::string& s) {
  mem_file m(s);
  return read_time_part(m.f);
}

// n words "w1 w2 ..." (1-based).
std::string words(int n, int by_at = 0, const char* after = nullptr) {
  std::string s;
  // Counting from 1 means the default by_at of 0 never matches, and plain words result. words(21,
  // 20, "Signer") gives w1 to w19, then "by", then "Signer".
  for (int k = 1; k <= n; ++k) {
    s += k == by_at ? std::string("by")
                    : (k == by_at + 1 && after ? after : "w" + std::to_string(k));
    // Every third word ends a line, so the reader has to count words across line breaks.
    s += k % 3 == 0 ? "\n" : " ";
  }
  return s;
}

// Nine words when split at white space, from "Domnam:" to "stamp_data:". The position of the
// signer's name depends on this count.
const char* const sig_part = "Domnam: p256r1\n r: 0a1b\n s: 2c3d \nHash: sha2 \n\nstamp_data: ";
// Two words: the single star and the long run.
const std::string stars = "\n* ************************************************ ";

}  // namespace

// Nine words of signature part and two of stars put "Timestamping" at 12, the zone at 19, "by" at
// 20 and the name at 21.
TEST(ClaimedSigner, MakersFileGivesTheStamperAsWord21) {
  const claimed_signer s =
      signer_of(std::string(sig_part) + stars +
                "\n\nTimestamping my_report.pdf for ACME_Ltd\nat: "
                "2024-03-05 14:07:09 MEZ \nby Jane_Roe using_key: jr01\nComment: x" +
                stars + "\n");
  EXPECT_EQ(s.name, "Jane_Roe");
  EXPECT_EQ(s.warning, nullptr);
}

TEST(ClaimedSigner, Table) {
  // A "by" later than word 20 is still found: at 25 it yields word 26, and "Early" is in fact one
  // word later than usual. At 50 it is too late, even with a name after it. When "by" is the last
  // word there is no name to take, and the warning for word 49 differs from the one for word 20.
  struct row {
    std::string text;
    const char* name;
    const char* warning;
  } rows[] = {
      {words(21, 20, "Signer"), "Signer", nullptr},
      {words(20, 20), "unknown", kSignerNotRead},
      {words(19), "unknown", kSignerNotRead},
      {words(30, 25, "Late"), "Late", nullptr},
      {words(49, 49), "unknown", kSignerStillNotRead},
      {words(51, 50, "TooLate"), "unknown", kSignerNotRead},
      {words(60), "unknown", kSignerNotRead},
      {words(30, 21, "Early"), "Early", nullptr},
      {"", "unknown", kSignerNotRead},
  };
  for (const row& r : rows) {
    const claimed_signer s = signer_of(r.text);
    EXPECT_EQ(s.name, r.name) << r.text;
    // This compares addresses, not text, so the reader has to return the very constant named in
    // the row.
    EXPECT_EQ(s.warning, r.warning) << r.text;
  }
}

TEST(TimePart, MakersTextGivesTheExactSummary) {
  // The input begins at the stars, without the signature part that the signer reader is given.
  const time_part_read r = part_of(stars +
                                   "\n\nTimestamping my_report.pdf for ACME_Ltd\nat: "
                                   "2024-03-05 14:07:09 MEZ \nby Jane_Roe using_key: jr01\n"
                                   "Comment: first_version" +
                                   stars + "\n");
  EXPECT_EQ(r.failure, nullptr);
  EXPECT_EQ(time_summary(r.fields),
            "Timestamped  my_report.pdf    for client ACME_Ltd\n"
            "at: 2024-03-05 14:07:09  MEZ\n"
            "by stamper: Jane_Roe   using_key_id: jr01\n"
            "Comment: first_version");
}

TEST(TimePart, Table) {
  const std::string head = stars + "\n\nTimestamping f.txt for Client\nat: 2024-01-02 03:04:05 ";
  struct row {
    std::string text;
    const char* failure;
    // 0 on success, 3 where the text runs out while the zone is being read, and 2 for the other
    // failures.
    int seconds;
    // Whatever was read before a failure stays filled in and the rest is empty. Zone words are
    // joined with underscores up to "by", so "MEZ summer" becomes "MEZ_summer". In the "a b" row
    // the key id is "a", and "b" stands where "Comment:" is expected.
    time_part_fields fields;
  } rows[] = {
      {head + "MEZ summer \nby S using_key: k\nComment: c" + stars,
       nullptr,
       0,
       {"f.txt", "Client", "2024-01-02", "03:04:05", "MEZ_summer", "S", "k", "c"}},
      {head + "MEZ ",
       "incomple time file, \naborting read!",
       3,
       {"f.txt", "Client", "2024-01-02", "03:04:05", "MEZ", "", "", ""}},
      {head + "MEZ \nby S using_key: a b\nComment: c",
       "Comment read error\naborting read",
       2,
       {"f.txt", "Client", "2024-01-02", "03:04:05", "MEZ", "S", "a", ""}},
      // An empty zone: "by" is taken for the zone and the rest joins it.
      {head + " \nby S using_key: k\nComment: c" + stars + "\n",
       "incomple time file, \naborting read!",
       3,
       {"f.txt", "Client", "2024-01-02", "03:04:05",
        "by_S_using_key:_k_Comment:_c_*_************************************************", "", "",
        ""}},
      {stars + "\n\nTimestamping f.txt to Client at: d t z by s",
       "date read error 0",
       2,
       {"f.txt", "", "", "", "", "", "", ""}},
      {"\n* ", "b_b read error", 2, {}},
      {stars + "\nStamping f", "filename read error", 2, {}},
      {stars + "\nTimestamping f for", "client read error", 2, {"f", "", "", "", "", "", "", ""}},
      {stars + "\nTimestamping f for c on",
       "date read error 1",
       2,
       {"f", "c", "", "", "", "", "", ""}},
      {stars + "\nTimestamping f for c at: d",
       "timeread error",
       2,
       {"f", "c", "d", "", "", "", "", ""}},
      {stars + "\nTimestamping f for c at: d t z by s key: k",
       "stamper key ID read error, \naborting read",
       2,
       {"f", "c", "d", "t", "z", "s", "", ""}},
      {stars + "\nTimestamping f for c at: d t z by",
       "stampername read error, \naborting read",
       2,
       {"f", "c", "d", "t", "z", "", "", ""}},
  };
  for (const row& r : rows) {
    const time_part_read got = part_of(r.text);
    if (r.failure == nullptr) {
      EXPECT_EQ(got.failure, nullptr) << r.text;
    } else {
      // A missing failure ends the whole test, later rows included. The messages are then compared
      // as text, unlike the signer warnings.
      ASSERT_NE(got.failure, nullptr) << r.text;
      EXPECT_STREQ(got.failure, r.failure) << r.text;
    }
    EXPECT_EQ(got.seconds, r.seconds) << r.text;
    EXPECT_EQ(got.fields.file, r.fields.file) << r.text;
    EXPECT_EQ(got.fields.client, r.fields.client) << r.text;
    EXPECT_EQ(got.fields.date, r.fields.date) << r.text;
    EXPECT_EQ(got.fields.time, r.fields.time) << r.text;
    EXPECT_EQ(got.fields.zone, r.fields.zone) << r.text;
    EXPECT_EQ(got.fields.stamper, r.fields.stamper) << r.text;
    EXPECT_EQ(got.fields.key_id, r.fields.key_id) << r.text;
    EXPECT_EQ(got.fields.comment, r.fields.comment) << r.text;
  }
}

TEST(TimePart, PartialSummaryShowsWhatWasRead) {
  // The input stops after the zone, so the summary must keep its labels for stamper, key and
  // comment with nothing behind them.
  const time_part_read r = part_of(stars + "\n\nTimestamping f.txt for C\nat: D T Z ");
  EXPECT_EQ(time_summary(r.fields),
            "Timestamped  f.txt    for client C\nat: D T  Z\nby stamper:    using_key_id: "
            "\nComment: ");
}
