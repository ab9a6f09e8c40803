#include "primitives/jh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "common/bytes.h"
#include "published_kat.h"

namespace {

using bytes = std::vector<std::uint8_t>;
using published_kat::hex;
using published_kat::to_hex;

bytes jh_digest(int size, const bytes& msg, std::uint64_t bits) {
  bytes d(size / 8);
  EXPECT_EQ(jh_hash(size, msg.data(), bits, d.data()), 0);
  return d;
}

bytes chain_bytes(const jh_state& s) {
  bytes h(jh_chain_bytes);
  for (int w = 0; w < 16; ++w) store_le64(h.data() + 8 * w, s.chain[w >> 1][w & 1]);
  return h;
}

// JH as its definition states it, without bitslicing: the state is grouped
// into 256 4-bit elements, every round runs the S-boxes, the linear
// transform and the permutation P8 element by element, and the round
// constants are generated from the first 256 bits of sqrt(2) - 1 by the
// round function R6 (on 64 4-bit elements) with all-zero constants. It
// shares nothing with the fast code but the published definition of the
// algorithm, so agreement on random inputs checks the stored bitsliced
// constants, the initial values and the padding.
class reference_jh {
 public:
  static bytes hash(int size, const bytes& msg, std::uint64_t bits) {
    std::uint8_t h[128] = {};
    h[0] = std::uint8_t(size >> 8);
    h[1] = std::uint8_t(size);
    const std::uint8_t zero[64] = {};
    f8(h, zero);
    // Padding: a 1 bit, zeros up to 384 mod 512, the 128-bit length.
    const std::uint64_t zeros = 383 + (512 - bits % 512) % 512;
    const std::uint64_t total = bits + 1 + zeros + 128;
    bytes p(total / 8, 0);
    std::copy(msg.begin(), msg.begin() + (bits + 7) / 8, p.begin());
    p[bits / 8] |= std::uint8_t(0x80 >> (bits % 8));
    store_be64(p.data() + p.size() - 8, bits);
    for (std::size_t off = 0; off < p.size(); off += 64) f8(h, p.data() + off);
    return bytes(h + 128 - size / 8, h + 128);
  }

 private:
  static constexpr std::uint8_t sbox[2][16] = {{9, 0, 4, 11, 13, 12, 3, 15, 1, 10, 2, 6, 7, 5, 8, 14},
                                               {3, 12, 6, 13, 5, 7, 1, 9, 15, 2, 0, 4, 11, 10, 14, 8}};

  static void lin(std::uint8_t& a, std::uint8_t& b) {
    b ^= ((a << 1) ^ (a >> 3) ^ ((a >> 2) & 2)) & 0xf;
    a ^= ((b << 1) ^ (b >> 3) ^ ((b >> 2) & 2)) & 0xf;
  }

  // S-box layer, linear layer and permutation P_d on 2^d 4-bit elements.
  static void round(std::uint8_t* a, int n, const std::uint8_t* constant_bits) {
    std::vector<std::uint8_t> t(n);
    for (int i = 0; i < n; ++i) t[i] = sbox[constant_bits ? constant_bits[i] : 0][a[i]];
    for (int i = 0; i < n; i += 2) lin(t[i], t[i + 1]);
    for (int i = 0; i < n; i += 4) std::swap(t[i + 2], t[i + 3]);
    for (int i = 0; i < n / 2; ++i) {
      a[i] = t[2 * i];
      a[i + n / 2] = t[2 * i + 1];
    }
    for (int i = n / 2; i < n; i += 2) std::swap(a[i], a[i + 1]);
  }

  static int bit(const std::uint8_t* h, int i) { return (h[i >> 3] >> (7 - (i & 7))) & 1; }

  static void e8(std::uint8_t* h) {
    std::uint8_t rc[64];
    const bytes c0 = hex("6a09e667f3bcc908b2fb1366ea957d3e3adec17512775099da2f590b0667322a");
    for (int i = 0; i < 64; ++i) rc[i] = (c0[i / 2] >> (i % 2 ? 0 : 4)) & 0xf;
    std::uint8_t a[256], t[256];
    for (int i = 0; i < 256; ++i)
      t[i] = std::uint8_t(bit(h, i) << 3 | bit(h, i + 256) << 2 | bit(h, i + 512) << 1 |
                          bit(h, i + 768));
    for (int i = 0; i < 128; ++i) {
      a[2 * i] = t[i];
      a[2 * i + 1] = t[i + 128];
    }
    for (int r = 0; r < 42; ++r) {
      std::uint8_t cbits[256];
      for (int i = 0; i < 256; ++i) cbits[i] = (rc[i >> 2] >> (3 - (i & 3))) & 1;
      round(a, 256, cbits);
      round(rc, 64, nullptr);
    }
    for (int i = 0; i < 128; ++i) {
      t[i] = a[2 * i];
      t[i + 128] = a[2 * i + 1];
    }
    std::memset(h, 0, 128);
    for (int i = 0; i < 256; ++i)
      for (int j = 0; j < 4; ++j)
        h[(i + 256 * j) >> 3] |= std::uint8_t(((t[i] >> (3 - j)) & 1) << (7 - (i & 7)));
  }

