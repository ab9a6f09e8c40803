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
    return 1;
  }
  if (c > 0) {
    subtrnum_q(b, 0, true);
    lonumod(m);
    return 1;
  }
  // x < b: t := b mod m in a scratch of used(m) + 4 bytes; x := x mod m;
  // then x - t, or x + m - t through addnum (which for a plain m adds in a
  // copy of m that x then takes). Done on the stack with the same record.
  lonumod(m);
  const u32 mn = limbs_for(std::max(m.used, b.used)) + 1;
  limbs tv(mn);
  load_limbs(tv.data(), mn, b.buf, b.used);
  const u32 tn = reduce_limbs(tv, mn, m);
  u8 tb_inline[8 * limbs::kInline];
  std::vector<u8> tb_big;
  u8* tb = tb_inline;
  if (tn > limbs::kInline) {
    tb_big.assign(size_t(tn) * 8, 0);
    tb = tb_big.data();
  }
  store_limbs(tb, tn * 8, tv.data());
  u32 tused = tn * 8;
  while (tused > 0 && tb[tused - 1] == 0) --tused;
  // compare x with t
  int d;
  if (used != tused) {
    d = used > tused ? 1 : -1;
  } else {
    d = 0;
    for (u32 i = used; i-- > 0;) {
      if (buf[i] != tb[i]) {
        d = buf[i] > tb[i] ? 1 : -1;
        break;
      }
    }
  }
  if (d == 0) {
    setzero();
  } else {
    if (d < 0) {
      if (m.has_redtab) {
        if (u64(m.used) + 2 >= capacity) resize(m.used + 3, true);
        counted = 0;
      } else {
        u32 tc = m.capacity > 8 ? m.capacity : 8;
        if (u64(m.used) + 4 > tc) tc = m.used + 4;
        if (tc > capacity || capacity > u64(tc) + 8) resize(tc, false);
        free_redtab();
      }
      u32 cy = add_bytes(buf, m.buf, std::min(m.used, capacity));
      for (u32 i = m.used; cy && i < capacity; ++i) {
        buf[i] = u8(buf[i] + 1);
        cy = buf[i] == 0;
      }
      if (!m.has_redtab) {
        counted = 0;
        setsize(false);
      }
    }
    // x -= t as subtrnum_q(t, 0, recount) does, with its flag rule
    if (tused != 0) {
      setsize(false);
      const u32 span = (tused + 1) & ~u32(1);
      u32 br = sub_bytes(buf, tb, tused);
      for (u32 i = tused; br && i < capacity; ++i) {
        br = buf[i] == 0;
        buf[i] = u8(buf[i] - 1);
      }
      if (u64(span) + 1 < used)
        counted = 0;
      else
        setsize(true);
    }
  }
  wipe_bytes(tb, size_t(tn) * 8);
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

// The double-and-add written out with the class's own operations; used when
// x is not below m, where the single subtractions leave other values.
static int mulmod_bits_stepwise(longnumber& x, longnumber& b, longnumber& m) {
  longnumber S(8, x.is_secure()), A(8, x.is_secure());
  if (u64(m.capacity) + 4 > S.capacity) S.resize(m.capacity + 4, false);
  A.copy(x, false);
  const s32 n = b.topbit;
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
  x.copy(S, false);
  return n;
}

int longnumber::mulmod_bits(longnumber& b, longnumber& m, u8 reduce) {
  if (reduce == 1) {
    lonumodulo_q(m);
    b.lonumodulo_q(m);
  }
  setsize(false);
  b.setsize(false);
  m.setsize(false);
  if (b.used == 0 || used == 0) {
    setzero();
    return 0;
  }
  const s32 n = b.topbit;
  if (n == 0) return 0;
  if (m.used == 0 || compare(m) >= 0) return mulmod_bits_stepwise(*this, b, m);
  // The sum S and the doubled multiplicand A on limbs, below m throughout.
  // Their capacities follow the additions (addnum, also by its copy when
  // S < A) and doublings (shl1) of the definition step by step.
  const u32 mn = limbs_for(m.used) + 1;
  limbs sv(mn), av(mn), lm(mn);
  load_limbs(lm.data(), mn, m.buf, m.used);
  load_limbs(av.data(), mn, buf, used);
  auto bytes_of = [mn](const limbs& v) -> u32 {
    const u32 k = norm(v.data(), mn);
    return k ? 8 * (k - 1) + (71 - __builtin_clzll(v[k - 1])) / 8 : 0;
  };
  auto less = [mn](const limbs& x, const limbs& y) {
    for (u32 k = mn; k-- > 0;)
      if (x[k] != y[k]) return x[k] < y[k];
    return false;
  };
  auto cheap = [&](limbs& v) {
    if (!less(v, lm)) sub_n(v.data(), v.data(), lm.data(), mn);
  };
  u64 scap = u64(m.capacity) + 4 > 8 ? u64(m.capacity) + 4 : 8;
  u64 acap = capacity > 8 ? capacity : 8;
  // S and A stay below m, so their used lengths are at most used(m): a
  // capacity that covers the largest need is never raised again.
  const u64 roomy = u64(m.used) + 5;
  for (s32 i = 0; i <= n; ++i) {
    if (b.getbit(u32(i))) {
      if (less(sv, av)) {
        // added in a copy of A, which S then takes
        u64 tcap = acap > 8 ? acap : 8;
        if (tcap < roomy) {
          const u32 aused = bytes_of(av);
          if (u64(aused) + 4 > tcap) tcap = aused + 4;
        }
        if (tcap > scap || scap > tcap + 8) scap = tcap;
      } else if (scap < roomy) {
        const u32 sused = bytes_of(sv);
        if (u64(sused) + 4 > scap) scap = sused + 4;
      }
      add_n(sv.data(), sv.data(), av.data(), mn);
      cheap(sv);
    }
    if (i < n) {
      if (acap < roomy) {
        const u32 aused = bytes_of(av);
        const u64 need = (aused & ~u32(3)) + 5;
        if (aused != 0 && acap < need) acap = need;
      }
      u64 c = 0;
      for (u32 k = 0; k < mn; ++k) {
        const u64 w = av[k];
        av[k] = (w << 1) | c;
        c = w >> 63;
      }
      cheap(av);
    }
  }
  assign_limbs(*this, sv, mn, u32(scap));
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
