// The position operations, shifted multiples, sparse forms and the product
// variants against GMP: each twin must give the value of the other.
#include <gtest/gtest.h>

#include "test_util.h"

namespace {
// One generator with a fixed seed feeds every test below, so the operands of a case depend on all
// draws made before it. Running one test alone, or adding a draw, changes the numbers behind a
// reported case index.
std::mt19937_64 rng(99);

// Redraws until the value has at least one bit. max must be 1 or more: with 0 each draw is zero
// and the loop would not end.
void nonzero(longnumber& x, size_t max) {
  do random_number(rng, x, max); while (x.bitlength() < 1);
}
}  // namespace

TEST(Variants, ShiftedMultiplesAndSparseForms) {
  // Each value lies a few signed powers of two from a single power: the second is 2^192 - 2^64 -
  // 1, and the first ends in ed because 19 = 16 + 2 + 1 is subtracted.
  const char* sparse_hex[] = {"7fffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffed",
                              "fffffffffffffffffffffffffffffffeffffffffffffffff",
                              "8000000000000000000000000000000000000000000000000000000000000001"};
  for (int i = 0; i < 400; ++i) {
    longnumber b(8), bt(8), x(8);
    if (i % 2) {
      set_hex(b, sparse_hex[i % 3]);
    } else {
      nonzero(b, 60);
    }
    bt.copy(b, false);
    // b stays without this preparation, so the loop over both operands below compares the two
    // paths on the same value.
    const bool tables = bt.prep_redtab() == 1;
    // 0 to 69 covers no shift, shifts inside a byte and shifts beyond a 64-bit word.
    const std::uint32_t shift = std::uint32_t(rng() % 70);
    const std::uint16_t f = std::uint16_t(rng());
    mpz_holder Bz(b), X, R, T;
    // x := something at least f * b * 2^shift
    mpz_mul_ui(T.v, Bz.v, f);
    mpz_mul_2exp(T.v, T.v, shift);
    random_number(rng, x, 40);
    to_mpz(X.v, x);
    // Adding T to a random x keeps x - T from going negative, which the unsigned buffer read by
    // equals could not show.
    mpz_add(X.v, X.v, T.v);
    from_mpz(x, X.v);
    // T is at most x, so x + T is at most 2x and carries one bit further; the spare bytes take
    // that carry.
    x.resize(x.used + 16, false);
    for (longnumber* bb : {&b, &bt}) {
      longnumber y(8);
      y.copy(x, false);
      y.subtrnum_om(*bb, shift, f, 1);
      mpz_sub(R.v, X.v, T.v);
      ASSERT_TRUE(equals(y, R.v)) << "subtrnum_om " << i << (bb == &bt ? " tables" : "");
      // The byte twin can express only whole-byte shifts: 24 becomes 3, while 29 has no
      // equivalent. It reuses the R computed just above.
      if (shift % 8 == 0) {
        y.copy(x, false);
        y.subtrnum_om_byte(*bb, shift / 8, f, 1);
        ASSERT_TRUE(equals(y, R.v)) << "subtrnum_om_byte " << i;
      }
      y.copy(x, false);
      y.addnum_om(*bb, shift / 8, f, 1);
      mpz_mul_ui(R.v, Bz.v, f);
      // The shift is rounded down to bytes here, 29 giving 3 bytes or 24 bits, so T with its full
      // shift cannot serve as the addend.
      mpz_mul_2exp(R.v, R.v, 8 * (shift / 8));
      mpz_add(R.v, X.v, R.v);
      ASSERT_TRUE(equals(y, R.v)) << "addnum_om " << i;
      y.copy(x, false);
      y.addnum_om_bit(*bb, shift, f, 1);
      mpz_add(R.v, X.v, T.v);
      ASSERT_TRUE(equals(y, R.v)) << "addnum_om_bit " << i;
      // x - b * 2^shift, byte- and bit-shifted
      y.copy(x, false);
      y.subtrnum_q_b(*bb, shift, true);
      mpz_mul_2exp(R.v, Bz.v, shift);
      mpz_sub(R.v, X.v, R.v);
      ASSERT_TRUE(equals(y, R.v)) << "subtrnum_q_b " << i;
      y.copy(x, false);
      y.subtrnum_q(*bb, shift / 8, true);
      mpz_mul_2exp(R.v, Bz.v, 8 * (shift / 8));
      mpz_sub(R.v, X.v, R.v);
      ASSERT_TRUE(equals(y, R.v)) << "subtrnum_q " << i;
      y.copy(x, false);
      y.addnum(*bb, 1);
      mpz_add(R.v, X.v, Bz.v);
      ASSERT_TRUE(equals(y, R.v)) << "addnum " << i;
    }
    if (tables) {
      longnumber y(8);
      y.copy(x, false);
      y.subtr_rare_b(bt, shift);
      mpz_mul_2exp(R.v, Bz.v, shift);
      mpz_sub(R.v, X.v, R.v);
      ASSERT_TRUE(equals(y, R.v)) << "subtr_rare_b " << i;
      // By now bt has been an operand of every call above; its tables must still pass the check.
      ASSERT_EQ(bt.check_redtab(), 1);
    }
  }
}