  static void f8(std::uint8_t* h, const std::uint8_t* m) {
    for (int i = 0; i < 64; ++i) h[i] ^= m[i];
    e8(h);
    for (int i = 0; i < 64; ++i) h[64 + i] ^= m[i];
  }
};

bytes random_bytes(std::mt19937_64& rng, std::size_t n) {
  bytes b(n);
  for (auto& x : b) x = std::uint8_t(rng());
  return b;
}

// A message of `bits` bits whose unused low bits of the last byte are 0.
bytes random_message(std::mt19937_64& rng, std::uint64_t bits) {
  bytes m = random_bytes(rng, (bits + 7) / 8);
  if (bits % 8) m.back() &= std::uint8_t(0xff << (8 - bits % 8));
  return m;
}

class JhKat : public ::testing::TestWithParam<int> {};

TEST_P(JhKat, EveryShortMsgEntry) {
  const int size = GetParam();
  const auto recs = published_kat::read_records("jh_shortmsgkat_" + std::to_string(size) + ".txt");
  ASSERT_EQ(recs.size(), 256u);
  for (const auto& r : recs) {
    std::uint64_t bits;
    const bytes msg = published_kat::message(r, bits);
    EXPECT_EQ(to_hex(jh_digest(size, msg, bits)), r.at("MD")) << "Len = " << bits;
  }
}

INSTANTIATE_TEST_SUITE_P(AllSizes, JhKat, ::testing::Values(224, 256, 384, 512));

TEST(Jh, InitialValuesMatchTablesAndTheirRule) {
  published_kat::record tables;
  for (const auto& r : published_kat::read_records("jh_initial_hash_values.txt"))
    tables.insert(r.begin(), r.end());
  ASSERT_EQ(tables.size(), 4u);
  for (int size : {224, 256, 384, 512}) {
    jh_state s;
    jh_init(s, size);
    EXPECT_EQ(s.message_bits, 0u);
    EXPECT_EQ(s.buffered_bits, 0u);
    EXPECT_EQ(to_hex(chain_bytes(s)),
              to_hex(hex(tables.at("JH" + std::to_string(size) + "_H0"))));
    // F8 of H(-1) with a zero block, through the public update.
    jh_state g;
    jh_init(g, size);
    std::memset(g.chain, 0, sizeof g.chain);
    g.chain[0][0] = std::uint64_t(size >> 8) | std::uint64_t(size & 0xff) << 8;
    const std::uint8_t zero[64] = {};
    jh_update(g, zero, 512);
    EXPECT_EQ(to_hex(chain_bytes(g)), to_hex(chain_bytes(s))) << size;
  }
}

TEST(Jh, ReferenceFormAgreesWithKnownAnswers) {
  // The reference itself is checked on a few published entries first.
  const auto recs = published_kat::read_records("jh_shortmsgkat_512.txt");
  for (int i : {0, 1, 64, 255}) {
    std::uint64_t bits;
    const bytes msg = published_kat::message(recs[i], bits);
    EXPECT_EQ(to_hex(reference_jh::hash(512, msg, bits)), recs[i].at("MD"));
  }
}

TEST(Jh, BitslicedEqualsReferenceOnBitLengths) {
  std::mt19937_64 rng(4);
  std::vector<std::uint64_t> lengths = {1, 7, 9, 383, 384, 385, 511, 512, 513, 1023, 1025, 1531};
  for (int i = 0; i < 12; ++i) lengths.push_back(rng() % 2048);
  for (int size : {224, 256, 384, 512})
    for (std::uint64_t bits : lengths) {
      const bytes msg = random_message(rng, bits);
      EXPECT_EQ(to_hex(jh_digest(size, msg, bits)), to_hex(reference_jh::hash(size, msg, bits)))
          << size << " " << bits;
    }
}

TEST(Jh, PaddingOf511And513Bits) {
  // 511 bits: the 1 bit completes the first block, a second block holds only
  // the length. 513 bits: one data block, then the partial block with the 1
  // bit, then the length block.
  std::mt19937_64 rng(511);
  for (std::uint64_t bits : {511u, 513u}) {
    const bytes msg = random_message(rng, bits);
    bytes padded(bits < 512 ? 64 : 128, 0);
    std::copy(msg.begin(), msg.end(), padded.begin());
    padded[bits / 8] |= std::uint8_t(0x80 >> (bits % 8));
    std::uint8_t length_block[64] = {};
    store_be64(length_block + 56, bits);

    jh_state manual;
    jh_init(manual, 512);
    jh_update(manual, padded.data(), padded.size() * 8);
    jh_update(manual, length_block, 512);
    bytes expect = chain_bytes(manual);
    expect.erase(expect.begin(), expect.begin() + 64);

    EXPECT_EQ(to_hex(jh_digest(512, msg, bits)), to_hex(expect)) << bits;
    EXPECT_EQ(to_hex(reference_jh::hash(512, msg, bits)), to_hex(expect)) << bits;
  }
}

TEST(Jh, EmptyAndFullBlockPadding) {
  // An empty message is one block of 0x80 and the zero length; 512 bits are
  // their data block and a padding block beginning with 0x80.
  for (std::uint64_t bits : {0u, 512u}) {
    std::mt19937_64 rng(bits);
    const bytes msg = random_message(rng, bits);
    std::uint8_t pad[64] = {0x80};
    store_be64(pad + 56, bits);
    jh_state manual;
    jh_init(manual, 256);
    jh_update(manual, msg.data(), bits);
    jh_update(manual, pad, 512);
    bytes expect = chain_bytes(manual);
    expect.erase(expect.begin(), expect.begin() + 96);
    EXPECT_EQ(to_hex(jh_digest(256, msg, bits)), to_hex(expect));
  }
}

bytes jh512_in_pieces(const bytes& msg, std::uint64_t bits, const std::vector<std::size_t>& pieces) {
  jh_state s;
  jh_init(s, 512);
  std::uint64_t off = 0;
  std::size_t k = 0;
  while (off < bits) {
    const std::uint64_t want = 8 * std::uint64_t(pieces[k++ % pieces.size()]);
    const std::uint64_t n = std::min(want, bits - off);
    jh_update(s, msg.data() + off / 8, n);
    off += n;
  }
  bytes d(64);
  jh_final(s, d.data());
  return d;
}

TEST(Jh, StreamingEqualsOneShot) {
  std::mt19937_64 rng(7);
  // 8001 * 8 + 5 bits: whole bytes in every update, the partial byte last.
  const std::uint64_t bits = 8001 * 8 + 5;
  const bytes msg = random_message(rng, bits);
  const bytes one = jh_digest(512, msg, bits);
  EXPECT_EQ(to_hex(jh512_in_pieces(msg, bits, {1})), to_hex(one));
  EXPECT_EQ(to_hex(jh512_in_pieces(msg, bits, {7})), to_hex(one));
  EXPECT_EQ(to_hex(jh512_in_pieces(msg, bits, {4000})), to_hex(one));
  std::vector<std::size_t> random_pieces;
  for (int i = 0; i < 200; ++i) random_pieces.push_back(rng() % 300);
  random_pieces.push_back(1);  // at least one nonempty piece
  EXPECT_EQ(to_hex(jh512_in_pieces(msg, bits, random_pieces)), to_hex(one));
}

TEST(Jh, PiecesOf4000BytesLeave256BitsEveryOtherPiece) {
  std::mt19937_64 rng(4000);
  const bytes piece = random_bytes(rng, 4000);
  jh_state s;
  jh_init(s, 512);
  for (int i = 1; i <= 6; ++i) {
    jh_update(s, piece.data(), 32000);
    EXPECT_EQ(s.buffered_bits, i % 2 ? 256u : 0u) << i;
  }
}

TEST(Jh, CopiedStateContinuesAlike) {
  std::mt19937_64 rng(11);
  const bytes a = random_bytes(rng, 1000), b = random_bytes(rng, 333);
  jh_state s;
  jh_init(s, 384);
  jh_update(s, a.data(), a.size() * 8);
  jh_state copy = s;
  jh_update(s, b.data(), b.size() * 8);
  jh_update(copy, b.data(), b.size() * 8);
  bytes d1(48), d2(48);
  jh_final(s, d1.data());
  jh_final(copy, d2.data());
  bytes all = a;
  all.insert(all.end(), b.begin(), b.end());
  EXPECT_EQ(d1, d2);
  EXPECT_EQ(d1, jh_digest(384, all, all.size() * 8));
}

TEST(Jh, DigestIsTheTailOfTheChainingValue) {
  for (int size : {224, 256, 384, 512}) {
    const std::uint8_t msg[3] = {1, 2, 3};
    jh_state s;
    jh_init(s, size);
    jh_update(s, msg, 24);
    std::uint8_t out[jh_max_digest_bytes + 8];
    std::memset(out, 0xAA, sizeof out);
    jh_final(s, out);
    const bytes h = chain_bytes(s);
    const int n = size / 8;
    EXPECT_EQ(to_hex(out, n), to_hex(h.data() + 128 - n, n)) << size;
    for (std::size_t i = n; i < sizeof out; ++i) EXPECT_EQ(out[i], 0xAA) << size;
  }
}

TEST(Jh, BadDigestSizeIsRefused) {
  std::uint8_t out[64];
  std::memset(out, 0x5C, sizeof out);
  const std::uint8_t msg[1] = {0};
  EXPECT_EQ(jh_hash(300, msg, 8, out), 2);
  for (std::uint8_t b : out) EXPECT_EQ(b, 0x5C);
  jh_state s;
  EXPECT_EQ(jh_init(s, 300), 0);
  EXPECT_EQ(jh_update(s, msg, 8), 0);
  EXPECT_EQ(jh_final(s, out), 0);
  for (std::uint8_t b : out) EXPECT_EQ(b, 0x5C);
}

}  // namespace
