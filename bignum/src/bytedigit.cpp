// Byte-digit arithmetic: the schoolbook byte product, the division with
// quotient digits from the top bytes, and the square and power built on them.
#include <wx/ffile.h>

#include "lonu_internal.h"

using namespace lonu;

// Adds one byte at buffer[start] and carries upward, stopping as soon as the carry dies out.
// Adding 1 at index 0 to FF FF 02 gives 00 00 03. The result is 0 if a carry is left over at
// length, otherwise 1.
int longnumber::sqeeze(u8 digit, u8* buffer, u32 start, u32 length) {
  u32 carry = digit;
  for (u32 i = start; carry != 0 && i < length; ++i) {
    const u32 s = u32(buffer[i]) + carry;
    buffer[i] = u8(s);
    carry = s >> 8;
  }
  if (carry != 0) {
    say("ERROR in sqeeze");
    return 0;
  }
  return 1;
}

// Multiplies this number by y in place, returning 0 on success and -1 if the buffer cannot grow. A
// product never needs more than used + y.used bytes, so L is enough room.
int longnumber::squeeze(longnumber& y) {
  y.setsize(false);
  setsize(false);
  const u32 L = used + y.used;
  if (capacity < L && !resize(L, true)) {
    say("ERROR");
    return -1;
  }
  limbs r;
  // The product goes into separate limbs because both operands are still needed while it forms;
  // the buffer is cleared only afterwards. A zero operand skips the multiplication and leaves just
  // the cleared bytes.
  const u32 n = (used && y.used) ? product_limbs(r, *this, y) : 0;
  if (n == 0) r.reset(1);
  if (L > 0) {
    std::memset(buf, 0, L);
    // Whole limbs can reach past L: 3 bytes times 3 bytes fill one limb of 8 bytes, of which 6 are
    // stored. The bytes cut off are zero.
    store_limbs(buf, std::min(n * 8, L), r.data());
  }
  counted = 0;
  return 0;
}

// Leaves the remainder in this number and drops the quotient. Returns -1 for a zero divisor, 0 if
// the value was already below m, and 1 if it changed.
int longnumber::divnum(longnumber& m) {
  m.setsize(false);
  setsize(false);
  if (m.used == 0) {
    say("div by 0 rejected");
    return -1;
  }
  const int c = compare(m);
  if (c == 0) {
    setzero();
    return 1;
  }
  if (c < 0) return 0;
  mod_in_place(*this, m, nullptr);
  free_redtab();  // x takes the remainder by a copy, which drops tables
  return 1;
}

int longnumber::lonumodulo(longnumber& m) { return divnum(m); }

// Reducing before squaring keeps the square within twice the length of m. For a nonzero m the
// result counts how many of the two reductions changed the value, 0 to 2; -1 reports a failed
// square.
int longnumber::quadmodul(longnumber& m) {
  const int r1 = divnum(m);
  longnumber t(capacity ? capacity : 8, secure_);
  t.copy(*this, false);
  if (squeeze(t) == -1) {
    say("Error1 in quadmodul");
    return -1;
  }
  const int r2 = divnum(m);
  return r1 + r2;
}

// Binary power from the lowest exponent bit up, with the result left in this number. Because the
// exponent is shortened modulo m - 1, m has to be prime.
int longnumber::powmod_q(longnumber& e, longnumber& m) {
  const u32 sc = 2 * m.capacity;
  longnumber R(sc ? sc : 8, secure_), B(sc ? sc : 8, secure_), E(8, secure_);
  e.setsize(false);
  if (e.used == 0) {
    set_int(1);
    return 0;
  }
  if (divnum(m) == -1) return -1;
  E.copy(e, false);
  // By Fermat, exponents of a nonzero base repeat with period m - 1: for m = 7, 3^10 and 3^4 both
  // give 4. Modulus 1 is left out because m - 1 would be a zero divisor.
  if (!(m.used == 1 && m.buf[0] == 1)) {
    longnumber m1(8);
    m1.copy(m, false);
    m1.decrement();
    if (E.compare(m1) >= 0) E.divnum(m1);
  }
  setsize(false);
  // This test must come before the one for E == 0: a zero base with an exponent that is a multiple
  // of m - 1 gives 0, not 1.
  if (used == 0) {
    setzero();
    return 0;
  }
  E.setsize(false);
  if (E.used == 0) {
    set_int(1);
    return 1;
  }
  B.copy(*this, false);
  R.set_int(1);
  const s32 n = E.topbit;
  // At bit i, B holds the base to the power 2^i. For E = 5 (binary 101), R takes in B at bits 0
  // and 2, that is base^1 * base^4.
  for (s32 i = 0; i <= n; ++i) {
    if (E.getbit(u32(i))) {
      R.squeeze(B);
      R.divnum(m);
    }
    B.quadmodul(m);
  }
  copy(R, false);
  return 1;
}

