// Equivalences the short known answers cannot show: the AND-mask reduction
// against the reciprocal and the hardware division over long buffers and
// several rounds, the threaded ln2 development against the single-threaded
// one, and a kdev_thr worker against a direct k_develop_f4 call.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "../src/gruvs_mixers_impl.h"
#include "primitives/gruvs.h"
#include "testsupport/bytes.h"

namespace {

using testsupport::bytes;
using testsupport::mt_bytes;
using gruvs::mod_div;
using gruvs::mod_fast;
using gruvs::mod_pow2;

// Each divisor is tried first at the edges, where a rounded reciprocal is likeliest to be off by
// one, then on random values. The generator has a fixed seed, so a failing pair comes back on the
// next run.
TEST(GruvsReduction, ReciprocalEqualsDivision) {
  std::mt19937 g(7);
  const std::uint32_t divisors[] = {1, 2, 3, 7, 10, 255, 257, 4095, 65537, 0x7FFFFFFF, 0xFFFFFFFF};
  for (std::uint32_t d : divisors) {
    const mod_fast f(d);
    // For d = 1 the entry d - 1 is simply 0. 0xFFFFFF80 is what a byte of 128 becomes after sign
    // extension to 32 bits, the kind of operand bytmix reduces.
    for (std::uint32_t x : {0u, 1u, d - 1, d, 0xFFFFFFFFu, 0xFFFFFF80u}) EXPECT_EQ(f(x), x % d);
    for (int i = 0; i < 20000; ++i) {
      const std::uint32_t x = g();
      ASSERT_EQ(f(x), x % d) << x << " mod " << d;
    }
  }
  // Small divisors are covered without gaps, since the list above only samples them.
  for (std::uint32_t d = 1; d <= 5000; ++d) {
    const mod_fast f(d);
    for (int i = 0; i < 50; ++i) {
      const std::uint32_t x = g();
      ASSERT_EQ(f(x), x % d);
    }
  }
}

// Every mixer run with a given reduction.
template <class Mod>
bytes run_mixer(int which, const Mod& m, const bytes& in, int rounds) {
  bytes out(in.size());
  const int n = int(in.size());
  const std::uint8_t* s = in.data();
  std::uint8_t* d = out.data();
  // r stays 0 unless a mixer sets it, so a number without a case fails the check after the switch
  // instead of passing with an all-zero buffer.
  std::uint8_t r = 0;
  switch (which) {
    // This mixer works in place, so the input is copied into out first. The others read s and
    // write d.
    case 0: out = in; r = gruvs::bytmix_with(m, n, out.data(), rounds); break;
    case 1: r = gruvs::bytmix_copy_with(m, n, s, d, rounds); break;
    case 2: r = gruvs::bytmix_copy_rot_with(m, n, s, d, rounds); break;
    case 3: r = gruvs::bytadd_plain_with(m, n, s, d, rounds); break;
    // The last argument is already multiplied by the length here, while run_public hands over the
    // bare factor 2. The two switches must keep matching parameters, or the comparisons fail for
    // reasons unrelated to the reduction.
    case 4: r = gruvs::bytadd_with(m, n, s, d, rounds, 77, 2u * std::uint32_t(n)); break;
    case 5: r = gruvs::bytmult_plain_with(m, n, s, d, rounds); break;
    case 6: r = gruvs::bytmult_with(m, n, s, d, rounds, 300, 3u * std::uint32_t(n), false); break;
    // The factor 1.5 is formed in integers and rounds down: n = 5 gives 15 / 2 = 7. The public
    // bytmult_x gets 1.5 itself and has to arrive at the same bytes for odd lengths too.
    case 7: r = gruvs::bytmult_with(m, n, s, d, rounds, 5, std::uint32_t(n * 3 / 2), true); break;
    case 8: r = gruvs::bytperm_with(m, n, s, d, rounds); break;
    case 9: r = gruvs::bytperm_rot_with(m, n, s, d, rounds); break;
    case 10: r = gruvs::bytadd_lx_with(m, n, s, d, rounds, 9, 1.5); break;
    default: break;
  }
  EXPECT_EQ(r, 1);
  return out;
}
// Must equal the number of cases in both switches. A new mixer needs a case in each of them and a
// higher count here, otherwise the loops below never reach it.
constexpr int mixer_count = 11;

// The public entry, which picks the reduction by itself.
bytes run_public(int which, const bytes& in, int rounds) {
  bytes out(in.size());
  const int n = int(in.size());
  const std::uint8_t* s = in.data();
  std::uint8_t* d = out.data();
  switch (which) {
    // Return values are dropped here; callers judge the public entry by comparing its bytes with a
    // run_mixer result.
    case 0: out = in; bytmix(n, out.data(), rounds); break;
    case 1: bytmix_copy(n, s, d, rounds); break;
    case 2: bytmix_copy_rot(n, s, d, rounds); break;
    case 3: bytadd_plain(n, s, d, rounds); break;
    case 4: bytadd(n, s, d, rounds, 77, 2); break;
    case 5: bytmult_plain(n, s, d, rounds); break;
    case 6: bytmult(n, s, d, rounds, 300, 3); break;
    case 7: bytmult_x(n, s, d, rounds, 5, 1.5); break;
    case 8: bytperm(n, s, d, rounds); break;
    case 9: bytperm_rot(n, s, d, rounds); break;
    case 10: bytadd_lx(n, s, d, rounds, 9, 1.5); break;
    default: break;
  }
  return out;
}

// Division serves as the reference, and the mask, the reciprocal and the public entry must each
// reproduce it. Masking with n - 1 equals a remainder only for powers of two, so the test for
// other lengths leaves mod_pow2 out.
TEST(GruvsReduction, PowerOfTwoPathEqualsGeneralPath) {
  for (int n = 2; n <= 4096; n *= 2) {
    const bytes in = mt_bytes(std::size_t(n), std::uint32_t(n));
    const int rounds = n <= 256 ? 3 : 2;
    for (int w = 0; w < mixer_count; ++w) {
      SCOPED_TRACE("mixer " + std::to_string(w) + " n " + std::to_string(n));
      const bytes ref = run_mixer(w, mod_div(std::uint32_t(n)), in, rounds);
      EXPECT_EQ(run_mixer(w, mod_pow2(std::uint32_t(n)), in, rounds), ref);
      EXPECT_EQ(run_mixer(w, mod_fast(std::uint32_t(n)), in, rounds), ref);
      EXPECT_EQ(run_public(w, in, rounds), ref);
    }
  }
}

TEST(GruvsReduction, GeneralPathEqualsDivisionForOtherLengths) {
  // Several lengths sit right beside a power of two, such as 255 and 257, where a wrongly chosen
  // mask would give different positions.
  for (int n : {3, 5, 6, 7, 10, 63, 65, 100, 255, 257, 300, 511, 513, 1000, 2011, 3001}) {
    const bytes in = mt_bytes(std::size_t(n), std::uint32_t(n) * 31);
    for (int w = 0; w < mixer_count; ++w) {
      SCOPED_TRACE("mixer " + std::to_string(w) + " n " + std::to_string(n));
      const bytes ref = run_mixer(w, mod_div(std::uint32_t(n)), in, 2);
      EXPECT_EQ(run_public(w, in, 2), ref);
    }
  }
}

// bytmix read plainly from its definition: the probe byte is sign-extended
// to 32 bits before the reduction, which moves the walk once n > 256.
bytes bytmix_reference(bytes W, int rounds) {
  const std::uint32_t n = std::uint32_t(W.size());
  // Needs at least two bytes. W is a copy, so the caller's input survives for the next comparison.
  std::uint8_t c = W[0], e = W[1];
  std::uint32_t p = 1;
  auto ror = [](std::uint8_t v, std::uint32_t s) {
    // Only the low three bits of the count matter: a count of 13 rotates by 5.
    s %= 8;
    return std::uint8_t(s ? (v >> s) | (v << (8 - s)) : v);
  };
  // i runs on across rounds and does not restart at 0, so both the step added to p and the tested
  // bit i % 8 depend on the round.
  for (std::uint32_t i = 0; i < n * std::uint32_t(rounds); ++i) {
    p = (p + i) % n;
    const std::int32_t probe = std::int8_t(W[p]);
    // The cast turns a negative probe into a large unsigned value before the remainder. At n = 300
    // a byte of 128 becomes 4294967168 and leads to position 68, not 128.
    p = std::uint32_t(probe) % n;
    const std::uint8_t v = W[p];
    // One bit of v picks the branch. Each sum takes v before it is rotated, and the rotation count
    // is the other accumulator, not the one just updated.
    if ((v >> (i % 8)) & 1) {
      e = std::uint8_t(e + v);
      W[p] = ror(v, c);
    } else {
      c = std::uint8_t(c + v);
      W[p] = ror(v, e);
    }
  }
  return W;
}

TEST(GruvsReduction, BytmixSignExtendedProbe) {
  // A probe byte of 128 leads to position 384 at n = 512.
  EXPECT_EQ((std::uint32_t(std::int8_t(std::uint8_t(128)))) % 512u, 384u);
  for (int n : {512, 1024, 300, 1000, 4096}) {
    bytes in = mt_bytes(std::size_t(n), 99);
    for (std::size_t i = 0; i < in.size(); i += 2) in[i] |= 0x80;  // many probes >= 128
    for (int rounds : {1, 3}) {
      bytes mine = in;
      ASSERT_EQ(bytmix(n, mine.data(), rounds), 1);
      EXPECT_EQ(mine, bytmix_reference(in, rounds)) << "n " << n << " rounds " << rounds;
      // Runs the division form on the same input, so the public entry is held against both the
      // plain reference and the template.
      bytes viaor = in;
      gruvs::bytmix_with(mod_div(std::uint32_t(n)), n, viaor.data(), rounds);
      EXPECT_EQ(mine, viaor);
    }
  }
}

TEST(GruvsReduction, WordMixersAllReductionsAgree) {
  // Lengths whose word modulus and length are powers of two or not, in every
  // combination (8: A 4, L 8; 12: A 8; 20: A 16; 36: A 32; 10: A 8, L 10 ...).
  for (int L : {5, 6, 7, 8, 9, 10, 12, 13, 20, 36, 64, 68, 100, 260, 1024, 1028, 4099}) {
    const bytes in = mt_bytes(std::size_t(L), std::uint32_t(L) * 7);
    const std::uint32_t A = gruvs::word_modulus(std::uint32_t(L));
    for (bool second : {false, true}) {
      bytes ref(in.size()), got(in.size());
      // Two separate reductions go in, one for the word modulus A and one for the length L,
      // because either can be a power of two without the other.
      ASSERT_EQ(gruvs::wordadd_with(mod_div(A), mod_div(std::uint32_t(L)), L, in.data(),
                                    ref.data(), 3, 11, 2.5, second),
                1);
      ASSERT_EQ((second ? wordadd_x2 : wordadd_x)(L, in.data(), got.data(), 3, 11, 2.5), 1);
      EXPECT_EQ(got, ref) << "L " << L << (second ? " x2" : " x");
    }
  }
}

TEST(GruvsThreads, Ln2ThreadedEqualsSingle) {
  for (std::uint32_t width = 1; width <= 10; ++width) {
    for (std::uint8_t c1 : {std::uint8_t(1), std::uint8_t(250)}) {
      // Lengths run from 98 at width 1 to 647 at width 10.
      const int len = int(37 + 61 * width);
      const bytes in = mt_bytes(std::size_t(len), width * 1000 + c1);
      bytes a = in, b = in;
      ASSERT_EQ(develop_ln2(a.data(), len, 2, width, c1, 3), 1);
      ASSERT_EQ(develop_ln2_mt(b.data(), len, 2, width, c1, 3), 1);
      EXPECT_EQ(a, b) << "width " << width << " c1 " << int(c1);
      // Guards against both versions agreeing merely because neither changed the buffer.
      EXPECT_NE(a, in);
    }
  }
}

TEST(GruvsThreads, KdevWorkerEqualsDirectCall) {
  const bytes key = mt_bytes(24, 5);
  const bytes extra = mt_bytes(64, 6);
  for (std::uint32_t algo : {9u, 10u, 11u, 13u, 4u, 6u, 16u}) {
    const bytes block = mt_bytes(128, algo);
    bytes direct = block;
    ASSERT_EQ(k_develop_f4(128, direct.data(), 24, key.data(), 64, extra.data(), 2, int(algo),
                           nullptr),
              1);
    bytes threaded = block;
    // Neither 0 nor 1, so the check below shows that the worker really stored its result.
    std::uint8_t result = 0xAA;
    // The fields must be filled before Run, and the buffers they point to must outlive the worker,
    // which changes threaded in place.
    auto* t = new kdev_thr;
    t->length = 128;
    t->buffer = threaded.data();
    t->keylen = 24;
    t->key = key.data();
    t->extralen = 64;
    t->extra = extra.data();
    t->rounds = 2;
    t->algo = algo;
    t->result = &result;
    ASSERT_EQ(t->Create(), wxTHREAD_NO_ERROR);
    ASSERT_EQ(t->Run(), wxTHREAD_NO_ERROR);
    // Only after Wait may the result and the buffer be read. A joinable wxThread does not delete
    // itself, hence the delete that follows.
    t->Wait(wxTHREAD_WAIT_BLOCK);
    delete t;
    EXPECT_EQ(result, 1);
    EXPECT_EQ(threaded, direct) << "algo " << algo;
  }
}

TEST(GruvsThreads, WorkerFailureIsSilentAndReturnsZero) {
  std::uint8_t one = 0x42, result = 0xAA;
  auto* t = new kdev_thr;
  t->length = 1;
  t->buffer = &one;
  t->rounds = 1;
  t->algo = 10;  // itself starts workers, nested inside this one
  t->result = &result;
  // Capturing spans the worker's whole life, from before Create until after Wait, so output from
  // any point of its run would be caught.
  testing::internal::CaptureStdout();
  ASSERT_EQ(t->Create(), wxTHREAD_NO_ERROR);
  ASSERT_EQ(t->Run(), wxTHREAD_NO_ERROR);
  t->Wait(wxTHREAD_WAIT_BLOCK);
  delete t;
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(result, 0);

  // The same call on the main thread reports.
  testing::internal::CaptureStdout();
  // The direct call uses number 13 where the worker ran 10. It returns 0 as well, but here the
  // message must appear on stdout.
  EXPECT_EQ(k_develop_f4(1, &one, 0, nullptr, 0, nullptr, 1, 13, nullptr), 0);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("error in applying oneway-fn"),
            std::string::npos);
}

