// The Gruvs Feistel network: round trips for every code with a round
// function, the refused codes and names, and the round shape.
#include <gtest/gtest.h>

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

struct key_material {
  bytes extra = mt_bytes(24, 100);  // the key
  bytes key = mt_bytes(11, 101);    // the repeating round key
};

bytes run(const bytes& block, int code, std::int8_t frounds, const key_material& k,
          int rounds = 1) {
  bytes out(block.size(), 0);
  EXPECT_EQ(feistel_block(int(block.size()), int(k.extra.size()), block.data(), out.data(),
                          k.extra.data(), frounds, rounds, int(k.key.size()), k.key.data(), code),
            1)
      << "code " << code;
  return out;
}

const int codes_with_rounds[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 16, 18, 19, 20};

TEST(GruvsFeistel, RoundTripEveryCodeAndLength) {
  const key_material k;
  for (int code : codes_with_rounds) {
    for (int len : {14, 32, 64, 128, 130}) {
      SCOPED_TRACE("code " + std::to_string(code) + " len " + std::to_string(len));
      const bytes plain = mt_bytes(std::size_t(len), std::uint32_t(code * 1000 + len));
      const bytes cipher = run(plain, code, 4, k);
      // Numbers 0-3 develop only the block part of their work bytes; when
      // the half block fits in the first extralen / 2 bytes, the window holds
      // extra bytes only, F is a constant and four rounds give the block
      // back. Kept as stored files have it.
      const bool constant_round = code <= 3 && len / 2 <= int(k.extra.size()) / 2;
      if (constant_round)
        EXPECT_EQ(cipher, plain);
      else
        EXPECT_NE(cipher, plain);
      EXPECT_EQ(run(cipher, code, -4, k), plain);
      EXPECT_NE(run(cipher, code, -3, k), plain);
    }
  }
}

TEST(GruvsFeistel, RoundShape) {
  // One enciphering round: (L, R) -> (R, L ^ F(R)); one deciphering round:
  // (L, R) -> (R ^ F(L), L). No final swap.
  const key_material k;
  const bytes block = mt_bytes(40, 7);
  const bytes L(block.begin(), block.begin() + 20), R(block.begin() + 20, block.end());
  bytes f = R;
  ASSERT_EQ(roundfun(20, 24, f.data(), k.extra.data(), 2, 11, k.key.data(), 11), 1);
  bytes want = R;
  for (int i = 0; i < 20; ++i) want.push_back(std::uint8_t(L[i] ^ f[i]));
  EXPECT_EQ(run(block, 11, 1, k, 2), want);
  bytes g = L;
  ASSERT_EQ(roundfun(20, 24, g.data(), k.extra.data(), 2, 11, k.key.data(), 11), 1);
  bytes back;
  for (int i = 0; i < 20; ++i) back.push_back(std::uint8_t(R[i] ^ g[i]));
  back.insert(back.end(), L.begin(), L.end());
  EXPECT_EQ(run(block, 11, -1, k, 2), back);
  // The round function of most codes is k_develop_f4 with the same number.
  bytes h = R, viaf4 = R;
  ASSERT_EQ(roundfun(20, 24, h.data(), k.extra.data(), 2, 11, k.key.data(), 16), 1);
  ASSERT_EQ(k_develop_f4(20, viaf4.data(), 11, k.key.data(), 24, k.extra.data(), 2, 16, nullptr),
            1);
  EXPECT_EQ(h, viaf4);
}

TEST(GruvsFeistel, CodesThatShareRounds) {
  const key_material k;
  const bytes block = mt_bytes(64, 8);
  EXPECT_EQ(run(block, 10, 3, k), run(block, 13, 3, k));
  EXPECT_EQ(run(block, 9, 3, k), run(block, 20, 3, k));
  key_material other = k;
  other.extra = mt_bytes(40, 9);
  EXPECT_EQ(run(block, 6, 3, k), run(block, 6, 3, other));  // extra bytes not used
  EXPECT_NE(run(block, 7, 3, k), run(block, 7, 3, other));
  // Code 18 is kbytmixx with minimum work length 20; 19 develop_b_check.
  bytes r18 = mt_bytes(8, 10), w18 = r18, out(8);
  ASSERT_EQ(roundfun(8, 24, r18.data(), k.extra.data(), 1, 11, k.key.data(), 18), 1);
  ASSERT_EQ(kbytmixx(8, w18.data(), out.data(), 24, k.extra.data(), 1, 20, 11, k.key.data()), 1);
  EXPECT_EQ(r18, out);
  bytes r19 = mt_bytes(8, 11), w19 = r19;
  ASSERT_EQ(roundfun(8, 2, r19.data(), k.extra.data(), 1, 11, k.key.data(), 19), 1);
  ASSERT_EQ(develop_b_check(8, w19.data(), 2, k.extra.data(), 1, 20, 11, k.key.data()), 1);
  EXPECT_EQ(r19, w19);
}

