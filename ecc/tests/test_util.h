// Helpers of the ecc tests: GMP as the oracle, a plain affine curve
// arithmetic on mpz values, and readers for the data files.
#pragma once

#include <gmp.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bignum/longnumber.h"
#include "ecc/ellpoint.h"

// Owns one mpz_t from constructor to destructor and converts implicitly to GMP's pointer types, so
// a temporary can be passed straight to an mpz call and lives until that full expression ends.
struct mpz_holder {
  mpz_t v;
  mpz_holder() { mpz_init(v); }
  explicit mpz_holder(const char* hex) { mpz_init_set_str(v, hex, 16); }
  explicit mpz_holder(const std::string& hex) { mpz_init_set_str(v, hex.c_str(), 16); }
  explicit mpz_holder(const longnumber& x) {
    mpz_init(v);
    // Least significant byte first, over the whole capacity rather than the used length: bytes 34
    // 12 00 read as 0x1234.
    if (x.capacity > 0) mpz_import(v, x.capacity, -1, 1, 0, 0, x.buf);
  }
  mpz_holder(const mpz_holder& o) { mpz_init_set(v, o.v); }
  mpz_holder& operator=(const mpz_holder& o) {
    mpz_set(v, o.v);
    return *this;
  }
  ~mpz_holder() { mpz_clear(v); }
  operator mpz_ptr() { return v; }
  operator mpz_srcptr() const { return v; }
  // For GMP's macros (mpz_sgn and friends) that dereference their argument.
  __mpz_struct* operator->() { return v; }
  const __mpz_struct* operator->() const { return v; }
  std::string hex() const {
    // GMP allocates this string because the buffer is null, so it must be freed here; zero gives
    // "0".
    char* s = mpz_get_str(nullptr, 16, v);
    std::string r(s);
    free(s);
    return r;
  }
};

inline void set_mpz(longnumber& x, const mpz_t v) {
  // mpz_sizeinbase gives 1 for zero, so the buffer is never empty; cnt holds the real byte count
  // and stays 0 then.
  const size_t bytes = (mpz_sizeinbase(v, 2) + 7) / 8;
  std::vector<std::uint8_t> b(bytes + 1, 0);
  size_t cnt = 0;
  if (mpz_sgn(v) != 0) mpz_export(b.data(), &cnt, -1, 1, 0, 0, v);
  const std::uint32_t cap = cnt < 8 ? 8 : std::uint32_t(cnt);
  x.resize(cap, false);
  // Clears the bytes above the value: 0x1234 fills two of the minimum eight.
  std::memset(x.buf, 0, x.capacity);
  std::memcpy(x.buf, b.data(), cnt);
  x.setsize(true);
}

inline void set_hex(longnumber& x, const std::string& h) {
  mpz_holder v(h);
  set_mpz(x, v);
}

// Leading zeros vanish, so numbers of different capacity compare equal as text.
inline std::string hex_of(const longnumber& x) { return mpz_holder(x).hex(); }

// ---- A plain affine reference on mpz values --------------------------------
struct ref_point {
  bool inf = true;
  mpz_holder x, y;
};

struct ref_curve {
  mpz_holder a, b, p;
};

inline ref_curve ref_of(const ell_domain& d) {
  ref_curve c;
  mpz_set(c.a, mpz_holder(d.a));
  mpz_set(c.b, mpz_holder(d.b));
  mpz_set(c.p, mpz_holder(d.p));
  mpz_mod(c.a, c.a, c.p);
  mpz_mod(c.b, c.b, c.p);
  return c;
}

// Reduces both coordinates into 0..p-1, which ref_add relies on when it compares x values
// directly.
inline ref_point ref_of(const ellpoint& P, const ref_curve& c) {
  ref_point r;
  r.inf = P.inf != 0;
  mpz_mod(r.x, mpz_holder(P.x), c.p);
  mpz_mod(r.y, mpz_holder(P.y), c.p);
  return r;
}

