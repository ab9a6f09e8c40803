// Bits, shifts and comparison.
#include "lonu_internal.h"

using namespace lonu;

// Reads, compares and shifts the number by bits, where bit n sits in byte n / 8 at position n % 8.
// Most of the work rests on two cached values, used and topbit, which setsize(false) refreshes
// before they are read; code that changes the bytes either adjusts them directly or clears
// counted. Larger shifts first move whole bytes, then pass the remaining 1 to 7 bits to the
// in-place helpers. Reading a bit beyond the capacity gives 0, which lets loops look past the top.
int longnumber::getbit(u32 n) const {
  if (used == 0 || n / 8 >= capacity) return 0;
  return (buf[n / 8] >> (n % 8)) & 1;
}

int longnumber::is_3mod4() const { return capacity > 0 && (buf[0] & 3) == 3; }

s32 longnumber::get_topbit() {
  setsize(false);
  return topbit;
}

// Returns the index of the highest set bit, exactly as get_topbit() does, not a count of bits: 1
// gives 0 and 255 gives 7.
s32 longnumber::bitlength() {
  setsize(false);
  return topbit;
}

s32 longnumber::lowbit() {
  setsize(false);
  // Zero must leave here, because the byte loop below has no bound and relies on finding a nonzero
  // byte.
  if (used == 0) return -1;
  u32 i = 0;
  while (i + 8 <= used && ld64(buf + i) == 0) i += 8;
  while (buf[i] == 0) ++i;
  return s32(8 * i) + __builtin_ctz(u32(buf[i]));
}

u32 longnumber::top16() {
  setsize(false);
  if (used == 0) return 0;
  if (used <= 2) return used == 1 ? buf[0] : u32(buf[0]) | u32(buf[1]) << 8;
  const u32 v = u32(buf[used - 3]) | u32(buf[used - 2]) << 8 | u32(buf[used - 1]) << 16;
  // Shifts the top three bytes so that the highest set bit lands on bit 15. For 0x012345, topbit
  // is 16 and used is 3, so the shift is 1 and the result 0x91A2. Values of one or two bytes are
  // returned unshifted above.
  return v >> (topbit + 9 - s32(8 * used));
}

namespace {
// Magnitude comparison of two counted buffers of equal used length n.
int cmp_bytes(const u8* a, const u8* b, u32 n) {
  u32 i = n;
  // The first unequal word from the top decides. For n = 11 this covers bytes 3 to 10 and leaves
  // bytes 2 to 0 to the loop below.
  while (i >= 8) {
    const u64 x = ld64(a + i - 8), y = ld64(b + i - 8);
    if (x != y) return x > y ? 1 : -1;
    i -= 8;
  }
  while (i > 0) {
    --i;
    if (a[i] != b[i]) return a[i] > b[i] ? 1 : -1;
  }
  return 0;
}
}  // namespace

int longnumber::compare(longnumber& b) {
  setsize(false);
  b.setsize(false);
  if (used != b.used) return used > b.used ? 1 : -1;
  if (topbit != b.topbit) return topbit > b.topbit ? 1 : -1;
  if (used == 0) return 0;
  return cmp_bytes(buf, b.buf, used);
}

// Compares the bits of *this from a downward with those of m from b downward, as if bits a and b
// were aligned. c is the lowest set bit of m, or -1 to have it looked up here.
int longnumber::compare_aligned(u32 a, longnumber& m, u32 b, s32 c) {
  const s32 d = lowbit();
  if (c == -1) c = m.lowbit();
  if (s32(b) < c) return (d >= 0 && d <= s32(a)) ? 1 : 0;
  if (d < 0 || s32(a) < d) return -1;
  // Beyond k steps one side has only zeros left, so the leftover decides. With a = 5, d = 2, b = 4
  // and c = 3, k is 1; if both bit pairs match, *this still has its bit 2 and is larger.
  const s32 k = std::min(s32(a) - d, s32(b) - c);
  for (s32 j = 0; j <= k; ++j) {
    const int xb = getbit(a - j), mb = m.getbit(b - j);
    if (xb != mb) return xb ? 1 : -1;
  }
  if (d < s32(a) - k) return 1;
  if (c < s32(b) - k) return -1;
  return 0;
}

int longnumber::restcompare(longnumber& other, u32 pos) {
  if (other.bitlength() > bitlength() || u64(pos) >= 8 * u64(capacity) ||
      u64(pos) >= 8 * u64(other.capacity)) {
    say("Wrong use of restcompare");
    return -2;
  }
  // Starting at pos + 1 and decrementing in the test visits pos down to 0 without an unsigned
  // index having to go negative.
  for (u32 j = pos + 1; j-- > 0;) {
    const int x = getbit(j), y = other.getbit(j);
    if (x != y) return x ? 1 : -1;
  }
  return 0;
}