TEST(GruvsThreads, DevelopLThrFirstLayerByHand) {
  // One layer (width 2): the additive and the multiplicative mixing both
  // take the parameter c1, unlike develop_l's c1 + 6.
  const bytes in = mt_bytes(200, 11);
  bytes a = in;
  // The chaining is cumulative: a is the input after one add_chain, b starts from that result and
  // gets a second one. Copying in to b instead would give different bytes.
  add_chain(200, a.data(), 3, 4);
  bytes b = a;
  add_chain(200, b.data(), 3, 4);
  bytadd(200, a.data(), a.data(), 2, 3, 2);
  bytmult(200, b.data(), b.data(), 2, 3, 2);
  bytes expected(200);
  // The layer's output is the XOR of the additive and the multiplicative branch.
  for (int i = 0; i < 200; ++i) expected[i] = std::uint8_t(a[i] ^ b[i]);
  bytes got = in;
  ASSERT_EQ(develop_l_thr(got.data(), 200, 2, 2, 3, 4), 1);
  EXPECT_EQ(got, expected);
  // Width 4 gives (4 + 1) / 2 = 2 layers, as develop_l does with width 4 or 5.
  bytes w4 = in, w5 = in;
  ASSERT_EQ(develop_l_thr(w4.data(), 200, 2, 4, 3, 4), 1);
  // Width 3 gives (3 + 1) / 2 = 2 layers by the same formula, so this result must differ from the
  // single layer as well.
  ASSERT_EQ(develop_l_thr(w5.data(), 200, 2, 3, 3, 4), 1);
  EXPECT_NE(w4, got);
  EXPECT_NE(w5, got);
}

}  // namespace
