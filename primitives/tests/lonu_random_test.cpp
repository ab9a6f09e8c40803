// Random numbers from the pool and the primality test.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "testsupport/pool_test_util.h"

using namespace pool_test;

namespace {

using u64 = std::uint64_t;
using u128 = unsigned __int128;

// The product is formed in 128 bits, because two factors above 32 bits would overflow 64 before
// the reduction.
u64 mulmod(u64 a, u64 b, u64 m) { return u64(u128(a) * b % m); }
// Square and multiply from the lowest exponent bit. For powmod(3, 5, 7), r becomes 3, b goes 3, 2,
// 4, and the last set bit gives 3 * 4 % 7 = 5.
u64 powmod(u64 b, u64 e, u64 m) {
  u64 r = 1;
  for (b %= m; e; e >>= 1, b = mulmod(b, b, m))
    if (e & 1) r = mulmod(r, b, m);
  return r;
}
// Deterministic for every 64-bit n (these bases suffice below 3.3e24).
bool oracle_prime(u64 n) {
  // Needed for 1 as well: there d would be 0 and the halving loop below would never end.
  if (n < 2) return false;
  for (u64 p : {2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37}) {
    // Also settles n equal to one of the bases, which would be 0 modulo n and wrongly count as a
    // witness. What remains is odd, so n - 1 is even.
    if (n % p == 0) return n == p;
  }
  // Splits n - 1 into d * 2^s with d odd: for 41, 40 = 5 * 2^3.
  u64 d = n - 1;
  int s = 0;
  while ((d & 1) == 0) d >>= 1, ++s;
  for (u64 a : {2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37}) {
    u64 x = powmod(a, d, n);
    if (x == 1 || x == n - 1) continue;
    // The base proves n composite unless one of up to s - 1 squarings reaches n - 1. For n = 41
    // and base 2, x starts at 32 and one squaring gives 1024 % 41 = 40, so the base passes.
    bool witness = true;
    for (int i = 1; i < s && witness; ++i) {
      x = mulmod(x, x, n);
      if (x == n - 1) witness = false;
    }
    if (witness) return false;
  }
  return true;
}

// Passes the bytes lowest first whatever the host's order; 0x1234 goes in as 34 12 and six zeros.
void set_u64(longnumber& x, u64 v) {
  std::uint8_t b[8];
  for (int i = 0; i < 8; ++i) b[i] = std::uint8_t(v >> (8 * i));
  x.set_bytes(b, 8);
}

struct prime_case {
  std::string name, hex;
  int prime;
};

// An unreadable file gives an empty list and no error, so the caller has to check the count.
std::vector<prime_case> load_cases() {
  std::ifstream in(std::string(QK_TEST_DATA) + "/primality_cases.txt");
  std::vector<prime_case> cases;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream f(line);
    prime_case c;
    f >> c.name >> c.hex >> c.prime;
    cases.push_back(c);
  }
  return cases;
}

}  // namespace

// Keeps a second pool primed from the same file content and typed characters under the same pinned
// clock. The twin therefore predicts the bytes the pool under test draws, and a test makes it take
// the amount expected of the pool.
class RandomNumbers : public pool_case {
protected:
  void SetUp() override {
    pool_case::SetUp();
    prime(*pool);
    twin = make_pool();
    prime(*twin);
    ASSERT_EQ(capacity_bytes(twin->output), capacity_bytes(pool->output));
  }
  void TearDown() override {
    // The twin goes first, while the reporter and the data folder that the base class removes are
    // still there.
    twin.reset();
    pool_case::TearDown();
  }
  // Both pools have handed out the same number of bytes.
  void expect_in_step() {
    // Comparing the next byte draws one from each pool, so they stay level and the check can be
    // repeated.
    EXPECT_EQ(pool->out_pos, twin->out_pos);
    EXPECT_EQ(pool->develop_count, twin->develop_count);
    EXPECT_EQ(pool->next_byte(), twin->next_byte());
  }
  std::unique_ptr<rand_pool> twin;
};

TEST_F(RandomNumbers, MakerandTakesExactlyNBytes) {
  for (int n : {32, 1, 7, 48, 2500}) {
    SCOPED_TRACE(n);
    longnumber x(100);
    x.makerand(n, *pool);
    bytes want(static_cast<std::size_t>(n));
    ASSERT_EQ(twin->get_bytes(n, want.data()), 1);
    // Two zero bytes follow the drawn ones: 32 bytes give a capacity of 34. The used length is
    // only bounded, since the top drawn bytes may happen to be zero.
    EXPECT_EQ(x.capacity, std::uint32_t(n) + 2);
    EXPECT_TRUE(std::equal(want.begin(), want.end(), x.buf));
    EXPECT_EQ(x.buf[n], 0);
    EXPECT_EQ(x.buf[n + 1], 0);
    EXPECT_EQ(x.counted, 1);
    EXPECT_LE(x.used, std::uint32_t(n));
    expect_in_step();
  }
}

TEST_F(RandomNumbers, MakerandZeroAndNegative) {
  longnumber x(8);
  // The twin draws nothing here, so a request for zero bytes must yield 1 without touching the
  // pool.
  x.makerand(0, *pool);
  EXPECT_EQ(x.capacity, 2u);
  EXPECT_EQ(x.used, 1u);
  EXPECT_EQ(x.buf[0], 1);
  expect_in_step();

  set_u64(x, 0x1234);
  log.clear();
  // A negative count leaves the old value and the pool as they were and only reports.
  x.makerand(-1, *pool);
  EXPECT_TRUE(log.saw("negative bytenumber does not\nmake sense\nAborting makerandom!"));
  EXPECT_EQ(x.low_u32(), 0x1234u);
  expect_in_step();
}

