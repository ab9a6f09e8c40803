// Property tests against GMP: every operation and every reduction routine
// must give GMP's value, with and without sparse tables on the modulus.
#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "test_util.h"

namespace {

// The curve primes p of the parameter file, by curve name.
std::map<std::string, std::string> curve_primes() {
  std::map<std::string, std::string> out;
  // A file that can't be opened gives an empty map. The lookup with at() in the table test throws
  // in that case.
  std::ifstream f(std::string(QK_TEST_DATA) + "/ec_curve_parameters.txt");
  std::string line, name;
  while (std::getline(f, line)) {
    // A header in square brackets sets the name for the lines after it. A "p = " line ahead of the
    // first header has no curve to belong to and is skipped.
    if (line.size() > 2 && line[0] == '[') name = line.substr(1, line.find(']') - 1);
    if (line.rfind("p = ", 0) == 0 && !name.empty()) out[name] = line.substr(4);
  }
  return out;
}

struct modulus_case {
  const char* name;
  const char* hex;
};

// The order matters: the table test expects tables for exactly the first three moduli of its list,
// which are these, and the 2^48 test takes entry 0.
const modulus_case kSparse[] = {
    {"2^255-19", "7fffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffed"},
    {"2^192-2^64-1", "fffffffffffffffffffffffffffffffeffffffffffffffff"},
    {"2^521-1",
     "01ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff"
     "ffffffffffffffffffffffffffffffffffffffffffff"},
};

// The GMP numbers are shared working space. R carries the expected value, so each test must fill
// it before calling check. gtest builds a fresh fixture for each test, so the generator starts
// from the same seed whichever tests run.
class Oracle : public ::testing::Test {
protected:
  std::mt19937_64 rng{20261227};
  mpz_holder X, B, M, R, T;

