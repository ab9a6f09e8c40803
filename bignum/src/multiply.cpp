// Products and squares. The values are formed on 64-bit limbs (the results
// are unique); the capacities, scratch numbers and flags end exactly as the
// column- and row-wise definitions leave them.
#include "lonu_internal.h"

using namespace lonu;

namespace {

// (2L + 2) rounded down to a multiple of 4, at least 8, plus 4: the
// accumulator of a squaring of an L-byte number.
u32 square_acc_bytes(u32 L) {
  u32 l2 = (2 * L + 2) & ~u32(3);
  if (l2 < 8) l2 = 8;
  return l2 + 4;
}

// ((La + Lb + 2) rounded down to a multiple of 4) + k.
u32 product_acc_bytes(u32 la, u32 lb, u32 k) { return ((la + lb + 2) & ~u32(3)) + k; }

}  // namespace

namespace lonu {

// r := a * b as limbs; returns the limb count of r (an + bn).
u32 product_limbs(limbs& r, const longnumber& a, const longnumber& b) {
  const u32 an = limbs_for(a.used), bn = limbs_for(b.used);
  limbs la(an), lb(bn);
  load_limbs(la.data(), an, a.buf, a.used);
  if (&a == &b) {
    r.reset(2 * an);
    sqr(r.data(), la.data(), an);
    return 2 * an;
  }
  load_limbs(lb.data(), bn, b.buf, b.used);
  r.reset(an + bn);
  mul(r.data(), la.data(), an, lb.data(), bn);
  return an + bn;
}

// r[0..n) := r mod m (m non-zero, counted); returns the significant limbs.
u32 reduce_limbs(limbs& r, u32 n, const longnumber& m) {
  n = norm(r.data(), n);
  const u32 mn = limbs_for(m.used);
  if (n < mn) return n;
  limbs lm(mn);
  load_limbs(lm.data(), mn, m.buf, m.used);
  if (cmp_n(r.data(), n, lm.data(), mn) < 0) return n;
  divmod(r.data(), n, lm.data(), mn, nullptr);
  return norm(r.data(), mn);
}

// Writes limbs into a number that is zero, as its value (recounted).
void put_limbs(longnumber& x, const limbs& r, u32 n) {
  u32 bytes = n * 8;
  if (bytes > x.capacity) bytes = x.capacity;  // the value fits: only zero limbs are cut
  store_limbs(x.buf, bytes, r.data());
  x.counted = 0;
  x.setsize(false);
}

// Makes x the value held in the limbs, as a copy from a counted number of
// capacity src_cap would.
int assign_limbs(longnumber& x, const limbs& r, u32 n, u32 src_cap) {
  n = norm(r.data(), n);
  u8 tmp[8 * limbs::kInline];
  std::vector<u8> big;
  u8* p = tmp;
  if (n > limbs::kInline) {
    big.assign(size_t(n) * 8, 0);
    p = big.data();
  }
  store_limbs(p, n * 8, r.data());
  u32 bytes = n * 8;
  while (bytes > 0 && p[bytes - 1] == 0) --bytes;
  const int ok = x.assign_bytes(p, bytes, src_cap);
  wipe_bytes(p, size_t(n) * 8);
  return ok;
}

bool refuse_zero_modulus(longnumber& m) {
  m.setsize(false);
  if (m.used != 0) return false;
  say("Division by 0 in lonumod");
  return true;
}

}  // namespace lonu

int longnumber::multself(longnumber& b) {
  setsize(false);
  b.setsize(false);
  if (capacity < used + 4 && !resize(used + 4, false)) return -1;
  if (b.capacity < b.used + 4) b.resize(b.used + 4, false);
  const u32 acc = product_acc_bytes(used, b.used, 4);
  if (capacity < acc && !resize(acc, false)) {
    say("ERROR");
    return -1;
  }
  limbs r;
  const u32 n = (used + b.used == 0) ? 0 : product_limbs(r, *this, b);
  if (n == 0) r.reset(1);
  assign_limbs(*this, r, n ? n : 1, acc);
  return 0;
}

int longnumber::multnum_lb(longnumber& b) {
  setsize(false);
  b.setsize(false);
  const u32 acc = product_acc_bytes(used, b.used, 4);
  if (capacity < acc && !resize(acc, false)) {
    say("ERROR");
    return -1;
  }
  limbs r;
  const u32 n = (used + b.used == 0) ? 0 : product_limbs(r, *this, b);
  if (n == 0) r.reset(1);
  assign_limbs(*this, r, n ? n : 1, acc);
  return 0;
}

// The two squarings share one body: x := x^2 mod m through the accumulator
// (the caller's scratch, or a temporary of the accumulator size).
static int square_mod(longnumber& x, longnumber& m, longnumber* scratch) {
  if (refuse_zero_modulus(m)) return -1;
  x.setsize(false);
  const u32 acc = square_acc_bytes(x.used);
  limbs r;
  const u32 n = x.used ? product_limbs(r, x, x) : 0;
  if (n == 0) r.reset(1);
  const u32 rn = n ? reduce_limbs(r, n, m) : 0;
  if (scratch != nullptr) {
    scratch->setzero();
    if (scratch->capacity < acc && !scratch->resize(acc, false)) {
      say("ERROR");
      return -1;
    }
    put_limbs(*scratch, r, rn);
    x.copy(*scratch, false);
    return 0;
  }
  assign_limbs(x, r, rn ? rn : 1, acc);
  return 0;
}

int longnumber::multnum(longnumber& m, longnumber* scratch) { return square_mod(*this, m, scratch); }

int longnumber::quadnum(longnumber& m, longnumber* scratch) { return square_mod(*this, m, scratch); }

int longnumber::mult_bits(longnumber& b) {
  setsize(false);
  b.setsize(false);
  longnumber t(8), a(8);
  t.set_int(0);
  a.set_int(0);
  a.resize(b.used + used + 2, false);
  if (b.used == 0 || compare(t) == 0) {
    setzero();
    return 0;
  }
  t.copy(*this, false);
  const s32 n = b.bitlength();
  if (n == 0) return 0;
  for (s32 i = 0; i <= n; ++i) {
    if (b.getbit(u32(i))) a.addnum(t, 1);
    t.shl1();
  }
  copy(a, false);
  return n + 1;
}
