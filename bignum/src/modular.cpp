// Modular sums, differences, products, squares and triples: the field
// arithmetic of the curve code.
#include "lonu_internal.h"

using namespace lonu;

int longnumber::addmod(longnumber& b, longnumber& m, u8 reduce) {
  if (reduce == 1) {
    if (refuse_zero_modulus(m)) return -1;
    b.setsize(false);
    setsize(false);
    lonumod(m);
    b.lonumod(m);
    if (compare(b) < 0) {
      // Added the other way round in a copy t of b, which x then takes:
      // t has b's capacity (at least 8) and four spare bytes above b.
      u32 tcap = b.capacity > 8 ? b.capacity : 8;
      if (u64(b.used) + 4 > tcap) tcap = b.used + 4;
      const u32 n = std::max(used, b.used) + 1;
      limbs r(limbs_for(n) + 1);
      {
        const u32 ln = limbs_for(n);
        limbs la(ln), lb(ln);
        load_limbs(la.data(), ln, buf, used);
        load_limbs(lb.data(), ln, b.buf, b.used);
        add_n(r.data(), la.data(), lb.data(), ln);
        r[ln] = 0;
        const u32 rn = reduce_limbs(r, ln + 1, m);
        assign_limbs(*this, r, rn ? rn : 1, tcap);
      }
      return 0;
    }
  }
  if (used > capacity || capacity - used < 4) {
    if (!resize(used + 4, true)) {
      say("resize-error 1 in addnum");
      return -1;
    }
  }
  int result = 0;
  const u32 n = std::min(b.used, capacity);
  u32 c = add_bytes(buf, b.buf, n);
  for (u32 i = n; c && i < capacity; ++i) {
    buf[i] = u8(buf[i] + 1);
    c = buf[i] == 0;
  }
  if (c) {
    say("overflow in add\n care for carry!");
    result = -1;
  }
  counted = 0;
  cheapmod(m);
  return result;
}

int longnumber::submod(longnumber& b, longnumber& m) {
  if (refuse_zero_modulus(m)) return 0;
  const int c = compare(b);
  if (c == 0) {
    setzero();
  } else if (c > 0) {
    subtrnum_q(b, 0, true);
    lonumod(m);
  } else {
    longnumber t(m.used + 4, secure_ || b.is_secure());
    t.copy(b, false);
    lonumod(m);
    t.lonumod(m);
    const int d = compare(t);
    if (d > 0) {
      subtrnum_q(t, 0, true);
    } else if (d < 0) {
      addnum(m, 1);
      subtrnum_q(t, 0, true);
    } else {
      setzero();
    }
  }
  return 1;
}

int longnumber::multmod(longnumber& b, longnumber& m, longnumber* scratch) {
  if (refuse_zero_modulus(m)) return -1;
  b.setsize(false);
  setsize(false);
  if (b.used == 0) {
    setzero();
    return 0;
  }
  const u32 L = (used + b.used + 2) & ~u32(3);
  u32 pcap = L + 12;
  if (scratch != nullptr) {
    scratch->setzero();
    if (scratch->capacity < pcap && !scratch->resize(pcap, false)) return -1;
    pcap = scratch->capacity;
  }
  if (capacity < used + 12) resize(used + 12, false);
  if (b.capacity < b.used + 12) b.resize(b.used + 12, false);
  limbs r;
  const u32 n = used ? product_limbs(r, *this, b) : 0;
  if (n == 0) r.reset(1);
  const u32 rn = n ? reduce_limbs(r, n, m) : 0;
  if (scratch != nullptr) {
    put_limbs(*scratch, r, rn);
    copy(*scratch, false);
  } else {
    assign_limbs(*this, r, rn ? rn : 1, pcap);
  }
  return 0;
}

int longnumber::multmod_twin(longnumber& b, longnumber& m, longnumber* scratch) {
  return multmod(b, m, scratch);
}