  // A failed ASSERT here leaves only this function, so the calling test goes on with its next
  // step.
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
      // The operations work in place, so each one gets its own copy of x, and X and B stay valid
      // for the next.
      longnumber s(8);
      s.copy(x, false);
      ASSERT_EQ(s.addnum(b, 1), 0);
      mpz_add(R, X, B);
      check(s, "addnum", i);
    }
    {
      longnumber big(8), small(8);
      // The numbers have no sign, so the larger operand has to come first; GMP's comparison
      // decides which that is.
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

// Reduces a fresh copy of x by each of the five routines and compares it with want. m may carry
// sparse tables, so the same helper serves both forms of the modulus.
static void reduce_all_ways(longnumber& x, longnumber& m, const mpz_t want, int i) {
  const char* names[] = {"lonumod", "lonumodulo_q", "lonumodulo_qqq", "divnum_qqq_e", "divnum"};
  for (int way = 0; way < 5; ++way) {
    longnumber y(8);
    y.copy(x, false);
    switch (way) {
      case 0: y.lonumod(m); break;
      case 1: y.lonumodulo_q(m); break;
      case 2: y.lonumodulo_qqq(m); break;
      case 3: {
        longnumber rest(8);
        longnumber q(8);
        // divnum_qqq_e leaves the quotient in q and the remainder in rest, so y takes over rest
        // for the common check. The quotient is checked separately by multiplying back.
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
      case 4: y.divnum(m); break;
    }
    ASSERT_TRUE(equals(y, want)) << names[way] << " case " << i;
  }
}

TEST_F(Oracle, Reductions) {
  for (int i = 0; i < 1200; ++i) {
    longnumber x(8), m(8);
    random_number(rng, x, 600);
    // The modulus size varies from 1 to 300 against dividends of up to 600, which gives both very
    // long and very short quotients.
    do random_number(rng, m, 1 + rng() % 300); while (m.bitlength() < 0);
    to_mpz(X, x);
    to_mpz(M, m);
    mpz_mod(R, X, M);
    reduce_all_ways(x, m, R, i);
  }
}

TEST_F(Oracle, ModularOperationsWithAndWithoutTables) {
  std::vector<std::string> moduli;
  for (const auto& c : kSparse) moduli.push_back(c.hex);
  const auto primes = curve_primes();
  // Pins one known prime, so that a parameter file read wrongly shows up here and not as a strange
  // arithmetic failure.
  ASSERT_EQ(primes.at("brainpoolP256r1"),
            "A9FB57DBA1EEA9BC3E660A909D838D726E3BF623D52620282013481D1F6E5377");
  moduli.push_back(primes.at("brainpoolP256r1"));
  // The named moduli come first, followed by six random ones.
  for (size_t mi = 0; mi < moduli.size() + 6; ++mi) {
    longnumber plain(8);
    if (mi < moduli.size()) {
      set_hex(plain, moduli[mi].c_str());
    } else {
      do random_number(rng, plain, 8 + rng() % 120); while (plain.bitlength() < 1);
    }
    longnumber sparse(8);
    sparse.copy(plain, false);
    // The same value with tables, if it qualifies. Only the first three have to; for the others a
    // refusal is fine, and sparse then simply runs as a second plain modulus.
    const int tables = sparse.prep_redtab();
    if (mi < 3) {
      ASSERT_EQ(tables, 1) << moduli[mi];
    }
    to_mpz(M, plain);
    const size_t mbytes = plain.used;
    for (int i = 0; i < 120; ++i) {
      for (longnumber* m : {&plain, &sparse}) {
        longnumber x(8), b(8);
        // The operands are as long as the modulus but may be larger than it, so the products also
        // meet unreduced input.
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
          // mulmod with reduce overwrites its factor, and b is still needed for the steps below,
          // so a copy is passed.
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
        // From here on X and B hold residues. The steps above need the full values, so this can't
        // move up.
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
        // The difference may be negative; mpz_mod still returns a value from 0 to M - 1, just as
        // submod must.
        mpz_sub(R, X, B);
        mpz_mod(R, R, M);
        check(y, "submod", i);
        y.copy(x, false);
        y.triplemod(*m);
        mpz_holder X0(x);
        mpz_mul_ui(R, X0, 3);
        mpz_mod(R, R, M);
        check(y, "triplemod", i);
        // A value already below m has to pass through cheapmod unchanged.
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
  // The first two factors are 2^48 - 1 and 2^48, right at the border; the rest lie well above it
  // or are tiny. All are far below m, so reducing b doesn't change it and it can be used for both
  // calls.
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
  std::vector<std::pair<std::string, std::string>> all;
  for (const auto& c : kSparse) all.emplace_back(c.name, c.hex);
  for (const auto& kv : curve_primes()) all.push_back(kv);
  for (const auto& c : all) {
    for (int tables = 0; tables < 2; ++tables) {
      longnumber p(8);
      set_hex(p, c.second.c_str());
      if (tables) p.prep_redtab();
      to_mpz(M, p);
      // sqrtmod serves only primes that leave 3 modulo 4, so the root part is skipped for the
      // others.
      const bool three_mod_four = mpz_fdiv_ui(M, 4) == 3;
      for (int i = 0; i < 25; ++i) {
        longnumber x(8), e(8), out(8);
        // x may be up to 8 longer than p, so the inverse and the power must reduce it themselves.
        random_number(rng, x, p.used + 8);
        random_number(rng, e, p.used);
        to_mpz(X, x);
        to_mpz(B, e);
        // inverse
        const int r = x.mod_inverse(out, p);
        // R holds an inverse only if mpz_invert returns nonzero, so it is compared in that branch
        // alone.
        if (mpz_invert(R, X, M)) {
          ASSERT_EQ(r, 1) << c.first;
          check(out, "mod_inverse", i);
        } else {
          ASSERT_EQ(r, 0) << c.first;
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
          // A square is sure to have a root, so the call must succeed. Which root comes back is
          // checked by squaring it and by its size, not against a GMP root.
          sq.copy(x, false);
          sq.multnum(p, nullptr);
          ASSERT_EQ(sq.sqrtmod(p, root, 1), 1) << c.first;
          mpz_holder S(sq), Rt(root);
          mpz_mul(T, Rt.v, Rt.v);
          mpz_mod(T, T, M);
          ASSERT_EQ(mpz_cmp(T, S.v), 0);
          // This is (p - 1) / 2. The roots are r and p - r, so exactly one nonzero root lies at or
          // below it.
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
  // The rows cover x equal to 1 and to m - 1 (its own inverse), multiples of m such as 14 modulo
  // 7, the moduli 1 and 2, and x longer than m. 2^64 modulo 2^64 - 1 is 1 again.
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
    // What to expect comes from GMP and not from the rows, also for the modulus 1.
    const int want = mpz_invert(R, X, M);
    ASSERT_EQ(got, want ? 1 : 0) << r.x << " mod " << r.m;
    if (want) {
      ASSERT_TRUE(equals(out, R.v)) << r.x << " mod " << r.m;
    }
  }
  for (int i = 0; i < 2000; ++i) {
    longnumber x(8), m(8), out(8);
    // Short lengths make tiny moduli and common factors frequent, and up to 24 the numbers cross
    // several word borders.
    random_number(rng, x, 1 + rng() % 24);
    do random_number(rng, m, 1 + rng() % 24); while (m.bitlength() < 0);
    to_mpz(X, x);
    to_mpz(M, m);
    const int got = x.mod_inverse(out, m);
    const int want = mpz_sgn(X.v) != 0 && mpz_invert(R, X, M);
    ASSERT_EQ(got, want ? 1 : 0) << i;
    if (want) {
      ASSERT_TRUE(equals(out, R.v)) << i;
    }
  }
}

// The binary powering written out with the class's own products, as the
// definition of powmod has it: the fast power must leave the same value and
// the same record (capacity, used, counted).
static void reference_powmod(longnumber& x, longnumber& e, longnumber& m) {
  // An exponent of zero is settled before m is looked at, so x^0 is 1 even modulo 1.
  e.setsize(false);
  if (e.used == 0) {
    x.set_int(1);
    return;
  }
  const std::uint32_t sc = 2 * m.capacity;
  longnumber R(sc), B(sc), T(sc), E(8);
  x.lonumod(m);
  E.copy(e, false);
  longnumber m1(8);
  m1.copy(m, false);
  m1.decrement();
  // An exponent of m - 1 or more is reduced modulo m - 1. The first condition keeps out m = 1,
  // where that modulus would be zero.
  if (m1.get_topbit() >= 0 && E.compare(m1) >= 0) E.lonumod(m1);
  // The zero base must be tested before the zero exponent. For x = 7, m = 7 and e = 6 the reduced
  // exponent is 0, yet the result has to be 0 and not 1.
  if (x.get_topbit() < 0) {
    x.setzero();
    return;
  }
  if (E.get_topbit() < 0) {
    x.set_int(1);
    return;
  }
  R.set_int(1);
  B.copy(x, false);
  // Goes from the lowest bit up while B runs through x, x^2, x^4 and so on. For E = 5, R takes in
  // x and x^4. The squaring after the last bit no longer affects R.
  for (std::int32_t i = 0; i <= E.get_topbit(); ++i) {
    if (E.getbit(std::uint32_t(i))) R.multmod(B, m, &T);
    B.multnum(m, &T);
  }
  x.copy(R, false);
}

TEST_F(Oracle, PowerKeepsTheRecordOfItsDefinition) {
  for (int i = 0; i < 400; ++i) {
    longnumber m(8), x(8), e(8);
    do random_number(rng, m, 1 + rng() % 80); while (m.bitlength() < 1);
    // Spare capacity and tables on m are mixed in at random, because the capacity of the result
    // depends on that of m.
    if (rng() % 2) m.resize(m.capacity + std::uint32_t(rng() % 20), false);
    if (rng() % 3 == 0) m.prep_redtab();
    random_number(rng, x, 90);
    random_number(rng, e, 1 + rng() % 80);
    longnumber a(8), b(8);
    a.copy(x, false);
    b.copy(x, false);
    // copy chooses a capacity of its own, so both numbers are brought to the same one; otherwise
    // the records could differ from the start.
    a.resize(x.capacity, false);
    b.resize(x.capacity, false);
    a.powmod(e, m);
    reference_powmod(b, e, m);
    to_mpz(X, x);
    to_mpz(B, e);
    to_mpz(M, m);
    // The exponent is reduced by Fermat's theorem once it reaches m - 1.
    mpz_sub_ui(T, M, 1);
    // m is often composite, and then the reduced exponent gives another value than the plain
    // power. For x = 3, m = 8 and e = 7 it becomes 0 and the result is 1, while 3^7 leaves 3. The
    // expected value must be formed by the same rule.
    if (mpz_sgn(T.v) > 0 && mpz_cmp(B, T) >= 0) mpz_mod(B, B, T);
    mpz_powm(R, X, B, M);
    // An exponent reduced to zero gives 0 if m divides x and 1 otherwise, matching the order of
    // the two tests in the reference.
    if (mpz_sgn(B.v) == 0) mpz_set_ui(R, mpz_divisible_p(X, M) ? 0 : 1);
    if (e.get_topbit() < 0) mpz_set_ui(R, 1);  // x^0 is 1, also modulo 1
    ASSERT_TRUE(equals(a, R.v)) << i;
    ASSERT_EQ(a.compare(b), 0) << i;
    ASSERT_EQ(a.capacity, b.capacity) << i;
    ASSERT_EQ(a.used, b.used) << i;
    ASSERT_EQ(a.counted, b.counted) << i;
  }
}

// The double-and-add of mulmod_bits written out with the class's own
// operations: the fast form must leave the same value and record.
static void reference_mulmod_bits(longnumber& x, longnumber& b, longnumber& m) {
  // Both operands are reduced in place, so the caller's b changes too.
  x.lonumodulo_q(m);
  b.lonumodulo_q(m);
  longnumber S(8), A(8);
  if (m.capacity + 4 > S.capacity) S.resize(m.capacity + 4, false);
  if (b.get_topbit() < 0 || x.get_topbit() < 0) {
    x.setzero();
    return;
  }
  A.copy(x, false);
  const std::int32_t n = b.get_topbit();
  // For b = 1 the product is x itself. Returning here keeps the record that x has after its
  // reduction, instead of the one a copy from S would give.
  if (n == 0) return;
  for (std::int32_t i = 0; i <= n; ++i) {
    // For b = 5, S collects A and then 4 * A. S and A both stay below m, so a sum or a doubling is
    // below 2 * m and the single subtraction of cheapmod is enough.
    if (b.getbit(std::uint32_t(i))) {
      S.addnum(A, 1);
      S.cheapmod(m);
    }
    // There is no doubling after the top bit, since nothing would use it.
    if (i < n) {
      A.shl1();
      A.cheapmod(m);
    }
  }
  x.copy(S, false);
}

TEST_F(Oracle, MulmodBitsKeepsTheRecordOfItsDefinition) {
  for (int i = 0; i < 500; ++i) {
    longnumber m(8), x(8), b(8);
    do random_number(rng, m, 1 + rng() % 40); while (m.bitlength() < 1);
    if (rng() % 2) m.resize(m.capacity + std::uint32_t(rng() % 12), false);
    if (rng() % 3 == 0) m.prep_redtab();
    random_number(rng, x, m.used + 2);
    random_number(rng, b, m.used + 2);
    longnumber a(8), r(8), b1(8), b2(8);
    const std::uint32_t xcap = x.capacity + std::uint32_t(rng() % 40);
    a.copy(x, false);
    r.copy(x, false);
    a.resize(xcap, false);
    r.resize(xcap, false);
    // Each side gets its own b, because both reduce it in place; the capacity that leaves behind
    // is compared as well.
    b1.copy(b, false);
    b2.copy(b, false);
    a.mulmod_bits(b1, m, 1);
    reference_mulmod_bits(r, b2, m);
    ASSERT_EQ(a.compare(r), 0) << i;
    ASSERT_EQ(a.capacity, r.capacity) << i;
    ASSERT_EQ(a.used, r.used) << i;
    ASSERT_EQ(a.counted, r.counted) << i;
    ASSERT_EQ(b1.capacity, b2.capacity) << i;
  }
}

// Modular subtraction written out as its definition has it.
static void reference_submod(longnumber& x, longnumber& b, longnumber& m) {
  // The comparison is made on the unreduced values. If x is larger, one subtraction and one
  // reduction are enough, and b isn't touched.
  const int c = x.compare(b);
  if (c == 0) {
    x.setzero();
  } else if (c > 0) {
    x.subtrnum_q(b, 0, true);
    x.lonumod(m);
  } else {
    // b is reduced in a copy, so the caller's b keeps its value.
    longnumber t(m.used + 4);
    t.copy(b, false);
    x.lonumod(m);
    t.lonumod(m);
    const int d = x.compare(t);
    if (d > 0) {
      x.subtrnum_q(t, 0, true);
    } else if (d < 0) {
      // m is added first so that the subtraction can't go below zero. For x = 1, b = 10 and m = 7,
      // t is 3 and the result is 1 + 7 - 3 = 5.
      x.addnum(m, 1);
      x.subtrnum_q(t, 0, true);
    } else {
      x.setzero();
    }
  }
}

TEST_F(Oracle, SubmodKeepsTheRecordOfItsDefinition) {
  for (int i = 0; i < 3000; ++i) {
    longnumber m(8), x(8), b(8);
    do random_number(rng, m, 1 + rng() % 40); while (m.bitlength() < 0);
    // Makes sure m.used is current, since the operand lengths below are taken from it.
    m.setsize(false);
    if (rng() % 2) m.resize(m.capacity + std::uint32_t(rng() % 12), false);
    if (rng() % 3 == 0) m.prep_redtab();
    // About one draw in three is 3 longer than the modulus, so the operands come both near m in
    // size and far above it.
    random_number(rng, x, m.used + (rng() % 3 ? 0 : 3));
    random_number(rng, b, m.used + (rng() % 3 ? 0 : 3));
    const std::uint32_t xcap = x.capacity + std::uint32_t(rng() % 30);
    longnumber a(8), r(8);
    a.copy(x, false);
    r.copy(x, false);
    a.resize(xcap, false);
    r.resize(xcap, false);
    a.submod(b, m);
    reference_submod(r, b, m);
    ASSERT_EQ(a.compare(r), 0) << i;
    ASSERT_EQ(a.capacity, r.capacity) << i;
    ASSERT_EQ(a.used, r.used) << i;
    ASSERT_EQ(a.counted, r.counted) << i;
  }
}

TEST_F(Oracle, ReductionsAtQuotientDigitEdges) {
  // Moduli whose top limbs are all ones or a lone top bit, and dividends just
  // below and above multiples of them: where quotient estimates are off by
  // one or take the largest digit.
  for (int k = 1; k <= 6; ++k) {
    for (int shape = 0; shape < 4; ++shape) {
      // With L = 2^(64k) the shapes are L - 1, L / 2, L + 1 and (L - 1) * 2^64. The last one has a
      // lowest limb of zero.
      mpz_set_ui(M, 1);
      mpz_mul_2exp(M, M, 64 * k - (shape == 1 ? 1 : 0));
      if (shape == 0) mpz_sub_ui(M, M, 1);
      if (shape == 2) mpz_add_ui(M, M, 1);
      if (shape == 3) {
        mpz_sub_ui(M, M, 1);
        mpz_mul_2exp(M, M, 64);
      }
      longnumber m(8);
      from_mpz(m, M);
      for (int i = 0; i < 60; ++i) {
        longnumber q(8);
        random_number(rng, q, 8 * k + 8);
        mpz_holder Q(q);
        // Starts from an exact multiple of M, then goes 1 to 3 below it, 0 to 2 above it, or stays
        // on it. The true quotient is thus Q or next to it.
        mpz_mul(X, M, Q.v);
        if (i % 3 == 0) mpz_sub_ui(X, X, 1 + rng() % 3);
        if (i % 3 == 1) mpz_add_ui(X, X, rng() % 3);
        // A zero Q with something taken off would be negative, which a longnumber can't hold.
        if (mpz_sgn(X.v) < 0) mpz_set_ui(X, 0);
        longnumber x(8);
        from_mpz(x, X);
        mpz_mod(R, X, M);
        reduce_all_ways(x, m, R, i);
      }
    }
  }
}
