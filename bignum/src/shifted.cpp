// Shifted multiples: x += f * b * 256^offset and x -= f * b * 2^shift with a
// 16-bit factor, in one pass over b.
#include "lonu_internal.h"

using namespace lonu;

namespace {

// out[0 .. n+3) = (b[0..n) * f) << s, s in 0..7.
void scaled(const u8* b, u32 n, u32 f, unsigned s, u8* out) {
  // The factor has 16 bits and the shift adds up to 7, so the product outgrows b by at most 23
  // bits and three extra bytes hold it. For b = FF, f = 0x102, s = 4 the value is 0x100FE0, stored
  // as E0 0F 10 00.
  u64 carry = 0;
  u32 k = 0;
  for (; k + 8 <= n; k += 8) {
    const u128 p = (u128(ld64(b + k)) * f << s) + carry;
    st64(out + k, u64(p));
    carry = u64(p >> 64);
  }
  for (; k < n; ++k) {
    const u64 p = ((u64(b[k]) * f) << s) + carry;
    out[k] = u8(p);
    carry = p >> 8;
  }
  for (u32 j = 0; j < 3; ++j, carry >>= 8) out[n + j] = u8(carry);
}

// A scratch byte string: on the stack for the sizes of the curve arithmetic.
class bytes_tmp {
public:
  // The stack bytes start out uninitialised, so users must write before reading, as scaled does.
  // p_ can point into the object itself, which rules out copying it.
  explicit bytes_tmp(u32 n) : n_(n) {
    if (n > sizeof inl_) {
      v_.assign(n, 0);
      p_ = v_.data();
    } else {
      p_ = inl_;
    }
  }
  ~bytes_tmp() {
    if (p_ == inl_) wipe_bytes(inl_, n_);
    secure_wipe_vector(v_);
  }
  u8* data() { return p_; }

private:
  u8 inl_[640];
  std::vector<u8> v_;
  u8* p_;
  u32 n_;
};

// Length of y without its top zero bytes.
u32 trimmed(const u8* y, u32 n) {
  while (n > 0 && y[n - 1] == 0) --n;
  return n;
}

}  // namespace

// x += y * 256^off, y of n bytes. The carry runs on through x's bytes; 1, or
// 0 when it ran off the end. `last` receives the highest byte index changed.
static int add_at(longnumber& x, u32 off, const u8* y, u32 n, u32& last) {
  // Trimming first keeps the product's empty top bytes from counting as overflow. The top byte
  // left is nonzero, so a y that does not fit is refused before x changes.
  n = trimmed(y, n);
  last = off;
  if (n == 0) return 1;
  u32 fit = off < x.capacity ? std::min(n, x.capacity - off) : 0;
  for (u32 k = fit; k < n; ++k)
    if (y[k] != 0) return 0;
  u32 c = fit ? add_bytes(x.buf + off, y, fit) : 0;
  last = off + (fit ? fit - 1 : 0);
  u32 i = off + fit;
  // x = FF FF 00 plus 1 ends as 00 00 01 with last = 2. Running off the end returns 0 with x
  // already altered.
  while (c) {
    if (i >= x.capacity) return 0;
    x.buf[i] = u8(x.buf[i] + 1);
    c = x.buf[i] == 0;
    last = i++;
  }
  return 1;
}

// x -= y * 256^off; 1, or 0 when the borrow ran off the end.
static int sub_at(longnumber& x, u32 off, const u8* y, u32 n, u32& last) {
  n = trimmed(y, n);
  last = off;
  if (n == 0) return 1;
  u32 fit = off < x.capacity ? std::min(n, x.capacity - off) : 0;
  for (u32 k = fit; k < n; ++k)
    if (y[k] != 0) return 0;
  u32 br = fit ? sub_bytes(x.buf + off, y, fit) : 0;
  last = off + (fit ? fit - 1 : 0);
  u32 i = off + fit;
  // A zero byte turns to FF and passes the borrow on: 00 00 01 minus 1 gives FF FF 00. If the
  // borrow runs off the end, x is left wrapped around.
  while (br) {
    if (i >= x.capacity) return 0;
    br = x.buf[i] == 0;
    x.buf[i] = u8(x.buf[i] - 1);
    last = i++;
  }
  return 1;
}

