// The reworked mixers, bytmix_oneway and the ln2 developments against the
// routines as they stood before (gruvs_landed_ref.h, kept verbatim) on random
// bytes of every length class the callers use: short blocks below 128, the
// 129-byte key block, the block cipher and hash sizes, and buffers beyond
// 64 KiB, in place and copying, over several rounds and parameters.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "gruvs_landed_ref.h"
#include "primitives/gruvs.h"
#include "primitives/gruvs_mixers.h"

namespace {

using bytes = std::vector<std::uint8_t>;
using mixer = std::function<std::uint8_t(int, const std::uint8_t*, std::uint8_t*)>;

// The generator's sequence is fixed by the standard, so a failing seed gives the same bytes on any
// platform.
bytes random_bytes(std::size_t n, std::uint32_t seed) {
  std::mt19937 g(seed);
  bytes b(n);
  for (auto& v : b) v = std::uint8_t(g());
  return b;
}

// Powers of two stand next to their neighbours, as in 127, 128, 129 and 255, 256, 257, because the
// reference reduces indices with a mask for the former and a division for the others.
const int lengths[] = {2, 3, 5, 16, 31, 64, 100, 127, 128, 129, 255, 256, 257,
                       512, 576, 1000, 1024, 4096, 4097, 16384, 65537, 70001};

bool long_length(int n) { return n >= 16384; }

struct mixer_case {
  std::string name;
  mixer ours, landed;
};

// One pair per mixer and parameter set; `r` rounds (one for the long buffers).
std::vector<mixer_case> cases(int r) {
  using u8p = std::uint8_t*;
  using cu8p = const std::uint8_t*;
  std::vector<mixer_case> v;
  // In-place routines are wrapped to ignore the source argument, so one signature serves all
  // pairs. This helper holds v by reference and is used only inside this function; the stored
  // lambdas copy their parameters.
  auto add = [&](std::string name, mixer a, mixer b) { v.push_back({std::move(name), a, b}); };
  add("bytmix", [r](int n, cu8p, u8p d) { return bytmix(n, d, r); },
      [r](int n, cu8p, u8p d) { return landed::bytmix(n, d, r); });
  add("bytmix_copy", [r](int n, cu8p s, u8p d) { return bytmix_copy(n, s, d, r); },
      [r](int n, cu8p s, u8p d) { return landed::bytmix_copy(n, s, d, r); });
  add("bytmix_copy_rot", [r](int n, cu8p s, u8p d) { return bytmix_copy_rot(n, s, d, r); },
      [r](int n, cu8p s, u8p d) { return landed::bytmix_copy_rot(n, s, d, r); });
  add("bytadd_plain", [r](int n, cu8p s, u8p d) { return bytadd_plain(n, s, d, r); },
      [r](int n, cu8p s, u8p d) { return landed::bytadd_plain(n, s, d, r); });
  add("bytmult_plain", [r](int n, cu8p s, u8p d) { return bytmult_plain(n, s, d, r); },
      [r](int n, cu8p s, u8p d) { return landed::bytmult_plain(n, s, d, r); });
  add("bytperm", [r](int n, cu8p s, u8p d) { return bytperm(n, s, d, r); },
      [r](int n, cu8p s, u8p d) { return landed::bytperm(n, s, d, r); });
  add("bytperm_rot", [r](int n, cu8p s, u8p d) { return bytperm_rot(n, s, d, r); },
      [r](int n, cu8p s, u8p d) { return landed::bytperm_rot(n, s, d, r); });
  // The largest value makes the 32-bit sums wrap, which would expose a version that computes in a
  // wider type.
  for (const std::uint32_t a : {0u, 7u, 250u, 0xFFFFFFF0u}) {
    // 0 leaves out the walk, 10 is the largest factor the reference keeps, and 200 falls back to
    // 3.
    for (const std::uint8_t f : {std::uint8_t(0), std::uint8_t(2), std::uint8_t(3),
                                 std::uint8_t(10), std::uint8_t(200)}) {
      const std::string p = "_a" + std::to_string(a) + "_f" + std::to_string(f);
      add("bytadd" + p, [=](int n, cu8p s, u8p d) { return bytadd(n, s, d, r, a, f); },
          [=](int n, cu8p s, u8p d) { return landed::bytadd(n, s, d, r, a, f); });
      add("bytmult" + p, [=](int n, cu8p s, u8p d) { return bytmult(n, s, d, r, a, f); },
          [=](int n, cu8p s, u8p d) { return landed::bytmult(n, s, d, r, a, f); });
    }
    // 0.5 stops the walk before one full pass, and 11.0 lies outside the accepted range, so the
    // reference uses 3.0.
    for (const double f : {0.5, 1.5, 2.0, 11.0}) {
      const std::string p = "_a" + std::to_string(a) + "_x" + std::to_string(f);
      add("bytadd_x" + p, [=](int n, cu8p s, u8p d) { return bytadd_x(n, s, d, r, a, f); },
          [=](int n, cu8p s, u8p d) { return landed::bytadd_x(n, s, d, r, a, f); });
      add("bytmult_x" + p, [=](int n, cu8p s, u8p d) { return bytmult_x(n, s, d, r, a, f); },
          [=](int n, cu8p s, u8p d) { return landed::bytmult_x(n, s, d, r, a, f); });
    }
  }
  add("bytmix_oneway", [r](int n, cu8p s, u8p d) { return bytmix_oneway(n, s, d, r); },
      [r](int n, cu8p s, u8p d) { return landed::bytmix_oneway(n, s, d, r); });
  for (const std::uint32_t w : {1u, 2u, 3u, 4u, 5u}) {
    const std::string p = "_w" + std::to_string(w);
    add("develop_ln2" + p,
        [=](int n, cu8p, u8p d) { return develop_ln2(d, n, r, w, 250, 7); },
        [=](int n, cu8p, u8p d) { return landed::develop_ln2(d, n, r, w, 250, 7); });
    // These rows are held to the same reference as develop_ln2, so both entry points must give
    // identical bytes.
    add("develop_ln2_mt" + p,
        [=](int n, cu8p, u8p d) { return develop_ln2_mt(d, n, r, w, 1, 1); },
        [=](int n, cu8p, u8p d) { return landed::develop_ln2(d, n, r, w, 1, 1); });
  }
  return v;
}

// The reworked routine against the landed one on the same random input:
// same result byte, same output bytes, in place (dst == src) and into a
// separate buffer.
void expect_same(const mixer_case& c, int n, int r, std::uint32_t seed) {
  const bytes in = random_bytes(std::size_t(n), seed);
  bytes ours(in), landed(in);
  // An ASSERT here leaves only this helper, so the calling test goes on with the next case.
  ASSERT_EQ(c.ours(n, ours.data(), ours.data()), c.landed(n, landed.data(), landed.data()))
      << c.name << " n=" << n << " r=" << r;
  ASSERT_EQ(ours, landed) << c.name << " in place, n=" << n << " r=" << r;
  bytes ours2(in), landed2(in);
  // The outputs start with a marker byte, so a position that only one side writes shows up.
  // In-place routines leave the markers alone and change the copies of the input, which is why
  // those are compared as well.
  bytes ours_out(std::size_t(n), 0xA5), landed_out(std::size_t(n), 0xA5);
  c.ours(n, ours2.data(), ours_out.data());
  c.landed(n, landed2.data(), landed_out.data());
  ASSERT_EQ(ours_out, landed_out) << c.name << " copying, n=" << n << " r=" << r;
  ASSERT_EQ(ours2, landed2) << c.name << " source, n=" << n << " r=" << r;
}

TEST(GruvsLanded, EveryMixerMatchesTheLandedBytesAtEveryLengthClass) {
  std::uint32_t seed = 1;
  for (int n : lengths) {
    // Three rounds up to 1024 bytes, two for 4096 and 4097, one from 16384 on.
    const int rounds = long_length(n) ? 1 : (n > 1024 ? 2 : 3);
    for (const mixer_case& c : cases(rounds)) {
      // The long buffers take the main mixers only, to keep the run short.
      if (long_length(n) && c.name.find("_a7_") == std::string::npos &&
          c.name.find('_') != std::string::npos && c.name.rfind("bytm", 0) != 0 &&
          c.name.rfind("develop_ln2", 0) != 0)
        continue;
      // The seed advances once per comparison that runs, so each gets its own bytes. For long
      // buffers bytadd_plain, bytperm_rot and bytmix_oneway's neighbours without a matching name
      // are filtered out above.
      expect_same(c, n, rounds, seed++);
    }
  }
}

TEST(GruvsLanded, RefusedAndZeroRoundCallsAgree) {
  // Covers lengths below the minimum of 2 and the two smallest accepted ones.
  for (int n : {-1, 0, 1, 2, 3}) {
    for (int r : {-1, 0, 1}) {
      for (const mixer_case& c : cases(r)) {
        if (c.name.rfind("develop", 0) == 0) continue;  // their refusals show a message
        // A negative length still needs a valid buffer size. The added byte keeps the vector from
        // being empty and reveals a write just past the end when the two sides differ there.
        const int m = n < 0 ? 0 : n;
        bytes ours(std::size_t(m) + 1, 0x3C), landed(std::size_t(m) + 1, 0x3C);
        EXPECT_EQ(c.ours(n, ours.data(), ours.data()), c.landed(n, landed.data(), landed.data()))
            << c.name << " n=" << n << " r=" << r;
        EXPECT_EQ(ours, landed) << c.name << " n=" << n << " r=" << r;
      }
    }
  }
}

}  // namespace
