// Affine point operations and domain records.
#include <gtest/gtest.h>

#include <random>

#include "builtin_texts.h"
#include "domain_util.h"
#include "ecc/ell_mult.h"

namespace {

// y^2 = x^3 + 2x + b over GF(23) with b chosen so that x = 5 is a root of
// the right side: (5, 0) is a point of order two.
void toy_domain(ell_domain& d) {
  set_hex(d.p, "17");  // 23 = 3 mod 4
  set_hex(d.a, "2");
  set_hex(d.b, "3");  // -(5^3 + 2·5) mod 23
  set_hex(d.q, "0");
  d.a_m3 = 0;
  d.name = "toy";
}

void set_xy(ellpoint& P, const char* x, const char* y) {
  ellpt_init_xy(P, longnumber(8), longnumber(8));
  set_hex(P.x, x);
  set_hex(P.y, y);
}

bool same(const ellpoint& A, const ellpoint& B) {
  return A.inf == B.inf && hex_of(A.x) == hex_of(B.x) && hex_of(A.y) == hex_of(B.y);
}

TEST(Affine, InfinityCases) {
  ell_domain d;
  ellpoint O, O2, P, Q;
  ellpt_copy(P, d.G);
  // O + Q = Q, finite
  EXPECT_EQ(ellpt_add(O, P, d), 0);
  EXPECT_TRUE(same(O, d.G));
  EXPECT_EQ(O.inf, 0);
  // P + O = P
  ellpt_copy(Q, d.G);
  EXPECT_EQ(ellpt_add(Q, O2, d), 0);
  EXPECT_TRUE(same(Q, d.G));
  // O + O and 2·O are O
  ellpoint A, B;
  EXPECT_EQ(ellpt_add(A, B, d), 0);
  EXPECT_EQ(A.inf, 1);
  EXPECT_EQ(ellpt_double(A, d), 0);
  EXPECT_EQ(A.inf, 1);
  EXPECT_EQ(hex_of(A.x), "0");
  EXPECT_EQ(hex_of(A.y), "0");
}

TEST(Affine, PointPlusItsNegativeAndOrderTwo) {
  ell_domain d;
  ellpoint P, N;
  ellpt_copy(P, d.G);
  ellpt_copy(N, d.G);
  mpz_holder ny(d.p);
  mpz_sub(ny, ny, mpz_holder(d.G.y));
  set_mpz(N.y, ny);
  EXPECT_EQ(ellpt_add(P, N, d), 0);
  EXPECT_EQ(P.inf, 1);
  EXPECT_EQ(hex_of(P.x), "0");
  EXPECT_EQ(hex_of(P.y), "0");

  ell_domain t;
  toy_domain(t);
  ellpoint T;
  set_xy(T, "5", "0");
  ASSERT_EQ(ellpt_on_curve(T, t), 1);
  EXPECT_EQ(ellpt_double(T, t), 0);
  EXPECT_EQ(T.inf, 1);
  EXPECT_EQ(hex_of(T.x), "0");
  // through the addition too, and in Jacobian form
  set_xy(T, "5", "0");
  ellpoint T2;
  set_xy(T2, "5", "0");
  EXPECT_EQ(ellpt_add(T, T2, t), 0);
  EXPECT_EQ(T.inf, 1);
  set_xy(T, "5", "17");  // y = p: the same point, unreduced
  EXPECT_EQ(ellpt_double(T, t), 0);
  EXPECT_EQ(T.inf, 1);
}

// A curve point with zero coordinates exists only for b = 0; it is not O.
TEST(Affine, ZeroPointIsNotInfinity) {
  ell_domain t;
  toy_domain(t);
  set_hex(t.b, "0");
  ellpoint Z, O;
  set_xy(Z, "0", "0");
  ASSERT_EQ(ellpt_on_curve(Z, t), 1);
  EXPECT_EQ(ellpt_add(O, Z, t), 0);
  EXPECT_EQ(O.inf, 0);
  ellpoint O2;
  EXPECT_EQ(ellpt_add(Z, O2, t), 0);
  EXPECT_EQ(Z.inf, 0);
}

TEST(Affine, AdditionAndDoublingAgainstReference) {
  std::mt19937_64 rng(5);
  for (const char* name : kBuiltinNames) {
    ell_domain d;
    set_builtin(d, name);
    const ref_curve c = ref_of(d);
    ellpoint P, Q, S;
    longnumber k;
    for (int i = 0; i < 6; ++i) {
      const auto kb = random_bytes(rng, 20);
      k.set_bytes(kb.data(), 20);
      ellpt_copy(P, d.G);
      ell_mult(P, k, d, 0);
      const auto lb = random_bytes(rng, 20);
      k.set_bytes(lb.data(), 20);
      ellpt_copy(Q, d.G);
      ell_mult(Q, k, d, 0);
      const ref_point rp = ref_of(P, c), rq = ref_of(Q, c);
      ellpt_copy(S, P);
      EXPECT_EQ(ellpt_add(S, Q, d), 1);
      EXPECT_TRUE(same_point(S, ref_add(rp, rq, c))) << name;
      ellpt_copy(S, P);
      EXPECT_EQ(ellpt_double(S, d), 1);
      EXPECT_TRUE(same_point(S, ref_add(rp, rp, c))) << name;
      // P + P through the addition is the doubling
      ellpoint P2;
      ellpt_copy(P2, P);
      ellpoint S2;
      ellpt_copy(S2, P);
      EXPECT_EQ(ellpt_add(S2, P2, d), 1);
      EXPECT_TRUE(same(S2, S)) << name;
      EXPECT_EQ(ellpt_on_curve(S, d), 1);
    }
  }
}

TEST(Affine, UnreducedCoordinates) {
  ell_domain d;
  ellpoint P, Q;
  ellpt_copy(P, d.G);
  P.x.addnum(d.p);
  P.y.addnum(d.p);
  P.y.addnum(d.p);
  // congruent coordinates are on the curve
  EXPECT_EQ(ellpt_on_curve(P, d), 1);
  // the equality test reduces both points in place
  ellpt_copy(Q, d.G);
  Q.x.addnum(d.p);
  EXPECT_EQ(ellpt_equal(P, Q, d.p), 1);
  EXPECT_TRUE(same(P, d.G));
  EXPECT_EQ(hex_of(Q.x), hex_of(d.G.x));
  // inf flags are not compared
  Q.inf = 1;
  EXPECT_EQ(ellpt_equal(P, Q, d.p), 1);
  // after an addition both operands are reduced
  ellpoint A, B;
  ellpt_copy(A, d.G);
  ellpt_copy(B, d.G);
  ellpt_double(B, d);
  B.x.addnum(d.p);
  A.y.addnum(d.p);
  ellpoint want;
  ellpt_copy(want, d.G);
  ellpoint twoG;
  ellpt_copy(twoG, d.G);
  ellpt_double(twoG, d);
  ellpt_add(want, twoG, d);
  EXPECT_EQ(ellpt_add(A, B, d), 1);
  EXPECT_TRUE(same(A, want));
  EXPECT_EQ(hex_of(B.x), hex_of(twoG.x));
  // a point off the curve
  ellpt_copy(P, d.G);
  P.y.increment();
  EXPECT_EQ(ellpt_on_curve(P, d), 0);
  ellpoint O;
  EXPECT_EQ(ellpt_on_curve(O, d), 1);
}

TEST(Affine, YFromX) {
  for (const char* name : kBuiltinNames) {
    ell_domain d;
    set_builtin(d, name);
    ellpoint P;
    ellpt_copy(P, d.G);
    mpz_holder y(d.G.y), p(d.p), half, ny;
    mpz_sub(ny, p, y);
    mpz_sub_ui(half, p, 1);
    mpz_fdiv_q_2exp(half, half, 1);
    const bool g_low = mpz_cmp(y, half) <= 0;
    ASSERT_EQ(ellpt_y_from_x(P, d, 1), 1);
    EXPECT_EQ(mpz_cmp(mpz_holder(P.y), g_low ? y : ny), 0) << name;
    ASSERT_EQ(ellpt_y_from_x(P, d, 0), 1);
    EXPECT_EQ(mpz_cmp(mpz_holder(P.y), g_low ? ny : y), 0) << name;
    EXPECT_EQ(hex_of(P.x), hex_of(d.G.x));
  }
  // x with no point: y unchanged; O unchanged and accepted
  ell_domain t;
  toy_domain(t);
  ellpoint P;
  int refused = 0;
  for (unsigned x = 0; x < 23; ++x) {
    set_xy(P, "7", "9");
    P.x.set_int(x);
    if (ellpt_y_from_x(P, t, 1)) {
      EXPECT_EQ(ellpt_on_curve(P, t), 1);
    } else {
      EXPECT_EQ(hex_of(P.y), "9");
      ++refused;
    }
  }
  EXPECT_GT(refused, 0);
  // the zero right side has the root 0 for both choices
  set_xy(P, "5", "9");
  EXPECT_EQ(ellpt_y_from_x(P, t, 0), 1);
  EXPECT_EQ(hex_of(P.y), "0");
  ellpoint O;
  EXPECT_EQ(ellpt_y_from_x(O, t, 1), 1);
  EXPECT_EQ(O.inf, 1);
  // p = 1 mod 4: refused, y unchanged
  set_hex(t.p, "1d");  // 29
  set_xy(P, "1", "9");
  EXPECT_EQ(ellpt_y_from_x(P, t, 1), 0);
  EXPECT_EQ(hex_of(P.y), "9");
}

TEST(Domain, ConstructedRecordIsP256r1) {
  ell_domain d;
  EXPECT_EQ(d.name, "p256r1");
  EXPECT_EQ(d.a_m3, 0);
  EXPECT_EQ(d.G.inf, 0);
  EXPECT_EQ(hex_of(d.p), "a9fb57dba1eea9bc3e660a909d838d726e3bf623d52620282013481d1f6e5377");
  EXPECT_EQ(hex_of(d.q), "a9fb57dba1eea9bc3e660a909d838d718c397aa3b561a6f7901e0e82974856a7");
}

TEST(Domain, SetterReducesCoefficients) {
  ell_domain d;
  // a = p + 5, b = 2p + 7 as written texts
  const ecc_internal::builtin_texts t = {"reduced", "12", "2d", "d", "11", "1", "2", 0};
  ecc_internal::set_builtin_texts(d, t);
  EXPECT_EQ(hex_of(d.a), "5");
  EXPECT_EQ(hex_of(d.b), "6");
  EXPECT_EQ(d.name, "reduced");
  const ecc_internal::builtin_texts m3 = {"m3", "", "2d", "d", "11", "1", "2", 1};
  ecc_internal::set_builtin_texts(d, m3);
  EXPECT_EQ(hex_of(d.a), "a");
  EXPECT_EQ(d.a_m3, 1);
}

TEST(Domain, CheckA3AndTables) {
  ell_domain d;
  dom_brenic768(d);
  d.a_m3 = 0;
  EXPECT_EQ(elldom_check_a3(d), 1);  // lean p: tables built
  EXPECT_EQ(d.a_m3, 1);
  EXPECT_EQ(d.p.has_redtab, 1);
  // copied with its tables; the copy computes as the source does
  ell_domain c;
  EXPECT_EQ(elldom_copy(c, d), 1);
  EXPECT_EQ(c.p.has_redtab, 1);
  EXPECT_EQ(c.name, "brenic_768_1");
  EXPECT_EQ(c.a_m3, 1);
  EXPECT_TRUE(same(c.G, d.G));
  EXPECT_EQ(hex_of(c.b), hex_of(d.b));
  // a = p - 3 + p does not set the flag; it is never cleared
  d.a_m3 = 0;
  d.a.addnum(d.p);
  elldom_check_a3(d);
  EXPECT_EQ(d.a_m3, 0);
  ell_domain e;  // p256r1: a is not -3
  e.a_m3 = 1;
  elldom_check_a3(e);
  EXPECT_EQ(e.a_m3, 1);
  ell_domain f;
  EXPECT_EQ(elldom_check_a3(f), 0);  // dense p: no tables
  EXPECT_EQ(f.a_m3, 0);
}

TEST(Domain, QBits) {
  const int want[] = {256, 253, 1024, 768};
  for (int i = 0; i < 4; ++i) {
    ell_domain d;
    set_builtin(d, kBuiltinNames[i]);
    EXPECT_EQ(elldom_qbits(d), want[i]) << kBuiltinNames[i];
  }
}

TEST(Domain, EvenModulusComputesNothing) {
  ell_domain d;
  d.p.increment();  // even
  ellpoint P;
  ellpt_copy(P, d.G);
  EXPECT_EQ(ellpt_on_curve(P, d), 0);
  EXPECT_EQ(ellpt_double(P, d), 0);
  EXPECT_EQ(P.inf, 1);
  ellpt_copy(P, d.G);
  longnumber k;
  k.set_int(12345);
  ell_mult(P, k, d, 1);
  EXPECT_EQ(P.inf, 1);
}

}  // namespace
