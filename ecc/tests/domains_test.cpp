// The built-in domains: their frozen values, and their soundness checked
// with GMP as the oracle (primality) and the plain affine reference.
#include <gtest/gtest.h>

#include <sstream>

#include "domain_util.h"
#include "ecc/ell_mult.h"

namespace {

struct frozen {
  std::string a, b, p, q, gx, gy;
};

// The generator's frozen output: "<name> (...):" then "  key = value".
frozen read_stretch(const std::string& name) {
  std::ifstream in(data_path("stretch_domains.txt"));
  std::string line;
  frozen f;
  bool inside = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line[0] != ' ') {
      inside = line.compare(0, name.size() + 1, name + " ") == 0;
      continue;
    }
    if (!inside) continue;
    std::istringstream ls(line);
    std::string key, eq, value;
    ls >> key >> eq >> value;
    if (key == "a") f.a = value;
    if (key == "b") f.b = value;
    if (key == "p") f.p = value;
    if (key == "q") f.q = value;
    if (key == "gx") f.gx = value;
    if (key == "gy") f.gy = value;
  }
  return f;
}

frozen frozen_values(const std::string& name) {
  if (name == kDomStretch253Name || name == kDomStretch1024Name) return read_stretch(name);
  const bool brenic = name == kDomBrenic768Name;
  const auto secs = read_sections(data_path(brenic ? "brenic_768_1.txt" : "ec_curve_parameters.txt"));
  for (const auto& s : secs) {
    if (brenic) {
      mpz_holder a(s.v.at("p"));
      mpz_sub_ui(a, a, 3);
      return frozen{a.hex(), s.v.at("b"), s.v.at("p"), s.v.at("q"), s.v.at("gx"), s.v.at("gy")};
    }
    if (s.title == "[brainpoolP256r1]")
      return frozen{s.v.at("A"), s.v.at("B"), s.v.at("p"), s.v.at("q"), s.v.at("x"), s.v.at("y")};
  }
  return frozen{};
}

bool eq(const longnumber& x, const std::string& hex) {
  return !hex.empty() && mpz_cmp(mpz_holder(x), mpz_holder(hex)) == 0;
}

class Builtin : public ::testing::TestWithParam<int> {
protected:
  void SetUp() override { set_builtin(d, name()); }
  std::string name() const { return kBuiltinNames[GetParam()]; }
  int bits() const {
    static const int b[] = {256, 253, 1024, 768};
    return b[GetParam()];
  }
  ell_domain d;
};

TEST_P(Builtin, FrozenValues) {
  const frozen f = frozen_values(name());
  EXPECT_EQ(d.name, wxString::FromUTF8(name().c_str()));
  EXPECT_TRUE(eq(d.a, f.a)) << hex_of(d.a);
  EXPECT_TRUE(eq(d.b, f.b)) << hex_of(d.b);
  EXPECT_TRUE(eq(d.p, f.p)) << hex_of(d.p);
  EXPECT_TRUE(eq(d.q, f.q)) << hex_of(d.q);
  EXPECT_TRUE(eq(d.G.x, f.gx)) << hex_of(d.G.x);
  EXPECT_TRUE(eq(d.G.y, f.gy)) << hex_of(d.G.y);
  EXPECT_EQ(d.G.inf, 0);
  EXPECT_EQ(d.a_m3, name() == kDomBrenic768Name ? 1 : 0);
  EXPECT_EQ(d.p.has_redtab, 0);
}