TEST(GruvsFeistel, AliasingAndZeroRounds) {
  const key_material k;
  const bytes block = mt_bytes(32, 12);
  bytes same = block;
  ASSERT_EQ(feistel_block(32, 24, same.data(), same.data(), k.extra.data(), 4, 1, 11,
                          k.key.data(), 4),
            1);
  EXPECT_EQ(same, run(block, 4, 4, k));
  bytes dst(32, 0x99);
  EXPECT_EQ(feistel_block(32, 24, block.data(), dst.data(), k.extra.data(), 0, 1, 11,
                          k.key.data(), 4),
            1);
  EXPECT_EQ(dst, bytes(32, 0x99));
  // Negative round counts down to -128.
  const bytes c = run(block, 15, 127, k);
  EXPECT_EQ(run(c, 15, -127, k), block);
}

TEST(GruvsFeistel, RefusedCodesAndNames) {
  const key_material k;
  const bytes block = mt_bytes(32, 13);
  for (int code : {12, 14, 17, 21, 1001, -1}) {
    bytes dst(32, 0x55);
    std::uint8_t r = 9;
    EXPECT_EQ(printed([&] {
                r = feistel_block(32, 24, block.data(), dst.data(), k.extra.data(), 4, 1, 11,
                                  k.key.data(), code);
              }),
              "Error: unknown algorithm number in roundfun!roundfun ERROR!");
    EXPECT_EQ(r, 0);
    EXPECT_EQ(dst, bytes(32, 0x55)) << code;  // failed in the first round
  }
  for (const char* name : {"aes", "", "gruvs_lb", "Gruvs_lb ", "F_cnt_1c"}) {
    bytes dst(32, 0x55), buf = block;
    std::uint8_t r1 = 9, r2 = 9;
    EXPECT_EQ(printed([&] {
                r1 = dofeistel(32, 24, block.data(), dst.data(), k.extra.data(), 4, 1, 11,
                               k.key.data(), name);
                r2 = roundfun_byname(16, 24, buf.data(), k.extra.data(), 1, 11, k.key.data(),
                                     name);
              }),
              "");
    EXPECT_EQ(r1, 0);
    EXPECT_EQ(r2, 0);
    EXPECT_EQ(dst, bytes(32, 0x55));
    EXPECT_EQ(buf, block);
  }
  // "threefish" has a code (17) but no round function.
  bytes dst(32);
  EXPECT_EQ(printed([&] {
              EXPECT_EQ(dofeistel(32, 24, block.data(), dst.data(), k.extra.data(), 4, 1, 11,
                                  k.key.data(), "threefish"),
                        0);
            }),
            "Error: unknown algorithm number in roundfun!roundfun ERROR!");
}

TEST(GruvsFeistel, NamesMapToCodes) {
  const key_material k;
  const bytes block = mt_bytes(48, 14);
  const std::pair<const char*, int> names[] = {
      {"Yeffg_7_1", 18}, {"Gruvs_3", 19},  {"Gruvs_4", 0},  {"Gruvs_5", 1},  {"Gruvs_x2", 2},
      {"Gruvs_x5", 3},   {"Gruvs_o2", 4},  {"Gruvs_o5", 5}, {"Gruvs_l", 6},  {"Gruvs_ls", 7},
      {"Gruvs_l3", 8},   {"Gruvs_lc", 9},  {"Gruvs_ld", 10}, {"Gruvs_lb", 11}, {"flight", 15},
      {"flightx", 16},   {"chimera", 20}};
  for (auto [name, code] : names) {
    bytes a(48), b(48);
    ASSERT_EQ(dofeistel(48, 24, block.data(), a.data(), k.extra.data(), 2, 1, 11, k.key.data(),
                        name),
              1)
        << name;
    ASSERT_EQ(feistel_block(48, 24, block.data(), b.data(), k.extra.data(), 2, 1, 11,
                            k.key.data(), code),
              1);
    EXPECT_EQ(a, b) << name;
  }
}

TEST(GruvsFeistel, ShortAndOddBlocks) {
  const key_material k;
  bytes one(2, 0x44), dst(2, 0x66);
  EXPECT_EQ(printed([&] {
              EXPECT_EQ(feistel_block(1, 24, one.data(), dst.data(), k.extra.data(), 4, 1, 11,
                                      k.key.data(), 4),
                        0);
            }),
            "block too small");
  EXPECT_EQ(dst, bytes(2, 0x66));
  // Length 7: bytes 0..5 are processed as a 6-byte block, byte 6 of dst is
  // never written.
  const bytes block = mt_bytes(7, 15);
  bytes out(7, 0xEE);
  EXPECT_EQ(printed([&] {
              EXPECT_EQ(feistel_block(7, 24, block.data(), out.data(), k.extra.data(), 4, 1, 11,
                                      k.key.data(), 16),
                        1);
            }),
            "ERROR\nblocklen must be even!!!\n truncating!!");
  EXPECT_EQ(out[6], 0xEE);
  const bytes six(block.begin(), block.begin() + 6);
  EXPECT_EQ(bytes(out.begin(), out.begin() + 6), run(six, 16, 4, k));
}

}  // namespace
