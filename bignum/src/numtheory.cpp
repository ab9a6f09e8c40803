// Number theory: gcd with Bezout coefficients, modular inverses and powers,
// square roots modulo a prime, trial division, integer square roots.
#include "lonu_internal.h"

using namespace lonu;

namespace {

// Trial division of a machine integer (the primes below 1000 are asked for).
bool small_prime_u32(u32 v) {
  if (v < 2) return false;
  if (v < 4) return true;
  if (v % 2 == 0) return false;
  for (u32 d = 3; d * d <= v; d += 2)
    if (v % d == 0) return false;
  return true;
}

u32 isqrt_u32(u32 v) {
  u32 r = 0;
  while (u64(r + 1) * (r + 1) <= v) ++r;
  return r;
}

// The remainder of the first n bytes of p by a small divisor d.
u32 rem_small(const u8* p, u32 n, u32 d) {
  u64 r = 0;
  for (u32 i = n; i-- > 0;) r = ((r << 8) | p[i]) % d;
  return u32(r);
}

}  // namespace

int longnumber::ext_gcd(longnumber& b, longnumber& g, longnumber& s, longnumber& t) {
  setsize(false);
  if (used == 0) {
    g.copy(b, false);
    s.set_int(0);
    t.set_int(1);
    return 0;
  }
  b.setsize(false);
  if (b.used == 0) {
    g.copy(*this, false);
    s.set_int(1);
    t.set_int(0);
    return 0;
  }
  longnumber N(8), r0(8), r1(8), r(8), q(8), s0(8), s1(8), t0(8), t1(8), sn(8), tn(8), p(8);
  N.copy(*this, false);
  N.multself(b);
  r0.copy(*this, false);
  r1.copy(b, false);
  s0.set_int(1);
  s1.set_int(0);
  t0.set_int(0);
  t1.set_int(1);
  q.copy(r0, false);
  q.divnum_qqq_e(r1, r);
  while (r.get_topbit() >= 0) {
    p.copy(q, false);
    p.multself(s1);
    sn.copy(s0, false);
    sn.submod(p, N);
    p.copy(q, false);
    p.multself(t1);
    tn.copy(t0, false);
    tn.submod(p, N);
    s0.swap_lonu(s1);
    s1.swap_lonu(sn);
    t0.swap_lonu(t1);
    t1.swap_lonu(tn);
    r0.swap_lonu(r1);
    r1.swap_lonu(r);
    q.copy(r0, false);
    q.divnum_qqq_e(r1, r);
  }
  g.copy(r1, false);
  s.copy(s1, false);
  t.copy(t1, false);
  return 1;
}

int longnumber::ext_gcd_copying(longnumber& b, longnumber& g, longnumber& s, longnumber& t) {
  return ext_gcd(b, g, s, t);
}

int longnumber::gcd(longnumber& b, longnumber& out) {
  setsize(false);
  b.setsize(false);
  if (used == 0) {
    out.copy(b, false);
    return 0;
  }
  if (b.used == 0) {
    out.copy(*this, false);
    return 0;
  }
  longnumber a(8), c(8);
  a.copy(*this, false);
  c.copy(b, false);
  while (c.get_topbit() >= 0) {
    a.lonumod(c);
    a.swap_lonu(c);
  }
  out.copy(a, false);
  return 1;
}

