// Addition, subtraction, increment and decrement in place. Every carry and
// borrow of the class runs through here; the `counted` flag is kept only
// where the changed bytes provably lie below the used length.
#include "lonu_internal.h"

using namespace lonu;

// Adds to and subtracts from a number held as bytes, lowest first, writing the result over the
// left operand. Long operands go through add_bytes or sub_bytes, or byte by byte; the leftover
// carry or borrow then ripples upward, often through incr_at and decr_at, until a byte absorbs it
// or the capacity ends. Several methods refresh the used length through setsize or compare before
// relying on it, and clear counted when the top may have moved. Return codes differ: addnum gives
// 0 for success, while subtrnum and the increments give 1.
int longnumber::addnum(longnumber& b, int mode) {
  if (b.has_redtab) return addrare(b, mode);
  if (mode == 1) {
    setsize(false);
    b.setsize(false);
    if (compare(b) < 0) {
      // Always add the shorter number into the longer one.
      longnumber t(8, secure_ || b.secure_);
      t.copy(b, false);
      const int r = t.addnum(*this, 0);
      copy(t, false);
      return r;
    }
  }
  if (u64(used) + 4 > capacity) {
    if (!resize(used + 4, true)) {
      say("resize-error 1 in addnum");
      return -1;
    }
  }
  const u32 n = std::min(b.used, capacity);
  u32 c = add_bytes(buf, b.buf, n);
  // A byte that becomes 0 after adding 1 held 0xFF, so the carry moves on; any other result ends
  // the loop.
  for (u32 i = n; c && i < capacity; ++i) {
    buf[i] = u8(buf[i] + 1);
    c = buf[i] == 0;
  }
  counted = 0;
  if (c) {
    say("overflow in add\n care for carry!");
    return -1;
  }
  return 0;
}

int longnumber::increment() { return incr_at(0); }

// Adds 1 at byte pos, which is adding 256^pos. Bytes FF FF 01 become 00 00 02 from pos 0. If every
// byte up to the capacity is 0xFF, they all wrap to 0 and the result is 0 instead of 1.
int longnumber::incr_at(u32 pos) {
  for (u32 i = pos; i < capacity; ++i) {
    if (buf[i] != 0xFF) {
      ++buf[i];
      // The count survives only if the byte that took the carry lies below the top used byte,
      // since raising the top byte can move the highest bit.
      if (!(used != 0 && i + 1 < used)) counted = 0;
      return 1;
    }
    buf[i] = 0;
  }
  say("increment ERROR");
  counted = 0;
  return 0;
}

int longnumber::decrement() { return decr_at(0); }

// Mirror of incr_at: zero bytes turn into 0xFF until a nonzero byte can give up 1, so 00 00 02
// becomes FF FF 01. With nothing to borrow from, the bytes from pos upward are left at 0xFF and 0
// is returned.
int longnumber::decr_at(u32 pos) {
  for (u32 i = pos; i < capacity; ++i) {
    if (buf[i] != 0) {
      --buf[i];
      if (i + 1 == used) counted = 0;
      return 1;
    }
    buf[i] = 0xFF;
  }
  say("decrementERROR");
  counted = 0;
  return 0;
}

int longnumber::pushlong(u32 pos, u32 v) {
  if (u64(pos) + 4 > capacity) {
    // Outside the documented use: add byte by byte as far as the buffer goes.
    u32 c = v;
    for (u32 i = pos; c && i < capacity; ++i) {
      c += buf[i];
      buf[i] = u8(c);
      c >>= 8;
    }
    counted = 0;
    if (c) {
      say("increment ERROR");
      return 0;
    }
    return 1;
  }
  const u32 old = ld32(buf + pos);
  const u32 nw = old + v;
  st32(buf + pos, nw);
  // An unsigned sum smaller than its operand has wrapped: 0xFFFFFFFF + 2 stores 1, and the lost
  // 2^32 is a 1 for byte pos + 4.
  if (nw < old) return incr_at(pos + 4);
  if (!(u64(pos) + 3 < used)) {
    bool keep;
    if ((old >> 16) == (nw >> 16))
      keep = u64(pos) + 2 <= used;
    else if ((old >> 24) == (nw >> 24))
      keep = u64(pos) + 3 <= used;
    else
      keep = u64(pos) + 4 <= used;
    if (!keep) counted = 0;
  }
  return 1;
}

