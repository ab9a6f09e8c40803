// Helpers of the engine's RSA and file-name tests: a primed, deterministic
// random pool and the small test key pair.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include <wx/string.h>

#include "bignum/longnumber.h"
#include "primitives/rand_pool.h"
#include "primitives/rsa_key.h"

namespace rsa_engine_test {

// p, q < 2^32, n = pq of 8 bytes, e d = 1 mod lcm(p - 1, q - 1).
constexpr const char* small_p = "4294967291";
constexpr const char* small_q = "4294967279";
constexpr const char* small_n = "18446743979220271189";
constexpr const char* small_e = "65537";
constexpr const char* small_d = "9331878932546167513";
constexpr std::uint64_t n64 = 18446743979220271189ull;
constexpr std::uint64_t e64 = 65537;
constexpr std::uint64_t d64 = 9331878932546167513ull;

inline std::uint64_t powmod64(std::uint64_t x, std::uint64_t e, std::uint64_t m) {
  std::uint64_t r = 1 % m;
  x %= m;
  while (e) {
    if (e & 1) r = std::uint64_t((unsigned __int128)r * x % m);
    x = std::uint64_t((unsigned __int128)x * x % m);
    e >>= 1;
  }
  return r;
}

// A pool primed from fixed bytes with a pinned clock: pools of one seed draw
// the same bytes.
class test_pool {
public:
  explicit test_pool(std::uint64_t seed = 1)
      : env_{dir_, login_key_, logged_in_, scratch_},
        pool_(env_, [seed](longnumber& out, const wxString&, int length, const wxString&,
                           std::uint8_t, std::uint32_t) {
          std::vector<std::uint8_t> b(static_cast<std::size_t>(length));
          std::uint64_t x = seed * 0x9E3779B97F4A7C15ull + 1;
          for (auto& v : b) {
            x ^= x << 13;
            x ^= x >> 7;
            x ^= x << 17;
            v = std::uint8_t(x >> 24);
          }
          return out.set_bytes(b.data(), std::int32_t(b.size()));
        }) {
    pool_.set_clock([] { return std::int64_t(1700000000); });
    EXPECT_EQ(pool_.prime_pool("seed", rand_pool::prime_length), 1);
  }
  rand_pool& get() { return pool_; }

private:
  wxString dir_;
  longnumber login_key_{8};
  std::uint8_t logged_in_ = 0;
  longnumber scratch_{8};
  pool_env env_;
  rand_pool pool_;
};

inline void dec(longnumber& x, const char* digits) { ASSERT_EQ(x.from_dec(digits), 1); }

}  // namespace rsa_engine_test