int longnumber::mod_inverse(longnumber& out, longnumber& m) {
  setsize(false);
  if (used == 0) {
    out.set_int(0);
    return 0;
  }
  m.setsize(false);
  if (m.used == 0) {
    out.set_int(1);
    return 0;
  }
  // Lehmer's extended Euclid on limbs, started from r0 = m, r1 = x mod m.
  // The cofactors s_k of the remainders (x * s_k = r_k mod m) alternate in
  // sign, so only their magnitudes U are kept; s_k is negative for even k.
  const u32 n = std::max(limbs_for(m.used), limbs_for(used)) + 1;
  const u32 mn = limbs_for(m.used);
  const u32 un = mn + 2;
  limbs lm(n), r0(n), r1(n), rt(n), U0(un), U1(un), Ut(un), q(n + 1), tmp(n + un + 1);
  load_limbs(lm.data(), n, m.buf, m.used);
  load_limbs(r0.data(), n, m.buf, m.used);
  load_limbs(r1.data(), n, buf, used);
  if (cmp_n(r1.data(), n, lm.data(), n) >= 0) divmod(r1.data(), n, lm.data(), mn, nullptr);
  U1[0] = 1;
  u64 k = 0;  // r0 holds the remainder r_k (r_0 = m with cofactor 0, r_1 = x with 1)
  // a * X + sign * b * Y into out (n limbs); the caller knows the result is >= 0.
  auto comb = [](u64* out, const u64* X, const u64* Y, u32 len, u64 a, u64 b, bool subtract) {
    u64 c1 = 0, c2 = 0;
    for (u32 i = 0; i < len; ++i) {
      const u128 p = u128(X[i]) * a + c1;
      c1 = u64(p >> 64);
      const u128 t = u128(Y[i]) * b + c2;
      c2 = u64(t >> 64);
      if (subtract) {
        const u64 lo = u64(t);
        const u64 x = u64(p);
        out[i] = x - lo;
        c2 += x < lo ? 1 : 0;
      } else {
        const u128 sum = u128(u64(p)) + u64(t);
        out[i] = u64(sum);
        c1 += u64(sum >> 64);
      }
    }
  };
  while (norm(r1.data(), n) != 0) {
    const u32 n0 = norm(r0.data(), n);
    // Top 62 bits of r0, and r1 at the same shift.
    const u32 hb = 64 * (n0 - 1) + (63 - __builtin_clzll(r0[n0 - 1]));  // top bit index
    auto top_bits = [&](const limbs& v) -> u64 {
      if (hb < 62) return v[0];
      const u32 sh = hb - 61;
      const u32 li = sh / 64, bi = sh % 64;
      u64 w = v[li] >> bi;
      if (bi && li + 1 < n) w |= v[li + 1] << (64 - bi);
      return w & ((u64(1) << 62) - 1);
    };
    u64 a = top_bits(r0), b = top_bits(r1);
    std::int64_t A = 1, B = 0, C = 0, D = 1;
    u64 steps = 0;
    for (;;) {
      const __int128 bc = __int128(b) + C, bd = __int128(b) + D;
      const __int128 ac = __int128(a) + A, ad = __int128(a) + B;
      if (bc <= 0 || bd <= 0 || ac < 0 || ad < 0) break;
      const u64 q1 = u64(ac) / u64(bc);
      if (q1 != u64(ad) / u64(bd)) break;
      const __int128 nc = __int128(A) - __int128(q1) * C, nd = __int128(B) - __int128(q1) * D;
      if (nc > INT64_MAX || nc < -INT64_MAX || nd > INT64_MAX || nd < -INT64_MAX) break;
      A = C;
      C = std::int64_t(nc);
      B = D;
      D = std::int64_t(nd);
      const u64 nb = a - q1 * b;
      a = b;
      b = nb;
      ++steps;
    }
    if (steps == 0) {
      // A whole division step: q = r0 / r1; U_new = U0 + q * U1.
      const u32 n1 = norm(r1.data(), n);
      for (u32 i = 0; i < n; ++i) rt[i] = r0[i];
      divmod(rt.data(), n0, r1.data(), n1, q.data());
      const u32 qn = norm(q.data(), n0 - n1 + 1);
      const u32 u1n = norm(U1.data(), un);
      for (u32 i = 0; i < n + un + 1; ++i) tmp[i] = 0;
      if (qn && u1n) mul(tmp.data(), q.data(), qn, U1.data(), u1n);
      add_n(tmp.data(), tmp.data(), U0.data(), un);
      for (u32 i = 0; i < un; ++i) Ut[i] = tmp[i];
      for (u32 i = 0; i < n; ++i) {
        r0[i] = r1[i];
        r1[i] = rt[i];
      }
      for (u32 i = 0; i < un; ++i) {
        U0[i] = U1[i];
        U1[i] = Ut[i];
      }
      k += 1;
      continue;
    }
    // Apply the matrix: in each row the two entries have opposite signs.
    const u64 aA = u64(A < 0 ? -A : A), aB = u64(B < 0 ? -B : B);
    const u64 aC = u64(C < 0 ? -C : C), aD = u64(D < 0 ? -D : D);
    // new r0 = |A| r0 - |B| r1 (A > 0) or |B| r1 - |A| r0 (A < 0)
    if (B <= 0)
      comb(rt.data(), r0.data(), r1.data(), n, aA, aB, true);
    else
      comb(rt.data(), r1.data(), r0.data(), n, aB, aA, true);
    if (D <= 0)
      comb(tmp.data(), r0.data(), r1.data(), n, aC, aD, true);
    else
      comb(tmp.data(), r1.data(), r0.data(), n, aD, aC, true);
    for (u32 i = 0; i < n; ++i) {
      r0[i] = rt[i];
      r1[i] = tmp[i];
    }
    comb(Ut.data(), U0.data(), U1.data(), un, aA, aB, false);
    comb(tmp.data(), U0.data(), U1.data(), un, aC, aD, false);
    for (u32 i = 0; i < un; ++i) {
      U0[i] = Ut[i];
      U1[i] = tmp[i];
    }
    k += steps;
  }
  // r0 is gcd(x, m): without 1 there is no inverse.
  if (!(norm(r0.data(), n) == 1 && r0[0] == 1)) {
    out.set_int(0);
    return 0;
  }
  // s_k = (-1)^(k+1) * U0, brought into [0, m)
  u32 u0n = norm(U0.data(), un);
  if (cmp_n(U0.data(), u0n, lm.data(), mn) >= 0) {
    divmod(U0.data(), u0n, lm.data(), mn, nullptr);
    u0n = norm(U0.data(), mn);
  }
  if (k % 2 == 0 && u0n != 0) {
    for (u32 i = u0n; i < un; ++i) U0[i] = 0;
    limbs mm(un);
    for (u32 i = 0; i < mn; ++i) mm[i] = lm[i];
    sub_n(U0.data(), mm.data(), U0.data(), un);
    u0n = norm(U0.data(), un);
  }
  assign_limbs(out, U0, u0n ? u0n : 1, m.used + 4);
  return 1;
}

