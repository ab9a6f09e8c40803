// Property tests against GMP: every operation and every reduction routine
// must give GMP's value, with and without sparse tables on the modulus.
#include <gtest/gtest.h>

#include "test_util.h"

namespace {

struct modulus_case {
  const char* name;
  const char* hex;
};

const modulus_case kSparse[] = {
    {"2^255-19", "7fffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffed"},
    {"2^192-2^64-1", "fffffffffffffffffffffffffffffffeffffffffffffffff"},
    {"2^521-1",
     "01ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff"
     "ffffffffffffffffffffffffffffffffffffffffffff"},
    {"brainpoolP256r1", "A9FB57DBA1EEA9BC3E660A909D838D726E3BF623D52620282013481D1F6E5377"},
};

class Oracle : public ::testing::Test {
protected:
  std::mt19937_64 rng{20261227};
  mpz_holder X, B, M, R, T;

  void check(const longnumber& got, const char* what, int i) {
    ASSERT_TRUE(equals(got, R.v)) << what << " case " << i;
  }
};

}  // namespace

TEST_F(Oracle, AddSubMultiply) {
  for (int i = 0; i < 1500; ++i) {
    longnumber x(8), b(8);
    random_number(rng, x, 600);
    random_number(rng, b, 600);
    to_mpz(X, x);
    to_mpz(B, b);
    {
      longnumber s(8);
      s.copy(x, false);
      ASSERT_EQ(s.addnum(b, 1), 0);
      mpz_add(R, X, B);
      check(s, "addnum", i);
    }
    {
      longnumber big(8), small(8);
      if (mpz_cmp(X, B) >= 0) {
        big.copy(x, false);
        small.copy(b, false);
        mpz_sub(R, X, B);
      } else {
        big.copy(b, false);
        small.copy(x, false);
        mpz_sub(R, B, X);
      }
      ASSERT_EQ(big.subtrnum_q(small, 0, true), 1);
      check(big, "subtrnum_q", i);
    }
    {
      longnumber p(8);
      p.copy(x, false);
      ASSERT_EQ(p.multself(b), 0);
      mpz_mul(R, X, B);
      check(p, "multself", i);
    }
  }
}

static void reduce_all_ways(longnumber& x, longnumber& m, const mpz_t want, int i) {
  const char* names[] = {"lonumod", "lonumodulo_q", "lonumodulo_qqq", "divnum_qqq_e", "cheapmod*"};
  for (int way = 0; way < 4; ++way) {
    longnumber y(8);
    y.copy(x, false);
    switch (way) {
      case 0: y.lonumod(m); break;
      case 1: y.lonumodulo_q(m); break;
      case 2: y.lonumodulo_qqq(m); break;
      case 3: {
        longnumber rest(8);
        longnumber q(8);
        q.copy(x, false);
        q.divnum_qqq_e(m, rest);
        y.copy(rest, false);
        // q * m + r = x
        mpz_holder Q(q), Mm(m), Xx(x), Rr(rest);
        mpz_mul(Q.v, Q.v, Mm.v);
        mpz_add(Q.v, Q.v, Rr.v);
        ASSERT_EQ(mpz_cmp(Q.v, Xx.v), 0) << "divnum_qqq_e q*m+r case " << i;
        break;
      }
    }
    ASSERT_TRUE(equals(y, want)) << names[way] << " case " << i;
  }
}

TEST_F(Oracle, Reductions) {
  for (int i = 0; i < 1200; ++i) {
    longnumber x(8), m(8);
    random_number(rng, x, 600);
    do random_number(rng, m, 1 + rng() % 300); while (m.bitlength() < 0);
    to_mpz(X, x);
    to_mpz(M, m);
    mpz_mod(R, X, M);
    reduce_all_ways(x, m, R, i);
  }
}