u32 longnumber::count_lower_bits() {
  setsize(false);
  if (used == 0) return 0;
  u32 n = 0;
  for (u32 i = 0; i < used; ++i) n += __builtin_popcount(u32(buf[i]));
  // The highest set bit is left out, so 0b1011 gives 2; zero returned earlier, or this would wrap.
  return n - 1;
}

u32 longnumber::count_equal_bytes(const longnumber& other) const {
  const u32 n = std::min(capacity, other.capacity);
  u32 c = 0;
  for (u32 i = 0; i < n; ++i) c += buf[i] == other.buf[i];
  return c;
}

s32 longnumber::top31(u32& out) {
  setsize(false);
  if (used <= 4) {
    u32 v = 0;
    for (u32 i = 0; i < used; ++i) v |= u32(buf[i]) << (8 * i);
    // out is limited to 31 bits, so a 32-bit value is halved and the exponent 1 returned:
    // 0x80000001 gives 0x40000000.
    if (v & 0x80000000u) {
      out = v / 2;
      return 1;
    }
    out = v;
    return 0;
  }
  const u64 w = ld64(buf + used - 8);  // top eight bytes, the top one highest
  const s32 pos = topbit - s32(8 * (used - 8));  // top bit's index within w
  out = u32(w >> (pos - 30)) & 0x7FFFFFFFu;
  return topbit - 30;
}

s32 longnumber::top16_exp(std::uint16_t& out) {
  setsize(false);
  if (used <= 2) {
    out = std::uint16_t(used == 0 ? 0 : used == 1 ? buf[0] : buf[0] | buf[1] << 8);
    return 0;
  }
  const u32 v = u32(buf[used - 3]) | u32(buf[used - 2]) << 8 | u32(buf[used - 1]) << 16;
  const s32 pos = topbit - s32(8 * (used - 3));
  // pos is between 16 and 23, so the shift is 1 to 8 and bit 15 of out is set. The return value is
  // the number of bits dropped: 0x012345 gives 0x91A2 and 1.
  out = std::uint16_t(v >> (pos - 15));
  return topbit - 15;
}

void longnumber::setbit(s32 n, bool v) {
  if (n < 0 || u32(n) / 8 >= capacity) {
    say("out of bounds in setbit");
    return;
  }
  if (v)
    buf[n / 8] |= u8(1u << (n % 8));
  else
    buf[n / 8] &= u8(~(1u << (n % 8)));
  // Changing a bit below topbit cannot move the top, so the count stays valid there.
  if (n >= topbit) counted = 0;
}

int longnumber::shift_bytes(s32 n) {
  if (n == 0) return 0;
  setsize(false);
  if (n > 0) {
    const u32 k = u32(n);
    if (u64(capacity) - used < u64(k) + 2) {
      if (!resize(used + k + 2, true)) return 0;
    }
    std::memmove(buf + k, buf, used);
    std::memset(buf, 0, k);
    counted = 0;
    setsize(false);
    return 1;
  }
  // Negating in the wider type keeps the most negative n from overflowing.
  const u32 k = u32(-s64_cast(n));
  if (k >= used) {
    setzero();
    if (capacity <= 5) resize(6, false);
    return 1;
  }
  std::memmove(buf, buf + k, used - k);
  // The vacated top bytes must be cleared, or the old high bytes would remain part of the value.
  std::memset(buf + used - k, 0, k);
  counted = 0;
  setsize(false);
  return 1;
}

namespace {
// Shifts the first n bytes of p left by f (1..63) bits; the bits shifted out
// of the top go into byte n onward (which the caller has room for).
void shl_bits_inplace(u8* p, u32 n, unsigned f) {
  const u32 nl = limbs_for(n + 1);
  u64 carry = 0;
  for (u32 i = 0; i < nl; ++i) {
    const u64 w = ld64(p + 8 * i);
    st64(p + 8 * i, (w << f) | carry);
    // f must not be 0, as a shift by 64 is undefined; the callers test for that.
    carry = w >> (64 - f);
  }
}
// Shifts the first n bytes of p right by f (1..63) bits (bytes above n are 0).
void shr_bits_inplace(u8* p, u32 n, unsigned f) {
  const u32 nl = limbs_for(n);
  for (u32 i = 0; i < nl; ++i) {
    const u64 w = ld64(p + 8 * i);
    // Going upward, the next limb still holds its old value when its low bits are taken.
    const u64 hi = (i + 1 < nl) ? ld64(p + 8 * i + 8) : 0;
    st64(p + 8 * i, (w >> f) | (hi << (64 - f)));
  }
}
}  // namespace

void longnumber::shl1() {
  setsize(false);
  if (used == 0) return;
  const u32 m = used & ~u32(3);
  if (capacity < m + 5) resize(m + 5, false);
  if (capacity < used + 1) return;  // the enlargement failed (reported)
  shl_bits_inplace(buf, used, 1);
  ++topbit;
  // Crossing into a new byte, as when 0x80 becomes 0x100 and topbit goes from 7 to 8, adds one
  // used byte without a recount.
  if (topbit % 8 == 0) ++used;
}