TEST_F(RandomNumbers, MakerandBelowBoundFoldsTheTopByte) {
  longnumber b(8), x(8), plus(8);
  std::uint32_t seed = 99;
  for (int i = 0; i < 600; ++i) {
    const std::size_t L = 1 + std::size_t(i % 37);
    bytes bound = lcg_bytes(L, seed++);
    // A nonzero top byte makes L the bound's true length. The forced 255 and 1 are the extremes of
    // the fold: nothing exceeds 255, and with 1 the top byte always ends as 0.
    if (bound.back() == 0) bound.back() = 1;
    if (i % 5 == 0) bound.back() = 255;
    if (i % 7 == 0) bound.back() = 1;
    b.set_bytes(bound.data(), std::int32_t(L));
    x.makerand_b(b, *pool);
    // The plain model: L drawn bytes, an all-zero draw made 1, the top byte folded.
    bytes want(L);
    ASSERT_EQ(twin->get_bytes(int(L), want.data()), 1);
    if (std::all_of(want.begin(), want.end(), [](std::uint8_t v) { return v == 0; })) want[0] = 1;
    // With a bound byte of 10, a drawn 200 becomes 0, 10 becomes 9 and 7 stays. The top byte ends
    // below the bound's, so the lower bytes cannot lift the number to the bound.
    std::uint8_t& e = want.back();
    const std::uint8_t f = bound.back();
    if (e > f) e = std::uint8_t(e % f);
    else if (e == f) e = std::uint8_t(e - 1);
    ASSERT_EQ(x.capacity, L + 1);
    ASSERT_TRUE(std::equal(want.begin(), want.end(), x.buf)) << i;
    ASSERT_EQ(x.compare(b), -1) << i;
  }
  expect_in_step();
}

TEST_F(RandomNumbers, MakerandBelowOneIsZeroAndBelowZeroIsOne) {
  longnumber one(8), zero(8), x(8);
  one.set_int(1);
  for (int i = 0; i < 20; ++i) {
    x.makerand_b(one, *pool);
    x.setsize(true);
    EXPECT_EQ(x.used, 0u);
    EXPECT_EQ(x.capacity, 2u);
  }
  // The 20 draws below one cost a byte each, though their result is always 0. The bound of zero
  // must cost none, or the pools would fall out of step.
  bytes skip(20);
  twin->get_bytes(20, skip.data());
  x.makerand_b(zero, *pool);
  EXPECT_EQ(x.used, 1u);
  EXPECT_EQ(x.buf[0], 1);
  EXPECT_EQ(x.capacity, 1u);
  expect_in_step();
}

TEST_F(RandomNumbers, PrimalityCases) {
  const auto cases = load_cases();
  // Keeps a missing data file from passing as an empty loop.
  ASSERT_EQ(cases.size(), 9u);
  longnumber x(8);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    x.from_hex(c.hex);
    EXPECT_EQ(x.isprime(7, *pool), c.prime);
  }
}

TEST_F(RandomNumbers, TrialDivisionAloneAndRounds) {
  longnumber x(8);
  // 47053 has no factor smaller than 211, so trial division alone lets it through and only the
  // rounds can reject it.
  x.set_int(211 * 223);
  EXPECT_EQ(x.isprime(0, *pool), 1) << "no factor below 200";
  EXPECT_EQ(x.isprime(5, *pool), 0);
  struct round_case {
    std::uint32_t v;
    int want;
  } rounds[] = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 0}, {10, 0}, {97, 1}};
  for (const auto& c : rounds) {
    SCOPED_TRACE(c.v);
    x.set_int(c.v);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(x.isp_round(*pool), c.want);
  }
  // A prime passes every round whatever the base.
  for (std::uint32_t p : {5u, 7u, 211u, 65537u, 2147483647u}) {
    x.set_int(p);
    for (int i = 0; i < 20; ++i) ASSERT_EQ(x.isp_round(*pool), 1) << p;
  }
  // Neither test changes the number.
  x.set_int(2147483647u);
  x.isprime(3, *pool);
  EXPECT_EQ(x.low_u32(), 2147483647u);
}

TEST_F(RandomNumbers, AgreesWithADeterministicTestOn64BitNumbers) {
  longnumber x(8);
  std::uint64_t s = 0x243F6A8885A308D3ull;
  int primes = 0;
  for (int i = 0; i < 3000; ++i) {
    s = s * 6364136223846793005ull + 1442695040888963407ull;
    // Widths run from 8 to 64 bits, so the shift stays between 56 and 0. The low bit is set to
    // avoid even numbers, which are trivial.
    const int bits = 8 + i % 57;
    const u64 v = (s >> (64 - bits)) | 1;
    set_u64(x, v);
    const bool want = oracle_prime(v);
    primes += want;
    ASSERT_EQ(x.isprime(6, *pool), want ? 1 : 0) << v;
  }
  // Makes sure the agreement was tested on primes too, not almost wholly on composites.
  EXPECT_GT(primes, 50);
}