int longnumber::decrpos(u32 pos, u32 v) {
  if (v == 0) return 1;
  if (u64(pos) + 4 > capacity) {
    // Outside the documented use: subtract byte by byte as far as it goes.
    u32 rest = v, br = 0;
    for (u32 i = pos; (rest || br) && i < capacity; ++i) {
      const s32 d = s32(buf[i]) - s32(rest & 0xFF) - s32(br);
      buf[i] = u8(d);
      br = d < 0 ? 1 : 0;
      rest >>= 8;
    }
    counted = 0;
    if (rest || br) {
      say("decrementERROR");
      say("decrpos failed!");
      return 0;
    }
    return 1;
  }
  const u32 old = ld32(buf + pos);
  st32(buf + pos, old - v);
  // The stored difference is modulo 2^32, so 3 - 5 leaves 0xFFFFFFFE and owes 1 to byte pos + 4.
  if (old < v) {
    if (!decr_at(pos + 4)) {
      say("decrpos failed!");
      return 0;
    }
  }
  if (!(u64(pos) + 4 < used)) counted = 0;
  return 1;
}

// Requires *this >= b; a smaller value is refused with 0 before anything is changed. compare()
// also brings both used lengths up to date for the size calculations below.
int longnumber::subtrnum(longnumber& b, s32 low) {
  const int c = compare(b);
  if (c < 0) {
    say("wrong call on subtrnum");
    return 0;
  }
  if (c == 0) {
    setzero();
    return 1;
  }
  const u32 need_x = (used / 4) * 4 + 5, need_b = (b.used / 4) * 4 + 5;
  if (capacity < need_x) resize(need_x, false);
  if (b.capacity < need_b) b.resize(need_b, false);
  (void)low;  // b is zero below its lowest set bit; the word loop needs no hint
  u32 br = sub_bytes(buf, b.buf, b.used);
  // A borrow passes through a byte only when that byte was 0, which then becomes 0xFF.
  for (u32 i = b.used; br && i < capacity; ++i) {
    br = buf[i] == 0;
    buf[i] = u8(buf[i] - 1);
  }
  if (br) {
    say("error in Punchthrough!");
    say("Alert!! \n error in punchcarry \n should never see this error!");
    return 0;
  }
  counted = 0;
  return 1;
}

// Subtracts b * 256^offset. With recount false the used lengths are taken as they stand, so the
// caller must have them current.
int longnumber::subtrnum_q(longnumber& b, u32 offset, bool recount) {
  if (b.has_redtab) return subtr_rare(b, offset);
  if (b.used == 0) return 1;
  if (recount) {
    setsize(false);
    b.setsize(false);
    if (b.used == 0) return 1;
  }
  // The steps cover b's used bytes rounded up to an even count.
  const u32 span = (b.used + 1) & ~u32(1);
  u64 end = u64(offset) + span;
  u32 br;
  if (end <= capacity) {
    br = sub_bytes(buf + offset, b.buf, span);
  } else {
    // Outside the documented use: stop at the end of the buffer.
    const u32 n = offset < capacity ? capacity - offset : 0;
    br = n ? sub_bytes(buf + offset, b.buf, n) : 0;
    for (u32 k = n; k < span; ++k)
      if (b.buf[k] != 0) br = 1;
    // Any nonzero byte of b beyond the buffer was turned into a borrow; with end at the capacity,
    // decr_at finds no byte to take it from and the call fails.
    end = capacity;
  }
  const u32 e = u32(end);
  if (br) {
    if (!decr_at(e)) {
      throw_say("error in subtrnum_q", 1);
      counted = 0;
      return 0;
    }
    counted = 0;
    return 1;
  }
  if (u64(e) + 1 < used)
    counted = 0;
  else
    setsize(true);
  return 1;
}

