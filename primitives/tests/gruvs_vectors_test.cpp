// Every known answer given for the Gruvs mixers and develop functions, read
// from data/gruvs_vectors.txt and run through one table of calls.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "primitives/gruvs.h"

namespace {

using bytes = std::vector<std::uint8_t>;
using transform = std::function<bytes(const bytes&)>;

// One line of the vector file, as load_cases parses it: the id picks a call from the table in
// calls(), input is a spec that letters() expands into bytes, and expected holds the bytes that
// call must produce.
struct vector_case {
  std::string id;
  std::string input;
  bytes expected;
  // Line number in the file counted from 1, shown in the failure trace so that a failing vector
  // can be found.
  int line;
};

// Expands an input spec into consecutive lower-case letters starting at 'a'. Apart from the
// literal "abc", only the third character counts and names the last letter: "a-h" gives the 8
// bytes 'a' to 'h'. A spec therefore needs at least three characters.
bytes letters(const std::string& spec) {
  if (spec == "abc") return {'a', 'b', 'c'};
  bytes b;
  for (char c = 'a'; c <= spec[2]; ++c) b.push_back(std::uint8_t(c));
  return b;
}

// Reads the vectors in file order. A file that cannot be opened makes the first getline fail and
// yields an empty list, which the size check in the test turns into a failure.
std::vector<vector_case> load_cases() {
  std::ifstream in(std::string(QK_TEST_DATA) + "/gruvs_vectors.txt");
  std::vector<vector_case> cases;
  std::string line;
  int no = 0;
  while (std::getline(in, line)) {
    // Counted before comments and blank lines are skipped, so the number matches the line in the
    // file.
    ++no;
    if (line.empty() || line[0] == '#') continue;
    std::istringstream ls(line);
    vector_case c;
    c.line = no;
    ls >> c.id >> c.input;
    // The rest of the line is the expected output, one hexadecimal byte per token: "0a ff" becomes
    // 10 and 255. The number of tokens also fixes the expected length.
    std::string h;
    while (ls >> h) c.expected.push_back(std::uint8_t(std::strtoul(h.c_str(), nullptr, 16)));
    cases.push_back(c);
  }
  return cases;
}

// In-place mixer or develop call over a copy of the input.
template <class F>
transform in_place(F f) {
  // The wrapped call takes the buffer first and the length second; the table lambdas reorder these
  // where a function wants the length first.
  return [f](const bytes& in) {
    bytes b = in;
    EXPECT_EQ(f(b.data(), int(b.size())), 1);
    return b;
  };
}
// Copy mixer from a separate source into a separate target.
template <class F>
transform copying(F f) {
  return [f](const bytes& in) {
    // The target starts as 0xEE rather than zero, so a byte the call leaves unwritten shows up as
    // "ee" in the comparison instead of passing for a computed zero.
    bytes out(in.size(), 0xEE);
    EXPECT_EQ(f(int(in.size()), in.data(), out.data()), 1);
    return out;
  };
}
// Allocating wrapper.
template <class F>
transform allocating(F f) {
  return [f](const bytes& in) {
    // The table lambda sets this to the length it asks for before calling; whatever it holds
    // afterwards is taken as the size of the returned block.
    int outlen = 0;
    std::uint8_t* p = f(int(in.size()), in.data(), outlen);
    // A non-fatal check, because gtest's ASSERT macros cannot be used in a function that returns a
    // value. The next line therefore has to cope with null itself, giving an empty result.
    EXPECT_NE(p, nullptr);
    bytes out = p ? bytes(p, p + outlen) : bytes();
    // The block belongs to the caller and is released with free once its bytes are copied out;
    // free accepts null.
    std::free(p);
    return out;
  };
}

using u8p = std::uint8_t*;
using cu8p = const std::uint8_t*;

// Maps each id to a call with its parameters fixed. Ids must match the first word of a vector line
// exactly, and must be unique, since a map keeps just one entry per key.
const std::map<std::string, transform>& calls() {
  // Static, so the table is built once and each call returns the same map; the test relies on this
  // when it compares an iterator from one call with end() from another.
  static const std::map<std::string, transform> table = {
      {"add_chain_17_3", in_place([](u8p b, int n) { return add_chain(n, b, 17, 3); })},
      {"bytmix_1", in_place([](u8p b, int n) { return bytmix(n, b, 1); })},
      {"bytmix_copy_1", copying([](int n, cu8p s, u8p d) { return bytmix_copy(n, s, d, 1); })},
      {"bytmix_copy_rot_1",
       copying([](int n, cu8p s, u8p d) { return bytmix_copy_rot(n, s, d, 1); })},
      {"bytadd_plain_1", copying([](int n, cu8p s, u8p d) { return bytadd_plain(n, s, d, 1); })},
      {"bytmult_plain_1",
       copying([](int n, cu8p s, u8p d) { return bytmult_plain(n, s, d, 1); })},
      {"bytperm_1", copying([](int n, cu8p s, u8p d) { return bytperm(n, s, d, 1); })},
      {"bytperm_rot_1", copying([](int n, cu8p s, u8p d) { return bytperm_rot(n, s, d, 1); })},
      {"bytadd_1_5_2", copying([](int n, cu8p s, u8p d) { return bytadd(n, s, d, 1, 5, 2); })},
      {"bytmult_1_5_2",
       copying([](int n, cu8p s, u8p d) { return bytmult(n, s, d, 1, 5, 2); })},
      {"bytadd_x_1_5_1.5",
       copying([](int n, cu8p s, u8p d) { return bytadd_x(n, s, d, 1, 5, 1.5); })},
      {"bytmult_x_1_5_1.5",
       copying([](int n, cu8p s, u8p d) { return bytmult_x(n, s, d, 1, 5, 1.5); })},
      {"bytmix_oneway_1",
       copying([](int n, cu8p s, u8p d) { return bytmix_oneway(n, s, d, 1); })},
      {"bytmix_oneway_2",
       copying([](int n, cu8p s, u8p d) { return bytmix_oneway(n, s, d, 2); })},
      {"bytmix_rounds_1",
       copying([](int n, cu8p s, u8p d) { return bytmix_rounds(n, s, d, 1); })},
      {"bytmixmalloc_1_out4", allocating([](int n, cu8p s, int& o) {
         o = 4;
         return bytmixmalloc(n, s, 1, o);
       })},
      {"bytmixmalloc_1_out10", allocating([](int n, cu8p s, int& o) {
         o = 10;
         return bytmixmalloc(n, s, 1, o);
       })},
      {"develop_a_1", in_place([](u8p b, int n) { return develop_a(b, n, 1); })},
      {"develop_b_1", in_place([](u8p b, int n) { return develop_b(b, n, 1); })},
      {"develop_c_1", in_place([](u8p b, int n) { return develop_c(b, n, 1); })},
      {"develop_d_1", in_place([](u8p b, int n) { return develop_d(b, n, 1); })},
      {"develop_e_1", in_place([](u8p b, int n) { return develop_e(b, n, 1); })},
      {"develop_e2_1", in_place([](u8p b, int n) { return develop_e2(b, n, 1); })},
      {"develop_x_1_2", in_place([](u8p b, int n) { return develop_x(b, n, 1, 2); })},
      {"develop_x2_1_2", in_place([](u8p b, int n) { return develop_x2(b, n, 1, 2); })},
      {"develop_b_malloc_1_out10", allocating([](int n, cu8p s, int& o) {
         o = 10;
         return develop_b_malloc(n, s, 1, o);
       })},
      {"develop_x_malloc_1_2_out10", allocating([](int n, cu8p s, int& o) {
         o = 10;
         return develop_x_malloc(n, s, 1, 2, o);
       })},
      {"bytadd_lx_1_5_1.5",
       copying([](int n, cu8p s, u8p d) { return bytadd_lx(n, s, d, 1, 5, 1.5); })},
      {"wordadd_x_1_5_1.5",
       copying([](int n, cu8p s, u8p d) { return wordadd_x(n, s, d, 1, 5, 1.5); })},
      {"wordadd_x2_1_5_1.5",
       copying([](int n, cu8p s, u8p d) { return wordadd_x2(n, s, d, 1, 5, 1.5); })},
      {"develop_l_1_w4_5_3", in_place([](u8p b, int n) { return develop_l(b, n, 1, 4, 5, 3); })},
      {"develop_l_1_w2_1_1", in_place([](u8p b, int n) { return develop_l(b, n, 1, 2, 1, 1); })},
      {"develop_ln_1_w3_1_1",
       in_place([](u8p b, int n) { return develop_ln(b, n, 1, 3, 1, 1); })},
      {"develop_l_mb_1", in_place([](u8p b, int n) { return develop_l_mb(b, n, 1, nullptr); })},
      {"develop_o_1_p2_s0", in_place([](u8p b, int n) { return develop_o(b, n, 1, 2, 0); })},
      {"develop_o_1_p5_s2", in_place([](u8p b, int n) { return develop_o(b, n, 1, 5, 2); })},
      {"dev_flight_c1", in_place([](u8p b, int n) { return dev_flight(b, n, 1); })},
      {"dev_flight_2_c1", in_place([](u8p b, int n) { return dev_flight_2(b, n, 1); })},
      {"dev_flight_3_c1_1.5",
       in_place([](u8p b, int n) { return dev_flight_3(b, n, 1, 1.5f); })},
      {"dev_longblock_c1", in_place([](u8p b, int n) { return dev_longblock(b, n, 1); })},
      {"develop_l_malloc_1_out10", allocating([](int n, cu8p s, int& o) {
         o = 10;
         return develop_l_malloc(n, s, 1, o);
       })},
      {"develop_o_malloc_1_p2_s0_out10", allocating([](int n, cu8p s, int& o) {
         o = 10;
         return develop_o_malloc(n, s, 1, 2, o, 0);
       })},
      {"develop_ln2_1_w2_1_1",
       in_place([](u8p b, int n) { return develop_ln2(b, n, 1, 2, 1, 1); })},
      {"develop_ln2_1_w4_1_1",
       in_place([](u8p b, int n) { return develop_ln2(b, n, 1, 4, 1, 1); })},
      {"develop_ln2_mt_1_w2_1_1",
       in_place([](u8p b, int n) { return develop_ln2_mt(b, n, 1, 2, 1, 1); })},
      {"develop_ln2_mt_1_w4_1_1",
       in_place([](u8p b, int n) { return develop_ln2_mt(b, n, 1, 4, 1, 1); })},
      {"k_develop_f4_11_1", in_place([](u8p b, int n) {
         return k_develop_f4(n, b, 0, nullptr, 0, nullptr, 1, 11, nullptr);
       })},
      {"k_develop_f4_7_1", in_place([](u8p b, int n) {
         return k_develop_f4(n, b, 0, nullptr, 0, nullptr, 1, 7, nullptr);
       })},
      {"k_develop_f4_4_1", in_place([](u8p b, int n) {
         return k_develop_f4(n, b, 0, nullptr, 0, nullptr, 1, 4, nullptr);
       })},
  };
  return table;
}

// Renders bytes as text so that a mismatch prints as readable hexadecimal, and a difference in
// length fails the comparison too. {0x0a, 0xff} becomes "0a ff " with a trailing space.
std::string hex(const bytes& b) {
  std::string s;
  // Two digits, a space and the terminating zero fill this exactly.
  char t[4];
  for (std::uint8_t v : b) {
    std::snprintf(t, sizeof t, "%02x ", v);
    s += t;
  }
  return s;
}

TEST(GruvsVectors, EveryKnownAnswer) {
  const auto cases = load_cases();
  // Without a lower bound, an empty list would skip the loop and the test would pass having
  // checked nothing.
  ASSERT_GE(cases.size(), 50u) << "vector file missing or short";
  for (const auto& c : cases) {
    SCOPED_TRACE("line " + std::to_string(c.line) + ": " + c.id + " " + c.input);
    const auto it = calls().find(c.id);
    // Fatal, since the iterator is dereferenced below: an unknown id ends the test here, while a
    // wrong result lets the remaining vectors run. The file drives the loop, so a new table entry
    // is exercised only once a line carries its id.
    ASSERT_NE(it, calls().end()) << "no call for " << c.id;
    EXPECT_EQ(hex(it->second(letters(c.input))), hex(c.expected));
  }
}

}  // namespace
