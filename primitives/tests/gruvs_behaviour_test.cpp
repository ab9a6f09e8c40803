// Behaviour of the Gruvs mixers and develop functions at their edges:
// refused lengths, round and factor rules, the relations between functions
// that the definitions imply, messages, memblo, and the k_develop_f4
// windows.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "primitives/gruvs.h"
#include "testsupport/bytes.h"
#include "testsupport/output.h"

namespace {

using testsupport::bytes;
using testsupport::mt_bytes;
using testsupport::printed;

using copy_mixer = std::function<std::uint8_t(int, const std::uint8_t*, std::uint8_t*, int)>;

std::vector<std::pair<std::string, copy_mixer>> copy_mixers() {
  return {
      {"bytmix_copy", bytmix_copy},
      {"bytmix_copy_rot", bytmix_copy_rot},
      {"bytadd_plain", bytadd_plain},
      {"bytmult_plain", bytmult_plain},
      {"bytperm", bytperm},
      {"bytperm_rot", bytperm_rot},
      {"bytadd", [](int n, const std::uint8_t* s, std::uint8_t* d, int r) {
         return bytadd(n, s, d, r, 5, 2);
       }},
      {"bytmult", [](int n, const std::uint8_t* s, std::uint8_t* d, int r) {
         return bytmult(n, s, d, r, 5, 2);
       }},
      {"bytadd_x", [](int n, const std::uint8_t* s, std::uint8_t* d, int r) {
         return bytadd_x(n, s, d, r, 5, 1.5);
       }},
      {"bytmult_x", [](int n, const std::uint8_t* s, std::uint8_t* d, int r) {
         return bytmult_x(n, s, d, r, 5, 1.5);
       }},
      {"bytadd_lx", [](int n, const std::uint8_t* s, std::uint8_t* d, int r) {
         return bytadd_lx(n, s, d, r, 5, 1.5);
       }},
      {"wordadd_x", [](int n, const std::uint8_t* s, std::uint8_t* d, int r) {
         return wordadd_x(n, s, d, r, 5, 1.5);
       }},
      {"wordadd_x2", [](int n, const std::uint8_t* s, std::uint8_t* d, int r) {
         return wordadd_x2(n, s, d, r, 5, 1.5);
       }},
  };
}

TEST(GruvsMixers, PowerOfTwoTest) {
  const std::pair<int, int> cases[] = {{2, 1},  {1024, 1}, {0, 0},  {1, 0},         {6, 0},
                                       {12, 0}, {-8, 0},   {4, 1},  {1 << 30, 1},   {3, 0},
                                       {-2147483647 - 1, 0}, {0x7FFFFFFF, 0}};
  for (auto [v, want] : cases) EXPECT_EQ(ispowof2(v), want) << v;
}

TEST(GruvsMixers, RefusedLengthsRoundsZeroAndAliasing) {
  for (auto& [name, mix] : copy_mixers()) {
    SCOPED_TRACE(name);
    const bool word = name.rfind("wordadd", 0) == 0;
    // Refused lengths leave the target alone; the word mixers refuse 4 too.
    for (int n : word ? std::vector<int>{0, 1, 2, 3, 4} : std::vector<int>{0, 1}) {
      bytes src(8, 0x11), dst(8, 0x77);
      EXPECT_EQ(mix(n, src.data(), dst.data(), 1), 0) << n;
      EXPECT_EQ(dst, bytes(8, 0x77));
    }
    const int smallest = word ? 5 : 2;
    bytes s2 = mt_bytes(std::size_t(smallest), 1), d2(s2.size());
    EXPECT_EQ(mix(smallest, s2.data(), d2.data(), 1), 1);
    // rounds 0 copies.
    const bytes src = mt_bytes(77, 2);
    bytes dst(77, 0);
    EXPECT_EQ(mix(77, src.data(), dst.data(), 0), 1);
    EXPECT_EQ(dst, src);
    // The same buffer as source and target gives the bytes of separate ones.
    bytes sep(77), same = src;
    for (int r : {1, 3}) {
      ASSERT_EQ(mix(77, src.data(), sep.data(), r), 1);
      same = src;
      ASSERT_EQ(mix(77, same.data(), same.data(), r), 1);
      EXPECT_EQ(same, sep);
      EXPECT_NE(sep, src);
    }
  }
  std::uint8_t one[2] = {5, 9};
  EXPECT_EQ(bytmix(1, one, 1), 0);
  EXPECT_EQ(add_chain(1, one, 1, 1), 0);
  EXPECT_EQ(one[0], 5);
  EXPECT_EQ(bytmix(2, one, 0), 1);
  EXPECT_EQ(one[0], 5);
}

TEST(GruvsMixers, FactorRules) {
  const bytes src = mt_bytes(90, 3);
  auto add = [&](std::uint8_t f) {
    bytes d(90);
    bytadd(90, src.data(), d.data(), 2, 9, f);
    return d;
  };
  auto mult = [&](std::uint8_t f) {
    bytes d(90);
    bytmult(90, src.data(), d.data(), 2, 9, f);
    return d;
  };
  auto addx = [&](double f) {
    bytes d(90);
    bytadd_x(90, src.data(), d.data(), 2, 9, f);
    return d;
  };
  auto multx = [&](double f) {
    bytes d(90);
    bytmult_x(90, src.data(), d.data(), 2, 9, f);
    return d;
  };
  for (std::uint8_t f : {11, 200, 255}) {
    EXPECT_EQ(add(f), add(3));
    EXPECT_EQ(mult(f), mult(3));
  }
  EXPECT_NE(add(3), add(2));
  for (double f : {12.0, -1.0, 10.5}) {
    EXPECT_EQ(addx(f), addx(3.0));
    EXPECT_EQ(multx(f), multx(3.0));
  }
  // bytadd_x with a whole factor walks exactly as bytadd, and factor 0 skips
  // the walk in both.
  for (std::uint8_t f : {0, 1, 2, 7, 10}) EXPECT_EQ(addx(f), add(f)) << int(f);
  EXPECT_NE(add(0), add(1));
  for (double f : {-1.0, 12.0, 1.5})
    for (auto* word : {wordadd_x, wordadd_x2}) {
      bytes a(90), b(90);
      word(90, src.data(), a.data(), 1, 4, f);
      word(90, src.data(), b.data(), 1, 4, (f < 0 || f > 10) ? 3.0 : f);
      EXPECT_EQ(a, b);
    }
  // A factor too small for two walk steps skips the word mixers' walk.
  bytes w1(90), w2(90);
  wordadd_x(90, src.data(), w1.data(), 1, 4, 0.015);  // trunc(1.35) = 1 -> 0 steps
  wordadd_x(90, src.data(), w2.data(), 1, 4, 0.0);
  EXPECT_EQ(w1, w2);
}

TEST(GruvsMixers, WordMixersPadWithZeros) {
  // L = 5, 6, 7 mix a buffer of 8 bytes whose added zero bytes take part;
  // only L bytes are written.
  for (int L : {5, 6, 7}) {
    const bytes src = mt_bytes(std::size_t(L), std::uint32_t(L));
    bytes dst(10, 0xC3);
    ASSERT_EQ(wordadd_x(L, src.data(), dst.data(), 1, 5, 1.5), 1);
    for (int i = L; i < 10; ++i) EXPECT_EQ(dst[i], 0xC3);
    EXPECT_NE(bytes(dst.begin(), dst.begin() + L), src);
  }
}

TEST(GruvsMixers, ExtRoutines) {
  const bytes src = mt_bytes(40, 8), extra = mt_bytes(13, 9);
  bytes joined = src;
  joined.insert(joined.end(), extra.begin(), extra.end());
  bytes mixed = joined;
  bytmix_copy_rot(53, mixed.data(), mixed.data(), 2);
  bytes out(40);
  EXPECT_EQ(bytmix_copy_rot_ext(40, src.data(), out.data(), 13, extra.data(), 2), 1);
  EXPECT_EQ(out, bytes(mixed.begin() + 6, mixed.begin() + 46));
  mixed = joined;
  bytperm_rot(53, mixed.data(), mixed.data(), 2);
  EXPECT_EQ(bytperm_rot_ext(40, src.data(), out.data(), 13, extra.data(), 2), 1);
  EXPECT_EQ(out, bytes(mixed.begin() + 6, mixed.begin() + 46));
  mixed = joined;
  add_chain(53, mixed.data(), 17, 3);
  bytes buf = src;
  EXPECT_EQ(add_chain_ext(40, buf.data(), 13, extra.data(), 17, 3), 1);
  EXPECT_EQ(buf, bytes(mixed.begin(), mixed.begin() + 40));
}

TEST(GruvsMixers, BitRoutines) {
  std::uint8_t s[2] = {0, 0};
  bit_put(s, 9, true);
  EXPECT_EQ(s[1], 2);
  EXPECT_EQ(bit_get(s, 9), 1);
  bit_flip(s, 9);
  EXPECT_EQ(s[1], 0);
  bit_put(s, 0, true);
  bit_put(s, 0, false);
  EXPECT_EQ(s[0], 0);
  // bits 0..3 = 1,1,0,1: bit 1 (== bit 0) flips, bit 2 (!= bit 1) stays,
  // bit 3 (!= bit 2) stays; bit 0 (1) equals the old bit 3 (1): flips.
  std::uint8_t a[1] = {0x0B};
  bit_alternate(a, 3);
  EXPECT_EQ(a[0], 0x08);
  std::uint8_t z[1] = {0x01};
  bit_alternate(z, 0);
  EXPECT_EQ(z[0], 0x00);
  std::uint8_t r[2] = {0x00, 0x80};
  EXPECT_EQ(bits_read(r, 2, 15, 1), 1);
  EXPECT_EQ(bits_read(r, 2, 31, 1), 1);
  EXPECT_EQ(bits_read(r, 2, 15, 0), 0);
  std::uint32_t hist[256] = {};
  for (auto& h : hist) h = 4;
  float chi = -1, ent = -1;
  EXPECT_EQ(byte_entropy(hist, &chi, &ent), 1);
  EXPECT_FLOAT_EQ(ent, 8.0f);
  EXPECT_FLOAT_EQ(chi, 0.0f);
  EXPECT_EQ(double(factorial(5)), 120.0);
  EXPECT_EQ(double(factorial(0)), 1.0);
  EXPECT_DOUBLE_EQ(logistic_step(3.0, 0.5), 0.75);
  EXPECT_EQ(logistic_rate(), 3.0f);
}

TEST(GruvsCompressors, Shapes) {
  const bytes src = mt_bytes(30, 12);
  bytes zero(30, 0xFF);
  EXPECT_EQ(bytmix_oneway(30, src.data(), zero.data(), 0), 1);
  EXPECT_EQ(zero, bytes(30, 0));
  // Short output: the first bytes of bytmix_oneway over the source itself.
  bytes full(30);
  bytmix_oneway(30, src.data(), full.data(), 2);
  std::uint8_t* p = bytmixmalloc(30, src.data(), 2, 12);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(bytes(p, p + 12), bytes(full.begin(), full.begin() + 12));
  std::free(p);
  // kbytmixx: a 6-byte block, 4 extra bytes and minlen 20 are mixed as 20
  // bytes whose bytes 10..19 are 0a..13; dst gets bytes 2..7.
  const bytes block = mt_bytes(6, 13), extra = mt_bytes(4, 14), key = {3, 200};
  bytes work(20);
  for (int i = 0; i < 6; ++i) work[i] = std::uint8_t(block[i] + key[i % 2]);
  for (int i = 0; i < 4; ++i) work[6 + i] = extra[i];
  for (int i = 10; i < 20; ++i) work[i] = std::uint8_t(i);
  bytmix_oneway(20, work.data(), work.data(), 1);
  bytes out(6);
  EXPECT_EQ(kbytmixx(6, block.data(), out.data(), 4, extra.data(), 1, 20, 2, key.data()), 1);
  EXPECT_EQ(out, bytes(work.begin() + 2, work.begin() + 8));
  // develop_b_check: the same layout through develop_b.
  for (int i = 0; i < 6; ++i) work[i] = std::uint8_t(block[i] + key[i % 2]);
  for (int i = 0; i < 4; ++i) work[6 + i] = extra[i];
  for (int i = 10; i < 20; ++i) work[i] = std::uint8_t(i);
  develop_b(work.data(), 20, 1);
  bytes chk = block;
  EXPECT_EQ(develop_b_check(6, chk.data(), 4, extra.data(), 1, 20, 2, key.data()), 1);
  EXPECT_EQ(chk, bytes(work.begin() + 2, work.begin() + 8));
  // kbytmixx_2 with a short key: key, then (i mod 256) XOR key[i mod keylen].
  const bytes data = mt_bytes(40, 15), k3 = {9, 8, 7};
  bytes stretched(40);
  for (int i = 0; i < 40; ++i)
    stretched[i] = std::uint8_t((i < 3 ? k3[i] : (std::uint8_t(i) ^ k3[i % 3])) ^ data[i]);
  bytmix_oneway(40, stretched.data(), stretched.data(), 2);
  bytes k2(40);
  EXPECT_EQ(kbytmixx_2(40, data.data(), k2.data(), 3, k3.data(), 2), 1);
  EXPECT_EQ(k2, stretched);
  // A key as long as the data is compressed by bytmixmalloc first.
  const bytes longkey = mt_bytes(65, 16);
  std::uint8_t* lk = bytmixmalloc(65, longkey.data(), 1, 40);
  bytes viakey(lk, lk + 40);
  std::free(lk);
  for (int i = 0; i < 40; ++i) viakey[i] ^= data[i];
  bytmix_oneway(40, viakey.data(), viakey.data(), 1);
  EXPECT_EQ(kbytmixx_2(40, data.data(), k2.data(), 65, longkey.data(), 1), 1);
  EXPECT_EQ(k2, viakey);
  // Too short a work length.
  const std::string msg = printed([&] {
    std::uint8_t b = 1;
    EXPECT_EQ(kbytmixx(1, &b, &b, 0, nullptr, 1, 0, 0, nullptr), 0);
    EXPECT_EQ(bytmixmalloc(1, &b, 1, 1), nullptr);
    // A one-byte key cannot be compressed to one byte: the stretch fails and
    // kbytmixx_2 gives 0 after bytmixmalloc's message alone.
    EXPECT_EQ(kbytmixx_2(1, &b, &b, 1, &b, 1), 0);
  });
  EXPECT_EQ(msg, "warning, something wrong in kbytmixx" "error in bytmixmalloc"
                 "error in bytmixmalloc");
}

TEST(GruvsDevelop, FailuresAndMessages) {
  struct failing {
    std::function<std::uint8_t(std::uint8_t*)> call;
    std::string message;
  };
  const failing cases[] = {
      {[](std::uint8_t* b) { return develop_a(b, 1, 1); }, "error 2 in develop_a!"},
      {[](std::uint8_t* b) { return develop_b(b, 1, 1); }, "error 2 in develop_b!"},
      {[](std::uint8_t* b) { return develop_c(b, 1, 1); }, "error 2 in develop_c!"},
      {[](std::uint8_t* b) { return develop_d(b, 1, 1); }, "error 2 in develop_a!"},
      {[](std::uint8_t* b) { return develop_e(b, 1, 1); }, "error 2 in develop_e!"},
      {[](std::uint8_t* b) { return develop_e2(b, 1, 1); }, "error 2 in develop_e!"},
      {[](std::uint8_t* b) { return develop_x(b, 1, 1, 2); }, "error 1 in develop_x!"},
      {[](std::uint8_t* b) { return develop_x(b, 8, 1, 1); },
       "path parameter in develop_x\ndoes not make sense"},
      {[](std::uint8_t* b) { return develop_x2(b, 8, 1, 129); },
       "path parameter in develop_x\ndoes not make sense"},
      {[](std::uint8_t* b) { return develop_o(b, 8, 1, 1, 0); },
       "path parameter in develop_x\ndoes not make sense"},
      {[](std::uint8_t* b) { return develop_o(b, 8, 1, 129, 0); },
       "path parameter in develop_x\ndoes not make sense"},
      {[](std::uint8_t* b) { return develop_o(b, 1, 1, 2, 0); }, "error 1 in develop_o!"},
      {[](std::uint8_t* b) { return develop_l(b, 1, 1, 2, 1, 1); }, "error add in develop_l!"},
      {[](std::uint8_t* b) { return develop_ln(b, 1, 1, 3, 1, 1); }, "error add in develop_l!"},
      {[](std::uint8_t* b) { return develop_l_mb(b, 1, 1, nullptr); },
       "error add in develop_l!"},
      {[](std::uint8_t* b) { return k_develop_b(b, 1, b, 1, 1); }, "error in bytmixmalloc"},
      {[](std::uint8_t* b) { return develop_b_check(1, b, 0, nullptr, 1, 1, 0, nullptr); },
       "error 2 in develop_b!warning, something wrong in develop_b"},
      {[](std::uint8_t* b) { return develop_ln2(b, 1, 1, 2, 1, 1); },
       "bytadd error in develop_ln2"},
      {[](std::uint8_t* b) { return develop_ln2_mt(b, 1, 1, 2, 1, 1); },
       "bytadd error in develop_ln2"},
      {[](std::uint8_t* b) { return dev_flight(b, 1, 1); }, ""},
      {[](std::uint8_t* b) { return dev_flight_2(b, 1, 1); }, ""},
      {[](std::uint8_t* b) { return dev_longblock(b, 1, 1); }, ""},
  };
  for (const auto& c : cases) {
    std::uint8_t buf[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    std::uint8_t result = 9;
    const std::string out = printed([&] { result = c.call(buf); });
    EXPECT_EQ(result, 0) << c.message;
    EXPECT_EQ(out, c.message);
    EXPECT_EQ(buf[0], 1) << c.message;
  }
  // The allocating wrappers add their own message.
  const std::string out = printed([] {
    const std::uint8_t b = 1;
    EXPECT_EQ(develop_b_malloc(1, &b, 1, 1), nullptr);
    EXPECT_EQ(develop_x_malloc(1, &b, 1, 2, 1), nullptr);
    EXPECT_EQ(develop_l_malloc(1, &b, 1, 1), nullptr);
    EXPECT_EQ(develop_o_malloc(1, &b, 1, 2, 1, 0), nullptr);
  });
  EXPECT_EQ(out,
            "error 2 in develop_b!error in bytmixmalloc"
            "error 1 in develop_x!error in bytmixmalloc"
            "error add in develop_l!error in develop_l_malloc"
            "error 1 in develop_o!error in bytmixmalloc");
}

TEST(GruvsDevelop, RelationsBetweenFunctions) {
  const bytes in = mt_bytes(150, 20);
  auto dev = [&](const std::function<std::uint8_t(std::uint8_t*)>& f) {
    bytes b = in;
    EXPECT_EQ(f(b.data()), 1);
    return b;
  };
  // Paths run from the unchanged buffer: 2 and 128 both run.
  EXPECT_NE(dev([](std::uint8_t* b) { return develop_x(b, 150, 1, 128); }), in);
  // develop_l: widths 2 and 3 give one layer; 4 adds both mixers, 5 the
  // additive one.
  const bytes l2 = dev([](std::uint8_t* b) { return develop_l(b, 150, 2, 2, 7, 3); });
  EXPECT_EQ(dev([](std::uint8_t* b) { return develop_l(b, 150, 2, 3, 7, 3); }), l2);
  bytes a = in;
  add_chain(150, a.data(), 8, 4);
  bytes b = a;
  bytadd(150, a.data(), a.data(), 2, 8, 2);
  bytes l5 = l2;
  for (int i = 0; i < 150; ++i) l5[i] ^= a[i];
  EXPECT_EQ(dev([](std::uint8_t* p) { return develop_l(p, 150, 2, 5, 7, 3); }), l5);
  add_chain(150, b.data(), 8, 4);
  bytmult(150, b.data(), b.data(), 2, 14, 2);
  for (int i = 0; i < 150; ++i) l5[i] ^= b[i];
  EXPECT_EQ(dev([](std::uint8_t* p) { return develop_l(p, 150, 2, 4, 7, 3); }), l5);
  // c1 255: the second layer's chain constants are 0 and c2 + 1, its mixer
  // parameters 256 and 262.
  {
    const bytes base = dev([](std::uint8_t* p) { return develop_l(p, 150, 1, 2, 255, 9); });
    bytes x = in;
    add_chain(150, x.data(), 0, 10);
    bytes y = x;
    bytadd(150, x.data(), x.data(), 1, 256, 2);
    add_chain(150, y.data(), 0, 10);
    bytmult(150, y.data(), y.data(), 1, 262, 2);
    bytes want = base;
    for (int i = 0; i < 150; ++i) want[i] ^= std::uint8_t(x[i] ^ y[i]);
    EXPECT_EQ(dev([](std::uint8_t* p) { return develop_l(p, 150, 1, 4, 255, 9); }), want);
  }
  // develop_ln with width 2 is develop_l's first layer.
  EXPECT_EQ(dev([](std::uint8_t* p) { return develop_ln(p, 150, 2, 2, 7, 3); }), l2);
  // develop_l_mb, develop_l_2 and a memblo all agree.
  const bytes mb = dev([](std::uint8_t* p) { return develop_l_mb(p, 150, 2, nullptr); });
  EXPECT_EQ(dev([](std::uint8_t* p) { return develop_l_2(p, 150, 2); }), mb);
  memblo blocks;
  blocks.assign(256, 4);
  EXPECT_EQ(dev([&](std::uint8_t* p) { return develop_l_mb(p, 150, 2, &blocks); }), mb);
  memblo small;
  small.assign(100, 2);  // too short to lend: own copies, same bytes
  EXPECT_EQ(dev([&](std::uint8_t* p) { return develop_l_mb(p, 150, 2, &small); }), mb);
  // develop_l_pair with nothing to join develops the key alone (c2 = 1).
  EXPECT_EQ(dev([](std::uint8_t* p) { return develop_l_pair(p, 150, nullptr, 0, 2, 3, 7); }),
            dev([](std::uint8_t* p) { return develop_l(p, 150, 2, 3, 7, 1); }));
  // With a second buffer: the key part of the joint development.
  const bytes second = mt_bytes(4, 21);
  bytes joint = in;
  joint.insert(joint.end(), second.begin(), second.end());
  develop_l(joint.data(), 154, 3, 3, 1, 1);
  EXPECT_EQ(dev([&](std::uint8_t* p) { return develop_l_pair(p, 150, second.data(), 4, 3, 3, 1); }),
            bytes(joint.begin(), joint.begin() + 150));
  EXPECT_EQ(
      dev([&](std::uint8_t* p) { return develop_l_pair2(p, 150, second.data(), 4, 3, 3, 1); }),
      bytes(joint.begin(), joint.begin() + 150));
  joint.assign(in.begin(), in.end());
  joint.insert(joint.end(), second.begin(), second.end());
  develop_l_mb(joint.data(), 154, 2, nullptr);
  EXPECT_EQ(dev([&](std::uint8_t* p) { return develop_l_mb_pair(p, 150, second.data(), 4, 2); }),
            bytes(joint.begin(), joint.begin() + 150));
  // dev_flight_2 with len 5 develops 8 bytes and changes only 5.
  {
    bytes f = mt_bytes(5, 22);
    f.resize(9, 0x5A);
    const bytes before = f;
    bytes t(8, 0);
    std::memcpy(t.data(), f.data(), 5);
    wordadd_x(8, t.data(), t.data(), 1, 1, 1.5);
    EXPECT_EQ(dev_flight_2(f.data(), 5, 1), 1);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(f[i], std::uint8_t(before[i] ^ t[i]));
    for (int i = 5; i < 9; ++i) EXPECT_EQ(f[i], 0x5A);
  }
  // ln2 with width 1: the chain and the multiplicative mixing.
  {
    bytes w = in;
    add_chain(150, w.data(), 4, 5);
    bytmult(150, w.data(), w.data(), 2, 10, 2);
    EXPECT_EQ(dev([](std::uint8_t* p) { return develop_ln2(p, 150, 2, 1, 4, 5); }), w);
    EXPECT_EQ(dev([](std::uint8_t* p) { return develop_ln2_mt(p, 150, 2, 1, 4, 5); }), w);
  }
  // ln2 c1 250, width 10: variant 9 carries the chains (250 + i, c2 + i) of
  // all before it; rebuilt by hand.
  {
    bytes v = in, sum(150, 0);
    for (std::uint32_t i = 0; i < 10; ++i) {
      add_chain(150, v.data(), 250 + i, 3 + i);
      bytes m = v;
      if (i % 2 == 0)
        bytmult(150, m.data(), m.data(), 1, 256, 2);
      else
        bytadd(150, m.data(), m.data(), 1, 250, 2);
      for (int k = 0; k < 150; ++k) sum[k] ^= m[k];
    }
    EXPECT_EQ(dev([](std::uint8_t* p) { return develop_ln2(p, 150, 1, 10, 250, 3); }), sum);
  }
  // codevelop_ln2: the key alone, or the key with the first 32000 - keylen
  // bytes of a long second buffer.
  EXPECT_EQ(dev([](std::uint8_t* p) { return codevelop_ln2(p, 150, nullptr, 0, 1, 2, 3); }),
            dev([](std::uint8_t* p) { return develop_ln2(p, 150, 1, 2, 3, 1); }));
  {
    const bytes big = mt_bytes(40000, 23);
    bytes key = mt_bytes(100, 24);
    bytes want = key;
    want.insert(want.end(), big.begin(), big.begin() + 31900);
    develop_ln2(want.data(), 32000, 1, 2, 3, 1);
    EXPECT_EQ(codevelop_ln2(key.data(), 100, big.data(), 40000, 1, 2, 3), 1);
    EXPECT_EQ(key, bytes(want.begin(), want.begin() + 100));
    bytes k0 = key;
    EXPECT_EQ(codevelop_ln2(k0.data(), 0, big.data(), 4, 1, 2, 3), 0);
    EXPECT_EQ(codevelop_ln2(k0.data(), 100, big.data(), -1, 1, 2, 3), 0);
    EXPECT_EQ(k0, key);
  }
  // The allocating wrappers: the cyclic source, developed whole, cut.
  {
    const bytes abc = {'a', 'b', 'c'};
    bytes rep(8);
    for (int i = 0; i < 8; ++i) rep[i] = abc[i % 3];
    develop_o(rep.data(), 8, 1, 2, 0);
    std::uint8_t* p = develop_o_malloc(3, abc.data(), 1, 2, 8, 0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(bytes(p, p + 8), rep);
    std::free(p);
    bytes whole = in;
    develop_l_mb(whole.data(), 150, 3, nullptr);
    p = develop_l_malloc(150, in.data(), 3, 20);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(bytes(p, p + 20), bytes(whole.begin(), whole.begin() + 20));
    std::free(p);
  }
  // develop_o: selector read as an unsigned byte (-1 is 255: both mixers).
  EXPECT_EQ(dev([](std::uint8_t* p) { return develop_o(p, 150, 1, 3, -1); }),
            dev([](std::uint8_t* p) { return develop_o(p, 150, 1, 3, 2); }));
  EXPECT_NE(dev([](std::uint8_t* p) { return develop_o(p, 150, 1, 3, 1); }),
            dev([](std::uint8_t* p) { return develop_o(p, 150, 1, 3, 0); }));
}

TEST(GruvsMemblo, Lifecycle) {
  memblo zeroed;
  std::uint8_t* p = reinterpret_cast<std::uint8_t*>(1);
  EXPECT_EQ(printed([&] { p = zeroed.block(0); }), "illegal request in memblo");
  EXPECT_EQ(p, nullptr);
  memblo m;
  m.assign(64, 4);
  EXPECT_EQ(m.assigned, 1);
  EXPECT_EQ(m.blosiz, 64);
  EXPECT_EQ(m.count, 4);
  EXPECT_NE(m.block(3), nullptr);
  EXPECT_NE(m.block(0), m.block(1));
  EXPECT_EQ(printed([&] { p = m.block(4); }), "illegal request in memblo");
  EXPECT_EQ(p, nullptr);
  EXPECT_EQ(printed([&] { p = m.block(-1); }), "illegal request in memblo");
  EXPECT_EQ(m.reassign(6), 1);
  EXPECT_EQ(m.count, 6);
  EXPECT_NE(m.block(5), nullptr);
  std::memset(m.block(5), 0xAB, 64);
  // A develop_l_mb on an unassigned table fails with both messages.
  std::uint8_t buf[16] = {};
  EXPECT_EQ(printed([&] { EXPECT_EQ(develop_l_mb(buf, 16, 1, &zeroed), 0); }),
            "illegal request in memblo" "illegal request in memblo" "error1 in develop_l!");
}

TEST(GruvsKeyDevelopment, Windows) {
  const bytes extra64 = mt_bytes(64, 30);
  auto f4 = [](bytes block, int extralen, const bytes& extra, int algo, int rounds = 1) {
    EXPECT_EQ(k_develop_f4(int(block.size()), block.data(), 0, nullptr, extralen, extra.data(),
                           rounds, algo, nullptr),
              1);
    return block;
  };
  auto joined = [](const bytes& block, const bytes& extra, int extralen) {
    bytes w = block;
    w.insert(w.end(), extra.begin(), extra.begin() + extralen);
    return w;
  };
  // Number 4, len 64 + 16 extra: develop_o over bytes 0..63, then 16..79.
  {
    const bytes block = mt_bytes(64, 31);
    bytes w = joined(block, extra64, 16);
    develop_o(w.data(), 64, 1, 2, 0);
    develop_o(w.data() + 16, 64, 1, 2, 0);
    EXPECT_EQ(f4(block, 16, extra64, 4), bytes(w.begin() + 8, w.begin() + 72));
  }
  // 64 + 64 and 48 + 16: one development of the whole power of two; 32 + 48:
  // all 80 bytes at once, as the block is not longer than the extra bytes.
  for (auto [len, ex] : {std::pair<int, int>{64, 64}, {48, 16}, {32, 48}, {30, 7}}) {
    const bytes block = mt_bytes(std::size_t(len), std::uint32_t(len + ex));
    bytes w = joined(block, extra64, ex);
    develop_o(w.data(), len + ex, 1, 5, 2);
    EXPECT_EQ(f4(block, ex, extra64, 5), bytes(w.begin() + ex / 2, w.begin() + ex / 2 + len))
        << len << "+" << ex;
  }
  // Number 0, 64 + 64: developed bytes 32..63, then extra bytes 0..31.
  {
    const bytes block = mt_bytes(64, 32);
    bytes w = block;
    develop_e(w.data(), 64, 1);
    bytes want(w.begin() + 32, w.end());
    want.insert(want.end(), extra64.begin(), extra64.begin() + 32);
    EXPECT_EQ(f4(block, 64, extra64, 0), want);
  }
  // Odd extralen 5: the window starts at offset 2.
  {
    const bytes block = mt_bytes(40, 33);
    bytes w = joined(block, extra64, 5);
    develop_l(w.data(), 45, 1, 2, 1, 1);
    EXPECT_EQ(f4(block, 5, extra64, 7), bytes(w.begin() + 2, w.begin() + 42));
  }
  // No extra bytes, no key: the developed block itself.
  {
    const bytes block = mt_bytes(40, 34);
    bytes w = block;
    develop_ln(w.data(), 40, 2, 3, 1, 1);
    EXPECT_EQ(f4(block, 0, extra64, 9, 2), w);
  }
  // A repeating key shorter than the block is XORed from its start.
  {
    const bytes block = mt_bytes(40, 35), key = {1, 2, 3};
    bytes w = block;
    for (int i = 0; i < 40; ++i) w[i] ^= key[i % 3];
    develop_x(w.data(), 40, 1, 5);
    bytes got = block;
    EXPECT_EQ(k_develop_f4(40, got.data(), 3, key.data(), 0, nullptr, 1, 3, nullptr), 1);
    EXPECT_EQ(got, w);
  }
  // Equal numbers, and numbers that ignore the round count.
  const bytes block = mt_bytes(48, 36);
  EXPECT_EQ(f4(block, 20, extra64, 7, 2), f4(block, 20, extra64, 8, 2));
  EXPECT_EQ(f4(block, 20, extra64, 9, 2), f4(block, 20, extra64, 12, 2));
  EXPECT_EQ(f4(block, 20, extra64, 10, 2), f4(block, 20, extra64, 13, 2));
  EXPECT_EQ(f4(block, 20, extra64, 11, 2), f4(block, 20, extra64, 14, 2));
  EXPECT_EQ(f4(block, 20, extra64, 15, 1), f4(block, 20, extra64, 15, 7));
  EXPECT_EQ(f4(block, 20, extra64, 16, 1), f4(block, 20, extra64, 16, 7));
  // Number 6 with a memblo gives the bytes it gives without.
  {
    memblo mb;
    mb.assign(128, 4);
    bytes a = block, b = block;
    ASSERT_EQ(k_develop_f4(48, a.data(), 0, nullptr, 16, extra64.data(), 2, 6, &mb), 1);
    ASSERT_EQ(k_develop_f4(48, b.data(), 0, nullptr, 16, extra64.data(), 2, 6, nullptr), 1);
    EXPECT_EQ(a, b);
  }
  // Unknown numbers: a message and the block untouched.
  for (int algo : {17, 20, -1}) {
    bytes b = block;
    std::uint8_t r = 9;
    EXPECT_EQ(printed([&] {
                r = k_develop_f4(48, b.data(), 0, nullptr, 0, nullptr, 1, algo, nullptr);
              }),
              "unknown algorithm in k_develop_f4");
    EXPECT_EQ(r, 0);
    EXPECT_EQ(b, block);
  }
  // A failing development still writes the window back.
  {
    std::uint8_t one = 0x31;
    EXPECT_EQ(printed([&] {
                EXPECT_EQ(k_develop_f4(1, &one, 0, nullptr, 0, nullptr, 1, 0, nullptr), 0);
              }),
              "error 2 in develop_e!error in applying oneway-fn in k_develop_f4");
  }
}

}  // namespace