int longnumber::multmod_rows(longnumber& b, longnumber& m, longnumber* scratch) {
  if (refuse_zero_modulus(m)) return -1;
  b.setsize(false);
  setsize(false);
  u32 acc = ((used + b.used + 2) & ~u32(3)) + 4;
  if (scratch != nullptr) {
    scratch->setzero();
    if (scratch->capacity < acc && !scratch->resize(acc, false)) return -1;
  }
  limbs r;
  const u32 n = (used && b.used) ? product_limbs(r, *this, b) : 0;
  if (n == 0) r.reset(1);
  const u32 rn = n ? reduce_limbs(r, n, m) : 0;
  if (scratch != nullptr) {
    put_limbs(*scratch, r, rn);
    copy(*scratch, false);
  } else {
    assign_limbs(*this, r, rn ? rn : 1, acc);
  }
  return 0;
}

int longnumber::mulmod(longnumber& b, longnumber& m, u8 reduce) {
  if (refuse_zero_modulus(m)) return -1;
  if (reduce == 1) {
    lonumod(m);
    b.lonumod(m);
  }
  setsize(false);
  b.setsize(false);
  if (b.used == 0 || used == 0) {
    setzero();
    return 0;
  }
  const s32 n = b.topbit;
  if (n == 0) return 0;
  if (n < 48) return mulmod_bits(b, m, 1);
  // The sum S (used(m) + 6 bytes) grows only for the first digit, when x is
  // still unreduced: S += c * x needs x's used length + 4 (+ 2) bytes.
  u32 scap = m.used + 6;
  const u32 c0 = u32(b.buf[0]) | (b.used > 1 ? u32(b.buf[1]) << 8 : 0);
  if (c0 != 0) {
    const u32 need = used + 4 + (c0 > 1 ? 2 : 0);
    if (need > scap) scap = need;
  }
  limbs r;
  const u32 pn = product_limbs(r, *this, b);
  const u32 rn = reduce_limbs(r, pn, m);
  assign_limbs(*this, r, rn ? rn : 1, scap);
  return s32((b.used + 1) & ~u32(1));
}

int longnumber::mulmod_bits(longnumber& b, longnumber& m, u8 reduce) {
  if (reduce == 1) {
    lonumodulo_q(m);
    b.lonumodulo_q(m);
  }
  longnumber S(8, secure_), A(8, secure_);
  if (u64(m.capacity) + 4 > S.capacity) S.resize(m.capacity + 4, false);
  setsize(false);
  b.setsize(false);
  if (b.used == 0 || used == 0) {
    setzero();
    return 0;
  }
  A.copy(*this, false);
  const s32 n = b.topbit;
  if (n == 0) return 0;
  for (s32 i = 0; i <= n; ++i) {
    if (b.getbit(u32(i))) {
      S.addnum(A, 1);
      S.cheapmod(m);
    }
    if (i < n) {
      A.shl1();
      A.cheapmod(m);
    }
  }
  copy(S, false);
  return n;
}

int longnumber::quadmodul_b(longnumber& m, u8 reduce) {
  int r = 0;
  if (reduce == 1) r = lonumodulo_q(m);
  longnumber t(8, secure_);
  t.copy(*this, false);
  if (mulmod_bits(t, m, 0) == -1) {
    say("Error1 in quadmodul");
    return -1;
  }
  return r;
}

int longnumber::quadmodul_qqq(longnumber& m, u8 reduce) {
  int r = 0;
  if (reduce == 1) r = lonumodulo_qqq(m);
  longnumber t(8, secure_);
  t.copy(*this, false);
  if (mulmod(t, m, reduce) == -1) {
    say("Error1 in quadmodul_qqq");
    return -1;
  }
  return r;
}

int longnumber::triplemod(longnumber& m) {
  if (refuse_zero_modulus(m)) return 0;
  setsize(false);
  // x + 2x needs at most two bytes above x; the buffer normally has four.
  // Only a buffer too short for the sum is enlarged (the sum would be cut).
  if (u64(used) + 1 > capacity) resize(used + 1, false);
  const u32 n = limbs_for(used + 1);
  limbs r(n + 1);
  load_limbs(r.data(), n, buf, used);
  u64 c = 0;
  for (u32 i = 0; i < n; ++i) {
    const u128 p = u128(r[i]) * 3 + c;
    r[i] = u64(p);
    c = u64(p >> 64);
  }
  r[n] = c;
  m.setsize(false);
  const u32 rn = reduce_limbs(r, n + 1, m);
  std::memset(buf, 0, capacity);
  put_limbs(*this, r, rn);
  return 1;
}
