/*
 * Derives the constants of Montgomery arithmetic from a domain and keeps them in one block of
 * seven n-limb rows. The order matters: p, pinv, nz and sparse must be set before the first
 * product, which already uses them. usable turns true last.
 */
#include "field.h"

namespace ecc_internal {

bool field::init(const ell_domain& d) {
  usable = false;
  n = sig_limbs(d.p);
  pbytes = sig_bytes(d.p);
  if (n == 0) return false;
  mem_.assign(std::size_t(7) * n, 0);
  u64* pm = mem_.data();
  load_number(pm, n, d.p);
  if ((pm[0] & 1) == 0 || (n == 1 && pm[0] < 3)) return false;
  p = pm;
  u64* onem = pm + n;
  u64* r2m = onem + n;
  u64* r3m = r2m + n;
  u64* am = r3m + n;
  u64* bm = am + n;
  u64* unitm = bm + n;
  unitm[0] = 1;
  unit = unitm;
  one = onem;
  r2 = r2m;
  r3 = r3m;
  a = am;
  b = bm;

  // Newton's iteration for p^-1 mod 2^64: each step doubles the good bits.
  u64 inv = pm[0];
  // An odd number is its own inverse mod 8, so inv starts with 3 good bits and passes 64 within
  // the six steps.
  for (int i = 0; i < 6; ++i) inv *= 2 - pm[0] * inv;
  pinv = u64(0) - inv;

  nz.clear();
  for (u32 i = 0; i < n; ++i)
    if (pm[i] != 0) nz.push_back(i);
  sparse = 2 * nz.size() <= n;

  {
    std::vector<u64> t(2 * std::size_t(n) + 1, 0);
    t[n] = 1;
    rem(onem, t.data(), n + 1, pm, n);
    t[n] = 0;
    t[2 * n] = 1;
    rem(r2m, t.data(), 2 * n + 1, pm, n);
  }
  std::vector<u64> scratch(mul_scratch());
  fops<0> F(*this, scratch.data());
  F.mul(r3m, r2m, r2m);  // R^4 / R

  load_mod(am, d.a, pm, n);
  F.to_mont(am, am);
  load_mod(bm, d.b, pm, n);
  F.to_mont(bm, bm);
  a_zero = is_zero(am, n);
  a_m3 = d.a_m3 != 0;
  usable = true;
  return true;
}

}  // namespace ecc_internal
