// Helpers shared by the bignum tests: GMP as the oracle, random operands
// with long runs of 0x00 and 0xFF words, and hex shorthands.
#pragma once

#include <gmp.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "bignum/longnumber.h"
#include "testsupport/numbers.h"

inline void to_mpz(mpz_t r, const longnumber& x) {
  mpz_import(r, x.capacity, -1, 1, 0, 0, x.buf);
}

inline void from_mpz(longnumber& x, const mpz_t v) {
  size_t n = (mpz_sizeinbase(v, 2) + 7) / 8;
  std::vector<std::uint8_t> b(n + 1, 0);
  size_t cnt = 0;
  mpz_export(b.data(), &cnt, -1, 1, 0, 0, v);
  if (cnt == 0) {
    x.set_int(0);
    return;
  }
  x.set_bytes(b.data(), std::int32_t(cnt));
}

struct mpz_holder {
  mpz_t v;
  mpz_holder() { mpz_init(v); }
  explicit mpz_holder(const longnumber& x) {
    mpz_init(v);
    to_mpz(v, x);
  }
  ~mpz_holder() { mpz_clear(v); }
  operator mpz_ptr() { return v; }
  operator mpz_srcptr() const { return v; }
};

inline bool equals(const longnumber& x, const mpz_t v) {
  mpz_holder h(x);
  return mpz_cmp(h.v, v) == 0;
}

using testsupport::number_hex;

inline void set_hex(longnumber& x, const char* h) { x.from_hex(wxString::FromAscii(h)); }

// Random bytes: a mix of uniform bytes and runs of 0x00 / 0xFF words, which
// is where carries, borrows and quotient estimates go wrong.
inline std::vector<std::uint8_t> random_bytes(std::mt19937_64& rng, size_t n) {
  std::vector<std::uint8_t> b(n);
  const int style = int(rng() % 4);
  for (size_t i = 0; i < n;) {
    const int kind = style == 0 ? 0 : int(rng() % 3);
    size_t run = 1 + rng() % 16;
    for (size_t k = 0; k < run && i < n; ++k, ++i)
      b[i] = kind == 0 ? std::uint8_t(rng()) : kind == 1 ? 0xFF : 0x00;
  }
  return b;
}

inline void random_number(std::mt19937_64& rng, longnumber& x, size_t max_bytes) {
  size_t n = rng() % (max_bytes + 1);
  std::vector<std::uint8_t> b = random_bytes(rng, n);
  if (n == 0) {
    x.set_int(0);
    return;
  }
  x.set_bytes(b.data(), std::int32_t(n));
  // vary the spare room above the value
  x.resize(x.capacity + std::uint32_t(rng() % 12), false);
}