// Subtracts b * 2^shift. Whole-byte shifts go to subtrnum_q; otherwise b is shifted into a
// temporary first. For b = 0xFFFF and shift 11, o is 1, s is 3, t holds F8 FF, and the remaining
// 07 is taken from byte 3.
int longnumber::subtrnum_q_b(longnumber& b, u32 shift, bool recount) {
  if (b.used == 0) return 1;
  if (b.has_redtab) return subtr_rare_b(b, shift, 0);
  if (shift % 8 == 0) return subtrnum_q(b, shift / 8, recount);
  if (recount) {
    setsize(false);
    b.setsize(false);
    if (b.used == 0) return 1;
  }
  const unsigned s = shift % 8;
  const u32 o = shift / 8;
  const u32 span = (b.used + 1) & ~u32(1);
  // b << s: span bytes plus the bits shifted out of the last step.
  std::vector<u8> t(size_t(span) + 1, 0);
  u32 carry = 0;
  for (u32 k = 0; k < span; ++k) {
    const u32 v = (u32(k < b.used ? b.buf[k] : 0) << s) | carry;
    t[k] = u8(v);
    carry = v >> 8;
  }
  const u8 out_bits = u8(carry);
  const u32 i = o + span;
  u32 br;
  if (u64(o) + span <= capacity) {
    br = sub_bytes(buf + o, t.data(), span);
  } else {
    const u32 n = o < capacity ? capacity - o : 0;
    br = n ? sub_bytes(buf + o, t.data(), n) : 0;
    for (u32 k = n; k < span; ++k)
      if (t[k] != 0) br = 1;
  }
  if (out_bits != 0) {
    // A nonzero byte i + 1 makes the 16-bit value at least 256, while out_bits is at most 127, so
    // this subtraction cannot borrow further.
    if (u64(i) + 1 < capacity && buf[i + 1] != 0) {
      st16(buf + i, u16(ld16(buf + i) - out_bits));
    } else if (i < capacity) {
      const bool borrow = buf[i] < out_bits;
      buf[i] = u8(buf[i] - out_bits);
      if (borrow && !decr_at(i + 1)) throw_say("Error 5 in subtrnum_q_b", 3);
    } else {
      if (!decr_at(i)) throw_say("Error 5 in subtrnum_q_b", 3);
    }
  }
  secure_wipe_vector(t);
  if (br) {
    if (!decr_at(i)) {
      say("error in subtrnum_q_b");
      counted = 0;
      return 0;
    }
    counted = 0;
    return 1;
  }
  if (u64(i) + 1 < used || used == 1)
    counted = 0;
  else
    setsize(true);
  return 1;
}

int longnumber::addnum_bytes(longnumber& b) {
  setsize(false);
  b.setsize(false);
  // A full buffer has no byte for a final carry, so it grows before the addition.
  if (used == capacity && !resize(used + 2, true)) {
    say("resize-error 1 in addnum");
    return -1;
  }
  if (b.used >= capacity && !resize(b.used + 2, true)) {
    say("resize-error 2in addnum");
    return -1;
  }
  if (b.has_redtab) return addrare(b, 1);
  u32 c = add_bytes(buf, b.buf, b.used);
  for (u32 i = b.used; c && i < capacity; ++i) {
    buf[i] = u8(buf[i] + 1);
    c = buf[i] == 0;
  }
  counted = 0;
  if (c) {
    say("overflow in add\n care for carry!");
    return 1;
  }
  return 0;
}

int longnumber::subtrnum_bytes(longnumber& b) {
  const int c = compare(b);
  if (c < 0) return 0;
  if (c == 0) {
    setzero();
    return 1;
  }
  // Works from the top down, settling each borrow at once in the higher bytes already subtracted.
  // Because *this > b, those bytes still hold at least 1 whenever a borrow is needed: 0x0100 -
  // 0xFF gives 01 in byte 0 and takes the 1 from byte 1.
  for (u32 i = b.used; i-- > 0;) {
    const bool borrow = buf[i] < b.buf[i];
    buf[i] = u8(buf[i] - b.buf[i]);
    if (borrow && !decr_at(i + 1)) {
      say("ERROR c");
      return 0;
    }
  }
  counted = 0;
  return 1;
}

int longnumber::subtr_top_aligned(longnumber& b) {
  setsize(false);
  b.setsize(false);
  if (used == 0 || b.used == 0 || used <= b.used) return 1;
  u32 k = used - b.used;
  // Unless the top byte of *this is strictly larger, b moves one byte lower so that the shifted b
  // stays below *this. With 5 and 2 used bytes, tops 0x20 and 0x10 give k = 3, equal tops give k =
  // 2. If k falls to 0, nothing is subtracted and the result is still 1.
  if (!(buf[used - 1] > b.buf[b.used - 1])) --k;
  if (k > 0) return subtrnum_q(b, k, true);
  return 1;
}