// Returns 0 or -1, while the subtractions below return 1 or 0. Modes other than 1 skip the recount
// and the growth, so used must be current in both numbers and the room already there.
int longnumber::addnum_om(longnumber& b, u32 offset, u16 f, int mode) {
  if (f == 0) return 0;
  if (mode == 1) {
    setsize(false);
    b.setsize(false);
    const u64 need = u64(offset) + b.used + 4 + (f > 1 ? 2 : 0);
    if (need > capacity && !resize(u32(need), true)) {
      say("resize-error 1 in addnum_om");
      return -1;
    }
  }
  const u32 n = b.used + 3;
  bytes_tmp t(n);
  scaled(b.buf, b.used, f, 0, t.data());
  u32 last = 0;
  const int ok = add_at(*this, offset, t.data(), n, last);
  // used and topbit stay valid if neither the product nor its carry reached x's top byte. With
  // used = 20, offset = 2 and b.used = 5 the product ends below byte 10, so it takes a carry up to
  // byte 19 to force a recount.
  if (u64(offset) + b.used + 3 >= used || u64(last) + 1 >= used) counted = 0;
  if (!ok) {
    say("increment ERROR");
    say("error2 in addnum_om");
    counted = 0;
    return -1;
  }
  return 0;
}

int longnumber::addnum_om_bit(longnumber& b, u32 shift, u16 f, int mode) {
  if (f == 0) return 0;
  // shift = 19 becomes byte offset 2 and a remaining shift of 3, which scaled applies.
  const u32 o = shift / 8;
  const unsigned s = shift % 8;
  if (mode == 1) {
    setsize(false);
    b.setsize(false);
    const u64 need = u64(o) + b.used + 4 + (f > 1 ? 2 : 0);
    if (need > capacity && !resize(u32(need), true)) {
      say("resize-error 1 in addnum_om");
      return -1;
    }
  }
  const u32 n = b.used + 3;
  bytes_tmp t(n);
  scaled(b.buf, b.used, f, s, t.data());
  u32 last = 0;
  const int ok = add_at(*this, o, t.data(), n, last);
  if (u64(o) + b.used + 3 >= used || u64(last) + 1 >= used) counted = 0;
  if (!ok) {
    say("increment ERROR");
    say("error2 in addnum_om_bit");
    counted = 0;
    return -1;
  }
  return 0;
}

int longnumber::subtrnum_om(longnumber& b, u32 shift, u16 f, int mode) {
  // The two routines hand over to each other on opposite tests of has_redtab, so the calls cannot
  // loop.
  if (b.has_redtab) return subtr_om_bit_rare(b, shift, f, mode);
  if (f == 0) return 1;
  if (mode == 1) {
    setsize(false);
    b.setsize(false);
  }
  const u32 o = shift / 8;
  const unsigned s = shift % 8;
  const u32 n = b.used + 3;
  bytes_tmp t(n);
  scaled(b.buf, b.used, f, s, t.data());
  u32 last = 0;
  const int ok = sub_at(*this, o, t.data(), n, last);
  if (u64(o) + b.used + 4 + (s ? 1 : 0) >= used || u64(last) + 1 >= used) counted = 0;
  if (!ok) {
    say("decrementERROR");
    say("decrpos failed!");
    say("error3 in subtrnum_om");
    counted = 0;
    return 0;
  }
  return 1;
}

// Takes the dense route even when b has tables.
int longnumber::subtrnum_om_byte(longnumber& b, u32 offset, u16 f, int mode) {
  if (f == 0) return 1;
  if (mode == 1) {
    setsize(false);
    b.setsize(false);
  }
  const u32 n = b.used + 3;
  bytes_tmp t(n);
  scaled(b.buf, b.used, f, 0, t.data());
  u32 last = 0;
  const int ok = sub_at(*this, offset, t.data(), n, last);
  if (u64(offset) + b.used + 4 >= used || u64(last) + 1 >= used) counted = 0;
  if (!ok) {
    say("decrementERROR");
    say("error2 in addnum_om");
    counted = 0;
    return 0;
  }
  return 1;
}

int longnumber::subtr_om_bit_rare(longnumber& b, u32 shift, u16 f, int mode) {
  if (!b.has_redtab) return subtrnum_om(b, shift, f, mode);
  if (f == 0) return 1;
  if (mode == 1) {
    setsize(false);
    b.setsize(false);
  }
  const u32 o = shift / 8;
  const unsigned s = shift % 8;
  // The subtractive table first, so that x never goes below zero on the way.
  const u8* mt = b.redtab_minus;
  for (u32 k = 0; k < mt[0]; ++k) {
    // 8 + 16 + 7 = 31 bits, so w cannot overflow.
    const u32 w = (u32(mt[2 + 2 * k]) * f) << s;
    if (!pushlong(o + mt[1 + 2 * k], w)) {
      say("error in subtr_om_bit rare2");
      return 0;
    }
  }
  const u8* pt = b.redtab_plus;
  for (u32 k = 0; k < pt[0]; ++k) {
    const u32 w = (u32(pt[2 + 2 * k]) * f) << s;
    // As b = plus - minus, f * minus has been added above and f * plus comes off here. A failure
    // leaves x partway.
    if (!decrpos(o + pt[1 + 2 * k], w)) {
      say("error in subtr_om_bit_rare3");
      return 0;
    }
  }
  return 1;
}
