// The cipher table: exact names, markers, codes that agree with
// get_algo_code, and the callers' triples.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "common/algo_names.h"
#include "engine/cipher_table.h"

namespace {

// Holds the cipher table to a hand-written copy of its rows, so a changed name, marker, code,
// family or position must be changed here too. The first test walks the expected rows by index and
// looks each one up by name. The second feeds the lookup near misses, and the third checks which
// round, depth and half values each caller is offered. The tests share no state and reach the
// table through its lookup functions and its begin and end pointers.
TEST(CipherTable, NamesMarkersAndCodes) {
  struct row {
    const char* name;
    const char* marker;
    algo_code code;
    cipher_family family;
  };
  const row expected[] = {
      {"F_cnt_1c", "_1c", 1001, cipher_family::counter_mt},
      {"F_cnt_1d", "_1d", 1001, cipher_family::counter_mt},
      {"W_ryo_9h", "_1b", 1001, cipher_family::counter_mt},
      {"flight", "_fl", 15, cipher_family::flight},
      {"flightx", "_fx", 16, cipher_family::flight},
      {"threefish", "_tf", 17, cipher_family::threefish},
      {"chimera", "_ff", 20, cipher_family::gruvfish},
      {"Yeffg_7_1", "_c3", 18, cipher_family::feistel},
      {"Gruvs_3", "_f3", 19, cipher_family::feistel},
      {"Gruvs_4", "_f4", 0, cipher_family::feistel},
      {"Gruvs_5", "_f5", 1, cipher_family::feistel},
      {"Gruvs_x2", "_x2", 2, cipher_family::feistel},
      {"Gruvs_x5", "_x5", 3, cipher_family::feistel},
      {"Gruvs_o2", "_o2", 4, cipher_family::feistel},
      {"Gruvs_o5", "_o5", 5, cipher_family::feistel},
      {"Gruvs_l", "_l", 6, cipher_family::feistel},
      {"Gruvs_ls", "_ls", 7, cipher_family::feistel},
      {"Gruvs_l3", "_l3", 8, cipher_family::feistel},
      {"Gruvs_lc", "_lc", 9, cipher_family::feistel},
      {"Gruvs_ld", "_ld", 10, cipher_family::feistel},
      {"Gruvs_lb", "_lb", 11, cipher_family::feistel},
      {"aes", "_ae", 1001, cipher_family::aes},
  };
  // The loop below walks the expected rows alone, so a row added to the table would go unnoticed
  // without this count.
  ASSERT_EQ(std::size_t(cipher_table_end() - cipher_table_begin()), std::size(expected));
  // The file cipher appends the marker to the input path to name its output, so two ciphers with
  // one marker would write to the same file.
  std::set<std::string> markers;
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    const row& r = expected[i];
    const cipher_info* c = find_cipher(r.name);
    ASSERT_NE(c, nullptr) << r.name;
    // Pointer equality asks for two things: the lookup returns the table's own row rather than a
    // copy, and the row stands at index i.
    EXPECT_EQ(c, cipher_table_begin() + i) << "test order of " << r.name;
    EXPECT_STREQ(c->marker, r.marker);
    EXPECT_EQ(c->code, r.code);
    // The code is held in two places that must agree. It does not identify a cipher: 1001 stands
    // in four of these rows.
    EXPECT_EQ(c->code, get_algo_code(r.name)) << r.name;
    EXPECT_EQ(c->family, r.family);
    EXPECT_EQ(find_block_cipher(r.name) != nullptr, is_block_family(r.family));
    EXPECT_TRUE(markers.insert(r.marker).second) << "marker used twice: " << r.marker;
  }
  // The three counter rows share code 1001 and differ in primary_code. Its value is the code of a
  // feistel row: 11 for W_ryo_9h is the code of Gruvs_lb, the primary_name checked below.
  EXPECT_EQ(find_cipher("F_cnt_1c")->primary_code, 9);
  EXPECT_EQ(find_cipher("F_cnt_1d")->primary_code, 10);
  EXPECT_EQ(find_cipher("W_ryo_9h")->primary_code, 11);
  EXPECT_STREQ(find_cipher("W_ryo_9h")->primary_name, "Gruvs_lb");
}

TEST(CipherTable, OnlyExactNames) {
  // Wrong case, a blank at either end, a letter l in place of the digit 1, a cut name and a
  // lengthened one must all miss.
  for (const char* n : {"AES", "aes ", " aes", "F_cnt_lb", "F_cnt_lc", "F_cnt_ld", "flight_x",
                        "gruvs_l", "Gruvs_L", "Gruvs_l ", "", "Gruvs_", "chimera2"})
    EXPECT_EQ(find_cipher(n), nullptr) << '"' << n << '"';
}

TEST(CipherTable, CallerTriples) {
  struct row {
    const char* name;
    cipher_caller caller;
    bool offered;
    cipher_triple t;
  };
  // caller_triple also answers for a name that find_cipher rejects: "AES" gets a locking triple
  // although the table holds only "aes".
  const row rows[] = {
      {"Gruvs_lb", cipher_caller::locking, true, {4, 3, 480}},
      {"Gruvs_lb", cipher_caller::store_writer, true, {4, 3, 512}},
      {"Gruvs_ls", cipher_caller::locking, true, {4, 2, 480}},
      {"Gruvs_l", cipher_caller::password_tool, true, {4, 2, 512}},
      {"Yeffg_7_1", cipher_caller::store_writer, true, {4, 2, 65}},
      {"Gruvs_x5", cipher_caller::locking, true, {5, 3, 512}},
      {"Gruvs_x5", cipher_caller::store_writer, false, {}},
      {"Gruvs_4", cipher_caller::password_tool, false, {}},
      {"aes", cipher_caller::password_tool, true, {0, 1, 16}},
      {"F_cnt_1d", cipher_caller::store_writer, true, {4, 4, 512}},
      {"W_ryo_9h", cipher_caller::locking, true, {4, 3, 480}},
      {"flightx", cipher_caller::password_tool, true, {3, 1, 512}},
      {"threefish", cipher_caller::locking, true, {0, 0, 128}},
      {"threefish", cipher_caller::store_writer, false, {}},
      {"threefish", cipher_caller::password_tool, true, {0, 1, 128}},
      {"chimera", cipher_caller::password_tool, true, {3, 1, 512}},
      {"AES", cipher_caller::locking, true, {4, 2, 65}},
      {"AES", cipher_caller::store_writer, false, {}},
  };
  for (const row& r : rows) {
    // No expected triple contains -9, so a field that caller_triple leaves unwritten shows up in
    // the comparisons below.
    cipher_triple t{-9, -9, -9};
    EXPECT_EQ(caller_triple(r.name, r.caller, t), r.offered) << r.name << int(r.caller);
    if (!r.offered) continue;
    EXPECT_EQ(t.rounds, r.t.rounds) << r.name;
    EXPECT_EQ(t.depth, r.t.depth) << r.name;
    EXPECT_EQ(t.half, r.t.half) << r.name;
  }
  // Every name of the table has a locking triple.
  for (const cipher_info* c = cipher_table_begin(); c != cipher_table_end(); ++c) {
    cipher_triple t{};
    EXPECT_TRUE(caller_triple(c->name, cipher_caller::locking, t)) << c->name;
  }
}

}  // namespace
