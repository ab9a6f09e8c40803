/*
 * Moves values between longnumber byte buffers and little-endian limb arrays, and does the
 * division, modular inversion and signed-digit recoding that work on those arrays. Numbers come in
 * through load_number or load_mod, are worked on as plain limbs, and go back through store_number.
 * Lengths of source numbers come from sig_bytes, which writes nothing to them, while the writers
 * zero the bytes above the value before they recount. load_mod leaves the long division to rem,
 * and inv_mod_odd works in scratch that its caller supplies.
 */
#include "limbs.h"

#include <memory>
#include <vector>

#include "common/bytes.h"
#include "common/secure_mem.h"

namespace ecc_internal {

u32 sig_bytes(const longnumber& x) {
  if (x.buf == nullptr) return 0;
  // A current count is taken as it stands. Otherwise the scan starts at the capacity, so stale
  // non-zero bytes above the value would be counted as part of it: 05 01 00 00 gives 2.
  if (x.counted) return x.used;
  u32 i = x.capacity;
  while (i > 0 && x.buf[i - 1] == 0) --i;
  return i;
}

namespace {
constexpr std::size_t kBurnBytes = 4096;  // more than the deepest product's frames
}

// Inlined, the array would join the caller's own frame and miss the stack that finished calls have
// used, hence noinline.
__attribute__((noinline)) void burn_stack() {
  unsigned char scratch[kBurnBytes];
  secure_wipe(scratch, sizeof scratch);
  // The empty asm makes the compiler assume the buffer is read, so the wipe cannot be dropped as a
  // dead store.
  __asm__ __volatile__("" : : "r"(scratch) : "memory");
}

bool same_number(const longnumber& a, const longnumber& b) {
  const u32 la = sig_bytes(a);
  if (la != sig_bytes(b)) return false;
  // Two zeros are equal whatever their buffers; testing the length first keeps a null buf out of
  // memcmp.
  return la == 0 || std::memcmp(a.buf, b.buf, la) == 0;
}

void load_number(u64* dst, u32 n, const longnumber& x) {
  const u32 bytes = sig_bytes(x);
  const u32 whole = limbs_for_bytes(bytes);
  // The class keeps at least 8 zero bytes behind the capacity, and zeros
  // between the value and the capacity, so whole-word loads are safe.
  for (u32 i = 0; i < whole && i < n; ++i) dst[i] = load_le64(x.buf + 8 * i);
  for (u32 i = whole; i < n; ++i) dst[i] = 0;
}

bool store_number(longnumber& x, const u64* v, u32 n, u32 min_cap) {
  n = norm(v, n);
  // norm has removed the zero limbs, and the loop now removes zero bytes of the top one: a single
  // limb 0x1234 goes from 8 to 2.
  u32 vb = 8 * n;
  while (vb > 0 && ((v[(vb - 1) / 8] >> (8 * ((vb - 1) % 8))) & 0xFF) == 0) --vb;
  const u32 need = vb > min_cap ? vb : min_cap;
  if (x.capacity < need && !x.resize(need, false)) return false;
  for (u32 i = 0; i < vb; ++i) x.buf[i] = u8(v[i / 8] >> (8 * (i % 8)));
  if (x.capacity > vb) std::memset(x.buf + vb, 0, x.capacity - vb);
  x.setsize(true);
  return true;
}

bool copy_number(longnumber& dst, const longnumber& src) {
  if (&dst == &src) return true;
  const u32 bytes = sig_bytes(src);
  if (dst.capacity < bytes && !dst.resize(src.capacity, false)) return false;
  if (bytes > 0) std::memcpy(dst.buf, src.buf, bytes);
  if (dst.capacity > bytes) std::memset(dst.buf + bytes, 0, dst.capacity - bytes);
  dst.free_redtab();
  dst.setsize(true);
  return true;
}

// x := v mod p for a number of any length (x has n limbs).
void load_mod(u64* x, const longnumber& v, const u64* p, u32 n) {
  const u32 l = sig_limbs(v);
  if (l <= n) {
    load_number(x, n, v);
    // A value no wider than p may still reach or exceed it; v = p must give 0.
    if (cmp(x, p, n) >= 0) {
      std::vector<u64> t(x, x + n);
      rem(x, t.data(), n, p, n);
    }
    return;
  }
  std::vector<u64> t(l);
  load_number(t.data(), l, v);
  rem(x, t.data(), l, p, n);
}

namespace {

// Stack space for small divisions; larger ones take the heap.
constexpr u32 kStackLimbs = 160;

// Uninitialised limbs. p_ may point into the object's own stack_, so a buffer has to stay where it
// was built: moving it would leave p_ aimed at the old object.
class limb_buffer {
public:
  explicit limb_buffer(u32 n) {
    if (n > kStackLimbs) {
      heap_.reset(new u64[n]);
      p_ = heap_.get();
    } else {
      p_ = stack_;
    }
  }
  u64* data() { return p_; }

private:
  u64 stack_[kStackLimbs];
  std::unique_ptr<u64[]> heap_;
  u64* p_;
};

}  // namespace

void rem(u64* r, const u64* a, u32 an, const u64* m, u32 mn) {
  an = norm(a, an);
  // A dividend below the modulus is its own remainder. Leaving here also guarantees an >= mn,
  // which the count of quotient steps below relies on.
  if (an < mn || (an == mn && cmp(a, m, mn) < 0)) {
    for (u32 i = 0; i < mn; ++i) r[i] = i < an ? a[i] : 0;
    return;
  }
  // One limb needs its own path because the estimate below reads vn[mn - 2]. Since rr stays below
  // m[0], rr << 64 always fits in 128 bits.
  if (mn == 1) {
    u128 rr = 0;
    for (u32 i = an; i-- > 0;) rr = ((rr << 64) | a[i]) % m[0];
    r[0] = u64(rr);
    return;
  }
  // Knuth's algorithm D on normalised operands.
  limb_buffer buf(mn + an + 1);
  u64* vn = buf.data();
  u64* un = vn + mn;
  const int s = __builtin_clzll(m[mn - 1]);
  // Shifting by s sets the divisor's top bit, which keeps the quotient estimates close. Zero is
  // handled apart because a shift by 64 - s would then be undefined.
  if (s == 0) {
    for (u32 i = 0; i < mn; ++i) vn[i] = m[i];
    for (u32 i = 0; i < an; ++i) un[i] = a[i];
    un[an] = 0;
  } else {
    for (u32 i = mn - 1; i > 0; --i) vn[i] = (m[i] << s) | (m[i - 1] >> (64 - s));
    vn[0] = m[0] << s;
    un[an] = a[an - 1] >> (64 - s);
    for (u32 i = an - 1; i > 0; --i) un[i] = (a[i] << s) | (a[i - 1] >> (64 - s));
    un[0] = a[0] << s;
  }
  const u64 vtop = vn[mn - 1];
  const u64 vnext = vn[mn - 2];
  for (u32 j = an - mn + 1; j-- > 0;) {
    const u128 num = (u128(un[j + mn]) << 64) | un[j + mn - 1];
    u128 qhat = num / vtop;
    u128 rhat = num - qhat * vtop;
    // The second divisor limb corrects the estimate. The overflow test must come first, so that
    // the product is formed only when qhat fits in 64 bits; once rhat passes 64 bits the
    // comparison can no longer succeed.
    while ((qhat >> 64) != 0 || qhat * vnext > ((rhat << 64) | un[j + mn - 2])) {
      --qhat;
      rhat += vtop;
      if ((rhat >> 64) != 0) break;
    }
    u64 borrow = 0;
    u64 carry = 0;
    for (u32 i = 0; i < mn; ++i) {
      const u128 p = qhat * vn[i] + carry;
      carry = u64(p >> 64);
      const u128 t = u128(un[i + j]) - u64(p) - borrow;
      un[i + j] = u64(t);
      // A negative difference wraps in 128 bits, so bit 64 is the borrow: 0 - 1 leaves all ones
      // and a borrow of 1.
      borrow = u64(t >> 64) & 1;
    }
    const u128 t = u128(un[j + mn]) - carry - borrow;
    un[j + mn] = u64(t);
    if ((u64(t >> 64) & 1) != 0) {
      // The estimate was one too large: add the divisor back.
      u64 c = 0;
      for (u32 i = 0; i < mn; ++i) {
        const u128 z = u128(un[i + j]) + vn[i] + c;
        un[i + j] = u64(z);
        c = u64(z >> 64);
      }
      // This carry cancels the borrow just found, and the top limb wraps back to zero.
      un[j + mn] += c;
    }
  }
  // The remainder is scaled by 2^s like the operands, so it is shifted back: (7 << s) mod (3 << s)
  // is 1 << s.
  if (s == 0) {
    for (u32 i = 0; i < mn; ++i) r[i] = un[i];
  } else {
    for (u32 i = 0; i < mn - 1; ++i) r[i] = (un[i] >> s) | (un[i + 1] << (64 - s));
    r[mn - 1] = un[mn - 1] >> s;
  }
}

namespace {

inline void shr1(u64* a, u32 n, u64 top) {
  for (u32 i = 0; i + 1 < n; ++i) a[i] = (a[i] >> 1) | (a[i + 1] << 63);
  a[n - 1] = (a[n - 1] >> 1) | (top << 63);
}

inline bool is_one(const u64* a, u32 n) {
  if (a[0] != 1) return false;
  for (u32 i = 1; i < n; ++i)
    if (a[i] != 0) return false;
  return true;
}

// x := x / 2 mod p (p odd).
inline void half_mod(u64* x, const u64* p, u32 n) {
  // Adding the odd p makes an odd x even without changing its residue, and the carry returns as
  // the top bit. With p = 7, 3 becomes 10 / 2 = 5.
  if (x[0] & 1) {
    const u64 c = add_n(x, x, p, n);
    shr1(x, n, c);
  } else {
    shr1(x, n, 0);
  }
}

inline void sub_mod(u64* x, const u64* y, const u64* p, u32 n) {
  if (sub_n(x, x, y, n)) add_n(x, x, p, n);
}

}  // namespace

// Keeps x1·a = u and x2·a = v modulo p, so whichever of u and v reaches 1 has the inverse beside
// it. For a = 3, p = 7, v goes 7, 4, 2, 1 while x2 goes 0, 6, 3, 5, and 3·5 = 15 = 1 mod 7.
bool inv_mod_odd(u64* out, const u64* a, const u64* p, u32 n, u64* scratch) {
  if (is_zero(a, n)) return false;
  u64* u = scratch;
  u64* v = u + n;
  u64* x1 = v + n;
  u64* x2 = x1 + n;
  for (u32 i = 0; i < n; ++i) {
    u[i] = a[i];
    v[i] = p[i];
    x1[i] = 0;
    x2[i] = 0;
  }
  x1[0] = 1;
  while (!is_one(u, n) && !is_one(v, n)) {
    // Halving ends only because u is not zero, which the entry test and the zero test after each
    // subtraction ensure.
    while ((u[0] & 1) == 0) {
      shr1(u, n, 0);
      half_mod(x1, p, n);
    }
    while ((v[0] & 1) == 0) {
      shr1(v, n, 0);
      half_mod(x2, p, n);
    }
    if (cmp(u, v, n) >= 0) {
      sub_n(u, u, v, n);
      sub_mod(x1, x2, p, n);
      // Zero means u and v met at a common divisor above 1, as with a = 3, p = 9, so there is no
      // inverse.
      if (is_zero(u, n)) return false;
    } else {
      sub_n(v, v, u, n);
      sub_mod(x2, x1, p, n);
      if (is_zero(v, n)) return false;
    }
  }
  const u64* res = is_one(u, n) ? x1 : x2;
  for (u32 i = 0; i < n; ++i) out[i] = res[i];
  return true;
}

// For k = 7, h = 21: plus becomes 8 and minus 1, and the result is 3, the index of the top digit
// in 8 - 1.
int naf_masks(const u64* k, u32 kn, u64* plus, u64* minus) {
  // With h = 3k, digit i is +1 where bit i+1 of h is set and of k clear,
  // and -1 where it is the other way round.
  const u32 n = kn + 1;
  u64 prev = 0;
  u64 c = 0;
  for (u32 i = 0; i < n; ++i) {
    const u64 ki = i < kn ? k[i] : 0;
    const u64 k2 = (ki << 1) | (prev >> 63);
    prev = ki;
    const u128 z = u128(ki) + k2 + c;
    plus[i] = u64(z);  // h, overwritten below
    c = u64(z >> 64);
  }
  // plus still holds h here. Each round reads limb i + 1 before a later round overwrites it, so
  // the masks must be built upwards.
  u64 hp = plus[0] & ~k[0];
  u64 hm = ~plus[0] & k[0];
  for (u32 i = 0; i < n; ++i) {
    const u64 ki1 = i + 1 < kn ? k[i + 1] : 0;
    const u64 h1 = i + 1 < n ? plus[i + 1] : 0;
    const u64 np = h1 & ~ki1;
    const u64 nm = ~h1 & ki1;
    plus[i] = (hp >> 1) | (np << 63);
    minus[i] = (hm >> 1) | (nm << 63);
    hp = np;
    hm = nm;
  }
  const int tp = top_bit_index(plus, n);
  const int tm = top_bit_index(minus, n);
  return tp > tm ? tp : tm;
}

}  // namespace ecc_internal
