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

#if defined(__x86_64__)
#include <x86intrin.h>
#endif

#include "ecc/ellpoint.h"
#include "limbs.h"

namespace ecc_internal {

// Inlined into the fixed-width operations so that their locals stay local.
#define QK_INLINE inline __attribute__((always_inline))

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
  const u64* unit = nullptr; // plain 1 (leaves Montgomery form by a product)
  std::vector<u32> nz;       // indices of the non-zero limbs of p

  // Builds the field of the domain; false (usable stays false) when p is
  // even, below 3 or the memory is short.
  bool init(const ell_domain& d);

  // Scratch limbs a fops<0> needs for its products.
  u32 mul_scratch() const { return 3 * n + 2; }  // m, the result, cond_sub's difference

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

  // r := a·b/R. Narrow dense p: the product row by row, then the reduction
  // row by row, all in locals. Wide or lean p: column form (every column of
  // a·b and of the reduction multiples m·p summed in a three-word
  // accumulator; a lean p adds only its non-zero limbs). Each was the faster
  // where it is used.
  void mul(u64* r, const u64* a, const u64* b) const {
    if constexpr (N > 0) {
      u64 x[N], y[N], p[N], m[N], res[N + 1];
      for (int i = 0; i < N; ++i) {
        x[i] = a[i];
        y[i] = b[i];
        p[i] = f_.p[i];
      }
      if (f_.sparse) {
        mont_columns<false, true>(res, x, y, p, m);
        cond_sub(r, res, res[N], p);
      } else if constexpr (N >= 8) {  // wide: columns keep fewer values alive
        mont_columns<false, false>(res, x, y, p, m);
        cond_sub(r, res, res[N], p);
      } else {
        u64 t[2 * N + 1];
        product(t, x, y);
        reduce_dense(r, t, p);
      }
    } else {
      const u32 n = width();
      u64* m = t_;
      u64* res = t_ + n;  // n + 1 limbs; cond_sub uses t_[2n+1..)
      if (f_.sparse)
        mont_columns<false, true>(res, a, b, f_.p, m);
      else
        mont_columns<false, false>(res, a, b, f_.p, m);
      cond_sub(r, res, res[n], f_.p);
    }
  }

  // r := a^2/R; the cross products are formed once and doubled.
  void sqr(u64* r, const u64* a) const {
    if constexpr (N > 0) {
      u64 x[N], p[N], m[N], res[N + 1];
      for (int i = 0; i < N; ++i) {
        x[i] = a[i];
        p[i] = f_.p[i];
      }
      if (f_.sparse) {
        mont_columns<true, true>(res, x, x, p, m);
        cond_sub(r, res, res[N], p);
      } else {
        u64 t[2 * N + 1];
        square(t, x);
        reduce_dense(r, t, p);
      }
    } else {
      const u32 n = width();
      u64* m = t_;
      u64* res = t_ + n;
      if (f_.sparse)
        mont_columns<true, true>(res, a, a, f_.p, m);
      else
        mont_columns<true, false>(res, a, a, f_.p, m);
      cond_sub(r, res, res[n], f_.p);
    }
  }

  QK_INLINE void add(u64* r, const u64* a, const u64* b) const {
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
    u64 pl[N ? N : 1];
    const u64* p = f_.p;
    if constexpr (N > 0) {
      for (int i = 0; i < N; ++i) pl[i] = f_.p[i];
      p = pl;
    }
    cond_sub(r, sp, c, p);
  }

