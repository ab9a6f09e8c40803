/*
 * Checks the Threefish block cipher against known-answer records from a data file and against a
 * plain loop model of the cipher. The model takes its rotations and permutation from a constants
 * file, so an error in the tested code's own tables cannot hide in both. Random blocks with fixed
 * seeds compare the two and are then decrypted back. The remaining tests pin down the key context:
 * its derived words, its byte order, that use leaves it unchanged, and what an unsupported size
 * does.
 */
#include "primitives/threefish.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <vector>

#include "common/bytes.h"
#include "published_kat.h"

namespace {

using bytes = std::vector<std::uint8_t>;
using words = std::vector<std::uint64_t>;
using published_kat::hex;
using published_kat::to_hex;

// Reads little-endian groups of eight bytes; a shorter tail is dropped, so 17 bytes give two
// words.
words to_words(const bytes& b) {
  words w(b.size() / 8);
  for (std::size_t i = 0; i < w.size(); ++i) w[i] = load_le64(b.data() + 8 * i);
  return w;
}

// Rotation constants and word permutations as published, read from the
// constants file rather than taken from the code under test.
struct published_tables {
  std::vector<std::vector<int>> rot;  // [d mod 8][j]
  std::vector<int> perm;
};

// Scans the whole file once for the rotation block and the permutation line of one size; for nw =
// 4 these are headed "R256:" and "pi4". A file that does not open yields empty tables, which the
// caller must check before indexing them.
published_tables read_tables(int nw) {
  std::ifstream in(published_kat::data_path("skein_threefish_constants.txt"));
  const std::string rname = "R" + std::to_string(nw * 64) + ":";
  const std::string pname = "pi" + std::to_string(nw);
  published_tables t;
  std::string line;
  bool in_rot = false;
  while (std::getline(in, line)) {
    const std::string s = published_kat::trim(line);
    if (s == rname) {
      in_rot = true;
      continue;
    }
    // Rows are stored in file order and the number after "d=" is not read, so the file must list
    // them from 0 upwards.
    if (in_rot && s.rfind("d=", 0) == 0) {
      std::istringstream is(s.substr(s.find(':') + 1));
      std::vector<int> row;
      for (int v; is >> v;) row.push_back(v);
      t.rot.push_back(row);
      continue;
    }
    // Any other line ends the block; without this, the rows under the next size's heading would be
    // added too.
    in_rot = false;
    const auto eq = s.find('=');
    if (eq != std::string::npos && published_kat::trim(s.substr(0, eq)) == pname) {
      std::istringstream is(s.substr(eq + 1));
      for (int v; is >> v;) t.perm.push_back(v);
    }
  }
  return t;
}

// Zero is handled apart because shifting a 64-bit value by 64 is undefined; n must lie in 0 to 63.
std::uint64_t rotl(std::uint64_t x, int n) { return n ? (x << n) | (x >> (64 - n)) : x; }

// Threefish written as loops over the published tables, with the key
// schedule computed by the modular rule and the words moved by the
// permutation: the plain form that the straight-line code must equal.
words plain_encrypt(const published_tables& tb, const words& key, const words& tweak,
                    const words& block) {
  const int nw = int(key.size());
  const int rounds = nw == 16 ? 80 : 72;
  words k = key;
  // The extra word is the constant XORed with every key word. It makes nw + 1 words, the modulus
  // the subkeys cycle through.
  std::uint64_t parity = threefish_c240;
  for (auto w : key) parity ^= w;
  k.push_back(parity);
  const std::uint64_t t[3] = {tweak[0], tweak[1], tweak[0] ^ tweak[1]};
  auto subkey = [&](int s, int i) {
    // For nw = 4, s = 3, i = 2 this takes k[5 % 5] = k[0], then adds t[4 % 3] = t[1].
    std::uint64_t v = k[(s + i) % (nw + 1)];
    if (i == nw - 3) v += t[s % 3];
    if (i == nw - 2) v += t[(s + 1) % 3];
    if (i == nw - 1) v += std::uint64_t(s);
    return v;
  };
  words v = block;
  for (int d = 0; d < rounds; ++d) {
    // A subkey goes in before rounds 0, 4, 8 and so on: 72 rounds use s = 0 to 17 here, and s = 18
    // is left for the end.
    if (d % 4 == 0)
      for (int i = 0; i < nw; ++i) v[i] += subkey(d / 4, i);
    words f(nw);
    for (int j = 0; j < nw / 2; ++j) {
      f[2 * j] = v[2 * j] + v[2 * j + 1];
      // The odd word is XORed with the sum just formed, so the even word must be computed first.
      f[2 * j + 1] = rotl(v[2 * j + 1], tb.rot[d % 8][j]) ^ f[2 * j];
    }
    // The table gives the source of each word, not its destination: perm[1] = 3 moves f[3] into
    // v[1].
    for (int i = 0; i < nw; ++i) v[i] = f[tb.perm[i]];
  }
  for (int i = 0; i < nw; ++i) v[i] += subkey(rounds / 4, i);
  return v;
}

words random_words(std::mt19937_64& rng, int n) {
  words w(n);
  for (auto& x : w) x = rng();
  return w;
}

TEST(ThreefishKat, EveryVector) {
  const auto recs = published_kat::read_records("threefish_kat.txt");
  // Without the count, an empty record list would skip the loop and pass.
  ASSERT_EQ(recs.size(), 6u);
  for (const auto& r : recs) {
    const int bits = std::stoi(r.at("Threefish"));
    const bytes key = hex(r.at("Key")), tweak = hex(r.at("Tweak"));
    const bytes plain = hex(r.at("Plaintext")), cipher = hex(r.at("Ciphertext"));
    SCOPED_TRACE(std::to_string(bits) + " " + r.at("Vector"));

    // Word form.
    threefish_key ctx;
    const words kw = to_words(key), tw = to_words(tweak);
    threefish_set_key(ctx, bits, kw.data(), tw.data());
    const words pw = to_words(plain);
    words out(pw.size());
    threefish_encrypt_block_words(ctx, pw.data(), out.data());
    EXPECT_EQ(out, to_words(cipher));
    words back(pw.size());
    threefish_decrypt_block_words(ctx, out.data(), back.data());
    EXPECT_EQ(back, pw);

    // Byte form, key from bytes, and in place.
    threefish_key bctx;
    threefish_set_key(bctx, bits, key.data(), tweak.data());
    // Compares the whole objects, so key words that a smaller size does not use must match as
    // well.
    EXPECT_EQ(std::memcmp(&bctx, &ctx, sizeof ctx), 0);
    bytes buf = plain;
    threefish_encrypt_block_bytes(bctx, buf.data(), buf.data());
    EXPECT_EQ(to_hex(buf), r.at("Ciphertext"));
    threefish_decrypt_block_bytes(bctx, buf.data(), buf.data());
    EXPECT_EQ(buf, plain);
  }
}

// The parameter is the state size in bits.
class ThreefishSize : public ::testing::TestWithParam<int> {};

TEST_P(ThreefishSize, StraightLineEqualsPlainFormAndDecryptInverts) {
  const int bits = GetParam(), nw = bits / 64;
  const published_tables tb = read_tables(nw);
  // These stop the test before the model could index a missing row or permutation entry.
  ASSERT_EQ(tb.rot.size(), 8u);
  ASSERT_EQ(tb.perm.size(), std::size_t(nw));
  // Seeding with the size makes a failing trial number reproducible.
  std::mt19937_64 rng(bits);
  for (int trial = 0; trial < 50; ++trial) {
    const words key = random_words(rng, nw), tweak = random_words(rng, 2);
    const words block = random_words(rng, nw);
    threefish_key ctx;
    threefish_set_key(ctx, bits, key.data(), tweak.data());
    words enc(nw), dec(nw);
    threefish_encrypt_block_words(ctx, block.data(), enc.data());
    ASSERT_EQ(enc, plain_encrypt(tb, key, tweak, block)) << trial;
    threefish_decrypt_block_words(ctx, enc.data(), dec.data());
    ASSERT_EQ(dec, block) << trial;

    bytes b(nw * 8), e(nw * 8), d(nw * 8);
    for (auto& x : b) x = std::uint8_t(rng());
    threefish_encrypt_block_bytes(ctx, b.data(), e.data());
    threefish_decrypt_block_bytes(ctx, e.data(), d.data());
    ASSERT_EQ(d, b) << trial;
  }
}

TEST_P(ThreefishSize, ContextIsNotChangedByUseAndInPlaceMatches) {
  const int bits = GetParam(), nw = bits / 64;
  std::mt19937_64 rng(bits + 1);
  const words key = random_words(rng, nw), tweak = random_words(rng, 2);
  threefish_key ctx;
  threefish_set_key(ctx, bits, key.data(), tweak.data());
  // Taken after keying and before any block call, so the final comparison catches a write to the
  // context by encryption.
  const threefish_key before = ctx;
  bytes b(nw * 8);
  for (auto& x : b) x = std::uint8_t(rng());
  bytes e1(nw * 8), e2(nw * 8), inplace = b;
  threefish_encrypt_block_bytes(ctx, b.data(), e1.data());
  threefish_encrypt_block_bytes(ctx, b.data(), e2.data());
  threefish_encrypt_block_bytes(ctx, inplace.data(), inplace.data());
  EXPECT_EQ(e1, e2);
  EXPECT_EQ(inplace, e1);
  // The same block in word form, encrypted in place, must give the words of the byte result.
  words w = to_words(b);
  threefish_encrypt_block_words(ctx, w.data(), w.data());
  EXPECT_EQ(w, to_words(e1));
  EXPECT_EQ(std::memcmp(&before, &ctx, sizeof ctx), 0);
}

INSTANTIATE_TEST_SUITE_P(AllSizes, ThreefishSize, ::testing::Values(256, 512, 1024));

TEST(Threefish, ParityAndThirdTweakWord) {
  const words zero(16, 0);
  threefish_key ctx;
  threefish_set_key(ctx, 1024, zero.data(), zero.data());
  EXPECT_EQ(ctx.state_size, 1024u);
  EXPECT_EQ(ctx.key[16], 0x1BD11BDAA9FC1A22ull);
  EXPECT_EQ(ctx.tweak[2], 0u);
  const words k4 = {1, 2, 4, 8}, t = {0xF0, 0x0F};
  // Rekeys the same context to a smaller size, so the parity word now sits at index 4. Here 1 ^ 2
  // ^ 4 ^ 8 = 15, and 0xF0 ^ 0x0F = 0xFF.
  threefish_set_key(ctx, 256, k4.data(), t.data());
  EXPECT_EQ(ctx.key[4], 0x1BD11BDAA9FC1A22ull ^ 15);
  EXPECT_EQ(ctx.tweak[2], 0xFFu);
}

TEST(Threefish, KeyBufferOf144BytesForms16KeyWordsThenTweak) {
  std::uint8_t buf[threefish_1024_key_tweak_bytes];
  // Since 7 is odd, the 144 values stay distinct modulo 256, so a misplaced byte shows.
  for (int i = 0; i < threefish_1024_key_tweak_bytes; ++i) buf[i] = std::uint8_t(i * 7 + 3);
  threefish_key ctx;
  threefish_set_key(ctx, 1024, buf, buf + threefish_1024_key_bytes);
  for (int i = 0; i < 16; ++i) {
    std::uint64_t w = 0;
    // Starting at the highest address puts buf[8 * i] in the low byte, without relying on the
    // library's own loader.
    for (int b = 7; b >= 0; --b) w = w << 8 | buf[8 * i + b];
    EXPECT_EQ(ctx.key[i], w) << i;
  }
  std::uint64_t t0 = 0, t1 = 0;
  for (int b = 7; b >= 0; --b) {
    t0 = t0 << 8 | buf[128 + b];
    t1 = t1 << 8 | buf[136 + b];
  }
  EXPECT_EQ(ctx.tweak[0], t0);
  EXPECT_EQ(ctx.tweak[1], t1);
}

TEST(Threefish, BadStateSizeDoesNothing) {
  const words key(16, 9), tweak(2, 3);
  threefish_key ctx;
  // The odd size is still recorded, yet each block call must leave the 0x77 fill untouched. The
  // buffers have room for the largest state.
  threefish_set_key(ctx, 300, key.data(), tweak.data());
  EXPECT_EQ(ctx.state_size, 300u);
  words in(16, 1), out(16, 0x77);
  threefish_encrypt_block_words(ctx, in.data(), out.data());
  threefish_decrypt_block_words(ctx, in.data(), out.data());
  EXPECT_EQ(out, words(16, 0x77));
  bytes bin(128, 1), bout(128, 0x77);
  threefish_encrypt_block_bytes(ctx, bin.data(), bout.data());
  threefish_decrypt_block_bytes(ctx, bin.data(), bout.data());
  EXPECT_EQ(bout, bytes(128, 0x77));
}

}  // namespace