TEST_P(Builtin, Soundness) {
  mpz_holder p(d.p), q(d.q), a(d.a), b(d.b), t, u;
  EXPECT_GT(mpz_probab_prime_p(p, 30), 0) << "p prime";
  EXPECT_GT(mpz_probab_prime_p(q, 30), 0) << "q prime";
  EXPECT_EQ(mpz_fdiv_ui(p, 4), 3u);
  EXPECT_EQ(int(mpz_sizeinbase(p, 2)), bits());
  EXPECT_EQ(int(mpz_sizeinbase(q, 2)), bits());
  EXPECT_NE(mpz_cmp(p, q), 0);
  EXPECT_LT(mpz_cmp(a, p), 0);
  EXPECT_LT(mpz_cmp(b, p), 0);
  // cofactor 1: a second multiple of q is beyond Hasse's bound p + 1 + 2√p
  mpz_sqrt(t, p);
  mpz_mul_ui(t, t, 2);
  mpz_add(t, t, p);
  mpz_add_ui(t, t, 2);
  mpz_mul_ui(u, q, 2);
  EXPECT_GT(mpz_cmp(u, t), 0);
  // non-singular: 4a^3 + 27b^2 != 0 mod p
  mpz_powm_ui(t, a, 3, p);
  mpz_mul_ui(t, t, 4);
  mpz_powm_ui(u, b, 2, p);
  mpz_addmul_ui(t, u, 27);
  mpz_mod(t, t, p);
  EXPECT_NE(mpz_sgn(t), 0);
  // G on the curve, by the reference and by the program
  const ref_curve c = ref_of(d);
  const ref_point G = ref_of(d.G, c);
  mpz_powm_ui(t, G.x, 3, p);
  mpz_addmul(t, a, G.x);
  mpz_add(t, t, b);
  mpz_powm_ui(u, G.y, 2, p);
  mpz_sub(t, t, u);
  mpz_mod(t, t, p);
  EXPECT_EQ(mpz_sgn(t), 0);
  EXPECT_EQ(ellpt_on_curve(d.G, d), 1);
  // q·G = O by the reference (the program reduces its scalar first)
  EXPECT_TRUE(ref_mult(G, q, c).inf);
  // and as the domain check does it: (q-1)·G + G + G = G
  ellpoint R, G1;
  longnumber k;
  k.copy(d.q, false);
  k.decrement();
  ellpt_copy(R, d.G);
  ell_mult(R, k, d, 1);
  ellpt_copy(G1, d.G);
  ellpt_add(R, G1, d);
  EXPECT_EQ(R.inf, 1);
  ellpt_add(R, G1, d);
  EXPECT_EQ(ellpt_equal(R, G1, d.p), 1);
}

// s := p; s := s^i mod q for i = 1..50000; s never becomes 1.
TEST_P(Builtin, MovCondition) {
  mpz_holder s(d.p), q(d.q);
  for (unsigned long i = 1; i <= 50000; ++i) {
    mpz_powm_ui(s, s, i, q);
    ASSERT_NE(mpz_cmp_ui(s, 1), 0) << "embedding degree divides " << i << "!";
  }
}

INSTANTIATE_TEST_SUITE_P(All, Builtin, ::testing::Range(0, 4), [](const auto& info) {
  std::string n = kBuiltinNames[info.param];
  for (auto& ch : n)
    if (ch == '_') ch = 'x';
  return n;
});

// What the generator documents about how the stretching domains were found.
TEST(StretchDomains, GeneratorProperties) {
  for (const char* name : {kDomStretch253Name, kDomStretch1024Name}) {
    ell_domain d;
    set_builtin(d, name);
    mpz_holder p(d.p);
    EXPECT_EQ(mpz_fdiv_ui(p, 12), 7u) << name;  // 3 mod 4 and 1 mod 3
    EXPECT_EQ(hex_of(d.a), "0");
    // G: the smallest x with a point, its root at most (p-1)/2
    ellpoint P;
    ellpt_init_xy(P, longnumber(8), longnumber(8));
    for (unsigned x = 1;; ++x) {
      P.x.set_int(x);
      if (ellpt_y_from_x(P, d, 1) && hex_of(P.y) != "0") break;
    }
    EXPECT_EQ(hex_of(P.x), hex_of(d.G.x)) << name;
    EXPECT_EQ(hex_of(P.y), hex_of(d.G.y)) << name;
    // b: no smaller b gives a curve of order q
    const unsigned long b = mpz_get_ui(mpz_holder(d.b));
    for (unsigned long s = 1; s < b; ++s) {
      ell_domain e;
      set_builtin(e, name);
      e.b.set_int(std::uint32_t(s));
      ellpoint Q;
      ellpt_init_xy(Q, longnumber(8), longnumber(8));
      for (unsigned x = 1;; ++x) {
        Q.x.set_int(x);
        if (ellpt_y_from_x(Q, e, 1) && hex_of(Q.y) != "0") break;
      }
      longnumber k;
      k.copy(e.q, false);
      k.decrement();
      ellpoint R, Q1;
      ellpt_copy(R, Q);
      ell_mult(R, k, e, 1);
      ellpt_copy(Q1, Q);
      ellpt_add(R, Q1, e);
      EXPECT_EQ(R.inf, 0) << name << " b=" << s << " would have order q";
    }
  }
}

}  // namespace
