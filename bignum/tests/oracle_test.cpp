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

TEST_F(Oracle, InversePowerSquareRoot) {
  for (const auto& c : kSparse) {
    for (int tables = 0; tables < 2; ++tables) {
      longnumber p(8);
      set_hex(p, c.hex);
      if (tables) p.prep_redtab();
      to_mpz(M, p);
      const bool three_mod_four = mpz_fdiv_ui(M, 4) == 3;
      for (int i = 0; i < 25; ++i) {
        longnumber x(8), e(8), out(8);
        random_number(rng, x, p.used + 8);
        random_number(rng, e, p.used);
        to_mpz(X, x);
        to_mpz(B, e);
        // inverse
        const int r = x.mod_inverse(out, p);
        if (mpz_invert(R, X, M)) {
          ASSERT_EQ(r, 1) << c.name;
          check(out, "mod_inverse", i);
        } else {
          ASSERT_EQ(r, 0) << c.name;
        }
        // power
        longnumber y(8);
        y.copy(x, false);
        y.powmod(e, p);
        mpz_powm(R, X, B, M);
        check(y, "powmod", i);
        // square root of a square
        if (three_mod_four) {
          longnumber sq(8), root(8);
          sq.copy(x, false);
          sq.multnum(p, nullptr);
          ASSERT_EQ(sq.sqrtmod(p, root, 1), 1) << c.name;
          mpz_holder S(sq), Rt(root);
          mpz_mul(T, Rt.v, Rt.v);
          mpz_mod(T, T, M);
          ASSERT_EQ(mpz_cmp(T, S.v), 0);
          mpz_fdiv_q_2exp(R, M, 1);
          ASSERT_LE(mpz_cmp(Rt.v, R), 0) << "low root";
        }
      }
    }
  }
  // random moduli (often composite): the inverse exists exactly when GMP's does
  for (int i = 0; i < 300; ++i) {
    longnumber x(8), m(8), out(8);
    random_number(rng, x, 80);
    do random_number(rng, m, 70); while (m.bitlength() < 1);
    to_mpz(X, x);
    to_mpz(M, m);
    const int r = x.mod_inverse(out, m);
    if (mpz_sgn(X.v) != 0 && mpz_invert(R, X, M)) {
      ASSERT_EQ(r, 1) << i;
      check(out, "mod_inverse (random m)", i);
    } else {
      ASSERT_EQ(r, 0) << i;
    }
  }
}

TEST_F(Oracle, InverseEdges) {
  struct row { const char* x; const char* m; };
  for (row r : {row{"01", "07"}, row{"06", "07"}, row{"0e", "07"}, row{"0f", "07"}, row{"05", "01"},
                row{"03", "02"}, row{"04", "02"},
                row{"7fffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffec",
                    "7fffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffed"},
                row{"ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff",
                    "7fffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffed"},
                row{"010000000000000000", "ffffffffffffffff"}, row{"02", "ffffffffffffffffffffffffffffffff"}}) {
    longnumber x(8), m(8), out(8);
    set_hex(x, r.x);
    set_hex(m, r.m);
    to_mpz(X, x);
    to_mpz(M, m);
    const int got = x.mod_inverse(out, m);
    const int want = mpz_invert(R, X, M);
    ASSERT_EQ(got, want ? 1 : 0) << r.x << " mod " << r.m;
    if (want) ASSERT_TRUE(equals(out, R.v)) << r.x << " mod " << r.m;
  }
  for (int i = 0; i < 2000; ++i) {
    longnumber x(8), m(8), out(8);
    random_number(rng, x, 1 + rng() % 24);
    do random_number(rng, m, 1 + rng() % 24); while (m.bitlength() < 0);
    to_mpz(X, x);
    to_mpz(M, m);
    const int got = x.mod_inverse(out, m);
    const int want = mpz_sgn(X.v) != 0 && mpz_invert(R, X, M);
    ASSERT_EQ(got, want ? 1 : 0) << i;
    if (want) ASSERT_TRUE(equals(out, R.v)) << i;
  }
}
