// Sparse moduli: the reduction tables, and adding and subtracting a number
// through them (a few byte operations per table entry).
#include <cstdlib>

#include "lonu_internal.h"

using namespace lonu;

namespace {

// x += v * 256^q, the carry running on; false when it ran off the end.
bool add_entry(longnumber& x, u32 q, u32 v) {
  // v is both the rest of the entry and the carry: 0x180 onto a byte FF makes 0x27F, so 7F is
  // stored and 2 moves up. On false the lower bytes may already be changed.
  for (u32 i = q; v != 0; ++i) {
    if (i >= x.capacity) return false;
    v += x.buf[i];
    x.buf[i] = u8(v);
    v >>= 8;
  }
  return true;
}

// x -= v * 256^q, the borrow running on; false when it ran off the end.
bool sub_entry(longnumber& x, u32 q, u32 v) {
  u32 br = 0;
  for (u32 i = q; v != 0 || br != 0; ++i) {
    if (i >= x.capacity) return false;
    // 0x10 minus 0x20 is -16, stored as F0 with a borrow of 1.
    const s32 d = s32(x.buf[i]) - s32(v & 0xFF) - s32(br);
    x.buf[i] = u8(d);
    br = d < 0 ? 1 : 0;
    v >>= 8;
  }
  return true;
}

// count must equal the nonzero bytes of part, or the pairs overrun the block. The bytes 05 00 00
// 01 become 2, then (0, 5) and (3, 1). Indices take one byte, which the length limit in
// prep_redtab makes sufficient.
u8* make_table(const longnumber& part, u32 count) {
  u8* t = static_cast<u8*>(std::malloc(2 * size_t(count) + 1));
  if (t == nullptr) return nullptr;
  t[0] = u8(count);
  u32 k = 0;
  for (u32 i = 0; i < part.used; ++i) {
    if (part.buf[i] != 0) {
      t[1 + 2 * k] = u8(i);
      t[2 + 2 * k] = part.buf[i];
      ++k;
    }
  }
  return t;
}

u32 nonzero_bytes(const longnumber& n) {
  u32 c = 0;
  for (u32 i = 0; i < n.used; ++i) c += n.buf[i] != 0;
  return c;
}

}  // namespace

// Plus entries go in before minus entries come off, so the running value stays at or above zero.
// Returns 0 or -1.
int longnumber::addrare(longnumber& b, int) {
  if (u64(b.used) + 2 >= capacity) {
    if (!resize(b.used + 3, true)) return -1;
  }
  const u8* pt = b.redtab_plus;
  for (u32 k = 0; k < pt[0]; ++k) {
    if (!add_entry(*this, pt[1 + 2 * k], pt[2 + 2 * k])) {
      say("increment ERROR");
      say("error in addrare1");
      counted = 0;
      return -1;
    }
  }
  const u8* mt = b.redtab_minus;
  for (u32 k = 0; k < mt[0]; ++k) {
    if (mt[2 + 2 * k] != 0 && !sub_entry(*this, mt[1 + 2 * k], mt[2 + 2 * k])) {
      say("decrementERROR");
      say("error in addrare2");
      counted = 0;
      return -1;
    }
  }
  counted = 0;
  return 0;
}

// Subtracting plus - minus means adding the minus entries first. x is not enlarged, so it needs
// room for that passing rise.
int longnumber::subtr_rare(longnumber& b, u32 offset) {
  const u8* mt = b.redtab_minus;
  for (u32 k = 0; k < mt[0]; ++k) {
    if (!add_entry(*this, offset + mt[1 + 2 * k], mt[2 + 2 * k])) {
      say("increment ERROR");
      say("error in subtr_rare2");
      counted = 0;
      return 0;
    }
  }
  const u8* pt = b.redtab_plus;
  for (u32 k = 0; k < pt[0]; ++k) {
    if (pt[2 + 2 * k] != 0 && !sub_entry(*this, offset + pt[1 + 2 * k], pt[2 + 2 * k])) {
      say("decrementERROR");
      say("error in subtr_rare3");
      counted = 0;
      return 0;
    }
  }
  counted = 0;
  return 1;
}

