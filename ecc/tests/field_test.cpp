// The limb kernels and the Montgomery field against GMP.
#include <gtest/gtest.h>

#include <random>

#include "ecc/builtin_domains.h"
#include "field.h"
#include "jacobian.h"
#include "limbs.h"
#include "test_util.h"

using namespace ecc_internal;

namespace {

// Writes v as exactly n limbs, least significant first. mpz_export stores only the significant
// limbs, so the vector is zeroed beforehand to pad the top. The caller must pass a v that fits in
// n limbs, since the count is checked after the export.
void to_limbs(std::vector<u64>& out, const mpz_t v, size_t n) {
  out.assign(n, 0);
  size_t cnt = 0;
  if (mpz_sgn(v) != 0) mpz_export(out.data(), &cnt, -1, 8, 0, 0, v);
  EXPECT_LE(cnt, n);
}

// Inverse of to_limbs. Zero limbs at the top are fine, because GMP normalizes the imported number.
mpz_holder from_limbs(const u64* a, size_t n) {
  mpz_holder r;
  mpz_import(r, n, -1, 8, 0, 0, a);
  return r;
}

// Random values with runs of all-zero and all-one limbs.
mpz_holder random_value(std::mt19937_64& rng, size_t limbs) {
  std::vector<u64> v(limbs);
  // One value in three is random in each limb. In the others a limb is random half the time, zero
  // a quarter and all ones a quarter, which provokes long carries and borrows. The top limb can
  // come out zero, so the value may be shorter than asked.
  const int style = int(rng() % 3);
  for (auto& w : v) {
    const int pick = int(rng() % 4);
    w = style == 0 || pick < 2 ? rng() : (pick == 2 ? 0 : ~u64(0));
  }
  return from_limbs(v.data(), limbs);
}

TEST(Limbs, RemainderMatchesGmp) {
  std::mt19937_64 rng(7);
  for (int it = 0; it < 3000; ++it) {
    const size_t mn = 1 + rng() % 20;
    const size_t an = 1 + rng() % 45;
    mpz_holder a = random_value(rng, an), m = random_value(rng, mn);
    // mpz_mod divides by m, so a zero modulus is replaced.
    if (mpz_sgn(m) == 0) mpz_set_ui(m, 1 + rng() % 1000);
    // The modulus is passed with its significant limbs only, so its top limb is non-zero: 64 bits
    // give 1 limb, 65 give 2. The dividend keeps all an limbs, zero ones included, and may be
    // shorter than the modulus.
    const size_t mlimbs = (mpz_sizeinbase(m, 2) + 63) / 64;
    std::vector<u64> al, ml, r(mlimbs);
    to_limbs(al, a, an);
    to_limbs(ml, m, mlimbs);
    rem(r.data(), al.data(), u32(an), ml.data(), u32(mlimbs));
    mpz_holder want;
    mpz_mod(want, a, m);
    ASSERT_EQ(mpz_cmp(from_limbs(r.data(), mlimbs), want), 0) << it;
  }
}

TEST(Limbs, InverseMatchesGmp) {
  std::mt19937_64 rng(8);
  for (int it = 0; it < 500; ++it) {
    const size_t n = 1 + rng() % 17;
    mpz_holder p = random_value(rng, n);
    // inv_mod_odd gets odd moduli only. After this the one value below 3 is 1, which becomes 7.
    mpz_setbit(p, 0);
    if (mpz_cmp_ui(p, 3) < 0) mpz_set_ui(p, 7);
    const size_t pl = (mpz_sizeinbase(p, 2) + 63) / 64;
    mpz_holder a = random_value(rng, pl);
    // p is usually not prime, so a may share a factor with it or be zero. Both outcomes of the
    // inversion are therefore compared with GMP, and the output limbs only when an inverse exists.
    mpz_mod(a, a, p);
    std::vector<u64> al, plimbs, out(pl), scratch(4 * pl);
    to_limbs(al, a, pl);
    to_limbs(plimbs, p, pl);
    mpz_holder want;
    const bool exists = mpz_invert(want, a, p) != 0;
    const bool got = inv_mod_odd(out.data(), al.data(), plimbs.data(), u32(pl), scratch.data());
    ASSERT_EQ(got, exists) << it;
    if (exists) {
      ASSERT_EQ(mpz_cmp(from_limbs(out.data(), pl), want), 0) << it;
    }
  }
}

TEST(Limbs, NafIsNonAdjacentAndExact) {
  std::mt19937_64 rng(9);
  for (int it = 0; it < 2000; ++it) {
    const size_t kn = 1 + rng() % 6;
    mpz_holder k = random_value(rng, kn);
    // The signed form can be one digit longer than k, hence the extra limb. For k = 3 the digits
    // are 4 - 1: plus is 4, minus is 1.
    std::vector<u64> kl, plus(kn + 1), minus(kn + 1);
    to_limbs(kl, k, kn);
    const int top = naf_masks(kl.data(), u32(kn), plus.data(), minus.data());
    mpz_holder pz = from_limbs(plus.data(), kn + 1), mz = from_limbs(minus.data(), kn + 1), d;
    mpz_sub(d, pz, mz);
    ASSERT_EQ(mpz_cmp(d, k), 0) << it;
    mpz_holder any, adj;
    mpz_ior(any, pz, mz);
    // Bit i of any marks a non-zero digit. Shifting by one and masking leaves a bit exactly where
    // two neighbours are both non-zero.
    mpz_mul_2exp(adj, any, 1);
    mpz_and(adj, adj, any);
    ASSERT_EQ(mpz_sgn(adj), 0) << "adjacent digits at " << it;
    // No position may be +1 and -1 at once; the difference checked above would hide that.
    mpz_and(adj, pz, mz);
    ASSERT_EQ(mpz_sgn(adj), 0);
    // top is the index of the highest non-zero digit, or -1 for k = 0. For k = 3, any is 5, three
    // bits long, so top is 2.
    ASSERT_EQ(top, mpz_sgn(any) ? int(mpz_sizeinbase(any, 2)) - 1 : -1);
  }
}

// Field operations for one domain and one width against mpz.
template <int N>
void check_field(const ell_domain& d, std::uint64_t seed) {
  field f;
  ASSERT_TRUE(f.init(d));
  const u32 n = f.n;
  // N = 0 selects the width at run time; any other N must equal the limb count that init derived
  // from p.
  if (N != 0) {
    ASSERT_EQ(u32(N), n);
  }
  mpz_holder p(d.p), R, Rinv;
  // R is 2^(64n) reduced mod p. For p = 7 and one limb, R = 2 and Rinv = 4.
  mpz_setbit(R, 64 * n);
  mpz_mod(R, R, p);
  mpz_invert(Rinv, R, p);
  std::vector<u64> scratch(f.mul_scratch()), inv_scratch(5 * n);
  fops<N> F(f, scratch.data());
  std::mt19937_64 rng(seed);
  std::vector<u64> a, b, r(n), pl;
  to_limbs(pl, p, n);
  for (int it = 0; it < 400; ++it) {
    mpz_holder x = random_value(rng, n), y = random_value(rng, n);
    // The first two rounds force the edges: x = p - 1, the largest residue, then y = 0.
    if (it == 0) mpz_sub_ui(x, p, 1);
    if (it == 1) mpz_set_ui(y, 0);
    mpz_mod(x, x, p);
    mpz_mod(y, y, p);
    to_limbs(a, x, n);
    to_limbs(b, y, n);
    mpz_holder want;

    // The operands are plain residues that never went through to_mont, so the expected product
    // keeps one factor Rinv.
    F.mul(r.data(), a.data(), b.data());  // x·y/R
    mpz_mul(want, x, y);
    mpz_mul(want, want, Rinv);
    mpz_mod(want, want, p);
    ASSERT_EQ(mpz_cmp(from_limbs(r.data(), n), want), 0) << "mul " << it;

    F.sqr(r.data(), a.data());
    mpz_mul(want, x, x);
    mpz_mul(want, want, Rinv);
    mpz_mod(want, want, p);
    ASSERT_EQ(mpz_cmp(from_limbs(r.data(), n), want), 0) << "sqr " << it;

    F.add(r.data(), a.data(), b.data());
    mpz_add(want, x, y);
    mpz_mod(want, want, p);
    ASSERT_EQ(mpz_cmp(from_limbs(r.data(), n), want), 0) << "add " << it;

    F.sub(r.data(), a.data(), b.data());
    mpz_sub(want, x, y);
    // The difference may be negative; mpz_mod still returns a value in [0, p).
    mpz_mod(want, want, p);
    ASSERT_EQ(mpz_cmp(from_limbs(r.data(), n), want), 0) << "sub " << it;

    // Aliased output.
    std::vector<u64> c = a;
    F.mul(c.data(), c.data(), c.data());
    F.sqr(r.data(), a.data());
    ASSERT_EQ(c, r);

    mpz_holder g;
    mpz_gcd(g, x, p);
    // p need not be prime, so only an x coprime to it is inverted.
    if (mpz_sgn(x) != 0 && mpz_cmp_ui(g, 1) == 0) {
      ASSERT_TRUE(F.inv(r.data(), a.data(), inv_scratch.data()));
      // inv yields R²/x, and the multiplication divides by R once more, leaving R.
      F.mul(c.data(), r.data(), a.data());
      ASSERT_EQ(mpz_cmp(from_limbs(c.data(), n), R), 0) << "inv " << it;  // 1 in Montgomery form
    }
  }
  // Round trip through Montgomery form.
  mpz_holder v("123456789abcdef");
  mpz_mod(v, v, p);
  to_limbs(a, v, n);
  F.to_mont(r.data(), a.data());
  F.from_mont(r.data(), r.data());
  EXPECT_EQ(r, a);
}

TEST(Field, BuiltinDomainsFixedAndRunTimeWidths) {
  ell_domain d;
  // A default-constructed domain already holds a usable four-limb p.
  check_field<4>(d, 1);
  check_field<0>(d, 2);
  dom_stretch253(d);
  check_field<4>(d, 3);
  dom_stretch1024(d);
  check_field<16>(d, 4);
  check_field<0>(d, 5);
  dom_brenic768(d);  // lean p: the sparse reduction
  field f;
  ASSERT_TRUE(f.init(d));
  EXPECT_TRUE(f.sparse);
  EXPECT_EQ(f.nz.size(), 2u);
  check_field<12>(d, 6);
  check_field<0>(d, 7);
}

TEST(Field, SmallAndOddWidths) {
  ell_domain d;
  for (const char* p : {"7", "fffffffffffffffb", "10000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000001"}) {
    set_hex(d.p, p);
    check_field<0>(d, 11);
  }
}

TEST(Field, RefusesEvenOrTinyModulus) {
  ell_domain d;
  field f;
  // 1 is odd but too small; the long value is even, so size alone is not enough.
  for (const char* p : {"0", "1", "2", "a9fb57dba1eea9bc3e660a909d838d726e3bf623d52620282013481d1f6e5378"}) {
    set_hex(d.p, p);
    EXPECT_FALSE(f.init(d)) << p;
  }
}

}  // namespace

