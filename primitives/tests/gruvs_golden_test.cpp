// Frozen outputs of every Gruvs function on longer inputs (257, 1000 and
// 4096 bytes) with several rounds, so that no later change moves a byte
// unnoticed. Each output is recorded as its FNV-1a 64 digest and its first
// 8 bytes in data/gruvs_golden.txt.
//
// To rewrite the file after a deliberate change (never to make a failure
// pass): QK_WRITE_GOLDEN=<path> primitives_tests --gtest_filter=GruvsGolden.*
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "gruvs_test_util.h"
#include "primitives/gruvs.h"

namespace {

using gruvs_test::bytes;
using gruvs_test::digest;
using gruvs_test::seeded_bytes;
using u8p = std::uint8_t*;

// These vectors are rebuilt from fixed lengths and seeds on each run, and the frozen digests of
// the rows that use them depend on both. Changing a length or a seed moves those outputs just as a
// change to the routines would.
const bytes key17 = seeded_bytes(17, 1717);
const bytes key65 = seeded_bytes(65, 6565);
const bytes extra33 = seeded_bytes(33, 3333);
const bytes extra64 = seeded_bytes(64, 6464);

using fn = std::function<bytes(const bytes&)>;

// Adapts a routine that works in place. It runs on a copy, so the caller's input stays as it was,
// and the lambda captures `f` by value because the parameter is gone by the time the table is run.
fn place(std::function<std::uint8_t(u8p, int)> f) {
  return [f](const bytes& in) {
    bytes b = in;
    // The check is an EXPECT because an ASSERT returns from the enclosing function without a
    // value, which does not compile in a lambda that returns bytes.
    EXPECT_EQ(f(b.data(), int(b.size())), 1);
    return b;
  };
}
// Adapts a routine that reads one buffer and writes another. The output starts as zeros, so a
// position the routine failed to write would enter the digest as 0 and not as a random leftover.
fn copy(std::function<std::uint8_t(int, const std::uint8_t*, u8p)> f) {
  return [f](const bytes& in) {
    bytes out(in.size());
    EXPECT_EQ(f(int(in.size()), in.data(), out.data()), 1);
    return out;
  };
}
// Allocating wrappers, asked for 37 bytes more than the input.
fn grow(std::function<u8p(int, const std::uint8_t*, int)> f) {
  return [f](const bytes& in) {
    // The requested length differs from the input length on purpose: 257 input bytes ask for 294,
    // so the digest also covers what the routine produces beyond the input's size.
    const int outlen = int(in.size()) + 37;
    u8p p = f(int(in.size()), in.data(), outlen);
    EXPECT_NE(p, nullptr);
    // On a null result the failure is already recorded, and empty bytes let the run go on without
    // reading through the pointer.
    bytes out = p ? bytes(p, p + outlen) : bytes();
    // The caller owns the returned block and releases it with free, so the routines behind this
    // adapter must allocate with malloc or a relative of it. A null pointer is harmless here.
    std::free(p);
    return out;
  };
}

// Builds the table of named calls. A name is the first half of the key in the golden file, so
// renaming a row makes its lookup fail even when the bytes are unchanged. The order of the rows
// matters only for the order of lines in a rewritten file.
std::vector<std::pair<std::string, fn>> functions() {
  using cu8p = const std::uint8_t*;
  // Some routines take the length first and others the buffer first. The small lambdas even this
  // out, so that each adapter sees a single signature and the parameters are pinned in the row
  // itself.
  std::vector<std::pair<std::string, fn>> f = {
      {"add_chain", place([](u8p b, int n) { return add_chain(n, b, 200, 77); })},
      {"bytmix_r3", place([](u8p b, int n) { return bytmix(n, b, 3); })},
      {"bytmix_copy_r3", copy([](int n, cu8p s, u8p d) { return bytmix_copy(n, s, d, 3); })},
      {"bytmix_copy_rot_r2",
       copy([](int n, cu8p s, u8p d) { return bytmix_copy_rot(n, s, d, 2); })},
      {"bytadd_plain_r3", copy([](int n, cu8p s, u8p d) { return bytadd_plain(n, s, d, 3); })},
      {"bytadd_r3", copy([](int n, cu8p s, u8p d) { return bytadd(n, s, d, 3, 7, 3); })},
      {"bytadd_x_r2", copy([](int n, cu8p s, u8p d) { return bytadd_x(n, s, d, 2, 300, 2.5); })},
      {"bytmult_plain_r3",
       copy([](int n, cu8p s, u8p d) { return bytmult_plain(n, s, d, 3); })},
      {"bytmult_r3", copy([](int n, cu8p s, u8p d) { return bytmult(n, s, d, 3, 7, 3); })},
      {"bytmult_x_r2",
       copy([](int n, cu8p s, u8p d) { return bytmult_x(n, s, d, 2, 300, 2.5); })},
      {"bytperm_r3", copy([](int n, cu8p s, u8p d) { return bytperm(n, s, d, 3); })},
      {"bytperm_rot_r2", copy([](int n, cu8p s, u8p d) { return bytperm_rot(n, s, d, 2); })},
      {"bytadd_lx_r2", copy([](int n, cu8p s, u8p d) { return bytadd_lx(n, s, d, 2, 7, 1.5); })},
      {"wordadd_x_r3", copy([](int n, cu8p s, u8p d) { return wordadd_x(n, s, d, 3, 7, 1.5); })},
      {"wordadd_x2_r3",
       copy([](int n, cu8p s, u8p d) { return wordadd_x2(n, s, d, 3, 70000, 3.5); })},
      {"bytmix_oneway_r2", copy([](int n, cu8p s, u8p d) { return bytmix_oneway(n, s, d, 2); })},
      {"bytmix_rounds_r2", copy([](int n, cu8p s, u8p d) { return bytmix_rounds(n, s, d, 2); })},
      {"bytmixmalloc_r2", grow([](int n, cu8p s, int o) { return bytmixmalloc(n, s, 2, o); })},
      {"kbytmixx_r2", copy([](int n, cu8p s, u8p d) {
         // The literals 33 and 17 are the sizes of extra33 and key17 and must follow them if those
         // vectors change.
         return kbytmixx(n, s, d, 33, extra33.data(), 2, 20, 17, key17.data());
       })},
      {"kbytmixx_2_r2",
       copy([](int n, cu8p s, u8p d) { return kbytmixx_2(n, s, d, 65, key65.data(), 2); })},
      {"develop_a_r2", place([](u8p b, int n) { return develop_a(b, n, 2); })},
      {"develop_b_r2", place([](u8p b, int n) { return develop_b(b, n, 2); })},
      {"develop_c_r2", place([](u8p b, int n) { return develop_c(b, n, 2); })},
      {"develop_d_r2", place([](u8p b, int n) { return develop_d(b, n, 2); })},
      {"develop_e_r2", place([](u8p b, int n) { return develop_e(b, n, 2); })},
      {"develop_e2_r2", place([](u8p b, int n) { return develop_e2(b, n, 2); })},
      {"develop_x_r2_p3", place([](u8p b, int n) { return develop_x(b, n, 2, 3); })},
      {"develop_x2_r2_p5", place([](u8p b, int n) { return develop_x2(b, n, 2, 5); })},
      {"develop_b_malloc_r2",
       grow([](int n, cu8p s, int o) { return develop_b_malloc(n, s, 2, o); })},
      {"develop_x_malloc_r2",
       grow([](int n, cu8p s, int o) { return develop_x_malloc(n, s, 2, 5, o); })},
      {"develop_b_check_r2", place([](u8p b, int n) {
         return develop_b_check(n, b, 33, extra33.data(), 2, 20, 17, key17.data());
       })},
      {"k_develop_a_r2", place([](u8p b, int n) { return k_develop_a(b, n, key17.data(), 17, 2); })},
      {"k_develop_b_r2", place([](u8p b, int n) { return k_develop_b(b, n, key65.data(), 65, 2); })},
      {"k_develop_c_r2", place([](u8p b, int n) { return k_develop_c(b, n, key17.data(), 17, 2); })},
      {"k_develop_d_r2", place([](u8p b, int n) { return k_develop_d(b, n, key17.data(), 17, 2); })},
      {"develop_l_r3_w3", place([](u8p b, int n) { return develop_l(b, n, 3, 3, 1, 1); })},
      {"develop_l_r2_w6", place([](u8p b, int n) { return develop_l(b, n, 2, 6, 13, 3); })},
      {"develop_l_r2_w7", place([](u8p b, int n) { return develop_l(b, n, 2, 7, 250, 3); })},
      {"develop_ln_r3_w5", place([](u8p b, int n) { return develop_ln(b, n, 3, 5, 1, 1); })},
      {"develop_l_mb_r3", place([](u8p b, int n) { return develop_l_mb(b, n, 3, nullptr); })},
      {"develop_l_pair_r3", place([](u8p b, int n) {
         return develop_l_pair(b, n, key17.data(), 4, 3, 3, 1);
       })},
      {"develop_l_mb_pair_r3", place([](u8p b, int n) {
         return develop_l_mb_pair(b, n, key65.data(), 65, 3);
       })},
      {"develop_l_malloc_r3",
       grow([](int n, cu8p s, int o) { return develop_l_malloc(n, s, 3, o); })},
      {"develop_o_r2_p3_s2", place([](u8p b, int n) { return develop_o(b, n, 2, 3, 2); })},
      {"develop_o_r3_p2_s1", place([](u8p b, int n) { return develop_o(b, n, 3, 2, 1); })},
      {"develop_o_malloc_r4",
       grow([](int n, cu8p s, int o) { return develop_o_malloc(n, s, 4, 3, o, 0); })},
      {"dev_longblock", place([](u8p b, int n) { return dev_longblock(b, std::uint32_t(n), 1); })},
      {"dev_flight", place([](u8p b, int n) { return dev_flight(b, n, 3); })},
      {"dev_flight_2", place([](u8p b, int n) { return dev_flight_2(b, std::uint32_t(n), 1); })},
      {"dev_flight_3",
       place([](u8p b, int n) { return dev_flight_3(b, std::uint32_t(n), 3, 3.5f); })},
      {"develop_ln2_r2_w3", place([](u8p b, int n) { return develop_ln2(b, n, 2, 3, 1, 1); })},
      {"develop_ln2_mt_r2_w4",
       place([](u8p b, int n) { return develop_ln2_mt(b, n, 2, 4, 250, 7); })},
      {"codevelop_ln2_r2", place([](u8p b, int n) {
         return codevelop_ln2(b, n, key65.data(), 65, 2, 3, 1);
       })},
      {"develop_l_thr_r2_w5", place([](u8p b, int n) { return develop_l_thr(b, n, 2, 5, 3, 4); })},
  };
  // Adds 17 rows, one for each value from 0 to 16. `algo` is captured by value, since the lambdas
  // run long after the loop variable has gone.
  for (int algo = 0; algo <= 16; ++algo) {
    f.push_back({"k_develop_f4_" + std::to_string(algo), place([algo](u8p b, int n) {
                   return k_develop_f4(n, b, 17, key17.data(), 64, extra64.data(), 2, algo,
                                       nullptr);
                 })});
  }
  // The values are listed one by one because they have gaps: 12 to 14 and 17 are absent, so no
  // digest is held for them.
  for (int code : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 15, 16, 18, 19}) {
    f.push_back({"feistel_block_" + std::to_string(code), [code](const bytes& in) {
                   // Clearing the lowest bit rounds the length down to an even number: 257 becomes
                   // 256, while 1000 and 4096 stay.
                   const int len = int(in.size()) & ~1;
                   // The output keeps the full input size. For 257 bytes the last one lies outside
                   // the length passed on, and its initial zero still goes into the digest.
                   bytes out(in.size(), 0);
                   EXPECT_EQ(feistel_block(len, 64, in.data(), out.data(), extra64.data(), 3, 1,
                                           17, key17.data(), code),
                             1);
                   return out;
                 }});
  }
  return f;
}