int longnumber::get_mod_inv(longnumber& out, longnumber& m) {
  longnumber g(8), t(8);
  const int r = ext_gcd(m, g, out, t);
  g.setsize(false);
  if (!(g.used == 1 && g.buf[0] == 1)) {
    say("this and modul not relative prime in get_mod_inv,\n invalid result!");
    return 0;
  }
  if (r == 0) {
    say("Error in Bezout");
    return 0;
  }
  return 1;
}

int longnumber::powmod(longnumber& e, longnumber& m) {
  e.setsize(false);
  if (e.used == 0) {
    set_int(1);
    return 0;
  }
  if (refuse_zero_modulus(m)) return -1;
  const u32 sc = 2 * m.capacity;
  longnumber E(8, secure_);
  lonumod(m);
  E.copy(e, false);
  // Fermat's little theorem for the exponent (a prime m, or e < m - 1). With
  // m = 1 there is nothing to reduce by: x is already 0.
  if (!(m.used == 1 && m.buf[0] == 1)) {
    longnumber m1(8);
    m1.copy(m, false);
    m1.decrement();
    if (E.compare(m1) >= 0) E.lonumod(m1);
  }
  setsize(false);
  if (used == 0) {
    setzero();
    return 0;
  }
  E.setsize(false);
  if (E.used == 0) {
    set_int(1);
    return 1;
  }
  // Right-to-left binary powering: R := R * B mod m (multmod with T as
  // scratch) at the set bits, B := B^2 mod m (multnum with T) between them.
  // The values run on limbs against a modulus prepared once; the capacities
  // of R, B and T follow the rules of those two operations step by step, so
  // x ends exactly as their definitions leave it.
  const u32 mn = limbs_for(m.used);
  limbs lm(mn);
  load_limbs(lm.data(), mn, m.buf, m.used);
  const mod_ctx ctx(lm.data(), mn);
  limbs rv(mn), bv(mn), prod(2 * mn + 1);
  auto bytes_of = [](const limbs& v, u32 n) -> u32 {
    n = norm(v.data(), n);
    if (n == 0) return 0;
    return 8 * (n - 1) + (71 - __builtin_clzll(v[n - 1])) / 8;
  };
  auto keep_rule = [](u64 dst_cap, u64 src_cap) { return src_cap > dst_cap || dst_cap > src_cap + 8 ? src_cap : dst_cap; };
  u64 rcap = sc <= 5 ? 6 : sc, bcap, tcap = sc;
  setsize(false);
  bcap = keep_rule(sc, capacity);
  rv[0] = 1;
  u32 rused = 1;
  load_limbs(bv.data(), mn, buf, used);
  u32 bused = used;
  auto mulred = [&](limbs& out, const limbs& a, const limbs& b, bool square) {
    const u32 an = norm(a.data(), mn), bn = norm(b.data(), mn);
    if (an == 0 || bn == 0) {
      for (u32 i = 0; i < mn; ++i) out[i] = 0;
      return;
    }
    if (square)
      sqr(prod.data(), a.data(), an);
    else
      mul(prod.data(), a.data(), an, b.data(), bn);
    const u32 pn = an + bn;
    mod_reduce(ctx, prod.data(), pn, nullptr);
    for (u32 i = 0; i < mn; ++i) out[i] = i < pn ? prod[i] : 0;
  };
  const s32 top = E.topbit;
  for (s32 i = 0; i <= top; ++i) {
    if (E.getbit(u32(i))) {
      if (bused == 0) {
        for (u32 k = 0; k < mn; ++k) rv[k] = 0;
        rused = 0;
      } else {
        const u64 pcap = ((rused + bused + 2) & ~u32(3)) + 12;
        if (tcap < pcap) tcap = pcap;
        if (rcap < rused + 12) rcap = rused + 12;
        if (bcap < bused + 12) bcap = bused + 12;
        mulred(rv, rv, bv, false);
        rused = bytes_of(rv, mn);
        rcap = keep_rule(rcap, tcap);
      }
    }
    if (i < top) {  // the square after the top bit is not used
      u32 l2 = (2 * bused + 2) & ~u32(3);
      if (l2 < 8) l2 = 8;
      if (tcap < l2 + 4) tcap = l2 + 4;
      mulred(bv, bv, bv, true);
      bused = bytes_of(bv, mn);
      bcap = keep_rule(bcap, tcap);
    }
  }
  wipe_words(bv.data(), mn);
  wipe_words(prod.data(), 2 * mn + 1);
  assign_limbs(*this, rv, mn, u32(rcap));
  wipe_words(rv.data(), mn);
  return 1;
}

