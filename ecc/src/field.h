// Arithmetic modulo a domain's prime p in Montgomery form, on 64-bit limbs.
// Internal to qk_ecc.
//
// `field` is built once per operation from a domain (p, a, b) and is then
// read only, so two threads may share it. `fops<N>` carries out the modular
// operations for a p of N limbs (N = 0: the width is taken from the field at
// run time). Elements are N-limb arrays holding x·R mod p, R = 2^(64n),
// always fully reduced (0 <= value < p), so equal elements have equal limbs.
// Output arrays may alias inputs. A field is usable only for an odd p >= 3.
#pragma once

#include <vector>

#include "ecc/ellpoint.h"
#include "limbs.h"

namespace ecc_internal {

struct field {
  bool usable = false;  // p odd and >= 3
  u32 n = 0;            // limbs of p
  u32 pbytes = 0;       // significant bytes of p
  u64 pinv = 0;         // -p^-1 mod 2^64
  bool sparse = false;  // few non-zero limbs: reduce along those only
  bool a_zero = false;  // a = 0 mod p: the doubling skips its a-term
  bool a_m3 = false;    // the domain's a_m3 flag (selects the a = -3 formulas)
  const u64* p = nullptr;
  const u64* one = nullptr;  // R mod p (1 in Montgomery form)
  const u64* r2 = nullptr;   // R^2 mod p
  const u64* r3 = nullptr;   // R^3 mod p (turns a plain inverse into Montgomery form)
  const u64* a = nullptr;    // a in Montgomery form
  const u64* b = nullptr;    // b in Montgomery form
  std::vector<u32> nz;       // indices of the non-zero limbs of p

  // Builds the field of the domain; false (usable stays false) when p is
  // even, below 3 or the memory is short.
  bool init(const ell_domain& d);

  // Scratch limbs a fops<0> needs for its products.
  u32 mul_scratch() const { return 3 * n + 2; }

private:
  std::vector<u64> mem_;
};

template <int N>
class fops {
public:
  // scratch: mul_scratch() limbs, used only when N == 0.
  fops(const field& f, u64* scratch) : f_(f), t_(scratch), n_(N ? N : f.n) {}

  u32 width() const { return N ? N : n_; }
  const field& fld() const { return f_; }

  void mul(u64* r, const u64* a, const u64* b) const {
    if constexpr (N > 0) {
      u64 t[2 * N + 1];
      u64 x[N];
      u64 y[N];
      for (int i = 0; i < N; ++i) {
        x[i] = a[i];
        y[i] = b[i];
      }
      product(t, x, y);
      reduce(r, t);
    } else {
      product(t_, a, b);
      reduce(r, t_);
    }
  }

  void sqr(u64* r, const u64* a) const {
    if constexpr (N > 0) {
      u64 t[2 * N + 1];
      u64 x[N];
      for (int i = 0; i < N; ++i) x[i] = a[i];
      square(t, x);
      reduce(r, t);
    } else {
      square(t_, a);
      reduce(r, t_);
    }
  }

  void add(u64* r, const u64* a, const u64* b) const {
    const u32 n = width();
    u64 s[N ? N : 1];
    u64* sp = N ? s : t_;
    u64 c = 0;
#pragma GCC unroll 16
    for (u32 i = 0; i < n; ++i) {
      const u128 z = u128(a[i]) + b[i] + c;
      sp[i] = u64(z);
      c = u64(z >> 64);
    }
    cond_sub(r, sp, c);
  }

  void sub(u64* r, const u64* a, const u64* b) const {
    const u32 n = width();
    const u64* p = f_.p;
    u64 br = 0;
    u64 d[N ? N : 1];
    u64* dp = N ? d : t_;
#pragma GCC unroll 16
    for (u32 i = 0; i < n; ++i) {
      const u128 z = u128(a[i]) - b[i] - br;
      dp[i] = u64(z);
      br = u64(z >> 64) & 1;
    }
    const u64 mask = u64(0) - br;
    u64 c = 0;
#pragma GCC unroll 16
    for (u32 i = 0; i < n; ++i) {
      const u128 z = u128(dp[i]) + (p[i] & mask) + c;
      r[i] = u64(z);
      c = u64(z >> 64);
    }
  }

  void dbl(u64* r, const u64* a) const { add(r, a, a); }

  void copy(u64* r, const u64* a) const {
    const u32 n = width();
#pragma GCC unroll 16
    for (u32 i = 0; i < n; ++i) r[i] = a[i];
  }
  void set_zero(u64* r) const {
    const u32 n = width();
    for (u32 i = 0; i < n; ++i) r[i] = 0;
  }
  bool zero(const u64* a) const { return is_zero(a, width()); }
  bool equal(const u64* a, const u64* b) const {
    const u32 n = width();
    u64 acc = 0;
#pragma GCC unroll 16
    for (u32 i = 0; i < n; ++i) acc |= a[i] ^ b[i];
    return acc == 0;
  }

  // r := a·R mod p for a plain residue a < p.
  void to_mont(u64* r, const u64* a) const { mul(r, a, f_.r2); }
  // r := a/R mod p (a plain residue from Montgomery form).
  void from_mont(u64* r, const u64* a) const {
    const u32 n = width();
    u64 t[N ? 2 * N + 1 : 1];
    u64* tp = N ? t : t_;
    for (u32 i = 0; i < n; ++i) {
      tp[i] = a[i];
      tp[n + i] = 0;
    }
    tp[2 * n] = 0;
    reduce(r, tp);
  }

