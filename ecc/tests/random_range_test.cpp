// Uniform numbers in [1, bound] by rejection: which bytes are taken, which
// tries are kept, and the spread of the results.
#include "ecc/random_range.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <vector>

namespace {

// Serves the scripted bytes, then fails; counts what was taken.
class scripted_tap : public pool_tap {
public:
  explicit scripted_tap(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
  bool next_byte(std::uint8_t& out) override { return get_bytes(&out, 1); }
  // A request is served whole or not at all. When too few bytes remain, nothing is copied and
  // taken stays put, so the test can check exact counts.
  bool get_bytes(std::uint8_t* out, int count) override {
    if (taken + std::size_t(count) > bytes_.size()) return false;
    for (int i = 0; i < count; ++i) out[i] = bytes_[taken++];
    return true;
  }
  std::size_t taken = 0;

private:
  std::vector<std::uint8_t> bytes_;
};

// splitmix64, one byte per draw.
class mixing_tap : public pool_tap {
public:
  bool next_byte(std::uint8_t& out) override {
    x_ += 0x9E3779B97F4A7C15ull;
    std::uint64_t z = x_;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    out = std::uint8_t(z ^ (z >> 31));
    return true;
  }
  bool get_bytes(std::uint8_t* out, int count) override {
    for (int i = 0; i < count; ++i) next_byte(out[i]);
    return true;
  }

private:
  // The fixed starting state gives the same bytes on every run, so the spread check below cannot
  // pass once and fail the next time.
  std::uint64_t x_ = 0x72616e67;
};

TEST(DrawInRange, KeepsTheFirstTryInRange) {
  struct row {
    const char* what;
    std::uint32_t bound;
    std::uint32_t width;
    std::vector<std::uint8_t> bytes;
    bool ok;
    std::uint32_t k;
    std::size_t taken;
  };
  // A width of 0 means the bound's own bit length. For 11 that is four bits: 0x00 gives 0 and 0xFC
  // gives 12, both rejected, and 0x3B gives 11, kept after three bytes. For 300 it is nine bits:
  // 2D FF gives 301, rejected, and 2C FF gives 300. The last two rows are refused before any byte
  // is taken.
  const row rows[] = {
      {"zero, above, then the bound", 11, 0, {0x00, 0xFC, 0x3B}, true, 11, 3},
      {"bits above the width are dropped", 11, 0, {0xF1}, true, 1, 1},
      {"a wider draw keeps more bits", 11, 8, {0x3B, 0x0B}, true, 11, 2},
      {"two bytes, low byte first", 300, 0, {0x2D, 0xFF, 0x2C, 0xFF}, true, 300, 4},
      {"the tap runs dry", 11, 0, {0x0C, 0x0D}, false, 0, 2},
      {"a bound of zero", 0, 0, {0x01}, false, 0, 0},
      {"a width below the bound's", 300, 8, {0x01, 0x00}, false, 0, 0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    longnumber bound(8), k(8, true);
    bound.set_int(r.bound);
    scripted_tap tap(r.bytes);
    EXPECT_EQ(draw_in_range(k, bound, tap, r.width), r.ok);
    // After a failed draw k must read 0, so a rejected try never remains in the output.
    EXPECT_EQ(k.low_u32(), r.k);
    EXPECT_EQ(tap.taken, r.taken);
    EXPECT_TRUE(k.is_secure());
    EXPECT_EQ(bound.low_u32(), r.bound) << "the bound is not changed";
  }
}

TEST(DrawInRange, IsUniformOnOneToBound) {
  mixing_tap tap;
  longnumber bound(8), k(8, true);
  bound.set_int(11);
  std::map<std::uint32_t, int> seen;
  const int draws = 11000;
  for (int i = 0; i < draws; ++i) {
    ASSERT_TRUE(draw_in_range(k, bound, tap));
    ++seen[k.low_u32()];
  }
  ASSERT_EQ(seen.size(), 11u);
  EXPECT_EQ(seen.begin()->first, 1u);
  EXPECT_EQ(seen.rbegin()->first, 11u);
  // Each value is expected 1000 times with a standard deviation near 30, so 150 is about five
  // deviations. Folding the sixteen four-bit values onto eleven results would give counts near
  // 1375 and 688, far outside it.
  for (const auto& [v, n] : seen) EXPECT_NEAR(n, draws / 11, 150) << v;
}

}  // namespace