// Chord-and-tangent addition for reduced points on the curve. With a = 2, p = 97, doubling (3, 6)
// gives u = 29, t = 12, slope 59 and the result (80, 10).
inline ref_point ref_add(const ref_point& P, const ref_point& Q, const ref_curve& c) {
  if (P.inf) return Q;
  if (Q.inf) return P;
  mpz_holder lam, t, u;
  if (mpz_cmp(P.x, Q.x) == 0) {
    mpz_add(t, P.y, Q.y);
    mpz_mod(t, t, c.p);
    // Opposite points, or doubling with y = 0, give infinity; leaving here also keeps a zero
    // denominator from mpz_invert.
    if (mpz_sgn(t) == 0) return ref_point{};
    mpz_mul(u, P.x, P.x);
    mpz_mul_ui(u, u, 3);
    mpz_add(u, u, c.a);
    mpz_mul_ui(t, P.y, 2);
  } else {
    mpz_sub(u, Q.y, P.y);
    mpz_sub(t, Q.x, P.x);
  }
  mpz_mod(t, t, c.p);
  mpz_invert(t, t, c.p);
  mpz_mul(lam, u, t);
  mpz_mod(lam, lam, c.p);
  ref_point r;
  r.inf = false;
  mpz_mul(r.x, lam, lam);
  mpz_sub(r.x, r.x, P.x);
  mpz_sub(r.x, r.x, Q.x);
  mpz_mod(r.x, r.x, c.p);
  mpz_sub(r.y, P.x, r.x);
  mpz_mul(r.y, r.y, lam);
  mpz_sub(r.y, r.y, P.y);
  // mpz_mod never returns a negative value, so the subtractions above may go below zero.
  mpz_mod(r.y, r.y, c.p);
  return r;
}

// k·P by left-to-right double-and-add, k taken as it is (not reduced).
inline ref_point ref_mult(const ref_point& P, const mpz_t k, const ref_curve& c) {
  ref_point r;
  // For k = 6 (binary 110) r becomes P, 3P, 6P; k = 0 makes one pass with a clear bit and stays at
  // infinity.
  for (long i = long(mpz_sizeinbase(k, 2)) - 1; i >= 0; --i) {
    r = ref_add(r, r, c);
    if (mpz_tstbit(k, mp_bitcnt_t(i))) r = ref_add(r, P, c);
  }
  return r;
}

// Coordinates are compared unreduced, so P must already be normalised; infinity also requires inf
// to be exactly 1 and both coordinates zero.
inline bool same_point(const ellpoint& P, const ref_point& R) {
  if (R.inf) return P.inf == 1 && mpz_holder(P.x).hex() == "0" && mpz_holder(P.y).hex() == "0";
  return P.inf == 0 && mpz_cmp(mpz_holder(P.x), R.x) == 0 && mpz_cmp(mpz_holder(P.y), R.y) == 0;
}

// ---- Data files ----------------------------------------------------------------
// "[name] ..." opens a section; "key = value" lines fill it; '#' comments.
struct data_section {
  std::string title;
  std::map<std::string, std::string> v;
};

// A file that can't be opened yields an empty list. Titles keep the whole line, brackets included.
inline std::vector<data_section> read_sections(const std::string& path) {
  std::vector<data_section> out;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') {
      out.push_back(data_section{line, {}});
      continue;
    }
    const auto eq = line.find(" = ");
    // Splits at the first " = " and skips lines before any section; a repeated key keeps its last
    // value.
    if (eq == std::string::npos || out.empty()) continue;
    out.back().v[line.substr(0, eq)] = line.substr(eq + 3);
  }
  return out;
}

inline std::vector<std::uint8_t> random_bytes(std::mt19937_64& rng, size_t n) {
  std::vector<std::uint8_t> b(n);
  for (auto& c : b) c = std::uint8_t(rng());
  return b;
}
