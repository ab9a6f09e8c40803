// The RSA-wrapped block file cipher: the "_rsa" layout taken apart
// independently, round trips over block-boundary sizes, and damaged,
// crafted or foreign files failing with no output.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/report.h"
#include "primitives/gruvs_feistel.h"
#include "primitives/rsa_file_cipher.h"
#include "testsupport/bytes.h"
#include "testsupport/files.h"
#include "testsupport/folders.h"
#include "testsupport/test_pool.h"

namespace {

using namespace testsupport;

// The sign picks the direction: encipher calls pass frounds as it stands and decipher calls pass
// -frounds. Both sides must also agree on rounds, the develop depth.
constexpr std::int8_t frounds = 4;
constexpr int rounds = 2;

// Modular power on machine words: an oracle independent of longnumber for
// moduli below 2^64.
std::uint64_t mulmod64(std::uint64_t a, std::uint64_t b, std::uint64_t m) {
  // The modulus used here lies just under 2^64, so the product of two residues can need nearly 128
  // bits. Multiplying in 64 bits would drop the high half before the reduction.
  return std::uint64_t((unsigned __int128)a * b % m);
}
// Square and multiply from the low bit of e upwards. For e = 5, binary 101, r takes x, skips x^2
// and takes x^4, which gives x^5. Starting from 1 % m makes the answer 0 for a modulus of 1; m
// must not be 0.
std::uint64_t powmod64(std::uint64_t x, std::uint64_t e, std::uint64_t m) {
  std::uint64_t r = 1 % m;
  x %= m;
  while (e) {
    if (e & 1) r = mulmod64(r, x, m);
    x = mulmod64(x, x, m);
    e >>= 1;
  }
  return r;
}
// Modulus and private exponent of the fixture's key pair as machine words. take_apart unwraps with
// them whichever key record enciphered the file, so they have to change together with the numbers
// small_key sets.
constexpr std::uint64_t n64 = 18446743979220271189ull;
constexpr std::uint64_t d64 = 9331878932546167513ull;

// What a "_rsa" file holds, taken apart with the Feistel network directly.
struct parsed {
  std::size_t wrapped_bytes = 0;
  std::uint64_t file_key = 0;
  bytes stream;  // the deciphered plain stream
};

// Expects a well-formed file: a text header with the byte count of the wrapped key, that many key
// bytes, then whole blocks of 2 * half bytes. Because rsa_decipher_file is not used, a layout
// mistake made alike in enciphering and deciphering would still show up here.
parsed take_apart(const bytes& file, int half) {
  parsed out;
  const std::string text(file.begin(), file.begin() + std::min<std::size_t>(file.size(), 32));
  int count = -1, consumed = 0;
  // sscanf does not count %n, so a good header answers 1. A missing second colon would also answer
  // 1 but leave consumed at 0, which the next check catches. Nothing follows the colon in the
  // format, so a first key byte that happens to be white space is not swallowed.
  EXPECT_EQ(std::sscanf(text.c_str(), "rsa: %d :%n", &count, &consumed), 1);
  EXPECT_GT(consumed, 0);
  out.wrapped_bytes = std::size_t(count);
  std::uint64_t wrapped = 0;
  // The number is stored low byte first, so the loop starts at its last byte: 0x34 0x12 reads as
  // 0x1234.
  for (int i = count - 1; i >= 0; --i) wrapped = wrapped << 8 | file[std::size_t(consumed + i)];
  out.file_key = powmod64(wrapped, d64, n64);
  std::uint8_t key[7];
  // The file key is split low byte first too, into the 7 bytes the network is told to use.
  for (int i = 0; i < 7; ++i) key[i] = std::uint8_t(out.file_key >> (8 * i));
  const std::size_t block = std::size_t(2 * half);
  const std::size_t body = std::size_t(consumed + count);
  EXPECT_EQ((file.size() - body) % block, 0u);
  out.stream.resize(file.size() - body);
  // Blocks are deciphered one by one under the same file key, with the negated round count running
  // the network backwards.
  for (std::size_t at = 0; at < out.stream.size(); at += block)
    EXPECT_EQ(dofeistel(int(block), 7, file.data() + body + at, out.stream.data() + at, key,
                        std::int8_t(-frounds), rounds, 0, nullptr, "Yeffg_7_1"),
              1);
  return out;
}

// Holds one key pair in two records, state 2 and state 3, so that tests can encipher with one and
// decipher with the other. A new fixture, with its own pool, is built for each test.
class RsaFileCipher : public folder_test {
protected:
  void SetUp() override {
    folder_test::SetUp();
    small_key(key2_, 2);
    small_key(key3_, 3);
  }
  // Writes a plain file of n pattern bytes and returns them.
  bytes plain(const std::string& name, std::size_t n, std::uint64_t seed = 7) {
    // The content depends on n and seed alone, so a failing case can be repeated byte for byte.
    const bytes b = xorshift_bytes(n, seed);
    write_file(path(name), b);
    return b;
  }