TEST(Variants, ModularProductTwins) {
  for (int i = 0; i < 150; ++i) {
    longnumber m(8), x(8), b(8);
    nonzero(m, 1 + rng() % 48);
    // Leaves out the modulus 1.
    if (m.bitlength() < 2) continue;
    random_number(rng, x, m.used);
    random_number(rng, b, m.used);
    mpz_holder X(x), B(b), M(m), R, S;
    // Only the GMP copies are reduced. x and b may exceed m at equal byte length, such as 0xFF
    // against 0x10, and the variants must cope with that.
    mpz_mod(X.v, X.v, M.v);
    mpz_mod(B.v, B.v, M.v);
    mpz_mul(R.v, X.v, B.v);
    mpz_mod(R.v, R.v, M.v);
    mpz_mul(S.v, X.v, X.v);
    mpz_mod(S.v, S.v, M.v);
    // Each variant gets fresh copies, since it works in place and takes its operands as non-const.
    // A failed assertion leaves just this lambda, so the remaining variants still run.
    auto run = [&](const char* what, auto op, const mpz_t want) {
      longnumber y(8), bb(8), mm(8);
      y.copy(x, false);
      bb.copy(b, false);
      mm.copy(m, false);
      op(y, bb, mm);
      ASSERT_TRUE(equals(y, want)) << what << " " << i;
    };
    run("multnum_qqq", [](longnumber& y, longnumber& bb, longnumber& mm) { y.multnum_qqq(bb, mm, 1); }, R.v);
    run("multnum_qqqq", [](longnumber& y, longnumber& bb, longnumber& mm) { y.multnum_qqqq(bb, mm, 1); }, R.v);
    run("multnum_qqq_f", [](longnumber& y, longnumber& bb, longnumber& mm) { y.multnum_qqq_f(bb, mm, 1); }, R.v);
    run("mulmod_gaps", [](longnumber& y, longnumber& bb, longnumber& mm) { y.mulmod_gaps(bb, mm); }, R.v);
    run("multmod_rows", [](longnumber& y, longnumber& bb, longnumber& mm) { y.multmod_rows(bb, mm); }, R.v);
    run("multmod_twin", [](longnumber& y, longnumber& bb, longnumber& mm) { y.multmod_twin(bb, mm); }, R.v);
    run("mulmod_bits", [](longnumber& y, longnumber& bb, longnumber& mm) { y.mulmod_bits(bb, mm, 1); }, R.v);
    run("quadmodul_b", [](longnumber& y, longnumber&, longnumber& mm) { y.quadmodul_b(mm, 1); }, S.v);
    run("quadmodul_qqq", [](longnumber& y, longnumber&, longnumber& mm) { y.quadmodul_qqq(mm, 1); }, S.v);
    run("quadmodul_qqqq", [](longnumber& y, longnumber&, longnumber& mm) { y.quadmodul_qqqq(mm, 1); }, S.v);
    run("quadmodul_qq", [](longnumber& y, longnumber&, longnumber& mm) { y.quadmodul_qq(mm); }, S.v);
    run("quadmodul", [](longnumber& y, longnumber&, longnumber& mm) { y.quadmodul(mm); }, S.v);
    mpz_add(R.v, X.v, B.v);
    mpz_mod(R.v, R.v, M.v);
    run("addmod_bytes", [](longnumber& y, longnumber& bb, longnumber& mm) { y.addmod_bytes(bb, mm); }, R.v);
    mpz_sub(R.v, X.v, B.v);
    // mpz_mod never returns a negative value: 2 - 5 modulo 7 is -3, which becomes 4.
    mpz_mod(R.v, R.v, M.v);
    run("submod_bytes", [](longnumber& y, longnumber& bb, longnumber& mm) { y.submod_bytes(bb, mm); }, R.v);
  }
}

TEST(Variants, PlainProductsDivisionsAndRoots) {
  for (int i = 0; i < 150; ++i) {
    longnumber x(8), b(8), m(8);
    random_number(rng, x, 300);
    random_number(rng, b, 300);
    nonzero(m, 1 + rng() % 100);
    mpz_holder X(x), B(b), M(m), R;
    mpz_mul(R.v, X.v, B.v);
    for (int way = 0; way < 5; ++way) {
      longnumber y(8);
      y.copy(x, false);
      switch (way) {
        case 0: y.mult_karatsuba(b, 16); break;
        case 1: y.mult_gaps(b); break;
        case 2: y.squeeze(b); break;
        case 3: y.multnum_lb(b); break;
        case 4: y.mult_bits(b); break;
      }
      ASSERT_TRUE(equals(y, R.v)) << "product way " << way << " case " << i;
    }
    mpz_mod(R.v, X.v, M.v);
    longnumber y(8);
    y.copy(x, false);
    // The remainder, not the quotient, is what y holds afterwards, so divnum and lonumodulo share
    // one expected value.
    y.divnum(m);
    ASSERT_TRUE(equals(y, R.v)) << "divnum " << i;
    y.copy(x, false);
    y.lonumodulo(m);
    ASSERT_TRUE(equals(y, R.v)) << "lonumodulo " << i;
    // gcd and integer square root
    longnumber g(8);
    y.copy(x, false);
    y.gcd(m, g);
    mpz_gcd(R.v, X.v, M.v);
    ASSERT_TRUE(equals(g, R.v)) << "gcd " << i;
    y.copy(x, false);
    // y becomes the root rounded down and the result tells whether it was exact: 9 gives 3 and 1,
    // 10 gives 3 and 0.
    const int exact = y.lonu_sqrt(nullptr);
    mpz_sqrt(R.v, X.v);
    ASSERT_TRUE(equals(y, R.v)) << "lonu_sqrt " << i;
    ASSERT_EQ(exact, mpz_perfect_square_p(X.v) ? 1 : 0) << i;
  }
  longnumber t(8);
  // sqrt_test prints its verdict, so capture must begin before the call; the text is then compared
  // exactly, including its double space.
  testing::internal::CaptureStdout();
  EXPECT_EQ(t.sqrt_test(), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "trueroot found :-))  calculated correctly");
}