namespace {

// Jacobian operations on their own: P + P is the doubling, P + (-P) is O,
// both addition formulas agree, and a non-trivial Z converts back.
template <int N>
void check_jacobian(ell_domain& d) {
  field f;
  ASSERT_TRUE(f.init(d));
  std::vector<u64> scratch(jops<N>::scratch_limbs(f));
  jops<N> J(f, scratch.data());
  const u32 n = f.n;
  const u32 L = jpoint_limbs(n);
  std::vector<u64> a(L), b(L), c(L), x(n), y(n), x2(n), y2(n);
  jpoint P{a.data()}, Q{b.data()}, R{c.data()};
  load_mod(x.data(), d.G.x, f.p, n);
  load_mod(y.data(), d.G.y, f.p, n);
  J.F().to_mont(x.data(), x.data());
  J.F().to_mont(y.data(), y.data());
  J.from_affine(P, x.data(), y.data(), false);
  J.dbl(P);  // Z != 1 from here on
  J.copy(Q, P);
  J.copy(R, P);
  // add returns 1 when equal operands sent it to the doubling, and 0 in the cases with O below.
  EXPECT_EQ(J.add(Q, R), 1);  // through the doubling
  J.dbl(R);
  // One point has many Jacobian forms, so results are compared in affine coordinates.
  ASSERT_TRUE(J.to_affine(Q, x.data(), y.data()));
  ASSERT_TRUE(J.to_affine(R, x2.data(), y2.data()));
  EXPECT_EQ(x, x2);
  EXPECT_EQ(y, y2);
  // P - P = O
  J.copy(Q, P);
  J.sub(Q, P);
  EXPECT_TRUE(J.inf(Q));
  EXPECT_FALSE(J.to_affine(Q, x.data(), y.data()));
  // O + P = P, P + O = P
  J.set_inf(Q);
  EXPECT_EQ(J.add(Q, P), 0);
  ASSERT_TRUE(J.to_affine(Q, x.data(), y.data()));
  ASSERT_TRUE(J.to_affine(P, x2.data(), y2.data()));
  EXPECT_EQ(x, x2);
  J.set_inf(R);
  EXPECT_EQ(J.add(Q, R), 0);
  // 2P + P by the other addition formula gives the same affine point
  J.copy(Q, P);
  J.dbl(Q);
  J.copy(R, Q);
  J.add(Q, P);
  ASSERT_TRUE(J.to_affine(Q, x.data(), y.data()));
  ASSERT_TRUE(J.to_affine(R, x2.data(), y2.data()));  // 2P, for the other formula
  field g;
  // g is initialized while the flag is flipped, then the flag is restored, because the caller
  // passes the same d to the next check. K only adds 2P and P, which differ, so it never reaches
  // the doubling.
  d.a_m3 = d.a_m3 ? 0 : 1;
  ASSERT_TRUE(g.init(d));
  d.a_m3 = d.a_m3 ? 0 : 1;
  jops<N> K(g, scratch.data());
  K.add(R, P);
  ASSERT_TRUE(K.to_affine(R, x2.data(), y2.data()));
  EXPECT_EQ(x, x2);
  EXPECT_EQ(y, y2);
}

TEST(Jacobian, DoublingAdditionAndBothFormulas) {
  ell_domain d;
  check_jacobian<4>(d);
  check_jacobian<0>(d);
  dom_brenic768(d);
  check_jacobian<12>(d);
  check_jacobian<0>(d);
  dom_stretch1024(d);
  check_jacobian<16>(d);
}

}  // namespace
