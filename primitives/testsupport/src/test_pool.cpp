/*
 * Builds repeatable random pools and a small RSA key, so that tests depending on random draws or
 * key arithmetic see the same values in every run.
 */
#include "testsupport/test_pool.h"

#include <gtest/gtest.h>

namespace testsupport {

test_pool::test_pool(std::uint64_t seed)
    : env_{dir_, login_key_, logged_in_, scratch_},
      pool(env_, [seed](longnumber& out, const wxString&, int length, const wxString&,
                        std::uint8_t, std::uint32_t) {
        // The stream restarts from the captured seed at each call, so equal lengths give equal
        // bytes.
        const bytes b = xorshift_bytes(std::size_t(length), seed);
        return out.set_bytes(b.data(), std::int32_t(b.size()));
      }) {
  // Pinned before priming, so no later step sees the real time.
  pool.set_clock([] { return std::int64_t(1700000000); });
  EXPECT_EQ(pool.prime_pool("seed", rand_pool::prime_length), 1);
}

void dec(longnumber& x, const char* digits) { ASSERT_EQ(x.from_dec(digits), 1); }

void small_key(rsa_key& k, std::uint8_t state) {
  dec(k.e, small_e);
  dec(k.n, small_n);
  dec(k.d, small_d);
  // For other states p and q keep whatever the record held.
  if (state == 3) {
    dec(k.p, small_p);
    dec(k.q, small_q);
  }
  k.blosiz = 7;
  k.state = state;
  k.id = "test";
  k.name = "Test Holder";
}

}  // namespace testsupport
