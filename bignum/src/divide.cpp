// Division and reduction. All five reductions give the same residue; their
// results (counts, flags) and capacities are those of their definitions.
#include "lonu_internal.h"

using namespace lonu;

namespace lonu {

// Replaces x by x mod m and stores the quotient limbs in q if given. The used counts must be
// current and m nonzero, because mod_ctx counts the leading zeros of its top limb.
void mod_in_place(longnumber& x, const longnumber& m, limbs* q) {
  const u32 xn = limbs_for(x.used), mn = limbs_for(m.used);
  limbs a(xn), lm(mn);
  load_limbs(a.data(), xn, x.buf, x.used);
  load_limbs(lm.data(), mn, m.buf, m.used);
  if (q != nullptr) q->reset(xn >= mn ? xn - mn + 1 : 1);
  divmod(a.data(), xn, lm.data(), mn, q ? q->data() : nullptr);
  const u32 rn = norm(a.data(), std::min(xn, mn));
  const u32 old_used = x.used;
  std::memset(x.buf, 0, old_used);
  // The remainder is never longer than the old value, so cutting at old_used loses only zeros: a
  // 5-byte x with a one-limb remainder gets 5 bytes, not 8.
  store_limbs(x.buf, std::min(rn * 8, old_used), a.data());
  x.recount_from(rn ? 8 * std::min(rn * 8, old_used) - 1 : 0);
}

}  // namespace lonu

// Subtracts m at most once, so the result is fully reduced only if the value was below 2m: with m
// = 7, 9 becomes 2 but 15 becomes 8.
int longnumber::cheapmod(longnumber& m) {
  const int c = compare(m);
  if (c == 0) {
    setzero();
    return 1;
  }
  if (c < 0) return 0;
  const int ok = m.has_redtab ? subtr_rare(m, 0) : subtrnum_q(m, 0, true);
  if (!ok) {
    say("cheapmod_alarm!");
    return 0;
  }
  setsize(false);
  return 1;
}

// Returns -1 for a refused modulus, 0 if the value was already smaller, and 1 after a reduction,
// including one to zero.
int longnumber::lonumod(longnumber& m) {
  if (refuse_zero_modulus(m)) return -1;
  if (compare(m) < 0) return 0;
  mod_in_place(*this, m, nullptr);
  return 1;
}

// Leaves the quotient here and the remainder in rest, which must be a different number as it is
// cleared at once. Returns 0 for a zero quotient, 1 for a nonzero one and -1 for a zero divisor.
int longnumber::divnum_qqq_e(longnumber& m, longnumber& rest) {
  rest.setzero();
  m.setsize(false);
  if (m.used == 0) {
    throw_say("ERROR!\ndivision by zero in divnum_qqq_e", 1);
    return -1;
  }
  // Dividing by 1 leaves the value as the quotient, and rest is already zero.
  if (m.used == 1 && m.buf[0] == 1) return 1;
  const int c = compare(m);
  if (c < 0) {
    rest.copy(*this, false);
    setzero();
    return 0;
  }
  if (c == 0) {
    set_int(1);
    return 1;
  }
  rest.ensure_capacity(used + 2);
  limbs q;
  mod_in_place(*this, m, &q);
  // The quotient is gathered in rest by additions at and above its (empty)
  // top, so it ends uncounted.
  const u32 qb = std::min(q.size() * 8, rest.capacity);
  store_limbs(rest.buf, qb, q.data());
  rest.counted = 0;
  // Until here this number holds the remainder and rest the quotient. For 17 / 5 they are 2 and 3,
  // and the swap puts them in their places.
  swap_lonu(rest);
  return 1;
}

// Returns 1 only when the long division ran; a value cleared because it equals m, or because m is
// 1, returns 0.
int longnumber::lonumodulo_qqq(longnumber& m) {
  m.setsize(false);
  setsize(false);
  const int c = compare(m);
  if (c < 0) return 0;
  if (c == 0) {
    set_int(0);
    return 0;
  }
  if (m.topbit == 0) {
    set_int(0);
    return 0;
  }
  if (m.used == 0) {
    say("Division by 0 in lonumodulo_qqq");
    set_int(0);
    return -1;
  }
  mod_in_place(*this, m, nullptr);
  return 1;
}

// Returns the number of one bits in the quotient: 100 modulo 7 has quotient 14, binary 1110, so it
// returns 3. The shortcuts for a value equal to m and for m = 1 return 0.
int longnumber::lonumodulo_q(longnumber& m) {
  m.setsize(true);
  setsize(true);
  const int c = compare(m);
  if (c < 0) return 0;
  if (c == 0) {
    set_int(0);
    return 0;
  }
  if (m.topbit == 0) {
    set_int(0);
    return 0;
  }
  if (m.used == 0) {
    say("Division by 0 in lonumodulo_qqq");
    set_int(0);
    return -1;
  }
  const u32 used0 = used;
  limbs q;
  mod_in_place(*this, m, &q);
  // One subtraction per quotient bit. The first subtraction raises x's
  // capacity unless it clears x at once (x = m * 2^k).
  int count = 0;
  for (u32 i = 0; i < q.size(); ++i) count += __builtin_popcountll(q[i]);
  const bool exact_power = used == 0 && count == 1;
  // Rounds the old length down to a multiple of 4 and adds 5: 10 bytes give 13.
  const u32 need = (used0 / 4) * 4 + 5;
  if (!exact_power && capacity < need) resize(need, false);
  return count;
}

// Puts the part above m's length into out and returns the difference of the bit lengths. Equal
// lengths give 0, and a longer m gives -1; out is zero in both cases.
int longnumber::overnum(longnumber& m, longnumber& out) {
  const s32 a = m.bitlength(), b = bitlength();
  if (a == b) {
    out.set_int(0);
    return 0;
  }
  if (u32(a) > u32(b)) {
    out.set_int(0);
    say("wrong use of overnum");
    return -1;
  }
  out.copy(*this, false);
  out.shift_bits(-(a + 1));
  return b - a;
}
