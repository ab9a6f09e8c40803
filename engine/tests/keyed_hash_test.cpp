// Keyed file hashes: HMAC against OpenSSL's libcrypto, Skein-MAC against its
// known answers, JHMAC and the Gruvs keyed block hashes against their plain
// in-memory forms; key forms, offsets, and failures that must not pass as a
// MAC.
#include <cstdlib>

#include "engine/file_hash.h"
#include "engine/keyed_hash.h"
#include "file_in.h"
#include "gruvs_block.h"
#include "gruvs_reference.h"
#include "primitives/jh.h"
#include "primitives/skein.h"

#if QK_HAVE_OPENSSL
#include <openssl/evp.h>
#include <openssl/hmac.h>
#endif

namespace {

using namespace hash_test;

// Patterned bytes go into a file, get_lonu_mac makes a MAC of it under a key from make_key, and
// the result is held against a value made another way: by libcrypto, by known answers, by an
// in-memory reference, or by a second call with one input altered. The key takes part in two
// forms, the raw buffer and the developed copy that develop() makes, and some constructions read
// that buffer up to its capacity rather than its used bytes. The later tests give empty,
// unreadable or over-long input and look at the return value, the number left behind and what was
// reported.
const char* const all_mac_names[] = {
    "Gruvs_x2", "Gruvs_x5", "Gruvs_o2", "Gruvs_o5", "Gruvs_l", "Gruvs_lx", "Gruvs_lx3",
    "Gruvs_lc", "Gruvs_ld", "Gruvs_lb", "Gruvs_c",  "Gruvs_d", "Gruvs_b",  "Yeffg_7_1",
    "Gruvs_3",  "sha2",     "sha4",     "JH",       "skein",   "not a name"};

// The developed key: a copy into a fresh 8-byte number, its used bytes
// developed by develop_ln2(2, 3, 4, 1).
void develop(longnumber& dev, longnumber& key) {
  dev.copy(key, false);
  // The used count has to be settled first, because the next line develops exactly dev.used bytes.
  dev.setsize(false);
  ASSERT_TRUE(develop_ln2(dev.buf, int(dev.used), 2, 3, 4, 1));
  // The bytes were rewritten directly in buf, so the size record is marked stale before setsize
  // runs again; otherwise a changed top byte could leave the count wrong.
  dev.counted = 0;
  dev.setsize(true);
}

// Takes capacity bytes, not used bytes. A 64-byte key in a 70-byte buffer gives 70 bytes here, the
// last six lying above the value.
bytes whole_buffer(const longnumber& x) { return bytes(x.buf, x.buf + x.capacity); }

// A 64-byte key held in a buffer of `capacity` bytes.
void make_key(longnumber& key, unsigned seed, std::uint32_t capacity = 64) {
  bytes k = pattern_bytes(64, seed);
  // The last byte is the most significant one. Keeping it nonzero makes the number use all 64
  // bytes, whatever the pattern ends with.
  k.back() |= 1;
  key.set_bytes(k.data(), 64);
  key.resize(capacity, false);
}

class KeyedHash : public folder_test {};

// The HMAC message is the binary digest of the file, 32 or 64 bytes, and not the file itself. The
// HMAC key is the developed copy up to its capacity.
TEST_F(KeyedHash, ShaMacsAreHmacOfTheFileDigestUnderTheDevelopedKeysWholeBuffer) {
#if !QK_HAVE_OPENSSL
  GTEST_SKIP() << "OpenSSL's libcrypto is not available";
#else
  for (std::uint32_t capacity : {4u, 64u, 70u, 80u}) {
    longnumber key(8);
    // A four-byte key is the case where the copy's buffer is larger than the key's: dev starts
    // with 8 bytes and keeps them, so HMAC gets 8 key bytes here and 64, 70 or 80 in the other
    // rounds.
    if (capacity == 4) {
      const bytes k = {1, 2, 3, 4};
      key.set_bytes(k.data(), 4);
    } else {
      make_key(key, capacity, capacity);
    }
    longnumber dev(8);
    develop(dev, key);
    EXPECT_EQ(dev.capacity, capacity < 8 ? 8u : capacity);
    const bytes hkey = whole_buffer(dev);
    for (std::size_t size : {std::size_t(1), std::size_t(1000), std::size_t(70000)}) {
      const bytes m = pattern_bytes(size, unsigned(size));
      const wxString p = file("m", m);
      for (int bits : {256, 512}) {
        const EVP_MD* md = bits == 256 ? EVP_sha256() : EVP_sha512();
        unsigned char digest[64], want[64];
        unsigned int dlen = 0, wlen = 0;
        EVP_Digest(m.data(), m.size(), digest, &dlen, md, nullptr);
        HMAC(md, hkey.data(), int(hkey.size()), digest, dlen, want, &wlen);
        longnumber mac(8);
        // The length argument 100 fits neither digest, yet 32 or 64 bytes are expected, so the
        // name alone decides the size of these MACs.
        ASSERT_TRUE(get_lonu_mac(mac, p, key, 100, bits == 256 ? "sha2" : "sha4", false, 0));
        EXPECT_EQ(digest_hex(mac, wlen), to_hex(want, wlen)) << capacity << " " << size;
      }
    }
  }
#endif
}

TEST_F(KeyedHash, SkeinMacEqualsThePublishedKnownAnswers) {
  int seen = 0;
  for (const auto& e : read_kat(QK_TEST_DATA "/published_digests.txt")) {
    if (e.at("Hash") != "Skein-1024-1024-MAC") continue;
    // Len counts bits, so 1024 means 128 bytes. Msg is cut to that length, which leaves an empty
    // message for a Len of zero even if Msg holds digits.
    const std::size_t len = std::stoul(e.at("Len")) / 8;
    bytes msg = from_hex(e.at("Msg"));
    msg.resize(len);
    const wxString p = file("kat", msg);
    longnumber key(8);
    set_number(key, from_hex(e.at("Key")));
    longnumber mac(8);
    ASSERT_TRUE(get_lonu_mac(mac, p, key, 64, "skein", false, 0)) << len;
    EXPECT_EQ(digest_hex(mac, 128), lower(e.at("MD"))) << "Len " << len * 8;
    ++seen;
  }
  // Without this count a data file with no matching entries would let the test pass without a
  // single comparison.
  EXPECT_EQ(seen, 4);
}

// Rebuilds JHMAC by hand. The outer block comes from the developed key and the inner block from
// the outer one, so they must be made in that order; the outer block is needed again at the end to
// codevelop the hash.
TEST_F(KeyedHash, JhMacIsJhOverTheInnerBlockAndTheFileThenCodeveloped) {
  longnumber key(8);
  make_key(key, 21, 72);
  longnumber dev(8);
  develop(dev, key);
  for (std::size_t size : {std::size_t(1), std::size_t(4000), std::size_t(1234567)}) {
    const bytes m = pattern_bytes(size, 22);
    const wxString p = file("m", m);
    // Only dev.used bytes go in, so the 72-byte capacity of the key has no part in the result.
    std::uint8_t* outer = develop_l_malloc(int(dev.used), dev.buf, 3, 64);
    std::uint8_t* inner = develop_l_malloc(64, outer, 3, 64);
    bytes joined(inner, inner + 64);
    joined.insert(joined.end(), m.begin(), m.end());
    std::uint8_t want[64];
    // jh_hash takes its length in bits: a one-byte file behind the 64-byte inner block is 65
    // bytes, or 520 bits.
    jh_hash(512, joined.data(), std::uint64_t(joined.size()) * 8, want);
    ASSERT_TRUE(codevelop_ln2(want, 64, outer, 64, 3, 3, 1));
    std::free(outer);
    std::free(inner);
    longnumber mac(8);
    ASSERT_TRUE(get_lonu_mac(mac, p, key, 64, "JH", false, 0));
    EXPECT_EQ(digest_hex(mac, 64), to_hex(want, 64)) << size;
  }
}

TEST_F(KeyedHash, GruvsMacsEqualTheKeyedInMemoryForm) {
  longnumber key(8);
  make_key(key, 31, 70);  // zero bytes above the value belong to the whole buffer
  longnumber dev(8);
  develop(dev, key);
  const bytes raw = whole_buffer(key);
  const bytes devb = whole_buffer(dev);
  const std::uint32_t L = 40;
  // With L = 40 the sizes are a lone byte, one exactly full block, one byte over, and 122 bytes,
  // which is three full blocks and two bytes.
  for (std::size_t size : {std::size_t(1), std::size_t(L), std::size_t(L + 1),
                           std::size_t(3 * L + 2)}) {
    const bytes m = pattern_bytes(size, 32 + unsigned(size));
    const wxString p = file("m", m);
    // The order of all_mac_names matters here: its first 13 entries match the reference's modes 2
    // to 14 by position, "Gruvs_x2" being 0 + 2 and "Gruvs_b" 12 + 2. A name inserted among them
    // would shift the modes after it.
    for (int i = 0; i < 13; ++i) {
      SCOPED_TRACE(std::string(all_mac_names[i]) + " size " + std::to_string(size));
      longnumber mac(8);
      ASSERT_TRUE(get_lonu_mac(mac, p, key, L, all_mac_names[i], false, 0));
      // The reference gets both key forms, the raw buffer and the developed one, each with the
      // bytes above its value.
      EXPECT_EQ(number_bytes(mac), ref::as_number(ref::block_hash(m, L, i + 2, &raw, &devb)));
      EXPECT_EQ(mac.capacity, mac.used + 4);
    }
  }
}

// A 20-byte file with L = 32 makes a single padded block, so there is nothing to chain. The MAC of
// the shorter name is then that block codeveloped with the raw key, while its "l" partner must
// give something else.
TEST_F(KeyedHash, OneBlockChainNamesTakeThePaddedKeyedBlock) {
  longnumber key(8);
  make_key(key, 41);
  const std::uint32_t L = 32;
  const bytes m = pattern_bytes(20, 42);
  const wxString p = file("m", m);
  std::uint32_t P = 0;
  bytes block = ref::cut(m, L, P)[0];
  const bytes raw = whole_buffer(key);
  ASSERT_TRUE(codevelop_ln2(block.data(), int(L), raw.data(), int(raw.size()), 2, 3, 1));
  const char* pairs[][2] = {{"Gruvs_c", "Gruvs_lc"}, {"Gruvs_d", "Gruvs_ld"}, {"Gruvs_b", "Gruvs_lb"}};
  for (const auto& pr : pairs) {
    longnumber a(8), b(8);
    ASSERT_TRUE(get_lonu_mac(a, p, key, L, pr[0], false, 0));
    ASSERT_TRUE(get_lonu_mac(b, p, key, L, pr[1], false, 0));
    EXPECT_EQ(number_bytes(a), ref::as_number(block)) << pr[0];
    EXPECT_NE(a.compare(b), 0) << pr[0];
  }
}

TEST_F(KeyedHash, ScrambledDigestsAreTheDigestEncodedUnderTheDevelopedKey) {
  longnumber key(8);
  make_key(key, 51);
  const wxString p = file("m", pattern_bytes(700, 52));
  for (const char* name : {"Yeffg_7_1", "Gruvs_3"}) {
    longnumber want(8), dev(8);
    develop(dev, key);
    if (std::string(name) == "Yeffg_7_1")
      ASSERT_TRUE(hash_file_yeffg_7_1(want, p, 128, false, 0));
    else
      ASSERT_TRUE(hash_file_gruvs_3(want, p, 128, false, 0));
    // The key enters only here: an unkeyed 128-byte digest is encoded under the developed key,
    // with the hash's own name given as the cipher name.
    ASSERT_EQ(want.lonu_encode(dev, name), 1);
    want.setsize(true);
    longnumber mac(8);
    // A length of 999 must still give the MAC of the 128-byte digest, so the argument has no
    // effect for these two names.
    ASSERT_TRUE(get_lonu_mac(mac, p, key, 999, name, false, 0));
    EXPECT_EQ(mac.compare(want), 0) << name;
    // The record is current: an equal number built from the bytes compares equal.
    longnumber same(8);
    set_number(same, bytes(mac.buf, mac.buf + mac.used));
    EXPECT_EQ(mac.compare(same), 0) << name;
  }
}

// Skipping 77 of 300 bytes must give the same MAC as a separate file holding the other 223. The
// list includes "not a name", so an unknown name has to yield a keyed MAC too.
TEST_F(KeyedHash, EveryNameMacsATailAsItsOwnFileAndDependsOnTheKey) {
  longnumber key(8), other(8);
  make_key(key, 61);
  make_key(other, 62);
  const bytes m = pattern_bytes(300, 63);
  const std::int32_t k = 77;
  const wxString whole = file("whole", m);
  const wxString tail = file("tail", bytes(m.begin() + k, m.end()));
  for (const char* name : all_mac_names) {
    SCOPED_TRACE(name);
    longnumber a(8), b(8), c(8);
    ASSERT_TRUE(get_lonu_mac(a, whole, key, 64, name, false, k));
    ASSERT_TRUE(get_lonu_mac(b, tail, key, 64, name, false, 0));
    EXPECT_EQ(a.compare(b), 0);
    ASSERT_TRUE(get_lonu_mac(c, tail, other, 64, name, false, 0));
    EXPECT_NE(b.compare(c), 0);
  }
}

TEST_F(KeyedHash, TheKeysZeroTopBytesCountWhereTheWholeBufferIsUsed) {
  longnumber tight(8), roomy(8);
  make_key(tight, 71, 64);
  // Beyond the 128-byte HMAC-SHA-512 block: HMAC pads shorter keys with
  // zeros itself, so only a longer buffer can show the difference there.
  make_key(roomy, 71, 136);
  // compare goes by value, so both keys are equal numbers although one buffer has 72 more zero
  // bytes. Any difference in the MACs below therefore comes from the capacity.
  ASSERT_EQ(tight.compare(roomy), 0);
  const wxString p = file("m", pattern_bytes(150, 72));
  for (const char* name : {"Gruvs_lc", "Gruvs_b", "Gruvs_x2", "sha2", "sha4", "JH", "skein"}) {
    longnumber a(8), b(8);
    ASSERT_TRUE(get_lonu_mac(a, p, tight, 64, name, false, 0));
    ASSERT_TRUE(get_lonu_mac(b, p, roomy, 64, name, false, 0));
    const std::string n = name;
    // JH and Skein read the key by its used bytes and cannot tell the two buffers apart.
    if (n == "JH" || n == "skein")
      EXPECT_EQ(a.compare(b), 0) << name;
    else
      EXPECT_NE(a.compare(b), 0) << name;
  }
}

TEST_F(KeyedHash, TheKeyIsNotChanged) {
  longnumber key(8);
  make_key(key, 81, 70);
  // The snapshot covers the six bytes above the value as well, so a stray write there would also
  // be noticed.
  const bytes before = whole_buffer(key);
  const wxString p = file("m", pattern_bytes(90, 82));
  for (const char* name : all_mac_names) {
    longnumber mac(8);
    ASSERT_TRUE(get_lonu_mac(mac, p, key, 64, name, false, 0)) << name;
    EXPECT_EQ(whole_buffer(key), before) << name;
  }
}

TEST_F(KeyedHash, EmptyFilesGiveTheDummyExceptForSkein) {
  longnumber key(8);
  make_key(key, 91);
  const wxString empty = file("empty", bytes{});
  const wxString six = file("six", "abcdef");
  for (const char* name : all_mac_names) {
    longnumber mac(8);
    if (std::string(name) == "skein") {
      EXPECT_TRUE(get_lonu_mac(mac, empty, key, 64, name, false, 0));
      // The expected value is a Skein MAC over no data: the final step follows the keyed start
      // with no update between them.
      std::uint8_t want[128];
      skein_ctx ctx;
      skein_ctx_prepare(ctx, 1024);
      skein_mac_init(ctx, key.buf, key.used, 1024);
      skein_final(ctx, want);
      EXPECT_EQ(digest_hex(mac, 128), to_hex(want, 128));
      continue;
    }
    EXPECT_FALSE(get_lonu_mac(mac, empty, key, 64, name, false, 0)) << name;
    // A refused MAC still leaves a number in mac, a dummy of 107 bytes. Callers have to go by the
    // return value, since the number looks like any other.
    EXPECT_EQ(mac.used, 107u) << name;
    longnumber mac2(8);
    // An offset of 6 in a six-byte file leaves nothing to hash and counts as empty.
    EXPECT_FALSE(get_lonu_mac(mac2, six, key, 64, name, false, 6)) << name;
    EXPECT_EQ(mac2.used, 107u) << name;
  }
  // Skein on a file shorter than its offset fails, and says so whatever the flag.
  recording_reporter rec;
  longnumber mac(8);
  // One byte past the end is a failure for Skein, unlike an offset exactly at the end.
  EXPECT_FALSE(get_lonu_mac(mac, six, key, 64, "skein", false, 7));
  EXPECT_TRUE(rec.saw("error in skein mac"));
  EXPECT_FALSE(rec.saw(" reading file to sign failed"));
}

TEST_F(KeyedHash, WorkerFailuresAreFailures) {
  const wxString p = file("m", pattern_bytes(200, 101));
  // JHMAC cannot make its key blocks from a zero key.
  longnumber zero(8);
  std::uint8_t out[64];
  EXPECT_EQ(jhmac_file(zero, 512, path("m").c_str(), out, 0, 4000), 3);
  longnumber mac(8);
  // The value 42 is a marker: finding it again shows that a failing call left the caller's number
  // untouched.
  mac.set_int(42);
  EXPECT_FALSE(get_lonu_mac_jh(mac, zero, p, 512, false, 0));
  EXPECT_EQ(mac.low_u32(), 42u);
  // The same zero key gives 2 here and not 3, so the digest size is turned down before the key is
  // looked at.
  EXPECT_EQ(jhmac_file(zero, 384, path("m").c_str(), out, 0, 4000), 2);
  // Reads that fail inside the workers.
  fs::create_directory(dir_ / "folder");
  longnumber key(8);
  make_key(key, 102);
  std::uint8_t sout[128];
  // A folder exists but cannot be read as a file, which gives 2; the missing path below gives 1.
  EXPECT_EQ(skein_mac_file(path("folder").c_str(), sout, key.used, key.buf, 0, 4000), 2);
  EXPECT_EQ(jhmac_file(key, 512, path("folder").c_str(), out, 0, 4000), 2);
  EXPECT_EQ(skein_mac_file(path("none").c_str(), sout, key.used, key.buf, 0, 4000), 1);
  // A key too short to develop, and blocks too short for the one-way steps.
  longnumber tiny(8);
  tiny.set_int(7);
  EXPECT_FALSE(get_lonu_mac(mac, p, tiny, 64, "sha4", false, 0));
  EXPECT_FALSE(get_lonu_mac(mac, p, key, 1, "Gruvs_lc", false, 0));
  EXPECT_FALSE(get_lonu_mac(mac, p, key, 1, "Gruvs_c", false, 0));
  EXPECT_EQ(mac.low_u32(), 42u);
}

TEST_F(KeyedHash, AShortReadGivesNoMac) {
  longnumber key(8), dev(8);
  make_key(key, 111);
  develop(dev, key);
  const wxString p = file("m", pattern_bytes(100, 112));
  // The request only points at these keys, and they point into the buffers of key and dev, so all
  // three must stay alive and unresized during the run. The raw key serves as first, the developed
  // one as last.
  eng::block_hash_keys keys;
  keys.first = key.buf;
  keys.first_len = key.capacity;
  keys.last = dev.buf;
  keys.last_len = dev.capacity;
  // The file has 100 bytes, two full blocks of 50. Claiming 101 asks for one byte of a third
  // block, 180 for most of a fourth, and 1000 for twenty blocks; each must fail instead of hashing
  // what was there.
  for (std::int64_t claimed : {std::int64_t(101), std::int64_t(180), std::int64_t(1000)}) {
    eng::file_in in(p);
    eng::block_hash_request rq;
    rq.L = 50;
    rq.name = "Gruvs_b";
    rq.keys = &keys;
    rq.known_length = claimed;
    longnumber mac(8);
    mac.set_int(42);
    EXPECT_FALSE(eng::run_block_hash(mac, in, rq)) << claimed;
    EXPECT_EQ(mac.low_u32(), 42u);
  }
}

TEST_F(KeyedHash, OverLongPathsAreRefusedForTheStandardNames) {
  fs::path deep = dir_;
  while (deep.string().size() < 700) deep /= std::string(60, 'k');
  fs::create_directories(deep);
  // The folders reach at least 700 characters and the file name adds 121 with its separator, while
  // each single component stays short enough for the file system.
  const std::string long_path = (deep / std::string(120, 'f')).string();
  write_file(long_path, pattern_bytes(50, 121));
  const wxString p = wxString::FromUTF8(long_path);
  longnumber key(8);
  make_key(key, 122);
  recording_reporter rec;
  for (const char* name : {"sha2", "sha4", "JH", "skein"}) {
    longnumber mac(8);
    EXPECT_FALSE(get_lonu_mac(mac, p, key, 64, name, true, 0)) << name;
  }
  // Shows that the conversion to wxString lost nothing, so the refusals above are due to the
  // length and not to a damaged path.
  EXPECT_EQ(p.utf8_string(), long_path);
  int alerts = 0;
  for (const auto& t : rec.shown_texts())
    alerts += t == "Alert! Filename excessively long\n truncating!\nmust check for malicious attack!";
  EXPECT_EQ(alerts, 3);  // "skein" runs with reporting off and says only that it failed
  EXPECT_TRUE(rec.saw("error in skein mac"));
  longnumber mac(8);
  // The same path works for a block hash name, so the limit belongs to the four standard names.
  EXPECT_TRUE(get_lonu_mac(mac, p, key, 64, "Gruvs_lb", false, 0));
}

TEST_F(KeyedHash, NothingReachesTheReporterFromAWorkerThread) {
  longnumber key(8);
  make_key(key, 131);
  const wxString p = file("m", pattern_bytes(300, 132));
  const wxString empty = file("empty", bytes{});
  const wxString missing = wpath("none");
  recording_reporter rec;
  // Results are ignored on purpose: success, an empty file, a missing file and an offset past the
  // end each run with reporting on, and the only question is whether anything reached the
  // reporter.
  on_worker([&] {
    for (const char* name : all_mac_names) {
      longnumber mac(8);
      get_lonu_mac(mac, p, key, 64, name, true, 0);
      get_lonu_mac(mac, empty, key, 64, name, true, 0);
      get_lonu_mac(mac, missing, key, 64, name, true, 0);
      get_lonu_mac(mac, p, key, 64, name, true, 400);  // "error in skein mac" is always shown
    }
  });
  EXPECT_TRUE(rec.calls().empty());
}

}  // namespace
