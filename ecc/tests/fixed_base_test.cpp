// G's table and the joint multiplication against the plain scalar
// multiplication: the same points for the edge scalars and random ones on
// every built-in domain and a toy domain with a cofactor; the table follows
// the domain's values; two threads may build it at once (run these under
// ThreadSanitizer as the head of mult_test.cpp says, filter 'Mult*').
#include <gtest/gtest.h>

#include <random>
#include <thread>

#include "base_table.h"
#include "domain_util.h"
#include "ecc/ell_mult.h"
#include "limbs.h"
#include "mult_engine.h"

using namespace ecc_internal;

namespace {

bool same(const ellpoint& A, const ellpoint& B) {
  return A.inf == B.inf && hex_of(A.x) == hex_of(B.x) && hex_of(A.y) == hex_of(B.y);
}

// k·P, by G's table where it applies or plainly; k is not changed.
void mult(ellpoint& out, const ellpoint& P, const longnumber& k, const ell_domain& d, bool table,
          mult_trace* tr = nullptr) {
  mult_tuning t;
  t.fixed_base = table;
  longnumber kk;
  kk.copy(const_cast<longnumber&>(k), false);
  ellpt_copy(out, P);
  ell_mult_tuned(out, kk, d, 1, t, tr);
}

// y^2 = x^3 + x + 7 over 10007 with G of prime order q and a cofactor of
// at least 2: G is h·P for the least prime h dividing the curve's order.
void toy_with_cofactor(ell_domain& d, std::uint32_t& cofactor) {
  set_hex(d.p, "2717");
  set_hex(d.a, "1");
  set_hex(d.b, "7");
  d.a_m3 = 0;
  const ref_curve c = ref_of(d);
  std::uint32_t count = 1;  // O
  mpz_holder rhs, pz;
  for (std::uint32_t x = 0; x < 10007; ++x) {
    mpz_set_ui(rhs, x);
    mpz_powm_ui(rhs, rhs, 3, c.p);
    mpz_add_ui(rhs, rhs, x + 7);
    mpz_mod(rhs, rhs, c.p);
    count += 1 + std::uint32_t(mpz_legendre(rhs, c.p) + 0);
  }
  std::uint32_t h = 2;
  while (count % h != 0) ++h;
  ASSERT_LT(h, count);
  ellpoint P;
  ellpt_init_xy(P, longnumber(8), longnumber(8));
  for (std::uint32_t x = 1;; ++x) {
    P.x.set_int(x);
    if (ellpt_y_from_x(P, d, 1)) break;
  }
  mpz_holder hz;
  mpz_set_ui(hz, h);
  ref_point g = ref_mult(ref_of(P, c), hz, c);
  ASSERT_FALSE(g.inf);
  std::uint32_t order = 1;
  for (ref_point r = g; !r.inf; r = ref_add(r, g, c)) ++order;
  ellpoint G;
  ellpt_init_xy(G, longnumber(8), longnumber(8));
  set_mpz(G.x, g.x);
  set_mpz(G.y, g.y);
  ellpt_copy(d.G, G);
  d.q.set_int(order);
  elldom_drop_table(d);
  cofactor = count / order;
  ASSERT_GE(cofactor, 2u);
}

// 0, 1, 2, 15, 16, 17, q-1, q, q+1 and random scalars up to three bytes past q.
std::vector<mpz_holder> scalars(const ell_domain& d, std::mt19937_64& rng) {
  mpz_holder q(d.q);
  std::vector<mpz_holder> out;
  for (unsigned v : {0u, 1u, 2u, 15u, 16u, 17u}) {
    mpz_holder z;
    mpz_set_ui(z, v);
    out.push_back(z);
  }
  for (int delta : {-1, 0, 1}) {
    mpz_holder z;
    if (delta < 0)
      mpz_sub_ui(z, q, 1);
    else
      mpz_add_ui(z, q, unsigned(delta));
    out.push_back(z);
  }
  for (int i = 0; i < 4; ++i) {
    mpz_holder z;
    const auto b = random_bytes(rng, (mpz_sizeinbase(q, 2) + 7) / 8 + (i == 3 ? 3 : 0));
    mpz_import(z, b.size(), -1, 1, 0, 0, b.data());
    out.push_back(z);
  }
  return out;
}

struct named_domain {
  std::string name;
  std::unique_ptr<ell_domain> d;
};

std::vector<named_domain> all_domains() {
  std::vector<named_domain> v;
  for (const char* name : kBuiltinNames) {
    v.push_back({name, std::make_unique<ell_domain>()});
    set_builtin(*v.back().d, name);
  }
  v.push_back({"toy", std::make_unique<ell_domain>()});
  std::uint32_t h = 0;
  toy_with_cofactor(*v.back().d, h);
  return v;
}

TEST(MultTable, TablePathEqualsPlainPath) {
  std::mt19937_64 rng(4711);
  for (const named_domain& nd : all_domains()) {
    const ell_domain& d = *nd.d;
    for (const mpz_holder& kz : scalars(d, rng)) {
      longnumber k;
      set_mpz(k, kz);
      ellpoint want, got;
      mult_trace plain_tr, table_tr;
      mult(want, d.G, k, d, false, &plain_tr);
      mult(got, d.G, k, d, true, &table_tr);
      EXPECT_FALSE(plain_tr.fixed_base);
      EXPECT_TRUE(table_tr.fixed_base) << nd.name;
      EXPECT_TRUE(same(got, want)) << nd.name << " k=" << kz.hex();
    }
    // The table stays within 64 KiB per 256 bits of p.
    const std::shared_ptr<const base_table> t = d.gtab.get();
    ASSERT_TRUE(t != nullptr);
    EXPECT_TRUE(t->usable);
    const std::size_t bound = std::size_t(64) * 1024 * ((sig_limbs(d.p) + 3) / 4);
    EXPECT_LE(t->pts.size() * sizeof(u64), bound) << nd.name;
  }
}

// Another point than G, a G off the curve and a composite p take the plain
// path; the results stay the plain ones.
TEST(MultTable, OnlyGOnTheCurveOverAPrimeUsesTheTable) {
  ell_domain d;  // p256r1
  longnumber k;
  set_hex(k, "123456789abcdef0fedcba9876543210");
  ellpoint twoG, want, got;
  longnumber two;
  two.set_int(2);
  mult(twoG, d.G, two, d, false);
  mult_trace tr;
  mult(got, twoG, k, d, true, &tr);
  EXPECT_FALSE(tr.fixed_base);

  ell_domain off;
  off.G.y.increment();  // no longer on the curve
  mult(want, off.G, k, off, false);
  mult(got, off.G, k, off, true, &tr);
  EXPECT_FALSE(tr.fixed_base);
  EXPECT_TRUE(same(got, want));
  ASSERT_TRUE(off.gtab.get() != nullptr);
  EXPECT_FALSE(off.gtab.get()->usable) << "remembered, not tried again";

  // p = 7·1429 with a point on y^2 = x^3 + 2x + 3 there.
  ell_domain comp;
  set_hex(comp.p, "2713");
  set_hex(comp.a, "2");
  set_hex(comp.b, "3");
  comp.a_m3 = 0;
  set_hex(comp.G.x, "3");
  set_hex(comp.G.y, "6");  // 36 = 27 + 6 + 3
  set_hex(comp.q, "2713");
  ASSERT_EQ(ellpt_on_curve(comp.G, comp), 1);
  k.set_int(1234);
  mult(want, comp.G, k, comp, false);
  mult(got, comp.G, k, comp, true, &tr);
  EXPECT_FALSE(tr.fixed_base);
  EXPECT_TRUE(same(got, want));
}

// Copies share the table; a domain changed behind the table's back does not
// use it; the writers drop it.
TEST(MultTable, TheTableFollowsTheDomain) {
  ell_domain d;
  dom_stretch253(d);
  longnumber k;
  set_hex(k, "fedcba9876543210fedcba9876543210fedcba98765432");
  ellpoint R, want;
  mult(R, d.G, k, d, true);
  ASSERT_TRUE(d.gtab.get() != nullptr);
  ell_domain copy;
  ASSERT_EQ(elldom_copy(copy, d), 1);
  EXPECT_TRUE(copy.gtab.get() == d.gtab.get());

  // G := 3G written in place, the table not dropped.
  longnumber three;
  three.set_int(3);
  ellpoint G3;
  mult(G3, d.G, three, d, false);
  ellpt_copy(copy.G, G3);
  mult(want, copy.G, k, copy, false);
  mult_trace tr;
  mult(R, copy.G, k, copy, true, &tr);
  EXPECT_TRUE(same(R, want));
  EXPECT_TRUE(tr.fixed_base) << "a table for the new G";
  EXPECT_TRUE(copy.gtab.get() != d.gtab.get());

  dom_p256r1(copy);
  EXPECT_TRUE(copy.gtab.get() == nullptr);
  elldom_check_a3(d);
  EXPECT_TRUE(d.gtab.get() == nullptr);
}

// u1·G + u2·Q in one pass against two plain multiplications and an affine
// addition, including u1 = 0, u2 = 0, u1·G = -u2·Q (giving O) and Q = G.
TEST(MultJoint, EqualsTwoProducts) {
  std::mt19937_64 rng(99);
  for (const named_domain& nd : all_domains()) {
    const ell_domain& d = *nd.d;
    mpz_holder q(d.q);
    const auto draw = [&] {
      mpz_holder z;
      const auto b = random_bytes(rng, (mpz_sizeinbase(q, 2) + 7) / 8);
      mpz_import(z, b.size(), -1, 1, 0, 0, b.data());
      mpz_mod(z, z, q);
      return z;
    };
    const mpz_holder dq = draw();  // Q = dq·G
    longnumber dl;
    set_mpz(dl, dq);
    ellpoint Q;
    mult(Q, d.G, dl, d, false);
    struct row {
      mpz_holder u1, u2;
    };
    std::vector<row> rows;
    for (int i = 0; i < 4; ++i) rows.push_back({draw(), draw()});
    rows.push_back({mpz_holder(), draw()});
    rows.push_back({draw(), mpz_holder()});
    rows.push_back({mpz_holder(), mpz_holder()});
    {  // u1 = -u2·dq mod q
      row r{mpz_holder(), draw()};
      mpz_mul(r.u1, r.u2, dq);
      mpz_neg(r.u1, r.u1);
      mpz_mod(r.u1, r.u1, q);
      rows.push_back(r);
    }
    for (const row& r : rows) {
      longnumber a, b;
      set_mpz(a, r.u1);
      set_mpz(b, r.u2);
      ellpoint P1, P2, got;
      mult(P1, d.G, a, d, false);
      mult(P2, Q, b, d, false);
      ellpt_add(P1, P2, d);
      ASSERT_TRUE(ell_mult_joint(got, a, b, Q, d)) << nd.name;
      EXPECT_TRUE(same(got, P1)) << nd.name << " u1=" << r.u1.hex() << " u2=" << r.u2.hex();
    }
    // The O row really gave O.
    {
      row r = rows.back();
      longnumber a, b;
      set_mpz(a, r.u1);
      set_mpz(b, r.u2);
      ellpoint got;
      ASSERT_TRUE(ell_mult_joint(got, a, b, Q, d));
      EXPECT_EQ(got.inf, 1) << nd.name;
    }
  }
}

TEST(MultJoint, AQOffTheCurveIsLeftToThePlainPath) {
  ell_domain d;
  ellpoint Q, R;
  ellpt_copy(Q, d.G);
  Q.x.increment();
  longnumber a, b;
  a.set_int(5);
  b.set_int(7);
  EXPECT_FALSE(ell_mult_joint(R, a, b, Q, d));
  EXPECT_EQ(R.inf, 1) << "untouched";
}

// Two threads on one domain whose table is not built yet: the same points,
// one table, and nothing for ThreadSanitizer to report.
TEST(MultThreads, TwoThreadsBuildOneTable) {
  for (const char* name : {kDomP256r1Name, kDomBrenic768Name}) {
    ell_domain d;
    set_builtin(d, name);
    ASSERT_TRUE(d.gtab.get() == nullptr);
    longnumber k1, k2;
    set_hex(k1, "1234567890abcdef1234567890abcdef1234567890abcdef1234567890abcde");
    set_hex(k2, "fedcba0987654321fedcba0987654321fedcba0987654321fedcba098765432");
    ellpoint W1, W2;
    mult(W1, d.G, k1, d, false);
    mult(W2, d.G, k2, d, false);
    ellpoint R1, R2, J;
    std::thread other([&] { mult(R1, d.G, k1, d, true); });
    mult(R2, d.G, k2, d, true);
    other.join();
    EXPECT_TRUE(same(R1, W1)) << name;
    EXPECT_TRUE(same(R2, W2)) << name;
    const std::shared_ptr<const base_table> t = d.gtab.get();
    ASSERT_TRUE(t != nullptr);
    ellpoint again;
    mult(again, d.G, k1, d, true);
    EXPECT_TRUE(d.gtab.get() == t) << "built once";
  }
}

}  // namespace
