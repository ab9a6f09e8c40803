// AES-256 through the engine's wrapper against FIPS-197 C.3 (one block) and
// SP 800-38A F.2.5 / F.2.6 (CBC, four blocks), read from the vector file.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "../src/aes_wrap.h"
#include "common/text_utils.h"

namespace {

using bytes = std::vector<std::uint8_t>;

// Pairs hex digits into bytes, with hi at -1 while no high digit is waiting. Characters that are
// not hex are skipped even inside a pair, so "2b 7e 1" gives 2b and 7e, and the unpaired last
// digit is dropped.
bytes from_hex(const std::string& s) {
  bytes b;
  int hi = -1;
  for (char ch : s) {
    const int v = hex_value(static_cast<unsigned char>(ch));
    if (v < 0) continue;
    if (hi < 0) {
      hi = v;
    } else {
      b.push_back(std::uint8_t(hi * 16 + v));
      hi = -1;
    }
  }
  return b;
}

// "Label = HEX" lines of the vector file, by label.
std::map<std::string, bytes> load_vectors() {
  std::map<std::string, bytes> v;
  std::ifstream in(std::string(QK_TEST_DATA) + "/aes_sha_hmac_vectors.txt");
  std::string line;
  while (std::getline(in, line)) {
    const std::size_t eq = line.find(" = ");
    // The search result is tested first, so line[0] is not read from an empty line as if it held
    // text.
    if (eq == std::string::npos || line[0] == '#' || line[0] == ' ') continue;
    v[line.substr(0, eq)] = from_hex(line.substr(eq + 3));
  }
  return v;
}

TEST(AesWrap, Fips197SingleBlock) {
  auto v = load_vectors();
  // A label that is absent from the file yields an empty entry, so this size check stops the test
  // before an empty key is used.
  ASSERT_EQ(v["AES256.Key"].size(), 32u);
  aes256 enc, dec;
  ASSERT_TRUE(enc.set_encipher_key(v["AES256.Key"].data()));
  ASSERT_TRUE(dec.set_decipher_key(v["AES256.Key"].data()));
  std::uint8_t out[16], back[16];
  ASSERT_TRUE(enc.encipher_block(v["AES256.Plaintext"].data(), out));
  EXPECT_EQ(bytes(out, out + 16), v["AES256.Ciphertext"]);
  ASSERT_TRUE(dec.decipher_block(out, back));
  EXPECT_EQ(bytes(back, back + 16), v["AES256.Plaintext"]);
  // A schedule set for one direction refuses the other.
  EXPECT_FALSE(enc.decipher_block(out, back));
  EXPECT_FALSE(dec.encipher_block(out, back));
}

TEST(AesWrap, Sp80038aCbcWholeAndInPieces) {
  auto v = load_vectors();
  const bytes& key = v["CBC.Key"];
  const bytes& iv = v["CBC.IV"];
  const bytes& plain = v["CBC.Plaintext (all)"];
  const bytes& cipher = v["CBC.Ciphertext (all)"];
  ASSERT_EQ(plain.size(), 64u);
  ASSERT_EQ(cipher.size(), 64u);
  aes256 enc, dec;
  ASSERT_TRUE(enc.set_encipher_key(key.data()));
  ASSERT_TRUE(dec.set_decipher_key(key.data()));
  // One call of 64 bytes, four of 16 and two of 32 must give the same bytes, which holds only if
  // each call leaves the chain ready for the next.
  for (std::size_t piece : {std::size_t(64), std::size_t(16), std::size_t(32)}) {
    bytes chain = iv, out(64);
    for (std::size_t at = 0; at < 64; at += piece)
      ASSERT_TRUE(enc.cbc_encipher(chain.data(), plain.data() + at, out.data() + at, piece));
    EXPECT_EQ(out, cipher) << piece;
    // After the last piece the chain holds the final cipher block, the vector a further call would
    // need.
    EXPECT_EQ(bytes(chain.begin(), chain.end()), bytes(cipher.end() - 16, cipher.end()));
    // In place, the way the engine runs it.
    bytes chain2 = iv, back = cipher;
    // Source and destination are the same, so each cipher block has to be kept for chaining before
    // its plain text overwrites it.
    for (std::size_t at = 0; at < 64; at += piece)
      ASSERT_TRUE(dec.cbc_decipher(chain2.data(), back.data() + at, back.data() + at, piece));
    EXPECT_EQ(back, plain) << piece;
  }
  // 20 bytes are not a whole number of 16-byte blocks, so the call must fail.
  bytes chain = iv, out(20);
  EXPECT_FALSE(enc.cbc_encipher(chain.data(), plain.data(), out.data(), 20));
}

}  // namespace
