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
// The reciprocal of a normalised divisor limb d (top bit set):
// floor((2^128 - 1) / d) - 2^64.
inline u64 reciprocal(u64 d) { return u64(~u128(0) / d - (u128(1) << 64)); }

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
}  // namespace

void divmod(u64* a, u32 an, const u64* m, u32 mn, u64* q) {
  an = norm(a, an);
  if (q)
    for (u32 i = 0; an >= mn && i <= an - mn; ++i) q[i] = 0;
  if (an < mn) return;
  const unsigned s = __builtin_clzll(m[mn - 1]);
  // Limb i of a * 2^s and of m * 2^s (implicit normalisation: nothing is
  // shifted in memory).
  auto nl = [s](const u64* x, u32 n, s32 i) -> u64 {
    const u64 hi = (i >= 0 && u32(i) < n) ? x[i] : 0;
    if (!s) return hi;
    const u64 lo = (i >= 1 && u32(i - 1) < n) ? x[i - 1] : 0;
    return (hi << s) | (lo >> (64 - s));
  };
  const u64 d1 = nl(m, mn, s32(mn) - 1);
  const u64 d0 = nl(m, mn, s32(mn) - 2);
  const u64 v = reciprocal(d1);
  for (u32 j = an - mn + 1; j-- > 0;) {
    const u32 top = j + mn;  // the window a[j .. top], top limb possibly beyond an
    const u64 u2 = nl(a, an, s32(top));
    const u64 u1 = nl(a, an, s32(top) - 1);
    const u64 u0 = nl(a, an, s32(top) - 2);
    u64 qhat;
    if (u2 >= d1) {
      qhat = ~u64(0);
    } else {
      u64 r;
      qhat = div_preinv(u2, u1, d1, v, r);
      // Refine with the second divisor limb: qhat is then at most one too big.
      while (mn >= 2 && u128(qhat) * d0 > ((u128(r) << 64) | u0)) {
        --qhat;
        const u64 nr = r + d1;
        if (nr < r) break;
        r = nr;
      }
    }
    if (qhat == 0) continue;
    const u64 borrow = submul_1(a + j, m, mn, qhat);
    __int128 t = __int128(top < an ? a[top] : 0) - __int128(borrow);
    while (t < 0) {
      --qhat;
      t += __int128(add_n(a + j, a + j, m, mn));
    }
    if (top < an) a[top] = u64(t);
    if (q) q[j] = qhat;
  }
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