// A shift of 11 is byte offset 1 and 3 bits: the entry 0x81 becomes 0x408 and spreads over two
// bytes.
int longnumber::subtr_rare_b(longnumber& b, u32 shift, int) {
  const u32 o = shift / 8;
  const unsigned s = shift % 8;
  if (s == 0) return subtr_rare(b, o);
  const u8* mt = b.redtab_minus;
  for (u32 k = 0; k < mt[0]; ++k) {
    if (!add_entry(*this, o + mt[1 + 2 * k], u32(mt[2 + 2 * k]) << s)) {
      say("increment ERROR");
      say("error in subtr_rare_b2");
      counted = 0;
      return 0;
    }
  }
  const u8* pt = b.redtab_plus;
  for (u32 k = 0; k < pt[0]; ++k) {
    const u32 w = u32(pt[2 + 2 * k]) << s;
    if (w != 0 && !sub_entry(*this, o + pt[1 + 2 * k], w)) {
      say("decrementERROR");
      say("error in subtr_rare_b3");
      counted = 0;
      return 0;
    }
  }
  counted = 0;
  return 1;
}

// Adds the tables to a fresh zero, which must rebuild this very number.
int longnumber::check_redtab() {
  if (!has_redtab) return 1;
  longnumber t(8);
  t.addrare(*this, 1);
  if (t.compare(*this) == 0) return 1;
  say("inconsistent number in add_rare!");
  return 0;
}

int longnumber::split_sparse(longnumber& P, longnumber& N) {
  setsize(false);
  const u32 n = used;
  // The loop reads two bytes ahead, past used at the top, and a final carry may land in P.buf[n].
  if (u64(n) + 3 >= capacity) resize(n + 3, false);
  P.copy(*this, false);
  P.resize(capacity + 1, false);
  N.setzero();
  N.resize(capacity + 1, false);
  if (n <= 2) return 0;
  int runs = 0;
  bool run = false;
  for (u32 i = 0; i < n; ++i) {
    const u8 c = buf[i], c1 = buf[i + 1], c2 = buf[i + 2];
    if (run) {
      if (c == 0xFF) {
        P.buf[i] = 0;
      } else {
        P.buf[i] = u8(P.buf[i] + 1);
        run = false;
      }
    } else if (c == 0xFF && c1 == 0xFF && c2 != 0) {
      // From the low end, FF FF FF 01 turns into P = 00 00 00 02 and N = 01, two entries for four.
      // With zero behind just two FF bytes a run would save nothing, hence the test of c2.
      run = true;
      ++runs;
      N.buf[i] = 1;
      P.buf[i] = 0;
    }
  }
  // The run reached the top, so its carry makes a new byte: five FF bytes give P = 256^5 and N =
  // 1.
  if (run) P.buf[n] = u8(P.buf[n] + 1);
  P.counted = 0;
  N.counted = 0;
  return runs;
}

int longnumber::prep_redtab() {
  setsize(false);
  // The upper limit keeps indices, which can reach used, within a byte.
  if (used < 5 || used > 253) return 0;
  if (has_redtab) return 1;
  longnumber P(8), N(8);
  split_sparse(P, N);
  P.setsize(false);
  N.setsize(false);
  const u32 a = nonzero_bytes(P), b = nonzero_bytes(N);
  // Tables are built if at most half as many entries as bytes are needed: 16 for 32 bytes.
  if (a + b > used / 2) return 0;
  u8* tp = make_table(P, a);
  u8* tm = make_table(N, b);
  if (tp == nullptr || tm == nullptr) {
    std::free(tp);
    std::free(tm);
    return 0;
  }
  redtab_plus = tp;
  redtab_minus = tm;
  has_redtab = 1;
  return 1;
}