  // r := a^-1 (Montgomery form in and out); false for a = 0 or a non-unit
  // (r untouched). scratch: 5n limbs.
  bool inv(u64* r, const u64* a, u64* scratch) const {
    const u32 n = width();
    u64* plain = scratch;
    if (!inv_mod_odd(plain, a, f_.p, n, scratch + n)) return false;
    mul(r, plain, f_.r3);
    return true;
  }

private:
  const field& f_;
  u64* t_;
  u32 n_;

  // t[0..2n] := a·b (t[2n] = 0).
  void product(u64* t, const u64* a, const u64* b) const {
    const u32 n = width();
    u64 c = 0;
#pragma GCC unroll 16
    for (u32 j = 0; j < n; ++j) {
      const u128 z = u128(a[j]) * b[0] + c;
      t[j] = u64(z);
      c = u64(z >> 64);
    }
    t[n] = c;
#pragma GCC unroll 16
    for (u32 i = 1; i < n; ++i) {
      c = 0;
      const u64 bi = b[i];
#pragma GCC unroll 16
      for (u32 j = 0; j < n; ++j) {
        const u128 z = u128(a[j]) * bi + t[i + j] + c;
        t[i + j] = u64(z);
        c = u64(z >> 64);
      }
      t[i + n] = c;
    }
    t[2 * n] = 0;
  }

  // t[0..2n] := a^2 (t[2n] = 0): the cross products once, doubled, plus
  // the squares.
  void square(u64* t, const u64* a) const {
    const u32 n = width();
#pragma GCC unroll 32
    for (u32 i = 0; i <= 2 * n; ++i) t[i] = 0;
#pragma GCC unroll 16
    for (u32 i = 0; i + 1 < n; ++i) {
      u64 c = 0;
      const u64 ai = a[i];
#pragma GCC unroll 16
      for (u32 j = i + 1; j < n; ++j) {
        const u128 z = u128(ai) * a[j] + t[i + j] + c;
        t[i + j] = u64(z);
        c = u64(z >> 64);
      }
      t[i + n] = c;
    }
    u64 top = 0;
#pragma GCC unroll 32
    for (u32 i = 0; i < 2 * n; ++i) {
      const u64 v = t[i];
      t[i] = (v << 1) | top;
      top = v >> 63;
    }
    u64 c = 0;
#pragma GCC unroll 16
    for (u32 i = 0; i < n; ++i) {
      const u128 sq = u128(a[i]) * a[i];
      u128 z = u128(t[2 * i]) + u64(sq) + c;
      t[2 * i] = u64(z);
      z = u128(t[2 * i + 1]) + u64(sq >> 64) + u64(z >> 64);
      t[2 * i + 1] = u64(z);
      c = u64(z >> 64);
    }
  }

  // r := t/R mod p for t < p·R (t has 2n+1 limbs, destroyed).
  void reduce(u64* r, u64* t) const {
    const u32 n = width();
    const u64* p = f_.p;
    const u64 pinv = f_.pinv;
    if (f_.sparse) {
      const u32* nz = f_.nz.data();
      const u32 nzc = u32(f_.nz.size());
      for (u32 i = 0; i < n; ++i) {
        const u64 m = t[i] * pinv;
        for (u32 q = 0; q < nzc; ++q) {
          const u32 j = nz[q];
          const u128 z = u128(m) * p[j] + t[i + j];
          t[i + j] = u64(z);
          u64 c = u64(z >> 64);
          for (u32 k = i + j + 1; c != 0; ++k) {
            const u128 w = u128(t[k]) + c;
            t[k] = u64(w);
            c = u64(w >> 64);
          }
        }
      }
      cond_sub(r, t + n, t[2 * n]);
      return;
    }
    u64 top = 0;
#pragma GCC unroll 16
    for (u32 i = 0; i < n; ++i) {
      const u64 m = t[i] * pinv;
      u64 c = 0;
#pragma GCC unroll 16
      for (u32 j = 0; j < n; ++j) {
        const u128 z = u128(m) * p[j] + t[i + j] + c;
        t[i + j] = u64(z);
        c = u64(z >> 64);
      }
      const u128 z = u128(t[i + n]) + c + top;
      t[i + n] = u64(z);
      top = u64(z >> 64);
    }
    cond_sub(r, t + n, top);
  }

  // r := v + top·R, less p when that is at least p (v + top·R < 2p).
  void cond_sub(u64* r, const u64* v, u64 top) const {
    const u32 n = width();
    const u64* p = f_.p;
    u64 d[N ? N : 1];
    u64* dp = N ? d : t_ + 2 * n + 1;  // above the product (and the sum of add)
    u64 br = 0;
#pragma GCC unroll 16
    for (u32 i = 0; i < n; ++i) {
      const u128 z = u128(v[i]) - p[i] - br;
      dp[i] = u64(z);
      br = u64(z >> 64) & 1;
    }
    // Take the difference when it did not borrow, or when the sum carried.
    const u64 take = u64(0) - ((br ^ 1) | top);
#pragma GCC unroll 16
    for (u32 i = 0; i < n; ++i) r[i] = (dp[i] & take) | (v[i] & ~take);
  }
};

}  // namespace ecc_internal
