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

// Limb numbers of the inverse's Euclid: value and significant length.
struct lnum {
  limbs v;
  u32 n = 0;
};

void set_from(lnum& a, const longnumber& x, u32 size) {
  a.v.reset(size);
  load_limbs(a.v.data(), size, x.buf, x.used);
  a.n = norm(a.v.data(), size);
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
  // Euclid on limbs: r0 = m, r1 = x, s0 = 0, s1 = 1 mod m, keeping
  // s_i in [0, m) and x * s_i = r_i (mod m).
  const u32 sz = std::max(limbs_for(m.used), limbs_for(used)) + 2;
  const u32 mn = limbs_for(m.used);
  lnum r0, r1, s0, s1, q, t, rem;
  limbs lm(sz);
  load_limbs(lm.data(), sz, m.buf, m.used);
  set_from(r0, m, sz);
  set_from(r1, *this, sz);
  s0.v.reset(sz);
  s1.v.reset(sz);
  s1.v[0] = (m.used == 1 && m.buf[0] == 1) ? 0 : 1;
  s1.n = norm(s1.v.data(), sz);
  q.v.reset(sz + 1);
  t.v.reset(2 * sz + 2);
  rem.v.reset(sz);
  while (r1.n != 0) {
    // q, rem = r0 / r1
    for (u32 i = 0; i < sz; ++i) rem.v[i] = r0.v[i];
    u32 qn;
    if (cmp_n(r0.v.data(), r0.n, r1.v.data(), r1.n) < 0) {
      q.v[0] = 0;
      qn = 0;
    } else {
      divmod(rem.v.data(), r0.n, r1.v.data(), r1.n, q.v.data());
      qn = norm(q.v.data(), r0.n - r1.n + 1);
    }
    rem.n = norm(rem.v.data(), r1.n);
    // t = q * s1 mod m
    u32 tn = 0;
    if (qn && s1.n) {
      mul(t.v.data(), q.v.data(), qn, s1.v.data(), s1.n);
      tn = norm(t.v.data(), qn + s1.n);
      if (cmp_n(t.v.data(), tn, lm.data(), mn) >= 0) {
        divmod(t.v.data(), tn, lm.data(), mn, nullptr);
        tn = norm(t.v.data(), mn);
      }
    }
    for (u32 i = tn; i < sz; ++i) t.v[i] = 0;
    // s = s0 - t mod m, into s0's place; then rotate
    if (sub_n(s0.v.data(), s0.v.data(), t.v.data(), sz)) add_n(s0.v.data(), s0.v.data(), lm.data(), sz);
    // (r0, r1) := (r1, rem); (s0, s1) := (s1, s)
    for (u32 i = 0; i < sz; ++i) {
      r0.v[i] = r1.v[i];
      r1.v[i] = rem.v[i];
      const u64 sv = s0.v[i];
      s0.v[i] = s1.v[i];
      s1.v[i] = sv;
    }
    r0.n = r1.n;
    r1.n = rem.n;
    s0.n = norm(s0.v.data(), sz);
    s1.n = norm(s1.v.data(), sz);
  }
  // r0 is gcd(x, m): without 1 there is no inverse.
  if (!(r0.n == 1 && r0.v[0] == 1)) {
    out.set_int(0);
    return 0;
  }
  assign_limbs(out, s0.v, s0.n ? s0.n : 1, m.used + 4);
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
  longnumber R(sc, secure_), B(sc, secure_), T(sc, secure_), E(8, secure_);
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
  R.set_int(1);
  B.copy(*this, false);
  const s32 top = E.topbit;
  for (s32 i = 0; i <= top; ++i) {
    if (E.getbit(u32(i))) R.multmod(B, m, &T);
    if (i < top) B.multnum(m, &T);  // the square after the top bit is not used
  }
  copy(R, false);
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
