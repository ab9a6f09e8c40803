// Limb kernels: the word-wise inner loops behind the fast paths of the
// products, reductions and decimal conversions. Results are unique, so these
// only have to be exact; the bookkeeping stays with the member operations.
#include "lonu_internal.h"

namespace lonu {

void load_limbs(u64* dst, u32 n, const u8* src, u32 bytes) {
  const u32 whole = bytes / 8;
  for (u32 i = 0; i < whole; ++i) dst[i] = ld64(src + 8 * i);
  u32 i = whole;
  if (bytes % 8) {
    u64 w = 0;
    for (u32 k = bytes % 8; k-- > 0;) w = (w << 8) | src[8 * whole + k];
    dst[i++] = w;
  }
  for (; i < n; ++i) dst[i] = 0;
}

void store_limbs(u8* dst, u32 bytes, const u64* src) {
  const u32 whole = bytes / 8;
  for (u32 i = 0; i < whole; ++i) st64(dst + 8 * i, src[i]);
  if (bytes % 8) {
    u64 w = src[whole];
    for (u32 k = 0; k < bytes % 8; ++k, w >>= 8) dst[8 * whole + k] = u8(w);
  }
}

int cmp_n(const u64* a, u32 an, const u64* b, u32 bn) {
  an = norm(a, an);
  bn = norm(b, bn);
  if (an != bn) return an > bn ? 1 : -1;
  for (u32 i = an; i-- > 0;)
    if (a[i] != b[i]) return a[i] > b[i] ? 1 : -1;
  return 0;
}

u64 add_n(u64* r, const u64* a, const u64* b, u32 n) {
  u64 c = 0;
  for (u32 i = 0; i < n; ++i) {
    const u128 s = u128(a[i]) + b[i] + c;
    r[i] = u64(s);
    c = u64(s >> 64);
  }
  return c;
}

u64 sub_n(u64* r, const u64* a, const u64* b, u32 n) {
  u64 br = 0;
  for (u32 i = 0; i < n; ++i) {
    const u64 x = a[i], y = b[i];
    const u64 d = x - y - br;
    br = (x < y) || (x == y && br) ? 1 : 0;
    r[i] = d;
  }
  return br;
}

namespace {
// r[0..n) += a[0..n) * v; returns the carry limb.
inline u64 addmul_1(u64* r, const u64* a, u32 n, u64 v) {
  u64 c = 0;
  for (u32 i = 0; i < n; ++i) {
    const u128 p = u128(a[i]) * v + r[i] + c;
    r[i] = u64(p);
    c = u64(p >> 64);
  }
  return c;
}
// r[0..n) -= a[0..n) * v; returns the borrow limb.
inline u64 submul_1(u64* r, const u64* a, u32 n, u64 v) {
  u64 c = 0;
  for (u32 i = 0; i < n; ++i) {
    const u128 p = u128(a[i]) * v + c;
    const u64 lo = u64(p);
    c = u64(p >> 64) + (r[i] < lo ? 1 : 0);
    r[i] -= lo;
  }
  return c;
}

// 4x4 product, fully unrolled by the compiler: the 256-bit case that the
// curve arithmetic spends most of its time in.
inline void mul4(u64* r, const u64* a, const u64* b) {
  for (u32 i = 0; i < 8; ++i) r[i] = 0;
  for (u32 i = 0; i < 4; ++i) r[i + 4] = addmul_1(r + i, b, 4, a[i]);
}
}  // namespace

void mul(u64* r, const u64* a, u32 an, const u64* b, u32 bn) {
  if (an == 4 && bn == 4) {
    mul4(r, a, b);
    return;
  }
  for (u32 i = 0; i < an + bn; ++i) r[i] = 0;
  if (an == 0 || bn == 0) return;
  for (u32 i = 0; i < an; ++i) r[i + bn] = addmul_1(r + i, b, bn, a[i]);
}

void sqr(u64* r, const u64* a, u32 n) {
  if (n == 4) {
    mul4(r, a, a);
    return;
  }
  for (u32 i = 0; i < 2 * n; ++i) r[i] = 0;
  if (n == 0) return;
  // Cross products once, doubled, then the squares on the diagonal.
  for (u32 i = 0; i + 1 < n; ++i) r[i + n] = addmul_1(r + 2 * i + 1, a + i + 1, n - i - 1, a[i]);
  u64 c = 0;
  for (u32 i = 0; i < 2 * n; ++i) {
    const u64 w = r[i];
    r[i] = (w << 1) | c;
    c = w >> 63;
  }
  u64 cy = 0;
  for (u32 i = 0; i < n; ++i) {
    const u128 p = u128(a[i]) * a[i];
    u128 s = u128(r[2 * i]) + u64(p) + cy;
    r[2 * i] = u64(s);
    s = u128(r[2 * i + 1]) + u64(p >> 64) + u64(s >> 64);
    r[2 * i + 1] = u64(s);
    cy = u64(s >> 64);
  }
}

namespace {
// (hi:lo) / d with hi < d; the remainder into r.
inline u64 divq(u64 hi, u64 lo, u64 d, u64& r) {
  u64 q;
  __asm__("divq %4" : "=a"(q), "=d"(r) : "a"(lo), "d"(hi), "rm"(d));
  return q;
}

// The reciprocal of a normalised divisor limb d (top bit set):
// floor((2^128 - 1) / d) - 2^64, which is (~d : ~0) / d.
inline u64 reciprocal(u64 d) {
  u64 r;
  return divq(~d, ~u64(0), d, r);
}

// (q, r) = (u1:u0) / d with u1 < d, d normalised, v = reciprocal(d).
inline u64 div_preinv(u64 u1, u64 u0, u64 d, u64 v, u64& r) {
  u128 q = u128(v) * u1;
  q += (u128(u1) << 64) | u0;
  u64 q1 = u64(q >> 64) + 1;
  const u64 q0 = u64(q);
  u64 rr = u0 - q1 * d;
  if (rr > q0) {
    --q1;
    rr += d;
  }
  if (rr >= d) {
    ++q1;
    rr -= d;
  }
  r = rr;
  return q1;
}

// The reciprocal of a normalised two-limb divisor (d1:d0) for div_3by2.
inline u64 reciprocal_3by2(u64 d1, u64 d0) {
  u64 v = reciprocal(d1);
  u64 p = d1 * v + d0;
  if (p < d0) {
    --v;
    if (p >= d1) {
      --v;
      p -= d1;
    }
    p -= d1;
  }
  const u128 t = u128(d0) * v;
  const u64 t1 = u64(t >> 64), t0 = u64(t);
  p += t1;
  if (p < t1) {
    --v;
    if (p >= d1 && (p > d1 || t0 >= d0)) --v;
  }
  return v;
}

// floor((n2:n1:n0) / (d1:d0)) for (n2:n1) < (d1:d0), v = reciprocal_3by2.
inline u64 div_3by2(u64 n2, u64 n1, u64 n0, u64 d1, u64 d0, u64 v) {
  u128 qq = u128(n2) * v;
  qq += (u128(n2) << 64) | n1;
  u64 q = u64(qq >> 64);
  const u64 q0 = u64(qq);
  const u64 r1 = n1 - d1 * q;
  const u128 d = (u128(d1) << 64) | d0;
  u128 r = (u128(r1) << 64) | n0;
  r -= d;
  r -= u128(d0) * q;
  ++q;
  if (u64(r >> 64) >= q0) {
    --q;
    r += d;
  }
  if (r >= d) ++q;
  return q;
}
}  // namespace

namespace {
// The division proper on normalised limbs: u[0..un] (un + 1 limbs, the top
// one the overflow of the normalisation) by d[0..mn) with d's top bit set.
// Leaves the normalised remainder in u[0..mn).
template <u32 MN>
inline void divmod_norm(u64* u, u32 un, const u64* d, u32 mn_dyn, u64 v, u64* q) {
  const u32 mn = MN ? MN : mn_dyn;
  const u64 d1 = d[mn - 1];
  const u64 d0 = mn >= 2 ? d[mn - 2] : 0;
  const u64 v3 = mn >= 2 ? reciprocal_3by2(d1, d0) : 0;
  for (u32 j = un - mn + 1; j-- > 0;) {
    const u32 top = j + mn;  // window u[j .. top]
    const u64 u2 = u[top], u1 = u[top - 1];
    u64 qhat;
    if (mn >= 2) {
      // (u2:u1) <= (d1:d0) here; equality gives the largest digit.
      const u64 u0 = u[top - 2];
      qhat = (u2 == d1 && u1 == d0) ? ~u64(0) : div_3by2(u2, u1, u0, d1, d0, v3);
    } else if (u2 >= d1) {
      qhat = ~u64(0);
    } else {
      u64 r;
      qhat = div_preinv(u2, u1, d1, v, r);
    }
    if (qhat != 0) {
      const u64 borrow = submul_1(u + j, d, mn, qhat);
      bool negative = u[top] < borrow;
      u[top] -= borrow;
      while (negative) {
        // The estimate was too big: add the divisor back (at most twice).
        --qhat;
        u[top] += add_n(u + j, u + j, d, mn);
        negative = u[top] != 0;
      }
    }
    if (q) q[j] = qhat;
  }
}
}  // namespace

mod_ctx::mod_ctx(const u64* m, u32 n) : mn(n) {
  s = __builtin_clzll(m[mn - 1]);
  d.reset(mn);
  if (s) {
    for (u32 i = mn; i-- > 1;) d[i] = (m[i] << s) | (m[i - 1] >> (64 - s));
    d[0] = m[0] << s;
  } else {
    for (u32 i = 0; i < mn; ++i) d[i] = m[i];
  }
  v = reciprocal(d[mn - 1]);
}

void mod_reduce(const mod_ctx& c, u64* a, u32 an, u64* q) {
  const u32 mn = c.mn;
  const unsigned s = c.s;
  an = norm(a, an);
  if (q)
    for (u32 i = 0; an >= mn && i <= an - mn; ++i) q[i] = 0;
  if (an < mn) return;
  // The dividend normalised (one limb longer); on the stack for the sizes
  // of the curve arithmetic.
  constexpr u32 kSmall = 81;
  u64 us[kSmall];
  limbs ul;
  u64* u = us;
  if (an + 1 > kSmall) {
    ul.reset(an + 1);
    u = ul.data();
  }
  if (s) {
    u[an] = a[an - 1] >> (64 - s);
    for (u32 i = an; i-- > 1;) u[i] = (a[i] << s) | (a[i - 1] >> (64 - s));
    u[0] = a[0] << s;
  } else {
    for (u32 i = 0; i < an; ++i) u[i] = a[i];
    u[an] = 0;
  }
  const u64* d = c.d.data();
  // Fixed divisor lengths let the compiler unroll the inner loops.
  switch (mn) {
    case 4: divmod_norm<4>(u, an, d, mn, c.v, q); break;
    case 5: divmod_norm<5>(u, an, d, mn, c.v, q); break;
    case 8: divmod_norm<8>(u, an, d, mn, c.v, q); break;
    case 9: divmod_norm<9>(u, an, d, mn, c.v, q); break;
    case 16: divmod_norm<16>(u, an, d, mn, c.v, q); break;
    default: divmod_norm<0>(u, an, d, mn, c.v, q); break;
  }
  // The remainder is u[0 .. mn) / 2^s.
  if (s) {
    for (u32 i = 0; i + 1 < mn; ++i) a[i] = (u[i] >> s) | (u[i + 1] << (64 - s));
    a[mn - 1] = u[mn - 1] >> s;
  } else {
    for (u32 i = 0; i < mn; ++i) a[i] = u[i];
  }
  for (u32 i = mn; i < an; ++i) a[i] = 0;
  wipe_words(u, an + 1);
}

void divmod(u64* a, u32 an, const u64* m, u32 mn, u64* q) {
  if (norm(a, an) < mn) {
    if (q) q[0] = 0;
    return;
  }
  const mod_ctx c(m, mn);
  mod_reduce(c, a, an, q);
}

}  // namespace lonu

namespace lonu {

u32 add_bytes(u8* x, const u8* y, u32 n) {
  u64 c = 0;
  u32 k = 0;
  for (; k + 8 <= n; k += 8) {
    const u128 s = u128(ld64(x + k)) + ld64(y + k) + c;
    st64(x + k, u64(s));
    c = u64(s >> 64);
  }
  for (; k < n; ++k) {
    const u32 s = u32(x[k]) + y[k] + u32(c);
    x[k] = u8(s);
    c = s >> 8;
  }
  return u32(c);
}

u32 sub_bytes(u8* x, const u8* y, u32 n) {
  u64 br = 0;
  u32 k = 0;
  for (; k + 8 <= n; k += 8) {
    const u64 a = ld64(x + k), b = ld64(y + k);
    const u64 d = a - b - br;
    br = (a < b) || (a == b && br) ? 1 : 0;
    st64(x + k, d);
  }
  for (; k < n; ++k) {
    const s32 d = s32(x[k]) - s32(y[k]) - s32(br);
    x[k] = u8(d);
    br = d < 0 ? 1 : 0;
  }
  return u32(br);
}

}  // namespace lonu
