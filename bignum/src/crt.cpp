// Chinese-remainder powers (Garner's recombination) for the legacy RSA code.
#include "lonu_internal.h"

using namespace lonu;

crt_ctx::~crt_ctx() { crt_ctx_free(*this); }

// The context owns its six numbers. Setting the pointers to null allows repeated calls, as in
// crt_powmod, where the destructor runs this again after the explicit call.
void crt_ctx_free(crt_ctx& c) {
  delete c.inv_large;
  delete c.prime_large;
  delete c.prime_small;
  delete c.product;
  delete c.res_large;
  delete c.res_small;
  c.inv_large = c.prime_large = c.prime_small = c.product = c.res_large = c.res_small = nullptr;
}

// Prepares a context for x modulo p * q; the arguments are copied and keep their values. It frees
// the old contents first, so the pointers must be null or owned on entry.
void crt_setup(crt_ctx& c, longnumber& x, longnumber& p, longnumber& q) {
  crt_ctx_free(c);
  c.res_small = new longnumber(8);
  c.res_large = new longnumber(8);
  c.product = new longnumber(8);
  c.prime_small = new longnumber(8);
  c.prime_large = new longnumber(8);
  c.inv_large = new longnumber(8);
  // The smaller prime always goes into prime_small, because the inverse and the recombination are
  // worked modulo that one.
  if (p.compare(q) < 0) {
    c.prime_small->copy(p, false);
    c.prime_large->copy(q, false);
  } else {
    c.prime_small->copy(q, false);
    c.prime_large->copy(p, false);
  }
  c.product->copy(*c.prime_small, false);
  c.product->multself(*c.prime_large);
  longnumber t(8);
  t.copy(x, false);
  t.lonumod(*c.product);
  {
    longnumber g(8), s(8);
    // The third output is the factor of prime_large, which modulo prime_small is its inverse. For
    // 5 and 7 it is 3, as 7 * 3 = 21 leaves 1 modulo 5.
    c.prime_small->ext_gcd(*c.prime_large, g, s, *c.inv_large);
    c.inv_large->lonumod(*c.prime_small);
  }
  longnumber chk(8);
  chk.copy(*c.prime_large, false);
  chk.multmod(*c.inv_large, *c.prime_small, nullptr);
  // Only the low 32 bits are compared, and a mismatch is reported without stopping the setup.
  if (chk.low_u32() != 1) say("error in determining modular inverse");
  c.res_small->copy(t, false);
  c.res_small->lonumod(*c.prime_small);
  c.res_large->copy(t, false);
  c.res_large->lonumod(*c.prime_large);
}

// Raises both residues to the power e in place, so a second call raises them again. Needs
// crt_setup or crt_set before it.
int crt_prep(crt_ctx& c, longnumber& e) {
  longnumber* primes[2] = {c.prime_small, c.prime_large};
  longnumber* res[2] = {c.res_small, c.res_large};
  for (int k = 0; k < 2; ++k) {
    longnumber p1(8), ek(8);
    p1.copy(*primes[k], false);
    p1.decrement();
    ek.copy(e, false);
    // Fermat allows the shorter exponent: for prime 7, e = 11 becomes 5. A p1 of zero is passed
    // over because it cannot serve as a modulus.
    if (p1.get_topbit() >= 0) ek.lonumod(p1);
    res[k]->powmod(ek, *primes[k]);
  }
  return 1;
}

// Garner's step: out = res_large + prime_large * ((res_small - res_large) * inv_large mod
// prime_small). With primes 5 and 7 and residues 3 and 2: 1 * 3 = 3, then 3 * 7 + 2 = 23.
int crt_combine(crt_ctx& c, longnumber& out) {
  out.copy(*c.inv_large, false);
  longnumber d(8);
  d.copy(*c.res_small, false);
  d.submod(*c.res_large, *c.prime_small);
  out.multmod(d, *c.prime_small, nullptr);
  out.multself(*c.prime_large);
  out.addnum(*c.res_large, 1);
  out.lonumod(*c.product);
  return 1;
}

