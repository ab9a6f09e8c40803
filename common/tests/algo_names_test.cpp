/*
 * Checks get_algo_code against a table of known names and against near misses that must all give
 * unknown_algo_code. The same table drives the check that no code occurs twice, so a new algorithm
 * needs one entry there.
 */
#include <gtest/gtest.h>

#include <set>

#include "common/algo_names.h"

namespace {
struct named_code {
  const char* name;
  algo_code code;
};

const named_code every_name[] = {
    {"Yeffg_7_1", 18}, {"Gruvs_3", 19},  {"Gruvs_4", 0},    {"Gruvs_5", 1},
    {"Gruvs_x2", 2},   {"Gruvs_x5", 3},  {"Gruvs_o2", 4},   {"Gruvs_o5", 5},
    {"Gruvs_l", 6},    {"Gruvs_ls", 7},  {"Gruvs_l3", 8},   {"Gruvs_lc", 9},
    {"Gruvs_ld", 10},  {"Gruvs_lb", 11}, {"flight", 15},    {"flightx", 16},
    {"threefish", 17}, {"chimera", 20},
};

// Near misses of real names, and names other parts of the program use for
// ciphers that have no code.
const char* const unknown_names[] = {
    "aes",      "",          "gruvs_lb", "Gruvs_lb ", " Gruvs_lb", "Gruvs_",   "Gruvs",
    "GRUVS_LB", "Gruvs_lbx", "flight ",  "Flight",    "threefis", "chimeras", "Chimera",
    "F_cnt_1c", "F_cnt_1d",  "W_ryo_9h", "flight_x",  "Gruvs_l ", "Gruvs_L",  "Yeffg_7",
};
}  // namespace

TEST(AlgoCode, EveryNameHasItsCode) {
  for (const named_code& e : every_name) EXPECT_EQ(get_algo_code(e.name), e.code) << e.name;
}

TEST(AlgoCode, AnyOtherNameIsUnknown) {
  EXPECT_EQ(unknown_algo_code, 1001);
  for (const char* name : unknown_names)
    EXPECT_EQ(get_algo_code(name), unknown_algo_code) << '"' << name << '"';
}

TEST(AlgoCode, CodesAreDistinctAndLeaveOutTwelveToFourteen) {
  std::set<algo_code> seen;
  for (const named_code& e : every_name) {
    // The second member of insert's result is false when the code is already in the set, so a
    // duplicate is reported under the name of its later entry.
    EXPECT_TRUE(seen.insert(e.code).second) << e.name;
    EXPECT_LE(e.code, max_named_algo_code);
  }
  for (algo_code c : {12, 13, 14}) EXPECT_EQ(seen.count(c), 0u);
}

TEST(AlgoCode, NameWithEmbeddedNulIsNotTheName) {
  wxString name("Gruvs_lb");
  // The string is now nine characters long; a comparison that stopped at the zero would still see
  // Gruvs_lb and answer 11.
  name += wxUniChar(0);
  EXPECT_EQ(get_algo_code(name), unknown_algo_code);
}