void longnumber::shr1() {
  setsize(false);
  if (used == 0) return;
  const u32 m = used & ~u32(3);
  if (capacity < m + 5) resize(m + 5, false);
  shr_bits_inplace(buf, used, 1);
  --topbit;
  // The mask also handles 1 becoming 0: topbit drops to -1, whose low three bits are 7, so used
  // becomes 0. A remainder by 8 would give -1 instead.
  if ((topbit & 7) == 7) --used;
}

void longnumber::shift_bits(s32 n) {
  if (n == 0) return;
  if (n < 0) {
    shr_bits(u32(-s64_cast(n)));
    return;
  }
  setsize(false);
  // A shift by 19 moves two bytes here and three bits below. used is current afterwards, which the
  // size calculation needs.
  shift_bytes(n / 8);
  const unsigned f = unsigned(n % 8);
  if (f != 0) {
    const u32 m = used & ~u32(3);
    if (capacity < m + 5) resize(m + 5, false);
    if (capacity >= used + 1) shl_bits_inplace(buf, used, f);
  }
  counted = 0;
  setsize(false);
}

void longnumber::shr_bits(u32 n) {
  if (n == 0) return;
  setsize(false);
  shift_bytes(-s32(n / 8));
  const unsigned f = n % 8;
  if (f != 0) {
    const u32 m = used & ~u32(3);
    if (capacity < m + 5) resize(m + 5, false);
    shr_bits_inplace(buf, used, f);
  }
  counted = 0;
  setsize(false);
}

void longnumber::shr_bitwise(u32 n) {
  setsize(false);
  const u64 bits = 8 * u64(used);
  if (n >= bits) {
    if (used > 0) std::memset(buf, 0, used);
  } else if (n > 0) {
    const u32 k = n / 8;
    std::memmove(buf, buf + k, used - k);
    std::memset(buf + used - k, 0, k);
    if (n % 8) shr_bits_inplace(buf, used - k, n % 8);
  }
  counted = 0;
}

void longnumber::shl_bitwise(u32 n) {
  setsize(false);
  const u32 old_used = used;
  resize(used + n / 8 + 1, false);
  const u32 k = n / 8;
  // The whole value fits in the new capacity: old_used + n/8 + 1 bytes.
  std::memmove(buf + k, buf, std::min(old_used, capacity - k));
  std::memset(buf, 0, k);
  // Bits leaving the top go into the extra byte reserved above: for 2 used bytes and n = 11, bytes
  // 1 and 2 spill into byte 3.
  if (n % 8) shl_bits_inplace(buf + k, std::min(old_used, capacity - k - 1), n % 8);
  counted = 0;
  setsize(false);
}

int longnumber::append_bytes(const longnumber& other) {
  // Both capacities are read before resizing, since appending a number to itself changes
  // other.capacity too. The append covers the full capacity, zero bytes included, so the result is
  // *this + other * 256^c.
  const u32 c = capacity, oc = other.capacity;
  const bool self = &other == this;
  if (!resize(c + oc, false)) return 0;
  if (oc > 0) std::memmove(buf + c, self ? buf : other.buf, oc);
  setsize(true);
  return 1;
}

// Splits the value so that *this = plus - minus, replacing runs of three or more ones by a
// subtraction at the start and an addition past the end: 7 becomes 8 - 1. plus and minus must be
// separate from *this, whose bits are read while they are written. Zero returns -1 with both parts
// zero.
int longnumber::naf_split(longnumber& plus, longnumber& minus) {
  setsize(false);
  if (used + 1 >= capacity) resize(capacity + 2, false);
  plus.copy(*this, false);
  plus.resize(capacity + 1, false);
  minus.set_int(0);
  minus.resize(capacity + 1, false);
  if (used == 0) return -1;
  // One position past the top bit is visited so that a pending carry can be written there.
  const s32 lo = lowbit(), hi = topbit + 1;
  int carry = 0;
  for (s32 p = lo; p <= hi; ++p) {
    const int b0 = getbit(u32(p)), b1 = getbit(u32(p + 1)), b2 = getbit(u32(p + 2));
    if (!carry) {
      if (b0 && b1 && b2) {
        minus.setbit(p, true);
        plus.setbit(p, false);
        carry = 1;
      }
    } else if (b0) {
      plus.setbit(p, false);
    } else if (!b1) {
      plus.setbit(p, true);
      // A zero plus the carry makes a one that ends the run.
      carry = 0;
    } else if (b2) {
      // A lone zero between ones keeps the run going, since 1 equals 2 - 1: 0b110111 (55) becomes
      // 64 - 8 - 1.
      minus.setbit(p, true);
    } else {
      plus.setbit(p, true);
      carry = 0;
    }
  }
  return 0;
}