// Replaces x by x^e modulo p * q. Setup copies x before crt_combine writes the result over it.
int crt_powmod(longnumber& x, longnumber& e, longnumber& p, longnumber& q) {
  crt_ctx* c = new crt_ctx;
  crt_setup(*c, x, p, q);
  crt_prep(*c, e);
  crt_combine(*c, x);
  crt_ctx_free(*c);
  delete c;
  return 1;
}

// Loads a new value into a context that crt_setup has prepared, keeping the primes and the
// inverse.
int crt_set(crt_ctx& c, longnumber& x) {
  longnumber t(8);
  t.copy(x, false);
  t.lonumod(*c.product);
  c.res_small->copy(t, false);
  c.res_small->lonumod(*c.prime_small);
  c.res_large->copy(t, false);
  c.res_large->lonumod(*c.prime_large);
  return 1;
}

// Both contexts must have the same primes, since the moduli are taken from c alone; o is the
// second operand. The same holds for crt_sub and crt_mul.
int crt_add(crt_ctx& c, crt_ctx& o) {
  c.res_small->addmod(*o.res_small, *c.prime_small, 1);
  c.res_large->addmod(*o.res_large, *c.prime_large, 1);
  return 1;
}

// Each residue wraps by itself: 1 - 3 with primes 5 and 7 gives 3 and 5, which crt_combine joins
// to 33, that is -2 modulo 35.
int crt_sub(crt_ctx& c, crt_ctx& o) {
  c.res_small->submod(*o.res_small, *c.prime_small);
  c.res_small->lonumod(*c.prime_small);
  c.res_large->submod(*o.res_large, *c.prime_large);
  c.res_large->lonumod(*c.prime_large);
  return 1;
}

int crt_mul(crt_ctx& c, crt_ctx& o) {
  c.res_small->multmod(*o.res_small, *c.prime_small, nullptr);
  c.res_large->multmod(*o.res_large, *c.prime_large, nullptr);
  return 1;
}

// Finds the number that is r1 modulo m1 and r2 modulo m2, and puts m1 * m2 into n_out. Moduli with
// a common factor return 0 before either output is written.
int crt_join(longnumber& out, longnumber& m1_in, longnumber& r1_in, longnumber& m2_in,
             longnumber& r2_in, longnumber& n_out) {
  // Work on copies: the caller's four numbers keep their values and order.
  longnumber m1(8), r1(8), m2(8), r2(8);
  // Each residue moves together with its modulus, so the swap leaves the solution unchanged.
  if (m1_in.compare(m2_in) >= 0) {
    m1.copy(m1_in, false);
    r1.copy(r1_in, false);
    m2.copy(m2_in, false);
    r2.copy(r2_in, false);
  } else {
    m1.copy(m2_in, false);
    r1.copy(r2_in, false);
    m2.copy(m1_in, false);
    r2.copy(r1_in, false);
  }
  longnumber g(8), s(8), t(8);
  if (m1.ext_gcd(m2, g, s, t) == 0) {
    say("error in bezout");
    return 0;
  }
  g.setsize(false);
  if (!(g.used == 1 && g.buf[0] == 1)) {
    say("error, submodules are not relative prime!");
    return 0;
  }
  n_out.copy(m1, false);
  n_out.multself(m2);
  // m1 * s is 1 modulo m2 and 0 modulo m1, and m2 * t the reverse, so each term sets one residue.
  // For 7 and 5 with residues 2 and 3: 21 * 3 + 15 * 2 = 93, which is 23 modulo 35.
  longnumber a(8), b(8);
  a.copy(m1, false);
  a.multself(s);
  a.multself(r2);
  b.copy(m2, false);
  b.multself(t);
  b.multself(r1);
  out.copy(a, false);
  out.addmod(b, n_out, 1);
  return 1;
}