// Computes the power twice in step, a1 and f1 by mulmod_bits and quadmodul_b, a2 and f2 by the
// byte routines, and compares after each operation. The a1 result is returned.
int longnumber::slide_test(longnumber& e, longnumber& m) {
  e.setsize(false);
  if (e.used == 0) {
    set_int(1);
    return 0;
  }
  lonumodulo_q(m);
  longnumber E(8), a1(8), a2(8), f1(8), f2(8);
  E.copy(e, false);
  if (!(m.used == 1 && m.buf[0] == 1)) {
    longnumber m1(8);
    m1.copy(m, false);
    m1.decrement();
    if (E.compare(m1) >= 0) E.lonumod(m1);
  }
  a1.set_int(1);
  a2.set_int(1);
  f1.copy(*this, false);
  f2.copy(*this, false);
  const s32 n = E.bitlength();
  for (s32 i = 0; i <= n; ++i) {
    if (E.getbit(u32(i))) {
      longnumber s1(8), s2(8);
      s1.copy(a1, false);
      s2.copy(a2, false);
      a1.mulmod_bits(f1, m, 1);
      a2.squeeze(f2);
      a2.divnum(m);
      if (a1.compare(a2) != 0) {
        wxString h1, h2;
        a1.to_hex(h1, false);
        a2.to_hex(h2, false);
        news_message(h1 + wxGetTranslation("<-akku,\n slidefac->") + h2);
        say("error found");
        // mulmod_bits has overwritten a1, so the step is repeated from the saved value and both
        // accumulators continue from that outcome.
        a1.copy(s1, false);
        a2.copy(s1, false);
        a1.mulmod_bits(f1, m, 1);
        a2.copy(a1, false);
      }
    }
    longnumber before(8);
    before.copy(f1, false);
    f1.quadmodul_b(m, 1);
    f2.quadmodul(m);
    if (f1.compare(f2) != 0) {
      before.write_lonufil("faktor.bin");
      f2.write_lonufil("falschergebnis.bin");
      m.write_lonufil("modul.bin");
      wxString hb, h1, h2, hm;
      before.to_hex(hb, false);
      f1.to_hex(h1, false);
      f2.to_hex(h2, false);
      m.to_hex(hm, false);
      news_message(hb + wxGetTranslation("<-letzter sfac in hex \n") + h2 +
                   wxGetTranslation("<- _q slidefac \n") + h1 +
                   wxGetTranslation("<- old slidefac \n") + hm + wxGetTranslation("<- Modul in hex"));
      f1.copy(before, false);
      f1.quadmodul_b(m, 1);
      // Both factors are made equal again; otherwise one mismatch would be carried into the
      // following bits.
      f2.copy(f1, false);
    }
  }
  copy(a1, false);
  return 1;
}

// Subtracts modulo m. The copy t is what gets reduced, so b keeps its value.
int longnumber::submod_bytes(longnumber& b, longnumber& m) {
  longnumber t(8);
  t.copy(b, false);
  divnum(m);
  t.divnum(m);
  const int c = compare(t);
  if (c == 0) {
    setzero();
    return 1;
  }
  // Adding m first keeps the subtraction from going below zero: 3 - 5 modulo 7 becomes 10 - 5 = 5.
  if (c < 0) addnum_bytes(m);
  return subtrnum_bytes(t);
}

// Adds modulo m. Unlike submod_bytes, it reduces b itself, so the caller's b may change.
int longnumber::addmod_bytes(longnumber& b, longnumber& m) {
  setsize(false);
  b.setsize(false);
  divnum(m);
  b.divnum(m);
  setsize(false);
  b.setsize(false);
  // Room for the carry is made before adding: FF + FF = 01FE needs a second byte. The buffer must
  // also cover the b.used bytes that add_bytes touches.
  if (used == capacity) resize(used + 2, true);
  if (b.used >= capacity) resize(b.used + 2, true);
  u32 c = add_bytes(buf, b.buf, b.used);
  // Above b's bytes only the carry is added; it goes on exactly while a byte wraps from FF to 00.
  for (u32 i = b.used; c && i < capacity; ++i) {
    buf[i] = u8(buf[i] + 1);
    c = buf[i] == 0;
  }
  counted = 0;
  int r = 0;
  if (c) {
    say("overflow in add\n care for carry!");
    r = 1;
  }
  divnum(m);
  return r;
}
