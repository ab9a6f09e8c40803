// Further modular and plain products that the program itself does not use: signed-digit
// double-and-add, lazy reduction, 16-bit signed digits, gap shifts,
// Karatsuba and shift-and-add.
#include "lonu_internal.h"

using namespace lonu;

namespace {

// x := (plus_sum - minus_sum) mod m
void finish_signed(longnumber& x, longnumber& sp, longnumber& sm, longnumber& m) {
  x.copy(sp, false);
  x.submod(sm, m);
}

}  // namespace

// Computes x * b mod m. reduce = 1 also replaces b by its remainder; otherwise both must come in
// reduced. The main loop returns its number of rounds, and a zero operand or b = 1 gives 0.
int longnumber::multnum_qqq(longnumber& b, longnumber& m, u8 reduce) {
  if (reduce == 1) {
    lonumodulo_qqq(m);
    b.lonumodulo_qqq(m);
  }
  setsize(false);
  b.setsize(false);
  if (used == 0 || b.used == 0) {
    setzero();
    return 0;
  }
  if (b.topbit == 0) return 0;
  if (b.topbit < 16) return mulmod_bits(b, m, 1);
  longnumber plus(8), minus(8), A(8), sp(8), sm(8);
  // b = plus - minus. For 15 = 16 - 1, sm collects x and sp collects 16x, two additions in place
  // of four.
  b.naf_split(plus, minus);
  const s32 top = std::max(plus.bitlength(), minus.bitlength());
  if (top < 0) {
    throw_say("Error in multnum_qqq()", 10);
    return -1;
  }
  // In round i, A is x * 2^i mod m. With A and the sums below m, an addition or a doubling stays
  // below 2m, which is what cheapmod has to handle.
  A.copy(*this, false);
  for (s32 i = 0; i <= top; ++i) {
    if (plus.getbit(u32(i))) {
      sp.addnum(A, 1);
      sp.cheapmod(m);
    }
    if (minus.getbit(u32(i))) {
      sm.addnum(A, 1);
      sm.cheapmod(m);
    }
    if (i < top) {
      A.shl1();
      A.cheapmod(m);
    }
  }
  finish_signed(*this, sp, sm, m);
  return top + 1;
}

int longnumber::multnum_qqqq(longnumber& b, longnumber& m, u8 reduce) {
  if (reduce == 1) {
    lonumod(m);
    b.lonumod(m);
  }
  setsize(false);
  b.setsize(false);
  if (used == 0 || b.used == 0) {
    setzero();
    return 0;
  }
  if (b.topbit == 0) return 0;
  if (b.topbit < 16) return mulmod_bits(b, m, 1);
  longnumber plus(8), minus(8), A(8), sp(8), sm(8);
  b.naf_split(plus, minus);
  const s32 top = std::max(plus.bitlength(), minus.bitlength());
  if (top < 0) {
    throw_say("Error in multnum_qqqq()", 10);
    return -1;
  }
  A.copy(*this, false);
  for (s32 i = 0; i <= top; ++i) {
    if (plus.getbit(u32(i))) sp.addnum(A, 1);
    if (minus.getbit(u32(i))) sm.addnum(A, 1);
    // Between reductions a sum takes at most 64 values below m, so it grows by less than 64m, or
    // six bits.
    if (i % 64 == 63) {
      if (sp.subtr_top_aligned(m) == 0) throw_say("error in lazy_reduce(1)", 3);
      if (sm.subtr_top_aligned(m) == 0) throw_say("error in lazy_reduce(2)", 3);
    }
    if (i < top) {
      A.shl1();
      A.cheapmod(m);
    }
  }
  // The sums may still be well above m here, and the final subtraction expects them reduced.
  sp.lonumod(m);
  sm.lonumod(m);
  finish_signed(*this, sp, sm, m);
  return top + 1;
}

int longnumber::multnum_qqq_f(longnumber& b, longnumber& m, u8 reduce) {
  if (reduce == 1) {
    lonumod(m);
    b.lonumod(m);
  }
  setsize(false);
  b.setsize(false);
  if (used == 0 || b.used == 0) {
    setzero();
    return 0;
  }
  if (b.topbit == 0) return 0;
  if (b.topbit < 16) return mulmod_bits(b, m, 1);
  longnumber plus(8), minus(8), A(m.used + 4), sp(m.used + 6), sm(m.used + 6);
  b.naf_split(plus, minus);
  plus.setsize(false);
  minus.setsize(false);
  if (plus.used == 0 && minus.used == 0) {
    throw_say("Error in multnum_qqq_f()", 10);
    return -1;
  }
  A.copy(*this, false);
  const u32 len = std::max(plus.used, minus.used);
  u32 pos = 0;
  for (; pos < len; pos += 2) {
    // Two bytes form one digit, low byte first: 34 12 is 0x1234. A then moves up by 256^2 to match
    // the next digit.
    const u16 cp = u16(plus.buf[pos] | (pos + 1 < plus.capacity ? plus.buf[pos + 1] << 8 : 0));
    const u16 cm = u16(minus.buf[pos] | (pos + 1 < minus.capacity ? minus.buf[pos + 1] << 8 : 0));
    if (cp) sp.addnum_om(A, 0, cp, 1);
    if (cm) sm.addnum_om(A, 0, cm, 1);
    A.shift_bytes(2);
    A.lonumod(m);
  }
  sp.lonumod(m);
  sm.lonumod(m);
  finish_signed(*this, sp, sm, m);
  return s32(pos);
}

