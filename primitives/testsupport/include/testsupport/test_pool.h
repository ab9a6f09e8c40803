// Random pools of the tests, the same draws in every run:
//  - test_pool: primed from a fixed "file hash" (the xorshift stream of its
//    seed) with a pinned clock, not logged in (no pool file is read or
//    written); pools of one seed draw the same bytes.
// And the small RSA key pair of the RSA tests.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <wx/string.h>

#include "bignum/longnumber.h"
#include "primitives/rand_pool.h"
#include "primitives/rsa_key.h"
#include "testsupport/bytes.h"

namespace testsupport {

class test_pool {
public:
  explicit test_pool(std::uint64_t seed = 1);
  rand_pool& get() { return pool; }

private:
  wxString dir_;
  longnumber login_key_{8};
  std::uint8_t logged_in_ = 0;
  longnumber scratch_{8};
  pool_env env_;

public:
  rand_pool pool;
};

// p, q < 2^32, n = pq of 8 bytes, e d = 1 mod lcm(p - 1, q - 1).
constexpr const char* small_p = "4294967291";
constexpr const char* small_q = "4294967279";
constexpr const char* small_n = "18446743979220271189";
constexpr const char* small_e = "65537";
constexpr const char* small_d = "9331878932546167513";

// A decimal number into x; fails the test when the digits do not read.
void dec(longnumber& x, const char* digits);

// The small pair as a record of the given state (2: powers modulo n; 3: also
// p and q), blosiz 7, id "test", holder "Test Holder".
void small_key(rsa_key& k, std::uint8_t state);

}  // namespace testsupport