TEST_F(Oracle, ModularOperationsWithAndWithoutTables) {
  std::vector<const char*> moduli;
  for (const auto& c : kSparse) moduli.push_back(c.hex);
  for (size_t mi = 0; mi < moduli.size() + 6; ++mi) {
    longnumber plain(8);
    if (mi < moduli.size()) {
      set_hex(plain, moduli[mi]);
    } else {
      do random_number(rng, plain, 8 + rng() % 120); while (plain.bitlength() < 1);
    }
    longnumber sparse(8);
    sparse.copy(plain, false);
    const int tables = sparse.prep_redtab();
    if (mi < 3) {
      ASSERT_EQ(tables, 1) << moduli[mi];
    }
    to_mpz(M, plain);
    const size_t mbytes = plain.used;
    for (int i = 0; i < 120; ++i) {
      for (longnumber* m : {&plain, &sparse}) {
        longnumber x(8), b(8);
        random_number(rng, x, mbytes);
        random_number(rng, b, mbytes);
        to_mpz(X, x);
        to_mpz(B, b);
        // products
        longnumber y(8), scratch(8);
        y.copy(x, false);
        y.multmod(b, *m, &scratch);
        mpz_mul(R, X, B);
        mpz_mod(R, R, M);
        check(y, "multmod", i);
        y.copy(x, false);
        y.multmod(b, *m, nullptr);
        check(y, "multmod (no scratch)", i);
        y.copy(x, false);
        {
          longnumber bb(8);
          bb.copy(b, false);
          y.mulmod(bb, *m, 1);
        }
        check(y, "mulmod", i);
        // squares
        mpz_mul(R, X, X);
        mpz_mod(R, R, M);
        y.copy(x, false);
        y.multnum(*m, &scratch);
        check(y, "multnum", i);
        y.copy(x, false);
        y.quadnum(*m, nullptr);
        check(y, "quadnum", i);
        // reductions of a double-length value
        longnumber big(8);
        big.copy(x, false);
        big.multself(b);
        mpz_mul(T, X, B);
        mpz_mod(R, T, M);
        reduce_all_ways(big, *m, R, i);
        // reduced operands for addmod / submod / triplemod
        longnumber xr(8), br(8);
        xr.copy(x, false);
        xr.lonumod(*m);
        br.copy(b, false);
        br.lonumod(*m);
        mpz_mod(X, X, M);
        mpz_mod(B, B, M);
        y.copy(x, false);
        {
          longnumber bb(8);
          bb.copy(b, false);
          y.addmod(bb, *m, 1);
          ASSERT_TRUE(equals(bb, B)) << "addmod replaces b by b mod m";
        }
        mpz_add(R, X, B);
        mpz_mod(R, R, M);
        check(y, (std::string("addmod mi=") + std::to_string(mi) + (m == &sparse ? " sparse" : " plain")).c_str(), i);
        y.copy(x, false);
        y.submod(b, *m);
        mpz_sub(R, X, B);
        mpz_mod(R, R, M);
        check(y, "submod", i);
        y.copy(x, false);
        y.triplemod(*m);
        mpz_holder X0(x);
        mpz_mul_ui(R, X0, 3);
        mpz_mod(R, R, M);
        check(y, "triplemod", i);
        y.copy(xr, false);
        y.cheapmod(*m);
        mpz_set(R, X);
        check(y, "cheapmod of reduced", i);
      }
    }
  }
}

TEST_F(Oracle, MulmodBothSidesOf2To48) {
  longnumber m(8);
  set_hex(m, kSparse[0].hex);
  to_mpz(M, m);
  for (const char* bh : {"ffffffffffff", "1000000000000", "123456789abcdef", "05", "02"}) {
    for (int i = 0; i < 40; ++i) {
      longnumber x(8), b(8);
      random_number(rng, x, 40);
      set_hex(b, bh);
      to_mpz(X, x);
      to_mpz(B, b);
      mpz_mul(R, X, B);
      mpz_mod(R, R, M);
      longnumber y(8);
      y.copy(x, false);
      y.mulmod(b, m, 1);
      check(y, "mulmod", i);
      y.copy(x, false);
      y.mulmod_bits(b, m, 1);
      check(y, "mulmod_bits", i);
    }
  }
}
