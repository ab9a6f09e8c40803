// The block file ciphers through encipher_by_algo / decipher_by_algo /
// decipher_by_algo2: round trips for every block name and caller triple, the
// body's layout and length, refusals and their texts, wrong parameters,
// damaged bodies, and the progress rule.
#include <gtest/gtest.h>

#include <mbedtls/aes.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cipher_test_util.h"
#include "engine/cipher_dispatch.h"
#include "engine/cipher_table.h"
#include "primitives/gruvs.h"

namespace {

using namespace cipher_test;

// One parameter of the round-trip suite: a cipher name with one set of rounds, depth and half
// length.
struct block_case {
  std::string name;
  cipher_triple t;
};

// Walks the cipher table, keeps the block families and asks for the triple of each of three
// callers. A triple already seen under the same name is dropped, because a repeat would give two
// cases the same generated test name, which GoogleTest rejects. The same triple under another name
// stays a case of its own.
std::vector<block_case> all_block_cases() {
  std::vector<block_case> cases;
  for (const cipher_info* c = cipher_table_begin(); c != cipher_table_end(); ++c) {
    if (!is_block_family(c->family)) continue;
    std::vector<cipher_triple> seen;
    for (cipher_caller who : {cipher_caller::locking, cipher_caller::store_writer,
                              cipher_caller::password_tool}) {
      cipher_triple t{};
      if (!caller_triple(c->name, who, t)) continue;
      bool dup = false;
      for (const cipher_triple& s : seen)
        dup = dup || (s.rounds == t.rounds && s.depth == t.depth && s.half == t.half);
      if (!dup) {
        seen.push_back(t);
        cases.push_back({c->name, t});
      }
    }
  }
  return cases;
}

// GoogleTest finds this by argument-dependent lookup and uses it to print a failing parameter
// readably instead of as raw bytes.
void PrintTo(const block_case& c, std::ostream* os) {
  *os << c.name << " (" << c.t.rounds << ", " << c.t.depth << ", " << c.t.half << ")";
}

// Joins the parts with underscores because GoogleTest accepts only letters, digits and underscores
// here; "Gruvs_lb" with 4, 3, 480 becomes "Gruvs_lb_4_3_480".
std::string case_name(const ::testing::TestParamInfo<block_case>& info) {
  const block_case& c = info.param;
  return c.name + "_" + std::to_string(c.t.rounds) + "_" + std::to_string(c.t.depth) + "_" +
         std::to_string(c.t.half);
}

class block_files : public folder_test {
protected:
  // The caller supplies the pool tap, so a test can replay the padding bytes, count them or make
  // the draw fail. Chaining is on and the gauge is off unless asked for.
  bool enc(const std::string& plain, const std::string& name, cipher_triple t, pool_tap& tap,
           int chaining = 1, bool progress = false) {
    return encipher_by_algo(tap, plain.c_str(), test_key().data(), int(test_key().size()),
                            t.rounds, t.depth, t.half, chaining, name, progress);
  }
  bool dec(const std::string& cipher, const std::string& name, cipher_triple t, int chaining = 1,
           bool progress = false) {
    return decipher_by_algo(cipher.c_str(), test_key().data(), int(test_key().size()), t.rounds,
                            t.depth, t.half, chaining, name, progress);
  }
  // Deciphers a body that starts at offset inside a file and writes to a named path, where dec
  // derives the path from the cipher file's name. Chaining is fixed on.
  bool dec2(std::uint64_t offset, const std::string& file, const std::string& out,
            const std::string& name, cipher_triple t) {
    return decipher_by_algo2(offset, file.c_str(), out.c_str(), test_key().data(),
                             int(test_key().size()), t.rounds, t.depth, t.half, 1, name, false);
  }
};

class BlockRoundTrip : public block_files, public ::testing::WithParamInterface<block_case> {};

TEST_P(BlockRoundTrip, SizesAroundTheBlockRestoreByteForByte) {
  const block_case& bc = GetParam();
  const cipher_info* c = find_cipher(bc.name);
  ASSERT_NE(c, nullptr);
  // "aes" has 16-byte blocks whatever its triple says; the other names work on two halves, so half
  // 480 means 960-byte blocks.
  const int blk = c->family == cipher_family::aes ? 16 : 2 * bc.t.half;
  std::vector<std::int64_t> sizes = {0, 1, 49, 50};
  // These sizes sit on both sides of a block boundary, given at least 50 bytes before the file
  // data. With 960-byte blocks, 910 fills one block exactly and 911 needs a second. With 16-byte
  // blocks, 14 gives 64 bytes and 15 gives 80.
  if (blk > 50) {
    sizes.push_back(blk - 50);
    sizes.push_back(blk - 49);
  } else {
    sizes.push_back(14);
    sizes.push_back(15);
  }
  sizes.push_back(3 * blk + 7);
  seeded_tap tap(0x51);
  const std::string plain = path("plain.dat");
  const std::string cipher = plain + c->marker;
  for (std::int64_t size : sizes) {
    SCOPED_TRACE("size " + std::to_string(size));
    const bytes data = seeded_bytes(std::size_t(size), std::uint64_t(size) + 3);
    put(plain, data);
    ASSERT_TRUE(enc(plain, bc.name, bc.t, tap));
    ASSERT_TRUE(exists(cipher));
    // Size plus 50, rounded up to whole blocks: an empty file under "aes" gives 65 / 16 = 4
    // blocks, or 64 bytes.
    const std::int64_t blocks = (size + 50 + blk - 1) / blk;
    EXPECT_EQ(length(cipher), blocks * blk);
    EXPECT_EQ(get(plain), data) << "the plain file is left as it was";

    // With the plain file gone, the comparison below can only succeed on what the decipherment
    // wrote.
    std::filesystem::remove(plain);
    ASSERT_TRUE(dec(cipher, bc.name, bc.t));
    EXPECT_EQ(get(plain), data);

    if (size == 0 || size == 3 * blk + 7) {
      // The same body behind a 40-byte header and before trailing bytes.
      bytes framed = seeded_bytes(40, 9);
      const bytes body = get(cipher);
      framed.insert(framed.end(), body.begin(), body.end());
      // The trailing bytes make the file longer than the body, so the end of the data has to
      // follow from the size text inside the body and not from the file length.
      const bytes tail = seeded_bytes(33, 10);
      framed.insert(framed.end(), tail.begin(), tail.end());
      put(path("framed"), framed);
      ASSERT_TRUE(dec2(40, path("framed"), path("elsewhere.out"), bc.name, bc.t));
      EXPECT_EQ(get(path("elsewhere.out")), data);
      std::filesystem::remove(path("framed"));
      std::filesystem::remove(path("elsewhere.out"));
    }
    std::filesystem::remove(cipher);
  }
  EXPECT_EQ(listing(), std::vector<std::string>{"plain.dat"}) << "no file left behind";
}

INSTANTIATE_TEST_SUITE_P(AllNames, BlockRoundTrip, ::testing::ValuesIn(all_block_cases()),
                         case_name);

// In these triples the third number is the half length, so lb_lock gives 960-byte blocks and l_512
// gives 1024-byte blocks.
constexpr cipher_triple lb_lock = {4, 3, 480};
constexpr cipher_triple l_512 = {4, 2, 512};
constexpr cipher_triple aes_t = {0, 1, 16};
constexpr cipher_triple unknown_t = {4, 2, 65};

// The AES round-key bytes the block engine derives: 16 bytes vector, then key.
bytes aes_material() {
  // The arguments have to match the engine's own derivation, or the library helpers below would
  // work with another key. The heap buffer is copied out and freed at once.
  std::uint8_t* m = develop_o_malloc(int(test_key().size()), test_key().data(), 3, 5, 48, 2);
  bytes b(m, m + 48);
  std::free(m);
  return b;
}

// Opens a body without the engine, so a mistake shared by its two directions cannot hide. The
// vector is a local copy because the library rewrites it as it runs, and the body must be a
// multiple of 16 bytes.
bytes aes_cbc_decrypt(const bytes& body) {
  const bytes m = aes_material();
  mbedtls_aes_context ctx;
  mbedtls_aes_init(&ctx);
  mbedtls_aes_setkey_dec(&ctx, m.data() + 16, 256);
  bytes iv(m.begin(), m.begin() + 16), out(body.size());
  mbedtls_aes_crypt_cbc(&ctx, MBEDTLS_AES_DECRYPT, body.size(), iv.data(), body.data(), out.data());
  mbedtls_aes_free(&ctx);
  return out;
}

// The counterpart for building bodies by hand, including ones with a size text the engine would
// not write for that length.
bytes aes_cbc_encrypt(const bytes& stream) {
  const bytes m = aes_material();
  mbedtls_aes_context ctx;
  mbedtls_aes_init(&ctx);
  mbedtls_aes_setkey_enc(&ctx, m.data() + 16, 256);
  bytes iv(m.begin(), m.begin() + 16), out(stream.size());
  mbedtls_aes_crypt_cbc(&ctx, MBEDTLS_AES_ENCRYPT, stream.size(), iv.data(), stream.data(),
                        out.data());
  mbedtls_aes_free(&ctx);
  return out;
}

using BlockLayout = block_files;

// The plain stream under "aes", read back with the AES library alone: size
// text, then exactly the pool's bytes up to pad, then the file.
TEST_F(BlockLayout, AesBodyIsCbcOverSizeTextPoolBytesAndFile) {
  const bytes data = seeded_bytes(100, 77);
  put(path("f"), data);
  seeded_tap tap(0x99);
  ASSERT_TRUE(enc(path("f"), "aes", aes_t, tap));
  const bytes body = get(path("f_ae"));
  ASSERT_EQ(body.size(), 160u);  // 10 blocks, pad 60
  const bytes stream = aes_cbc_decrypt(body);
  // The text takes 8 bytes of the 60-byte pad, which leaves positions 8 to 59, 52 bytes, for the
  // pool.
  const std::string text = "si3:100 ";
  EXPECT_EQ(std::string(stream.begin(), stream.begin() + 8), text);
  // A second tap with the same seed replays the sequence the encipherment drew, so the filler can
  // be compared byte for byte.
  seeded_tap again(0x99);
  bytes filler(52);
  again.get_bytes(filler.data(), 52);
  EXPECT_EQ(bytes(stream.begin() + 8, stream.begin() + 60), filler);
  EXPECT_EQ(bytes(stream.begin() + 60, stream.end()), data);
  EXPECT_EQ(tap.drawn, 52u) << "one pool byte per padding position";
}

// Bodies of several 64 KiB runs: the decipherment splits every run over
// the worker pool; the bytes are those of the serial CBC (for "aes" the
// library's own CBC over the whole body), for every block cipher name.
TEST_F(BlockLayout, BodiesOfManyRunsDecipherToTheSerialBytes) {
  for (const block_case& bc : all_block_cases()) {
    SCOPED_TRACE(bc.name);
    const cipher_info* c = find_cipher(bc.name);
    ASSERT_NE(c, nullptr);
    const bool aes = c->family == cipher_family::aes;
    const std::size_t blk = aes ? 16 : std::size_t(2 * bc.t.half);
    // The largest multiple of the block length within 64 KiB: 65536 for 16-byte blocks, 68 * 960 =
    // 65280 for 960-byte ones.
    const std::size_t run = (std::size_t(1) << 16) / blk * blk;
    // Two full runs and a remainder, so the vector must be carried across run borders and the last
    // run is short.
    const bytes data = seeded_bytes(2 * run + 3 * blk + 7, 0x61);
    put(path("many"), data);
    seeded_tap tap(0x62);
    ASSERT_TRUE(enc(path("many"), bc.name, bc.t, tap));
    const std::string cipher = path("many") + c->marker;
    if (aes) {
      const bytes stream = aes_cbc_decrypt(get(cipher));
      ASSERT_GE(stream.size(), data.size());
      // The file data ends the stream, so comparing the tail avoids depending on the length of the
      // pad.
      EXPECT_EQ(bytes(stream.end() - std::ptrdiff_t(data.size()), stream.end()), data);
    }
    std::filesystem::remove(path("many"));
    ASSERT_TRUE(dec(cipher, bc.name, bc.t));
    EXPECT_EQ(get(path("many")), data);
    std::filesystem::remove(cipher);
  }
}

TEST_F(BlockLayout, GruvsFirstBlockHasNoStartingVector) {
  // One byte at half 512: one block, pad 1023, the byte last.
  put(path("one"), bytes{0xA5});
  seeded_tap tap(3);
  ASSERT_TRUE(enc(path("one"), "Gruvs_l", l_512, tap));
  const bytes body = get(path("one_l"));
  ASSERT_EQ(body.size(), 1024u);
  // Key preparation of "Gruvs_l": develop_l_mb(2) in place, develop_l_malloc(3).
  bytes work = test_key();
  // The preparation changes its buffer, so it works on a copy; the round key below is developed
  // from the unchanged test key.
  ASSERT_TRUE(develop_l_mb(work.data(), int(work.size()), 2, nullptr));
  std::uint8_t* rk = develop_l_malloc(int(test_key().size()), test_key().data(), 3, 512);
  bytes plain(1024);
  // Called with -4 for the rounds, the Feistel step turns the cipher block back. No vector is
  // combined with the result, so finding the size text in it shows that the first block was
  // enciphered without one.
  ASSERT_TRUE(feistel_block(1024, int(work.size()), body.data(), plain.data(), work.data(), -4, 2,
                            512, rk, 6));
  std::free(rk);
  EXPECT_EQ(std::string(plain.begin(), plain.begin() + 6), "si3:1 ");
  EXPECT_EQ(plain[1023], 0xA5);
  // The text "si3:1 " takes 6 of the 1023 pad bytes; the pool supplies the other 1017.
  EXPECT_EQ(tap.drawn, 1023u - 6u);
}

TEST_F(BlockLayout, KnownSizes) {
  seeded_tap tap(5);
  put(path("empty"), {});
  ASSERT_TRUE(enc(path("empty"), "Gruvs_lb", lb_lock, tap));
  // Even an empty file needs 50 bytes of pad, which rounds up to one 960-byte block here and to
  // four 16-byte blocks under "aes".
  EXPECT_EQ(length(path("empty_lb")), 960);
  ASSERT_TRUE(enc(path("empty"), "aes", aes_t, tap));
  EXPECT_EQ(length(path("empty_ae")), 64);
  put(path("h"), seeded_bytes(100, 1));
  ASSERT_TRUE(enc(path("h"), "aes", {4, 3, 480}, tap)) << "aes takes any triple";
  EXPECT_EQ(length(path("h_ae")), 160);
  // 974 + 50 is exactly 1024, so no second block is added.
  put(path("k"), seeded_bytes(974, 1));
  ASSERT_TRUE(enc(path("k"), "Gruvs_o2", l_512, tap));
  EXPECT_EQ(length(path("k_o2")), 1024);
  // half 26: 52-byte blocks; half 25: refused without a word.
  recording_reporter rec;
  put(path("t"), seeded_bytes(10, 1));
  // Half 25 would make 50-byte blocks and is refused, while half 26 is accepted: 10 + 50 bytes
  // then need two blocks of 52, or 104 bytes.
  EXPECT_FALSE(enc(path("t"), "Gruvs_lc", {4, 3, 25}, tap));
  EXPECT_FALSE(exists(path("t_lc")));
  EXPECT_TRUE(rec.messages().empty());
  ASSERT_TRUE(enc(path("t"), "Gruvs_lc", {4, 3, 26}, tap));
  EXPECT_EQ(length(path("t_lc")), 104);
  std::filesystem::remove(path("t"));
  ASSERT_TRUE(dec(path("t_lc"), "Gruvs_lc", {4, 3, 26}));
  EXPECT_EQ(get(path("t")), seeded_bytes(10, 1));
}

TEST_F(BlockLayout, TwoEncipheringsDifferAndBothDecipher) {
  const bytes data = seeded_bytes(3000, 4);
  put(path("p"), data);
  // One tap serves both runs and moves on between them, so the second pad differs from the first
  // although file, key and triple are the same.
  seeded_tap tap(8);
  ASSERT_TRUE(enc(path("p"), "Gruvs_lb", lb_lock, tap));
  // The rename keeps the "_lb" ending, so deciphering this copy writes to "first" and not over
  // "p".
  std::filesystem::rename(path("p_lb"), path("first_lb"));
  ASSERT_TRUE(enc(path("p"), "Gruvs_lb", lb_lock, tap));
  EXPECT_NE(get(path("first_lb")), get(path("p_lb")));
  ASSERT_TRUE(dec(path("first_lb"), "Gruvs_lb", lb_lock));
  EXPECT_EQ(get(path("first")), data);
  std::filesystem::remove(path("p"));
  ASSERT_TRUE(dec(path("p_lb"), "Gruvs_lb", lb_lock));
  EXPECT_EQ(get(path("p")), data);
}

TEST_F(BlockLayout, WithoutChainingEqualBlocksGiveEqualCipherBlocks) {
  const int blk = 960;
  // 2887 file bytes plus 50 round up to 3840, four blocks. The pad is 953 bytes and stays inside
  // block 0, counting from zero, so the random bytes do not reach the later blocks.
  const bytes data(std::size_t(3 * blk + 7), 'A');
  put(path("a"), data);
  seeded_tap tap(1);
  ASSERT_TRUE(enc(path("a"), "Gruvs_lb", lb_lock, tap, 0));
  bytes ecb = get(path("a_lb"));
  ASSERT_EQ(ecb.size(), std::size_t(4 * blk));
  // Blocks 2 and 3 are all file bytes.
  EXPECT_EQ(bytes(ecb.begin() + 2 * blk, ecb.begin() + 3 * blk),
            bytes(ecb.begin() + 3 * blk, ecb.end()));
  std::filesystem::remove(path("a"));
  ASSERT_TRUE(dec(path("a_lb"), "Gruvs_lb", lb_lock, 0));
  EXPECT_EQ(get(path("a")), data);
  ASSERT_TRUE(enc(path("a"), "Gruvs_lb", lb_lock, tap, 1));
  const bytes cbc = get(path("a_lb"));
  // The same equal plain blocks must now differ, since each one is mixed with the cipher block
  // before it.
  EXPECT_NE(bytes(cbc.begin() + 2 * blk, cbc.begin() + 3 * blk),
            bytes(cbc.begin() + 3 * blk, cbc.end()));
  // AES without chaining uses no starting vector either.
  put(path("z"), bytes(16 * 5, 'z'));
  // 80 + 50 bytes round up to 144, so the pad is 64 bytes, four whole blocks, and the last five
  // blocks are all 'z'.
  ASSERT_TRUE(enc(path("z"), "aes", aes_t, tap, 0));
  const bytes z = get(path("z_ae"));
  EXPECT_EQ(bytes(z.end() - 32, z.end() - 16), bytes(z.end() - 16, z.end()));
  std::filesystem::remove(path("z"));
  ASSERT_TRUE(dec(path("z_ae"), "aes", aes_t, 0));
  EXPECT_EQ(get(path("z")), bytes(16 * 5, 'z'));
}

using BlockRefusals = block_files;

TEST_F(BlockRefusals, UnknownNamesWithTheirPlaceNumbers) {
  put(path("p"), seeded_bytes(20, 1));
  put(path("p_lb"), seeded_bytes(960, 1));
  seeded_tap tap(1);
  // Names are matched exactly: a change of case or a trailing space makes a known name unknown.
  for (const char* n : {"AES", "aes ", "F_cnt_lb"}) {
    SCOPED_TRACE(n);
    recording_reporter rec;
    EXPECT_FALSE(enc(path("p"), n, unknown_t, tap));
    EXPECT_FALSE(dec(path("p_lb"), n, unknown_t));
    EXPECT_FALSE(dec2(0, path("p_lb"), path("out"), n, unknown_t));
    // The reporter is new for each name, so its three messages follow the three calls in order,
    // and the number in each text tells which entry point refused.
    ASSERT_EQ(rec.messages().size(), 3u);
    EXPECT_EQ(rec.messages()[0], "unknown algorithm! \n aborting (1)");
    EXPECT_EQ(rec.messages()[1], "unknown algorithm! \n aborting (3)");
    EXPECT_EQ(rec.messages()[2], "unknown algorithm! \n aborting (4)");
  }
  EXPECT_EQ(listing(), (std::vector<std::string>{"p", "p_lb"}));
}

TEST_F(BlockRefusals, MissingFiles) {
  seeded_tap tap(1);
  recording_reporter rec;
  EXPECT_FALSE(enc(path("none"), "Gruvs_lb", lb_lock, tap));
  ASSERT_EQ(rec.messages().size(), 1u);
  EXPECT_EQ(rec.messages()[0], "File does not exist!!\nAborting.");
  EXPECT_EQ(rec.thrown_seconds(), std::vector<int>{2});
  EXPECT_FALSE(dec(path("none_lb"), "Gruvs_lb", lb_lock));
  EXPECT_FALSE(dec2(0, path("none_lb"), path("out"), "Gruvs_lb", lb_lock));
  // The count is still the one from the encipherment, since the two calls before it add nothing.
  EXPECT_EQ(rec.messages().size(), 1u) << "a missing cipher file fails without a message";
  EXPECT_TRUE(listing().empty());
}

TEST_F(BlockRefusals, PathLengthLimit) {
  // 398 bytes is the longest plain path; build it from nested folders.
  std::string folder = dir_.string() + "/" + std::string(200, 'd');
  std::filesystem::create_directory(folder);
  // The name fills what the folder and one slash leave of 398. With a 30-byte dir_ the folder is
  // 231 bytes and the name 166; the nested folder keeps each path component within the usual
  // 255-byte limit.
  const std::string p398 = folder + "/" + std::string(398 - folder.size() - 1, 'f');
  ASSERT_EQ(p398.size(), 398u);
  const std::string p399 = p398 + "g";
  put(p398, seeded_bytes(5, 1));
  put(p399, seeded_bytes(5, 1));
  seeded_tap tap(1);
  recording_reporter rec;
  EXPECT_TRUE(enc(p398, "Gruvs_l", l_512, tap));
  EXPECT_TRUE(exists(p398 + "_l"));
  // One byte more is refused without a message, and no cipher file appears.
  EXPECT_FALSE(enc(p399, "Gruvs_l", l_512, tap));
  EXPECT_FALSE(exists(p399 + "_l"));
  EXPECT_TRUE(rec.messages().empty());
}

TEST_F(BlockRefusals, MarkerCutsAndShortPaths) {
  seeded_tap tap(1);
  const bytes data = seeded_bytes(30, 2);
  put(path("m"), data);
  // The markers "_l" and "_ls" differ in length, so each decipherment below must cut as many
  // characters as its own cipher name calls for to arrive at "m".
  ASSERT_TRUE(enc(path("m"), "Gruvs_l", l_512, tap));
  ASSERT_TRUE(enc(path("m"), "Gruvs_ls", {4, 2, 480}, tap));
  ASSERT_TRUE(exists(path("m_l")));
  ASSERT_TRUE(exists(path("m_ls")));
  std::filesystem::remove(path("m"));
  ASSERT_TRUE(dec(path("m_l"), "Gruvs_l", l_512));
  EXPECT_EQ(get(path("m")), data);
  std::filesystem::remove(path("m"));
  ASSERT_TRUE(dec(path("m_ls"), "Gruvs_ls", {4, 2, 480}));
  EXPECT_EQ(get(path("m")), data);
  // The cut is not checked against the marker.
  std::filesystem::rename(path("m_ls"), path("other.xyz"));
  // Three characters are cut because "Gruvs_ls" has a three-character marker, so "other.xyz"
  // becomes "other." with the dot kept.
  ASSERT_TRUE(dec(path("other.xyz"), "Gruvs_ls", {4, 2, 480}));
  EXPECT_EQ(get(path("other.")), data);
  // A path no longer than the cut leaves no plain path and is refused.
  {
    // Bare relative names are needed to get paths this short: "_l" is as long as its cut, and "l"
    // is shorter than the three characters cut for "Gruvs_ls".
    scoped_cwd here(dir_);
    std::filesystem::copy_file("m_l", "_l");
    std::filesystem::copy_file("m_l", "l");
    recording_reporter rec;
    EXPECT_FALSE(dec("_l", "Gruvs_l", l_512));
    EXPECT_FALSE(dec("l", "Gruvs_ls", l_512));
    EXPECT_EQ(rec.messages().size(), 2u);
  }
}

TEST_F(BlockRefusals, FailedPoolDrawLeavesNoCipherFile) {
  put(path("p"), seeded_bytes(100, 1));
  put(path("p_lb"), bytes{'o', 'l', 'd'});
  // The Gruvs_lb pad for 100 file bytes needs 960 - 100 - 8 = 852 pool bytes, so the draw fails at
  // once, early on, or well into the padding.
  for (std::int64_t after : {0, 10, 500}) {
    seeded_tap tap(1);
    tap.fail_after = after;
    EXPECT_FALSE(enc(path("p"), "Gruvs_lb", lb_lock, tap)) << after;
    EXPECT_FALSE(enc(path("p"), "aes", aes_t, tap)) << after;
  }
  // The older file can survive only if the output name is not touched before the encipherment has
  // succeeded.
  EXPECT_EQ(get(path("p_lb")), (bytes{'o', 'l', 'd'})) << "an older file is kept";
  EXPECT_EQ(listing(), (std::vector<std::string>{"p", "p_lb"}));
}

using BlockDamage = block_files;

TEST_F(BlockDamage, WrongParametersFailGruvsButNotAes) {
  const bytes data = seeded_bytes(2000, 6);
  put(path("w"), data);
  seeded_tap tap(2);
  ASSERT_TRUE(enc(path("w"), "Gruvs_lc", lb_lock, tap));
  std::filesystem::remove(path("w"));
  // Each triple changes one value of the right 4, 3, 480: first the half length, then the depth,
  // then the rounds.
  for (cipher_triple wrong : {cipher_triple{4, 3, 512}, cipher_triple{4, 2, 480},
                              cipher_triple{5, 3, 480}}) {
    recording_reporter rec;
    EXPECT_FALSE(dec(path("w_lc"), "Gruvs_lc", wrong));
    ASSERT_EQ(rec.messages().size(), 1u);
    EXPECT_EQ(rec.messages()[0], "Could not decipher file");
    EXPECT_FALSE(exists(path("w")));
  }
  {
    recording_reporter rec;
    EXPECT_FALSE(dec(path("w_lc"), "Gruvs_l3", lb_lock)) << "another name";
    EXPECT_FALSE(exists(path("w")));
  }
  ASSERT_TRUE(enc(path("w_lc"), "aes", aes_t, tap));  // any file will do
  const bytes ciph = get(path("w_lc"));
  std::filesystem::remove(path("w_lc"));
  // "aes" does not use the triple, so even zero or negative values restore the file. From the
  // second pass on, the output already exists and is replaced.
  for (cipher_triple any : {cipher_triple{0, 1, 16}, cipher_triple{4, 3, 480},
                            cipher_triple{0, 0, 0}, cipher_triple{99, -4, 7}}) {
    ASSERT_TRUE(dec(path("w_lc_ae"), "aes", any));
    EXPECT_EQ(get(path("w_lc")), ciph);
  }
}

TEST_F(BlockDamage, TruncatedBodyLeavesNoOutputAndKeepsAnOlderFile) {
  const bytes data = seeded_bytes(3 * 960 + 7, 6);
  put(path("t"), data);
  seeded_tap tap(2);
  ASSERT_TRUE(enc(path("t"), "Gruvs_lb", lb_lock, tap));
  ASSERT_TRUE(enc(path("t"), "aes", aes_t, tap));
  // Both cipher files are made by now, so the plain file can be exchanged for a marker that shows
  // whether a failed run touched it.
  put(path("t"), bytes{'o', 'l', 'd'});
  for (const char* marker : {"_lb", "_ae"}) {
    const std::string name = std::string(marker) == "_lb" ? "Gruvs_lb" : "aes";
    const cipher_triple t = name == "aes" ? aes_t : lb_lock;
    const bytes body = get(path("t") + marker);
    // The cuts lose one byte, lose 960 bytes, keep only the first 960, or keep 5, which is less
    // than one block of either cipher. The first three leave the size text whole, so the loss must
    // be noticed from the length.
    for (std::size_t keep : {body.size() - 1, body.size() - 960, std::size_t(960), std::size_t(5)}) {
      SCOPED_TRACE(name + " keep " + std::to_string(keep));
      put(path("cut") + marker, bytes(body.begin(), body.begin() + std::ptrdiff_t(keep)));
      recording_reporter rec;
      EXPECT_FALSE(dec(path("cut") + marker, name, t));
      EXPECT_FALSE(exists(path("cut")));
      ASSERT_EQ(rec.messages().size(), 1u);
      // Only the first 23 characters, the length of this text, are compared, so the message may go
      // on after them.
      EXPECT_EQ(rec.messages()[0].substr(0, 23), "Could not decipher file");
      // An older plain file of the output name stays as it was.
      EXPECT_FALSE(dec2(0, path("cut") + marker, path("t"), name, t));
      EXPECT_EQ(get(path("t")), (bytes{'o', 'l', 'd'}));
    }
  }
  // The whole body still replaces the older file.
  ASSERT_TRUE(dec(path("t_ae"), "aes", aes_t));
  EXPECT_EQ(get(path("t")), data);
}

TEST_F(BlockDamage, ImpossibleSizeTextIsRefused) {
  // Bodies made with the AES library whose size text no body can meet.
  for (const char* text : {"si3:-5 ", "si3:99 ", "si3:9223372036854775807", "si3: ", "si4:10 "}) {
    SCOPED_TRACE(text);
    // 64 bytes leave room for at most 14 file bytes after the 50-byte minimum. The texts try a
    // negative size, one too large for the body, the largest 64-bit value, to which 50 cannot be
    // added without overflow, a missing number and a wrong prefix.
    bytes stream(64, 0);
    std::memcpy(stream.data(), text, std::strlen(text));
    put(path("x_ae"), aes_cbc_encrypt(stream));
    recording_reporter rec;
    EXPECT_FALSE(dec(path("x_ae"), "aes", aes_t));
    EXPECT_FALSE(exists(path("x")));
    EXPECT_EQ(rec.messages().size(), 1u);
  }
  // The same construction with a possible size is accepted: 14 bytes, 4 blocks.
  bytes stream(64, 0);
  std::memcpy(stream.data(), "si3:14 ", 7);
  // 14 + 50 is exactly 64, so the pad is 50 bytes and the file data fills positions 50 to 63.
  for (int i = 0; i < 14; ++i) stream[50 + i] = std::uint8_t('a' + i);
  put(path("x_ae"), aes_cbc_encrypt(stream));
  ASSERT_TRUE(dec(path("x_ae"), "aes", aes_t));
  EXPECT_EQ(get(path("x")), bytes(stream.begin() + 50, stream.end()));
}

TEST_F(BlockDamage, OffsetPastTheEnd) {
  seeded_tap tap(2);
  put(path("s"), seeded_bytes(10, 1));
  ASSERT_TRUE(enc(path("s"), "aes", aes_t, tap));
  recording_reporter rec;
  // The body is 64 bytes long. Offset 1000 lies beyond it; 17 lies inside but starts in the middle
  // of a block and leaves 47 bytes, not a whole number of blocks.
  EXPECT_FALSE(dec2(1000, path("s_ae"), path("o"), "aes", aes_t));
  EXPECT_FALSE(dec2(17, path("s_ae"), path("o"), "aes", aes_t));
  EXPECT_FALSE(exists(path("o")));
  EXPECT_EQ(rec.messages().size(), 2u);
}

using BlockProgress = block_files;

TEST_F(BlockProgress, GaugeMovesOnlyWhenAskedAndAtMostAHundredTimes) {
  seeded_tap tap(1);
  const std::string p = path("g");
  put(p, seeded_bytes(16 * 300, 1));  // 304 aes blocks
  {
    recording_reporter rec;
    ASSERT_TRUE(enc(p, "aes", aes_t, tap, 1, true));
    ASSERT_EQ(rec.gauges.size(), 1u);
    const auto& g = *rec.gauges[0];
    EXPECT_EQ(g.title, "Enciphering Progress");
    EXPECT_EQ(g.message, "Computer is working hard :-)");
    EXPECT_EQ(g.maximum, 100);
    ASSERT_FALSE(g.values.empty());
    // There are far more blocks than gauge steps, so a value may be sent only when the percentage
    // rises; the checks below require strict growth and an end at 100.
    EXPECT_LE(g.values.size(), 100u);
    for (std::size_t i = 1; i < g.values.size(); ++i) EXPECT_GT(g.values[i], g.values[i - 1]);
    EXPECT_EQ(g.values.back(), 100);
    EXPECT_TRUE(rec.messages().empty());
  }
  {
    recording_reporter rec;
    ASSERT_TRUE(dec(p + "_ae", "aes", aes_t, 1, false));
    ASSERT_EQ(rec.gauges.size(), 1u) << "the dialog exists even without updates";
    EXPECT_EQ(rec.gauges[0]->title, "Deciphering Progress");
    EXPECT_TRUE(rec.gauges[0]->values.empty());
  }
  // 3 + 50 bytes round up to 64 under "aes", and to a single block under "Gruvs_l" in the last
  // case.
  put(p, bytes(3, 1));
  {
    // Four blocks: before blocks 1, 2 and 3.
    recording_reporter rec;
    ASSERT_TRUE(enc(p, "aes", aes_t, tap, 1, true));
    EXPECT_EQ(length(p + "_ae"), 64);
    ASSERT_EQ(rec.gauges.size(), 1u);
    // Three moves for four blocks, each a whole-number percentage: 100 / 3 = 33, 200 / 3 = 66, 300
    // / 3 = 100.
    EXPECT_EQ(rec.gauges[0]->values, (std::vector<int>{33, 66, 100}));
  }
  {
    // One block: nothing to show.
    recording_reporter rec;
    ASSERT_TRUE(enc(p, "Gruvs_l", l_512, tap, 1, true));
    EXPECT_EQ(length(p + "_l"), 1024);
    ASSERT_EQ(rec.gauges.size(), 1u);
    EXPECT_TRUE(rec.gauges[0]->values.empty());
  }
}

}  // namespace