  test_pool pool_;
  rsa_key key2_, key3_;
};

TEST_F(RsaFileCipher, LayoutOfTwoHundredBytesInBlocksOf128) {
  const bytes data = plain("doc", 200);
  ASSERT_EQ(rsa_encipher_file(wpath("doc"), key2_, frounds, rounds, 64, pool_.get()), 1);
  const bytes file = read_file(path("doc_rsa"));
  const parsed p = take_apart(file, 64);
  ASSERT_LE(p.wrapped_bytes, 8u);
  ASSERT_EQ(p.stream.size(), 256u);  // ceil(250 / 128) = 2 blocks
  EXPECT_LT(p.file_key, std::uint64_t(1) << 56);  // 7 key bytes
  // The two blocks leave 256 - 200 = 56 bytes ahead of the data: 8 for this text and 48 of filler.
  EXPECT_EQ(std::string(p.stream.begin(), p.stream.begin() + 8), "siz:200 ");
  // 72 file bytes close the first block, the second holds the other 128.
  EXPECT_TRUE(std::equal(data.begin(), data.end(), p.stream.begin() + 56));
  // Wrapping is the public power: the stored number is key^e mod n.
  std::uint64_t wrapped = 0;
  // The literal serves for its length: with at most 8 key bytes the count has one digit, so the
  // header takes 8 bytes whatever that digit is.
  for (std::size_t i = p.wrapped_bytes; i-- > 0;)
    wrapped = wrapped << 8 | file[std::string("rsa: 0 :").size() + i];
  EXPECT_EQ(powmod64(p.file_key, 65537, n64), wrapped);
  EXPECT_EQ(file.size(), std::string("rsa: 0 :").size() + p.wrapped_bytes + 256);
}

TEST_F(RsaFileCipher, EmptyFileIsOneBlockOfSizeTextAndFiller) {
  plain("empty", 0);
  ASSERT_EQ(rsa_encipher_file(wpath("empty"), key3_, frounds, rounds, 64, pool_.get()), 1);
  const parsed p = take_apart(read_file(path("empty_rsa")), 64);
  ASSERT_EQ(p.stream.size(), 128u);
  EXPECT_EQ(std::string(p.stream.begin(), p.stream.begin() + 6), "siz:0 ");
  ASSERT_EQ(rsa_decipher_file(wpath("empty_rsa"), key3_, -frounds, rounds, 64), 1);
  // Existence is checked apart from the size, since an empty plain file must still produce an
  // output file.
  EXPECT_TRUE(fs::exists(path("empty_p")));
  EXPECT_EQ(fs::file_size(path("empty_p")), 0u);
}

// Sizes on both sides of every boundary of the block count, including those
// where the size text and filler run past the first block (a size of 100 in
// blocks of 128 needs 156 bytes of head).
TEST_F(RsaFileCipher, RoundTripsAcrossBlockBoundaries) {
  struct item {
    int half;
    std::size_t size;
  };
  // The block count steps up where size + 50 passes a multiple of the block. In blocks of 128,
  // size 78 fills one block exactly and 79 needs two; 206 fills two and 207 needs three. In blocks
  // of 52 the steps lie between 2 and 3 and between 54 and 55.
  const item items[] = {{64, 0},   {64, 1},   {64, 77},  {64, 78},  {64, 79},  {64, 100},
                        {64, 127}, {64, 128}, {64, 200}, {64, 205}, {64, 206}, {64, 207},
                        {64, 4000}, {26, 0},  {26, 1},   {26, 2},   {26, 3},   {26, 53},
                        {26, 54},  {26, 55},  {26, 1000}, {100, 333}};
  for (const item& it : items) {
    for (rsa_key* k : {&key2_, &key3_}) {
      SCOPED_TRACE("half " + std::to_string(it.half) + " size " + std::to_string(it.size) +
                   " state " + std::to_string(k->state));
      // The name has "_rsa" in its middle as well, which shows that deciphering replaces just the
      // one at the end.
      const bytes data = plain("f_rsa_in", it.size, it.size + 3);
      ASSERT_EQ(rsa_encipher_file(wpath("f_rsa_in"), *k, frounds, rounds, it.half, pool_.get()),
                1);
      const std::size_t block = std::size_t(2 * it.half);
      // Rounds up: size 79 in blocks of 128 gives (79 + 50 + 127) / 128 = 2.
      const std::size_t blocks = (it.size + 50 + block - 1) / block;
      const parsed p = take_apart(read_file(path("f_rsa_in_rsa")), it.half);
      ASSERT_EQ(p.stream.size(), blocks * block);
      const std::string siz = "siz:" + std::to_string(it.size) + " ";
      EXPECT_EQ(std::string(p.stream.begin(), p.stream.begin() + long(siz.size())), siz);
      // The data lies flush with the end of the stream, so it is found from there without knowing
      // the filler length.
      EXPECT_TRUE(std::equal(data.begin(), data.end(), p.stream.end() - long(it.size)));
      ASSERT_EQ(rsa_decipher_file(wpath("f_rsa_in_rsa"), *k, -frounds, rounds, it.half), 1);
      EXPECT_EQ(read_file(path("f_rsa_in_p")), data);
    }
  }
}

TEST_F(RsaFileCipher, EachEnciphermentDrawsAFreshFileKey) {
  plain("doc", 10);
  ASSERT_EQ(rsa_encipher_file(wpath("doc"), key2_, frounds, rounds, 32, pool_.get()), 1);
  const bytes first = read_file(path("doc_rsa"));
  // Same input, same key and same pool object, so a differing file key can come just from the pool
  // moving on between the calls.
  ASSERT_EQ(rsa_encipher_file(wpath("doc"), key2_, frounds, rounds, 32, pool_.get()), 1);
  const bytes second = read_file(path("doc_rsa"));
  EXPECT_NE(take_apart(first, 32).file_key, take_apart(second, 32).file_key);
}

TEST_F(RsaFileCipher, DamagedOrCraftedFilesFailWithoutOutput) {
  const bytes data = plain("doc", 200);
  ASSERT_EQ(rsa_encipher_file(wpath("doc"), key2_, frounds, rounds, 64, pool_.get()), 1);
  const bytes good = read_file(path("doc_rsa"));
  const std::string old_output = "an older deciphered file";
  // Offset of the first block. It reads 32 bytes unconditionally, so it is called on the good file
  // and full-length copies of it, not on the shortened variants.
  auto header_end = [&](const bytes& f) {
    int count = 0, consumed = 0;
    std::sscanf(std::string(f.begin(), f.begin() + 32).c_str(), "rsa: %d :%n", &count, &consumed);
    return std::size_t(consumed + count);
  };
  struct variant {
    const char* what;
    bytes file;
  };
  std::vector<variant> variants;
  variants.push_back({"truncated by one byte", bytes(good.begin(), good.end() - 1)});
  // What is left is still a whole number of blocks, but the size text says 200, which takes two
  // blocks and not one.
  variants.push_back({"truncated by a block", bytes(good.begin(), good.end() - 128)});
  variants.push_back({"header only", bytes(good.begin(), good.begin() + long(header_end(good)))});
  variants.push_back({"cut in the header", bytes(good.begin(), good.begin() + 4)});
  variants.push_back({"empty", bytes()});
  variants.push_back({"extended by a block", good});
  variants.back().file.insert(variants.back().file.end(), 128, 0x41);
  {
    bytes f = good;
    // This block carries the size text, so the change strikes what the decipherer has to read
    // first.
    f[header_end(f)] ^= 0x01;  // first byte of the first block
    variants.push_back({"first block changed", f});
  }
  {
    bytes f = good;
    // Low byte first puts the top byte right before the blocks. The changed number is either not
    // below the modulus or unwraps to another key, as the private power maps different residues to
    // different results.
    f[header_end(f) - 1] ^= 0x80;  // top byte of the wrapped key
    variants.push_back({"wrapped key changed", f});
  }
  {
    std::string h = "rsa: 99999 :";
    bytes f(h.begin(), h.end());
    f.insert(f.end(), good.begin() + long(header_end(good)), good.end());
    variants.push_back({"key count too large", f});
  }
  {
    std::string h = "rsa: -3 :";
    // The count parses as an integer, so the header's syntax alone does not give it away.
    bytes f(h.begin(), h.end());
    f.insert(f.end(), good.begin() + long(header_end(good)), good.end());
    variants.push_back({"negative key count", f});
  }
  {
    bytes f = good;
    f[0] = 'R';
    variants.push_back({"no header label", f});
  }
  {
    // A wrapped key not below the modulus.
    std::string h = "rsa: 8 :";
    bytes f(h.begin(), h.end());
    // Eight bytes of 0xFF make 2^64 - 1, which is above n64. The two genuine blocks follow, so the
    // number is the one thing wrong.
    f.insert(f.end(), 8, 0xFF);
    f.insert(f.end(), good.end() - 256, good.end());
    variants.push_back({"wrapped key above the modulus", f});
  }
  for (const variant& v : variants) {
    SCOPED_TRACE(v.what);
    write_file(path("x_rsa"), v.file);
    // An older output is put in place before each attempt. Afterwards it must be intact, and the
    // listing shows that no partial or temporary file is left beside it.
    write_file(path("x_p"), bytes(old_output.begin(), old_output.end()));
    EXPECT_EQ(rsa_decipher_file(wpath("x_rsa"), key2_, -frounds, rounds, 64), 0);
    const bytes now = read_file(path("x_p"));
    EXPECT_EQ(std::string(now.begin(), now.end()), old_output);
    EXPECT_EQ(listing(), (std::vector<std::string>{"doc", "doc_rsa", "x_p", "x_rsa"}));
  }
  // The untouched file still deciphers.
  ASSERT_EQ(rsa_decipher_file(wpath("doc_rsa"), key2_, -frounds, rounds, 64), 1);
  EXPECT_EQ(read_file(path("doc_p")), data);
}

TEST_F(RsaFileCipher, WrongParametersOrKeyFailCleanly) {
  plain("doc", 300);
  ASSERT_EQ(rsa_encipher_file(wpath("doc"), key2_, frounds, rounds, 64, pool_.get()), 1);
  // Another half-block length, round count or develop depth.
  EXPECT_EQ(rsa_decipher_file(wpath("doc_rsa"), key2_, -frounds, rounds, 50), 0);
  EXPECT_EQ(rsa_decipher_file(wpath("doc_rsa"), key2_, -frounds + 1, rounds, 64), 0);
  EXPECT_EQ(rsa_decipher_file(wpath("doc_rsa"), key2_, -frounds, rounds + 1, 64), 0);
  // Another private exponent unwraps another key.
  rsa_key other;
  small_key(other, 2);
  ASSERT_EQ(other.d.from_dec("1234567890123456789"), 1);
  EXPECT_EQ(rsa_decipher_file(wpath("doc_rsa"), other, -frounds, rounds, 64), 0);
  EXPECT_FALSE(fs::exists(path("doc_p")));
  EXPECT_EQ(listing(), (std::vector<std::string>{"doc", "doc_rsa"}));
}

TEST_F(RsaFileCipher, RefusalsWriteNothing) {
  plain("doc", 20);
  rsa_key untested, public_only, big_block;
  small_key(untested, 0);
  small_key(public_only, 1);
  small_key(big_block, 2);
  // A 7-byte key stays below 2^56 and so below the modulus, while 8 bytes can reach 2^64 - 1 and
  // pass it.
  big_block.blosiz = 8;  // as long as the modulus: could not be unwrapped
  rand_pool& pool = pool_.get();
  EXPECT_EQ(rsa_encipher_file(wpath("doc"), untested, frounds, rounds, 64, pool), 0);
  // State 1 is refused for enciphering too, although the wrapping itself takes just the public
  // power.
  EXPECT_EQ(rsa_encipher_file(wpath("doc"), public_only, frounds, rounds, 64, pool), 0);
  EXPECT_EQ(rsa_encipher_file(wpath("doc"), big_block, frounds, rounds, 64, pool), 0);
  big_block.blosiz = 0;
  EXPECT_EQ(rsa_encipher_file(wpath("doc"), big_block, frounds, rounds, 64, pool), 0);
  // Zero rounds has no sign and so names no direction; it is refused here and in deciphering
  // below.
  EXPECT_EQ(rsa_encipher_file(wpath("doc"), key2_, 0, rounds, 64, pool), 0);
  EXPECT_EQ(rsa_encipher_file(wpath("doc"), key2_, frounds, rounds, 25, pool), 0);
  EXPECT_EQ(rsa_encipher_file(wpath("missing"), key2_, frounds, rounds, 64, pool), 0);
  const wxString long_path = wpath(std::string(250, 'a'));
  EXPECT_EQ(rsa_encipher_file(long_path, key2_, frounds, rounds, 64, pool), 0);
  EXPECT_EQ(listing(), (std::vector<std::string>{"doc"}));

  // A genuine file is needed now, so that the refusals below come from the key or the parameters
  // and not from a missing input.
  ASSERT_EQ(rsa_encipher_file(wpath("doc"), key2_, frounds, rounds, 64, pool), 1);
  EXPECT_EQ(rsa_decipher_file(wpath("doc_rsa"), untested, -frounds, rounds, 64), 0);
  EXPECT_EQ(rsa_decipher_file(wpath("doc_rsa"), public_only, -frounds, rounds, 64), 0);
  EXPECT_EQ(rsa_decipher_file(wpath("doc_rsa"), key2_, -frounds, rounds, 25), 0);
  EXPECT_EQ(rsa_decipher_file(wpath("doc_rsa"), key2_, 0, rounds, 64), 0);
  EXPECT_EQ(listing(), (std::vector<std::string>{"doc", "doc_rsa"}));
}

TEST_F(RsaFileCipher, TheDecipheredNameReplacesTheTrailingRsa) {
  const bytes data = plain("report", 33);
  ASSERT_EQ(rsa_encipher_file(wpath("report"), key3_, frounds, rounds, 40, pool_.get()), 1);
  // Enciphered with the state 3 record and deciphered with the state 2 one: the file does not
  // depend on which form of the key made it.
  ASSERT_EQ(rsa_decipher_file(wpath("report_rsa"), key2_, -frounds, rounds, 40), 1);
  EXPECT_EQ(read_file(path("report_p")), data);
  EXPECT_EQ(listing(), (std::vector<std::string>{"report", "report_p", "report_rsa"}));
}

}  // namespace