// One odd length just above 256, one even length that is no power of two, and one power of two.
const int sizes[] = {257, 1000, 4096};

TEST(GruvsGolden, FrozenOutputs) {
  const char* write_to = std::getenv("QK_WRITE_GOLDEN");
  std::map<std::string, std::string> frozen;
  // The file is loaded only for a comparison, so a rewrite also works when it is missing or out of
  // date.
  if (write_to == nullptr) {
    frozen = gruvs_test::load_golden(std::string(QK_TEST_DATA) + "/gruvs_golden.txt");
    ASSERT_FALSE(frozen.empty()) << "golden file missing";
  }
  std::ostringstream out;
  out << "# Frozen Gruvs outputs: function, input length, FNV-1a 64, first bytes.\n";
  std::size_t checked = 0;
  for (const auto& [name, f] : functions()) {
    for (int n : sizes) {
      // The key has the form "bytperm_r3 257", and the loaded map must use the same form.
      const std::string id = name + " " + std::to_string(n);
      // The length doubles as the seed, so all rows get the same input at a given size and a run
      // can be repeated exactly.
      const std::string got = digest(f(seeded_bytes(std::size_t(n), std::uint64_t(n))));
      out << id << " " << got << "\n";
      if (write_to == nullptr) {
        const auto it = frozen.find(id);
        // A missing key ends the test, because the iterator could not be read. A differing digest
        // below only records a failure, so one run lists all the outputs that moved.
        ASSERT_NE(it, frozen.end()) << "no frozen value for " << id;
        EXPECT_EQ(got, it->second) << id;
        ++checked;
      }
    }
  }
  if (write_to != nullptr) {
    // Writing waits until all rows have run, so a crash on the way leaves an existing file
    // untouched.
    std::ofstream(write_to) << out.str();
  } else {
    // Catches the opposite gap: an entry in the file whose row was removed. The count works only
    // while row names are unique, as a repeated name would be counted twice.
    EXPECT_EQ(checked, frozen.size()) << "frozen values without a function";
  }
}

}  // namespace