  QK_INLINE void sub(u64* r, const u64* a, const u64* b) const {
    const u32 n = width();
    u64 pl[N ? N : 1];
    const u64* p = f_.p;
    if constexpr (N > 0) {
      for (int i = 0; i < N; ++i) pl[i] = f_.p[i];
      p = pl;
    }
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
  void from_mont(u64* r, const u64* a) const { mul(r, a, f_.unit); }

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

  // t[0..2n) := a·b, row by row (dense p: the partial products are
  // accumulated in t, which stays in locals at fixed widths).
  QK_INLINE void product(u64* t, const u64* a, const u64* b) const {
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
  }

  // t[0..2n) := a^2: the cross products once, doubled, plus the squares.
  QK_INLINE void square(u64* t, const u64* a) const {
    const u32 n = width();
#pragma GCC unroll 32
    for (u32 i = 0; i < 2 * n; ++i) t[i] = 0;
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

  // r := t/R mod p for t = t[0..2n) < p·R, row by row (t destroyed).
  QK_INLINE void reduce_dense(u64* r, u64* t, const u64* p) const {
    const u32 n = width();
    const u64 pinv = f_.pinv;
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
    cond_sub(r, t + n, top, p);
  }

  // c2:c1:c0 += x·y.
  static QK_INLINE void mac(u64& c0, u64& c1, u64& c2, u64 x, u64 y) {
    const u128 z = u128(x) * y;
#if defined(__x86_64__)
    // The carry intrinsics give one add/adc chain where u128 sums give more.
    unsigned long long r0, r1;
    unsigned char cf = _addcarry_u64(0, c0, u64(z), &r0);
    cf = _addcarry_u64(cf, c1, u64(z >> 64), &r1);
    c0 = r0;
    c1 = r1;
    c2 += cf;
#else
    const u128 s = u128(c0) + u64(z);
    c0 = u64(s);
    const u128 s2 = u128(c1) + u64(z >> 64) + u64(s >> 64);
    c1 = u64(s2);
    c2 += u64(s2 >> 64);
#endif
  }

  // res[0..n] := a·b/R (res[n] is 0 or 1; the value is below 2p). Column k
  // sums a[i]·b[k-i] and m[i]·p[k-i]; m[k] is chosen to clear the column's
  // low word. A lean p contributes only its non-zero limbs. res must not
  // overlap a or b. Fixed widths unroll every column at compile time.
  template <bool Square, bool Sparse>
  QK_INLINE void mont_columns(u64* res, const u64* a, const u64* b, const u64* p, u64* m) const {
    if constexpr (N > 0) {
      acc c{0, 0, 0};
      fixed_column<0, Square, Sparse>(c, res, a, b, p, m);
      res[N - 1] = c.c0;
      res[N] = c.c1;
    } else {
      run_time_columns<Square, Sparse>(res, a, b, p, m);
    }
  }

  struct acc {
    u64 c0, c1, c2;
  };

  static QK_INLINE void mac(acc& c, u64 x, u64 y) { mac(c.c0, c.c1, c.c2, x, y); }

  // c += 2·d
  static QK_INLINE void add_twice(acc& c, const acc& d) {
    const u128 s0 = u128(c.c0) + (d.c0 << 1);
    c.c0 = u64(s0);
    const u128 s1 = u128(c.c1) + ((d.c1 << 1) | (d.c0 >> 63)) + u64(s0 >> 64);
    c.c1 = u64(s1);
    c.c2 += ((d.c2 << 1) | (d.c1 >> 63)) + u64(s1 >> 64);
  }

  // a[i]·b[K-i] for i = I .. Hi.
  template <int K, int I, int Hi>
  static QK_INLINE void terms_ab(acc& c, const u64* a, const u64* b) {
    if constexpr (I <= Hi) {
      mac(c, a[I], b[K - I]);
      terms_ab<K, I + 1, Hi>(c, a, b);
    }
  }
  // a[i]·a[K-i] for i = I .. with i < K - i.
  template <int K, int I>
  static QK_INLINE void terms_cross(acc& c, const u64* a) {
    if constexpr (I < K - I) {
      mac(c, a[I], a[K - I]);
      terms_cross<K, I + 1>(c, a);
    }
  }
  // m[i]·p[K-i] for i = I .. Hi.
  template <int K, int I, int Hi>
  static QK_INLINE void terms_mp(acc& c, const u64* m, const u64* p) {
    if constexpr (I <= Hi) {
      mac(c, m[I], p[K - I]);
      terms_mp<K, I + 1, Hi>(c, m, p);
    }
  }

  template <int K, bool Square, bool Sparse>
  QK_INLINE void fixed_column(acc& c, u64* res, const u64* a, const u64* b, const u64* p,
                              u64* m) const {
    if constexpr (K < 2 * N - 1) {
      constexpr int lo = K < N ? 0 : K - N + 1;
      constexpr int hi = K < N ? K : N - 1;
      if constexpr (Square) {
        acc d{0, 0, 0};
        terms_cross<K, lo>(d, a);
        add_twice(c, d);
        if constexpr ((K & 1) == 0) mac(c, a[K / 2], a[K / 2]);
      } else {
        terms_ab<K, lo, hi>(c, a, b);
      }
      if constexpr (Sparse) {
        sparse_terms(c, K, m, p);
      } else {
        terms_mp<K, lo, (K < N ? K - 1 : N - 1)>(c, m, p);
      }
      if constexpr (K < N) {
        m[K] = c.c0 * f_.pinv;
        mac(c, m[K], p[0]);  // clears c0
      } else {
        res[K - N] = c.c0;
      }
      c.c0 = c.c1;
      c.c1 = c.c2;
      c.c2 = 0;
      fixed_column<K + 1, Square, Sparse>(c, res, a, b, p, m);
    }
  }

  // m[k-j]·p[j] for the non-zero limbs j >= 1 of p.
  QK_INLINE void sparse_terms(acc& c, u32 k, const u64* m, const u64* p) const {
    const u32 n = width();
    const u32* nz = f_.nz.data();
    const u32 nzc = u32(f_.nz.size());
    for (u32 q = 0; q < nzc; ++q) {
      const u32 j = nz[q];
      if (j == 0 || j > k) continue;
      const u32 i = k - j;
      if (i < n) mac(c, m[i], p[j]);
    }
  }

  template <bool Square, bool Sparse>
  void run_time_columns(u64* res, const u64* a, const u64* b, const u64* p, u64* m) const {
    const u32 n = width();
    const u64 pinv = f_.pinv;
    acc c{0, 0, 0};
    for (u32 k = 0; k < 2 * n - 1; ++k) {
      const u32 lo = k < n ? 0 : k - n + 1;
      const u32 hi = k < n ? k : n - 1;
      if constexpr (Square) {
        acc d{0, 0, 0};
        for (u32 i = lo; i < k - i; ++i) mac(d, a[i], a[k - i]);
        add_twice(c, d);
        if ((k & 1) == 0) mac(c, a[k / 2], a[k / 2]);
      } else {
        for (u32 i = lo; i <= hi; ++i) mac(c, a[i], b[k - i]);
      }
      if constexpr (Sparse) {
        sparse_terms(c, k, m, p);
      } else {
        for (u32 i = lo; i < (k < n ? k : n); ++i) mac(c, m[i], p[k - i]);
      }
      if (k < n) {
        m[k] = c.c0 * pinv;
        mac(c, m[k], p[0]);
      } else {
        res[k - n] = c.c0;
      }
      c.c0 = c.c1;
      c.c1 = c.c2;
      c.c2 = 0;
    }
    res[n - 1] = c.c0;
    res[n] = c.c1;
  }

  // r := v + top·R, less p when that is at least p (v + top·R < 2p).
  QK_INLINE void cond_sub(u64* r, const u64* v, u64 top, const u64* p) const {
    const u32 n = width();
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
