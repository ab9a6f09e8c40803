// Run-time-width helpers over little-endian 64-bit limbs, and the bridge
// between longnumber byte buffers and limbs. Internal to qk_ecc.
//
// Widths are limb counts (n); every array argument holds exactly n limbs
// unless stated. Nothing here allocates except where a function says so.
#pragma once

#include <cstdint>
#include <cstring>

#include "bignum/longnumber.h"

namespace ecc_internal {

using u8 = std::uint8_t;
using u32 = std::uint32_t;
using u64 = std::uint64_t;
using s32 = std::int32_t;
using u128 = unsigned __int128;

inline u32 limbs_for_bytes(u32 bytes) { return (bytes + 7) / 8; }

// Significant bytes of x, read without touching its counters (x may be read
// by two threads at once).
u32 sig_bytes(const longnumber& x);
inline u32 sig_limbs(const longnumber& x) { return limbs_for_bytes(sig_bytes(x)); }

// dst[0..n) := x; requires sig_limbs(x) <= n.
void load_number(u64* dst, u32 n, const longnumber& x);
// x := v[0..n); x keeps its capacity when that holds the value and at least
// min_cap bytes, else grows to that; bytes above the value are zeroed and x
// is recounted. False when x could not grow (x unchanged).
bool store_number(longnumber& x, const u64* v, u32 n, u32 min_cap);
// x[0..n) := v mod p for v of any length (p has n limbs, p[n-1] != 0).
void load_mod(u64* x, const longnumber& v, const u64* p, u32 n);
// The values of a and b are equal (read without recounting either).
bool same_number(const longnumber& a, const longnumber& b);
// dst := src by value, without recounting src; dst's tables are dropped.
bool copy_number(longnumber& dst, const longnumber& src);

inline u32 norm(const u64* a, u32 n) {
  while (n > 0 && a[n - 1] == 0) --n;
  return n;
}
inline bool is_zero(const u64* a, u32 n) {
  u64 acc = 0;
  for (u32 i = 0; i < n; ++i) acc |= a[i];
  return acc == 0;
}
inline int cmp(const u64* a, const u64* b, u32 n) {
  for (u32 i = n; i-- > 0;)
    if (a[i] != b[i]) return a[i] > b[i] ? 1 : -1;
  return 0;
}
inline u64 add_n(u64* r, const u64* a, const u64* b, u32 n) {
  u64 c = 0;
  for (u32 i = 0; i < n; ++i) {
    const u128 z = u128(a[i]) + b[i] + c;
    r[i] = u64(z);
    c = u64(z >> 64);
  }
  return c;
}
inline u64 sub_n(u64* r, const u64* a, const u64* b, u32 n) {
  u64 br = 0;
  for (u32 i = 0; i < n; ++i) {
    const u128 z = u128(a[i]) - b[i] - br;
    r[i] = u64(z);
    br = u64(z >> 64) & 1;
  }
  return br;
}
inline int top_bit_index(const u64* a, u32 n) {
  n = norm(a, n);
  if (n == 0) return -1;
  return int(64 * (n - 1)) + 63 - __builtin_clzll(a[n - 1]);
}
inline int bit_of(const u64* a, u32 n, u32 i) {
  return i / 64 < n ? int((a[i / 64] >> (i % 64)) & 1) : 0;
}

// r[0..mn) := a[0..an) mod m[0..mn), m[mn-1] != 0, an >= 1. Allocates only
// for widths above a few hundred limbs.
void rem(u64* r, const u64* a, u32 an, const u64* m, u32 mn);

// out := a^-1 mod p for odd p > 1 and 0 < a < p; false when gcd(a, p) != 1
// or a = 0 (out untouched). Binary extended Euclid, scratch of 4n limbs.
bool inv_mod_odd(u64* out, const u64* a, const u64* p, u32 n, u64* scratch);

// Overwrites the stack below the calling frame, where the field products
// left their temporaries (values derived from a secret scalar).
void burn_stack();

// Signed digits: k = plus - minus with no two adjacent non-zero digits
// (the non-adjacent form). k has kn limbs; plus and minus get kn + 1 limbs.
// Returns the index of the top non-zero digit, -1 for k = 0.
int naf_masks(const u64* k, u32 kn, u64* plus, u64* minus);

}  // namespace ecc_internal