int longnumber::powmod_sized_base(longnumber& out, longnumber& e, longnumber& m, u32 k) {
  out.copy(*this, false);
  out.resize_quiet(k);
  out.powmod(e, m);
  return 1;
}

int longnumber::powmod_sized_result(longnumber& x0, longnumber& e, longnumber& m, u32 k) {
  copy(x0, false);
  powmod(e, m);
  resize_quiet(k);
  return 1;
}

int longnumber::sqrtmod(longnumber& p, longnumber& out, u8 low) {
  if (!p.is_3mod4()) return 0;
  longnumber e(8), one(8), H(8), t(8);
  e.copy(p, false);
  one.set_int(1);
  e.addnum(one, 1);
  e.shr_bits(2);
  out.copy(*this, false);
  out.powmod(e, p);
  H.copy(p, false);
  H.shr1();
  const int c = out.compare(H);
  if ((low == 1 && c > 0) || (low != 1 && c <= 0)) {
    t.copy(p, false);
    t.subtrnum_q(out, 0, true);
    out.copy(t, false);
  }
  t.copy(out, false);
  t.multnum(p, nullptr);
  return t.compare(*this) == 0 ? 1 : 0;
}

int longnumber::small_prime_test(u32 bound) {
  setsize(false);
  u32 limit = bound;  // divisors below this
  bool inclusive = false;
  if (used < 4) {
    const u32 v = low_u32() & 0xFFFFFF;
    if (v <= 1) return 0;
    if (v <= 999) return small_prime_u32(v) ? 1 : 0;
    if (u64(v) < u64(bound) * bound) {
      limit = isqrt_u32(v);
      inclusive = true;
    }
  }
  if (!inclusive && bound <= 2) return 1;
  for (u32 d = 2; inclusive ? d <= limit : d < limit; ++d) {
    if (!small_prime_u32(d)) continue;
    if (rem_small(buf, used, d) == 0) return 0;
  }
  return 1;
}

int longnumber::lonu_sqrt(longnumber* start) {
  setsize(false);
  if (used == 0) return 1;
  // Newton's iteration from above: s := (s + x / s) / 2 while it falls.
  longnumber s(8), q(8), r(8), nxt(8);
  if (start != nullptr && start->get_topbit() >= 0) {
    s.copy(*start, false);
  }
  // A start below the root would make the iteration climb: begin at
  // 2^ceil(bits / 2) when none (or a low one) is given.
  {
    longnumber sq(8);
    sq.copy(s, false);
    sq.multself(s);
    if (s.get_topbit() < 0 || sq.compare(*this) < 0) {
      s.set_int(0);
      s.resize(u32(topbit / 16 + 2), false);
      s.setbit((topbit + 2) / 2, true);
    }
  }
  for (;;) {
    q.copy(*this, false);
    q.divnum_qqq_e(s, r);
    nxt.copy(s, false);
    nxt.addnum(q, 1);
    nxt.shr1();
    if (nxt.compare(s) >= 0) break;
    s.swap_lonu(nxt);
  }
  nxt.copy(s, false);
  nxt.multself(s);
  const int exact = nxt.compare(*this) == 0;
  copy(s, false);
  return exact ? 1 : 0;
}

int longnumber::sqrt_test() {
  longnumber root(8);
  set_int(876543210);
  for (int i = 0; i < 5; ++i) {
    longnumber t(8);
    t.copy(*this, false);
    mult_bits(t);
  }
  root.copy(*this, false);
  {
    longnumber t(8);
    t.copy(*this, false);
    mult_bits(t);
  }
  const int found = lonu_sqrt(nullptr);
  say(found ? "trueroot found :-))  " : "trueroot not found :-(  ");
  say(compare(root) == 0 ? "calculated correctly" : "falsely calculated !!");
  return found;
}