// Both operands are reduced in place, b included. A skips from one set bit to the next: b = 25 has
// bits 0, 3 and 4, so A is shifted by 3, then 1, and S becomes x + 8x + 16x.
int longnumber::mulmod_gaps(longnumber& b, longnumber& m) {
  lonumodulo_q(m);
  b.lonumodulo_q(m);
  setsize(false);
  b.setsize(false);
  if (used == 0 || b.used == 0) {
    setzero();
    return 0;
  }
  if (b.topbit == 0) return 0;
  longnumber A(8), S(8);
  A.copy(*this, false);
  s32 prev = 0;
  for (s32 i = 0; i <= b.topbit; ++i) {
    if (!b.getbit(u32(i))) continue;
    const s32 gap = i - prev;
    if (gap > 0) {
      A.shift_bits(gap);
      // One doubling of a value below m stays below 2m; longer shifts need the full reduction.
      if (gap == 1)
        A.cheapmod(m);
      else
        A.lonumodulo_q(m);
    }
    prev = i;
    S.addnum(A, 1);
    S.lonumodulo_q(m);
  }
  copy(S, false);
  return b.topbit + 1;
}

int longnumber::quadmodul_qqqq(longnumber& m, u8 reduce) {
  int r = 0;
  if (reduce == 1) r = lonumodulo_qqq(m);
  // The copy serves as multiplier while x receives the result. The call passes reduce = 0, as x
  // was reduced above or by the caller.
  longnumber t(8);
  t.copy(*this, false);
  if (multnum_qqq(t, m, 0) == -1) {
    say("Error1 in quadmodul_qqqq");
    return -1;
  }
  return r;
}

int longnumber::quadmodul_qq(longnumber& m) {
  lonumodulo_q(m);
  longnumber t(8);
  t.copy(*this, false);
  if (mulmod_gaps(t, m) == -1) {
    say("Error1 in quadmodul_qq");
    return -1;
  }
  return 0;
}

int longnumber::mult_karatsuba(longnumber& b, u32 threshold) {
  setsize(false);
  b.setsize(false);
  const u32 la = used, lb = b.used;
  const u32 n = std::max(la, lb) / 2;
  // Short operands, and one shorter than the split, go to the plain product.
  if (la < threshold || lb < threshold || la <= n || lb <= n || n == 0) return multself(b);
  // Three half-size products replace four. With n = 1, 0x0203 * 0x0405 gives z0 = 15, z2 = 8 and
  // z1 = 5 * 9 - 15 - 8 = 22, which is 3 * 4 + 2 * 5.
  longnumber a0(8), a1(8), b0(8), b1(8), z0(8), z1(8), z2(8), t(8);
  a0.set_bytes(buf, s32(n));
  a1.set_bytes(buf + n, s32(la - n));
  b0.set_bytes(b.buf, s32(n));
  b1.set_bytes(b.buf + n, s32(lb - n));
  z0.copy(a0, false);
  // Deeper levels use 64 whatever threshold the caller chose.
  z0.mult_karatsuba(b0, 64);
  z2.copy(a1, false);
  z2.mult_karatsuba(b1, 64);
  z1.copy(a0, false);
  z1.addnum(a1, 1);
  t.copy(b0, false);
  t.addnum(b1, 1);
  z1.mult_karatsuba(t, 64);
  z1.subtrnum_q(z0, 0, true);
  z1.subtrnum_q(z2, 0, true);
  const u32 need = la + lb + 4;
  if (capacity < need && !resize(need, false)) {
    say("ERROR");
    return -1;
  }
  copy(z0, false);
  // copy may have cut the capacity down to that of z0, so the room for the upper parts is
  // restored.
  if (capacity < need) resize(need, false);
  addnum_om(z1, n, 1, 1);
  addnum_om(z2, 2 * n, 1, 1);
  setsize(false);
  return 0;
}

int longnumber::mult_gaps(longnumber& b) {
  setsize(false);
  b.setsize(false);
  if (used == 0 || b.used == 0) {
    setzero();
    return 0;
  }
  if (b.topbit == 0) return 0;
  // Nothing is reduced here, so S gets room for the full product and A grows with the shifts.
  longnumber A(8), S(used + b.used + 2);
  A.copy(*this, false);
  s32 prev = 0;
  for (s32 i = 0; i <= b.topbit; ++i) {
    if (!b.getbit(u32(i))) continue;
    if (i > prev) A.shift_bits(i - prev);
    prev = i;
    S.addnum(A, 1);
  }
  copy(S, false);
  return b.topbit + 1;
}
