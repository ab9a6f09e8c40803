/*
 * Checks how gpg's colon listings become the key lists of gnupg_state, and when a listing counts
 * as failed. The parsing tests feed prepared lines to read_privkeylist and read_pubkeylist, then
 * look at the arrays in the state or at the bounded accessors; no program runs there. The Listing
 * tests put a script in gpg's place and go through get_privkeylist and get_pubkeylist, which adds
 * the command words and the messages. A failed listing must leave the state as the last good one
 * left it, so one of them loads once before the command is broken.
 */
#include <gtest/gtest.h>

#include "gnupg/gpg_keylist.h"
#include "gnupg_test_util.h"

using namespace gnupg_test;

namespace {

// kid_a also ends fpr_a, and its last eight digits, 89ABCDEF, open the expected display line.
const std::string kid_a = "0123456789ABCDEF";
const std::string fpr_a = "AAAAAAAAAABBBBBBBBBBCCCCCCCCCC0123456789ABCDEF";
const std::string sec_a = "sec:u:2048:1:" + kid_a + ":1600000000:::u:::scESC:::+:::23::0:";
const std::string fpr_line_a = "fpr:::::::::" + fpr_a + ":";
const std::string uid_a = "uid:u::::1600000000::3F2A9B::Ann Tester <ann@example.org>::::::::::0:";

// Sixteen hex digits and the closing zero fill the 17 bytes: sec(3) has the id 0000000000000003.
// Algorithm 17 reads as DSA.
std::string sec(int i) {
  char kid[17];
  std::snprintf(kid, sizeof kid, "%016X", i);
  return "sec:u:1024:17:" + std::string(kid) + ":1600000000:::u:::scESC:::+:::23::0:";
}
std::string uid(int i) { return "uid:u::::1600000000::H" + std::to_string(i) + "::User " + std::to_string(i) + "::"; }

// The expected arrays run parallel, one entry for each key, and the size of kid is also the count
// the walk must return.
struct walk_case {
  const char* name;
  std::vector<std::string> listing;
  std::vector<std::string> len, algo, kid, uid, fpr, lines;
};

std::ostream& operator<<(std::ostream& os, const walk_case& c) { return os << c.name; }

class ColonWalk : public ::testing::TestWithParam<walk_case> {};

TEST_P(ColonWalk, FillsTheParallelArrays) {
  const walk_case& c = GetParam();
  gnupg_state st;
  // A walk has to empty the old arrays before filling them, or this entry would shift the lengths
  // against the other columns.
  st.gpg_priv_len.Add("stale");
  EXPECT_EQ(read_privkeylist(st, wx_list(c.listing)), int(c.kid.size()));
  EXPECT_EQ(utf8(st.gpg_priv_len), c.len);
  EXPECT_EQ(utf8(st.gpg_priv_algo), c.algo);
  EXPECT_EQ(utf8(st.gpg_priv_kid), c.kid);
  EXPECT_EQ(utf8(st.gpg_priv_uid), c.uid);
  EXPECT_EQ(utf8(st.gpg_priv_fpr), c.fpr);
  EXPECT_EQ(utf8(st.gpg_priv_lines), c.lines);
}

// A run of colons counts as one separator, so the empty validity moves the fields: the length
// reads 1, the algorithm is the key id and the id is 1600000000, whose last eight digits give
// 00000000. The first uid completes a key; further uids and fingerprints after it are ignored. A
// key without a uid is closed by the next sec record or the end. A missing uid or fingerprint
// record gives the word empty, a field missing inside a record an empty text. Record names must
// match exactly from the first character.
INSTANTIATE_TEST_SUITE_P(
    Table, ColonWalk,
    ::testing::Values(
        walk_case{"SecFprUid",
                  {"grp:::::::::ABCDEF:", sec_a, fpr_line_a, "grp:::::::::1234:", uid_a},
                  {"2048"}, {"RSA"}, {kid_a}, {"Ann Tester <ann@example.org>"}, {fpr_a},
                  {"89ABCDEF   RSA 2048   Ann Tester <ann@example.org>"}},
        walk_case{"EmptyValidityShiftsTheFields",
                  {"sec::2048:1:" + kid_a + ":1600000000:"},
                  {"1"}, {kid_a}, {"1600000000"}, {"empty"}, {"empty"},
                  {"00000000   " + kid_a + " 1   empty"}},
        walk_case{"TwoUidsAndSubkeyFingerprints",
                  {sec_a, fpr_line_a, uid_a, "uid:u::::1600000001::77::Second <s@x.org>::",
                   "ssb:u:2048:1:FEDCBA9876543210:1600000000::::::e:::+:::23:",
                   "fpr:::::::::FFFFFFFFFFFFFFFFFFFFFFFFFEDCBA9876543210:"},
                  {"2048"}, {"RSA"}, {kid_a}, {"Ann Tester <ann@example.org>"}, {fpr_a},
                  {"89ABCDEF   RSA 2048   Ann Tester <ann@example.org>"}},
        walk_case{"TheLastFprBeforeTheUidCounts",
                  {sec_a, "fpr:::::::::FIRST:", fpr_line_a, uid_a},
                  {"2048"}, {"RSA"}, {kid_a}, {"Ann Tester <ann@example.org>"}, {fpr_a},
                  {"89ABCDEF   RSA 2048   Ann Tester <ann@example.org>"}},
        walk_case{"TwoKeyRecordsInARowAndALastKeyWithoutUid",
                  {"sec:u:4096:16:1111222233334444:1:", "sec:u:3072:20:5555666677778888:1:",
                   fpr_line_a, "uid:u::::1::h::Second::", "sec:u:255:22:ABC:1:"},
                  {"4096", "3072", "255"}, {"elGamal(no sig)", "elGamal", "22"},
                  {"1111222233334444", "5555666677778888", "ABC"},
                  {"empty", "Second", "empty"}, {"empty", fpr_a, "empty"},
                  {"33334444   elGamal(no sig) 4096   empty", "77778888   elGamal 3072   Second",
                   "ABC   22 255   empty"}},
        walk_case{"ColonsOnlyAndShortRecords",
                  {"::::::::", ":", "", "sec:u", "fpr", "uid:u:1", "sec:u:1024", "uid"},
                  {"", "1024"}, {"", ""}, {"", ""}, {"", ""}, {"", "empty"},
                  {"       ", "    1024   "}},
        walk_case{"RecordsBeforeAnyKeyAndOtherKindsAreIgnored",
                  {"tru::1:1600000000:0:3:1:5", uid_a, fpr_line_a, "pub:u:2048:1:" + kid_a + ":",
                   "Sec:u:2048:1:" + kid_a + ":", " sec:u:2048:1:" + kid_a + ":"},
                  {}, {}, {}, {}, {}, {}},
        walk_case{"AlgorithmNumbersAsTheyAre",
                  {"sec:u:1:17:K1:", "uid:u:1:h:A:", "sec:u:2:18:K2:", "uid:u:1:h:B:",
                   "sec:u:3:170:K3:", "uid:u:1:h:C:"},
                  {"1", "2", "3"}, {"DSA", "18", "170"}, {"K1", "K2", "K3"}, {"A", "B", "C"},
                  {"empty", "empty", "empty"},
                  {"K1   DSA 1   A", "K2   18 2   B", "K3   170 3   C"}}),
    [](const ::testing::TestParamInfo<walk_case>& i) { return std::string(i.param.name); });

// The listing holds a sec record and a fingerprint on purpose: the public walk must pass over both
// and leave the private arrays alone, so the public key comes back with an empty fpr.
TEST(ColonWalk, ThePublicListTakesPubRecordsAndNoFingerprint) {
  gnupg_state st;
  st.gpg_priv_kid.Add("untouched");
  const std::vector<std::string> listing = {"tru::1:1600000000:0:3:1:5",
                                            "pub:u:2048:1:" + kid_a + ":1600000000:::u:::scESC::::::23::0:",
                                            fpr_line_a, uid_a, sec_a};
  EXPECT_EQ(read_pubkeylist(st, wx_list(listing)), 1);
  EXPECT_EQ(utf8(st.gpg_pub_lines),
            (std::vector<std::string>{"89ABCDEF   RSA 2048   Ann Tester <ann@example.org>"}));
  EXPECT_EQ(st.gpg_priv_kid.size(), 1u);
  EXPECT_TRUE(st.gpg_priv_fpr.empty());
  EXPECT_EQ(pub_key_at(st, 0).fpr, "");
}

struct limit_case {
  const char* name;
  bool priv;
  int keys;
  bool trailing;  // a line after the last key's uid
  // Leaves out the uid of the key at the limit itself, index 99 or 500.
  bool without_uid_at_limit;
  int listed;
  bool message;
};

std::ostream& operator<<(std::ostream& os, const limit_case& c) { return os << c.name; }

class KeyLimits : public ::testing::TestWithParam<limit_case> {};

TEST_P(KeyLimits, CutAfterTheKeyThatReachesThem) {
  const limit_case& c = GetParam();
  recording_reporter rec;
  std::vector<std::string> listing;
  for (int i = 0; i < c.keys; ++i) {
    std::string rec_line = sec(i);
    if (!c.priv) rec_line.replace(0, 3, "pub");
    listing.push_back(rec_line);
    if (!(c.without_uid_at_limit && i == (c.priv ? 99 : 500))) listing.push_back(uid(i));
  }
  // A subkey record adds no key, yet it is a line beyond the cut and so must bring up the message.
  if (c.trailing) listing.push_back("ssb:u:1024:16:FFFF:1:");
  gnupg_state st;
  const int n = c.priv ? read_privkeylist(st, wx_list(listing)) : read_pubkeylist(st, wx_list(listing));
  EXPECT_EQ(n, c.listed);
  EXPECT_EQ((c.priv ? st.gpg_priv_lines : st.gpg_pub_lines).size(), std::size_t(c.listed));
  const std::string text = c.priv ? "More than 100 privet keys!?!\nAre you nuts?\ntruncating."
                                  : "More than 500 public keys!?!\nAre you nuts?\ntruncating.";
  const std::vector<shown> expected =
      c.message ? std::vector<shown>{{"news", text, 0}} : std::vector<shown>{};
  EXPECT_EQ(shown_log(rec), expected);
}

// The cut is made at the uid of a key once enough keys are there: the private list ends at its
// 100th key, the public one at its 501st, and the message comes only if lines are left over.
// Without a uid the 100th key cannot trigger the cut; the 101st has one, so 101 of the 102 keys
// are listed.
INSTANTIATE_TEST_SUITE_P(
    Table, KeyLimits,
    ::testing::Values(limit_case{"Priv99", true, 99, true, false, 99, false},
                      limit_case{"Priv100Exactly", true, 100, false, false, 100, false},
                      limit_case{"Priv100Trailing", true, 100, true, false, 100, true},
                      limit_case{"Priv101", true, 101, false, false, 100, true},
                      limit_case{"Priv101HundredthWithoutUid", true, 102, false, true, 101, true},
                      limit_case{"Pub501Exactly", false, 501, false, false, 501, false},
                      limit_case{"Pub502", false, 502, false, false, 501, true},
                      limit_case{"Pub501Trailing", false, 501, true, false, 501, true}),
    [](const ::testing::TestParamInfo<limit_case>& i) { return std::string(i.param.name); });

TEST(ChosenKey, TheIdFollowsAnIndexWithinTheListOnly) {
  const std::vector<std::string> three = {sec(0), uid(0), sec(1), uid(1), sec(2), uid(2)};
  std::vector<std::string> four = three;
  four.push_back(sec(3));
  four.push_back(uid(3));
  gnupg_state st;
  // Index 3 is one past the end of three keys, so the id stays OLD. With the fourth key listed it
  // becomes that key's id, 0000000000000003, and the index -1 later leaves it so.
  st.gpg_priv_sel = 3;
  st.gpg_priv_id = "OLD";
  st.gpg_pub_sel = 1;
  st.gpg_pub_id = "PUBOLD";
  EXPECT_EQ(read_privkeylist(st, wx_list(three)), 3);
  EXPECT_EQ(st.gpg_priv_id, "OLD");
  EXPECT_EQ(read_privkeylist(st, wx_list(four)), 4);
  EXPECT_EQ(st.gpg_priv_id, "0000000000000003");
  EXPECT_EQ(st.gpg_pub_id, "PUBOLD") << "the private walk leaves the public choice";
  st.gpg_priv_sel = -1;
  EXPECT_EQ(read_privkeylist(st, wx_list(three)), 3);
  EXPECT_EQ(st.gpg_priv_id, "0000000000000003");
}

TEST(ChosenKey, TheBoundedAccessorGivesNoKeyOutsideTheList) {
  gnupg_state st;
  read_privkeylist(st, wx_list({sec_a, fpr_line_a, uid_a}));
  const gpg_key k = priv_key_at(st, 0);
  EXPECT_TRUE(k.present);
  EXPECT_EQ(utf8(k.kid), kid_a);
  EXPECT_EQ(utf8(k.fpr), fpr_a);
  // The large values would become 0 if the index were narrowed to 32 bits on the way, and row 0
  // does exist in the private list.
  for (long index : {-1L, 1L, 2L, 1L << 40, -(1L << 40)}) {
    const gpg_key none = priv_key_at(st, index);
    EXPECT_FALSE(none.present) << index;
    EXPECT_TRUE(none.kid.empty() && none.uid.empty() && none.line.empty() && none.fpr.empty());
    EXPECT_FALSE(pub_key_at(st, index).present);
  }
  EXPECT_FALSE(pub_key_at(st, 0).present) << "the public list is empty";
  // A list whose arrays disagree in length is never read past its shortest.
  st.gpg_priv_uid.clear();
  EXPECT_FALSE(priv_key_at(st, 0).present);
}

// The listing commands through the runner, with a script standing in for gpg.
class Listing : public fake_path_test {
protected:
  recording_reporter rec;
  gnupg_state st;
  gpg_env env{st, nullptr, 20000};
};

TEST_F(Listing, TheCommandsAndAFailedReloadThatLeavesThePreviousState) {
  // The script answers only when the whole argument list equals the expected one; other words give
  // twelve error lines. A result of 1 from both listings thus proves the exact commands.
  script("gpg",
         "[ \"$*\" = '-K --with-colons --fingerprint --fixed-list-mode' ] && echo '" + sec_a +
             "' && echo '" + uid_a + "' && exit 0\n"
             "[ \"$*\" = '-k --with-colons --fixed-list-mode' ] && echo 'pub:u:2048:1:" + kid_a +
             ":1:' && exit 0\n"
             "i=0; while [ $i -lt 12 ]; do echo \"gpg: problem $i\" >&2; i=$((i+1)); done");
  st.gpg_prefix = "gpg ";
  EXPECT_EQ(get_privkeylist(env), 1);
  EXPECT_EQ(get_pubkeylist(env), 1);
  EXPECT_EQ(utf8(st.gpg_priv_id), kid_a);
  EXPECT_EQ(utf8(st.gpg_pub_id), kid_a);
  EXPECT_TRUE(shown_log(rec).empty());

  // Another prefix gives other words: the listing fails.
  script("gpg2", "i=0; while [ $i -lt 12 ]; do echo \"gpg: problem $i\" >&2; i=$((i+1)); done");
  st.gpg_prefix = "gpg2 ";
  st.gpg_priv_sel = 7;
  EXPECT_EQ(get_privkeylist(env), -1);
  EXPECT_EQ(get_pubkeylist(env), -1);
  std::string text = "Error: \ncould not get private Keylist!\n\n";
  // The script writes twelve lines, numbered 0 to 11; the message quotes the first ten, 0 to 9.
  for (int i = 0; i < 10; ++i) text += "\ngpg: problem " + std::to_string(i);
  EXPECT_EQ(shown_log(rec), (std::vector<shown>{{"throw", text, 20}, {"news", "Error in get privkeylist", 0}}));
  EXPECT_EQ(st.gpg_priv_sel, 7);
  EXPECT_EQ(utf8(st.gpg_priv_id), kid_a);
  EXPECT_EQ(utf8(st.gpg_priv_lines),
            (std::vector<std::string>{"89ABCDEF   RSA 2048   Ann Tester <ann@example.org>"}));
  EXPECT_EQ(st.gpg_pub_lines.size(), 1u);

  // Unlike the lists in the state, the caller's array is emptied even when the listing fails.
  wxArrayString lines = args({"stale"});
  EXPECT_FALSE(gpg_list_pub(env, lines));
  EXPECT_TRUE(lines.empty());
  EXPECT_EQ(shown_log(rec).size(), 2u) << "the public listing fails silently";
}

// The word sec in an error line is enough for the private listing, so a ring without secret keys
// gives 0 and not -1. The public listing looks for pub with its colon, which the second line
// lacks.
TEST_F(Listing, AnErrorLineWithSecCountsAsSuccessAndPubNeedsItsColon) {
  script("gpg", "echo 'gpg: no secret keys' >&2; echo 'pub without colon'");
  st.gpg_prefix = "gpg ";
  EXPECT_EQ(get_privkeylist(env), 0);
  EXPECT_EQ(get_pubkeylist(env), -1);
  EXPECT_TRUE(shown_log(rec).empty());
}

TEST_F(Listing, AProgramThatCannotStartIsAFailedListing) {
  st.gpg_prefix = "none";
  EXPECT_EQ(get_pubkeylist(env), -1);
  EXPECT_EQ(get_privkeylist(env), -1);
  // Both come from the private listing, which reports its failure twice; the public one before it
  // stays silent.
  EXPECT_EQ(shown_log(rec).size(), 2u);
}

}  // namespace
