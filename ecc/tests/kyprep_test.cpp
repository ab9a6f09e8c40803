// Passphrase stretching: key lengths, determinism, the conversions, the
// salt, the rounds, the long-block variant, a step-by-step reference with
// GMP's curve arithmetic, and frozen keys.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "domain_util.h"
#include "domlist_test_util.h"
#include "ecc/kyprep.h"
#include "primitives/gruvs_develop.h"

using namespace dl_test;

namespace {

// Turning both sides of a comparison into hex text lets a failed check print the two keys, which
// compare() alone would not.
std::string hex_key(longnumber& k) {
  wxString h;
  k.to_hex(h, false);
  return std::string(h.mb_str());
}

void set_salt(longnumber& salt, const char* hex) { salt.from_hex(hex); }

const char* const kSalt = "5a1e7c0de5a1e7c0de5a1e7c0de5a1e7c0de0123456789abcdef0011223344556677";

// The bytes of a number's value, least significant first.
std::vector<std::uint8_t> value_bytes(longnumber& x) {
  x.setsize(true);
  return std::vector<std::uint8_t>(x.buf, x.buf + x.used);
}

}  // namespace

TEST(Kyprep, KeyLengthsOutsideFiveToTwoThousandAreRefused) {
  ell_domain d;
  dom_stretch253(d);
  longnumber salt;
  set_salt(salt, kSalt);
  // The cases sit on both sides of each limit, 4 and 5, then 2000 and 2001. Zero and a negative
  // length are refused too, so the length has to be checked as a signed number.
  const struct {
    int len;
    int result;
  } cases[] = {{4, 0}, {2001, 0}, {5, 1}, {2000, 1}, {0, 0}, {-3, 0}};
  for (const auto& c : cases) {
    // The recorder lives for one case only, so a message from an earlier length cannot satisfy the
    // check of a later one.
    recording_reporter r;
    longnumber out(8, true);
    EXPECT_EQ(kyprep(out, "passphrase", &salt, &d, 1, c.len, 0), c.result) << c.len;
    const bool fatal = r.saw("Fatal error!\nkeylength > 2000 bytes or <5 byte is crazy\n aborting!");
    EXPECT_EQ(fatal, c.result == 0) << c.len;
    if (c.result == 1) {
      out.setsize(true);
      EXPECT_LE(out.used, std::uint32_t(c.len));
      // The subtraction is unsigned but cannot wrap, because only accepted lengths, at least 5,
      // reach this branch.
      EXPECT_GE(out.used, std::uint32_t(c.len) - 2);  // at most a few zero top bytes
    } else {
      // The refused call leaves the passphrase bytes joined with the salt.
      longnumber joined(8);
      joined.set_utf8("passphrase");
      longnumber s(8);
      set_salt(s, kSalt);
      // The salt moves up past the passphrase and one zero byte, so the addition below acts as a
      // concatenation. "passphrase" fills bytes 0 to 9, byte 10 stays zero and the salt starts at
      // byte 11.
      s.shift_bytes(int(joined.used) + 1);
      joined.addnum(s);
      EXPECT_EQ(out.compare(joined), 0);
    }
  }
}

TEST(Kyprep, SameInputsSameKeyAndEachRoundChangesIt) {
  ell_domain d;
  dom_stretch253(d);
  longnumber salt;
  set_salt(salt, kSalt);
  longnumber a(8, true), b(8, true), c(8, true);
  // a and b get identical arguments and c one more round. The calls after them change one input
  // each against a, so a difference can only come from that input.
  ASSERT_EQ(kyprep(a, "correct horse", &salt, &d, 3, 64, 0), 1);
  ASSERT_EQ(kyprep(b, "correct horse", &salt, &d, 3, 64, 0), 1);
  ASSERT_EQ(kyprep(c, "correct horse", &salt, &d, 4, 64, 0), 1);
  EXPECT_EQ(a.compare(b), 0);
  EXPECT_NE(a.compare(c), 0);
  // Another salt, another passphrase, another domain.
  longnumber s2;
  set_salt(s2, "01");
  longnumber e(8, true), f(8, true), g(8, true);
  kyprep(e, "correct horse", &s2, &d, 3, 64, 0);
  kyprep(f, "correct horsf", &salt, &d, 3, 64, 0);
  // A default-constructed domain already holds the 256-bit Brainpool curve, so it needs no loading
  // call.
  ell_domain p256;
  kyprep(g, "correct horse", &salt, &p256, 3, 64, 0);
  EXPECT_NE(a.compare(e), 0);
  EXPECT_NE(a.compare(f), 0);
  EXPECT_NE(a.compare(g), 0);
}

TEST(Kyprep, LegacyConversionMattersOnlyBeyondAscii) {
  ell_domain d;
  dom_stretch253(d);
  longnumber salt;
  set_salt(salt, kSalt);
  longnumber u(8, true), l(8, true);
  kyprep(u, "plain ascii 123", &salt, &d, 1, 64, 0);
  kyprep(l, "plain ascii 123", &salt, &d, 1, 64, 1);
  EXPECT_EQ(u.compare(l), 0);
  // The accented letter is one character but two bytes in UTF-8. The last argument of kyprep
  // selects the conversion, and only text like this makes the two settings feed different bytes
  // into the derivation.
  const wxString accented = wxString::FromUTF8("caf\xc3\xa9");
  kyprep(u, accented, &salt, &d, 1, 64, 0);
  kyprep(l, accented, &salt, &d, 1, 64, 1);
  EXPECT_NE(u.compare(l), 0);
}

TEST(Kyprep, NoSaltAndNoRoundsGivesThePassphraseBytes) {
  longnumber out(8, true);
  // With neither salt nor rounds the requested length has no effect: 64 is asked for and the three
  // bytes of "abc" come back. The null domain is accepted because no round needs a curve.
  EXPECT_EQ(kyprep(out, "abc", nullptr, nullptr, 0, 64, 0), 1);
  longnumber want(8);
  want.set_utf8("abc");
  EXPECT_EQ(out.compare(want), 0);
}

TEST(Kyprep, RoundsZeroWithSaltStillDevelops) {
  longnumber salt;
  set_salt(salt, kSalt);
  longnumber out(8, true);
  ASSERT_EQ(kyprep(out, "abc", &salt, nullptr, 0, 64, 0), 1);
  out.setsize(true);
  // The joined input is only 3 + 1 + 34 = 38 bytes, so 60 or more shows that it was expanded. The
  // bound stays below 64 because zero bytes at the top of the key are not counted.
  EXPECT_GE(out.used, 60u);
  // Not the joined bytes, and not what one round on a curve gives.
  ell_domain d;
  dom_stretch253(d);
  longnumber zero_rounds(8, true), one(8, true);
  kyprep(zero_rounds, "abc", &salt, &d, 0, 64, 0);
  kyprep(one, "abc", &salt, &d, 1, 64, 0);
  EXPECT_EQ(out.compare(zero_rounds), 0);  // rounds 0: the domain is not used
  EXPECT_NE(out.compare(one), 0);
}

TEST(Kyprep, ThePlaceholderTextIsStretchedLikeAnyOther) {
  ell_domain d;
  dom_stretch253(d);
  longnumber salt;
  set_salt(salt, kSalt);
  longnumber out(8, true);
  // Compared with the raw bytes below, this shows that no passphrase text is passed through
  // unchanged once a salt or a round is given.
  ASSERT_EQ(kyprep(out, "morrows", &salt, &d, 2, 64, 0), 1);
  longnumber bytes(8);
  bytes.set_utf8("morrows");
  EXPECT_NE(out.compare(bytes), 0);
  out.setsize(true);
  EXPECT_GE(out.used, 60u);
  // Without a salt but with rounds, it is stretched too.
  longnumber nosalt(8, true);
  ASSERT_EQ(kyprep(nosalt, "morrows", nullptr, &d, 1, 64, 0), 1);
  EXPECT_NE(nosalt.compare(bytes), 0);
}

TEST(Kyprep, ProgressAdvancesOncePerRound) {
  ell_domain d;
  dom_stretch253(d);
  longnumber salt;
  set_salt(salt, kSalt);
  // The recorder has to exist before the call, since the progress gauge is created while kyprep
  // runs.
  recording_reporter r;
  longnumber out(8, true);
  kyprep(out, "pw", &salt, &d, 4, 32, 0);
  ASSERT_EQ(r.gauges.size(), 1u);
  const progress_record& p = *r.gauges[0];
  EXPECT_EQ(p.title, "stretching");
  EXPECT_EQ(p.message, "elliptic curve stretching in progress\nplease wait!");
  EXPECT_EQ(p.maximum, 4);
  // The first value is 1 and the last equals the maximum, so the gauge ends full and no starting
  // zero is reported.
  EXPECT_EQ(p.values, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_TRUE(p.closed);
  EXPECT_TRUE(r.log.empty());
}

// The steps of the derivation with GMP's curve arithmetic in place of
// ell_mult: the joining of the salt, the two developments, the point bytes
// fed back (y, a zero byte, x) and the salt absorbed again.
TEST(Kyprep, MatchesAStepByStepReference) {
  ell_domain d;
  dom_stretch253(d);
  const ref_curve c = ref_of(d);
  ref_point G = ref_of(d.G, c);
  longnumber salt;
  set_salt(salt, kSalt);
  const int K = 48, rounds = 3;

  longnumber pass(8);
  pass.set_utf8("reference pass");
  // The message is laid out by hand as passphrase, zero byte, salt, lowest byte first: 14 + 1 + 34
  // = 49 bytes here. This is the order that the shift and addition in the refusal test also
  // produce.
  std::vector<std::uint8_t> m = value_bytes(pass);
  m.push_back(0);
  for (std::uint8_t b : value_bytes(salt)) m.push_back(b);
  std::uint8_t* dev = develop_o_malloc(int(m.size()), m.data(), 2, 5, K, 2);
  ASSERT_NE(dev, nullptr);
  longnumber W(K + 2);
  std::memcpy(W.buf, dev, K);
  std::free(dev);
  // The bytes were copied straight into buf, so the size recorded in W is stale and must be
  // counted again before W is read as a number.
  W.counted = 0;
  W.setsize(true);
  for (int i = 0; i < rounds; ++i) {
    mpz_holder w(W), q(d.q);
    // W is wider than q after a round, because it holds both coordinates. Reducing it does not
    // change the point, as G has order q. Each round multiplies the same G, and only the scalar
    // carries over.
    mpz_mod(w, w, q);
    const ref_point P = ref_mult(G, w, c);
    longnumber x(8), y(8);
    set_mpz(x, P.x);
    set_mpz(y, P.y);
    // value_bytes drops zero bytes at the top, so the separator follows the real length of y and
    // not a fixed width. With y = 5 and x = 7 the bytes are 05 00 07, and the next scalar is
    // 0x070005.
    std::vector<std::uint8_t> b = value_bytes(y);
    b.push_back(0);
    for (std::uint8_t v : value_bytes(x)) b.push_back(v);
    W.set_bytes(b.data(), std::int32_t(b.size()));
  }
  W.lonu_absorb(2, &salt, K, 0, 0);
  // The resize gives buf room for the K key bytes copied back below, and the recount must come
  // before W.used is passed as the input length.
  W.resize(K + 2, false);
  W.setsize(true);
  dev = develop_o_malloc(int(W.used), W.buf, 2, 5, K, 2);
  ASSERT_NE(dev, nullptr);
  std::memcpy(W.buf, dev, K);
  std::free(dev);
  W.counted = 0;
  W.setsize(true);

  longnumber out(8, true);
  ASSERT_EQ(kyprep(out, "reference pass", &salt, &d, rounds, K, 0), 1);
  EXPECT_EQ(hex_key(out), hex_key(W));
}

TEST(KeyprepLong, SmallBlocksAreRaisedToTheKeyLength) {
  ell_domain d;
  dom_stretch1024(d);
  longnumber salt;
  set_salt(salt, kSalt);
  const char* warning = "Warning, hugeblock smaller than keylength\nadjusting to keylength!";
  longnumber below(8, true), equal(8, true), above(8, true);
  {
    recording_reporter r;
    ASSERT_EQ(keyprep_long(below, "cap", &salt, &d, 1, 200, 150), 1);
    EXPECT_TRUE(r.saw(warning));
  }
  {
    recording_reporter r;
    // The warning also appears when the block equals the key length, so the boundary lies between
    // 200 and 201.
    ASSERT_EQ(keyprep_long(equal, "cap", &salt, &d, 1, 200, 200), 1);
    EXPECT_TRUE(r.saw(warning));
  }
  {
    recording_reporter r;
    ASSERT_EQ(keyprep_long(above, "cap", &salt, &d, 1, 200, 201), 1);
    EXPECT_FALSE(r.saw(warning));
  }
  // A block of 150 is raised to 200 and gives the same key as asking for 200, while a single byte
  // more gives another key.
  EXPECT_EQ(below.compare(equal), 0);
  EXPECT_NE(equal.compare(above), 0);
}

TEST(KeyprepLong, DiffersFromKyprepAndDependsOnTheBlock) {
  ell_domain d;
  dom_stretch1024(d);
  longnumber salt;
  set_salt(salt, kSalt);
  longnumber plain(8, true), a(8, true), b(8, true), a2(8, true);
  kyprep(plain, "cap password", &salt, &d, 2, 512, 0);
  // Only the block length differs between a and b, and a2 repeats a to show that the large block
  // adds nothing random.
  keyprep_long(a, "cap password", &salt, &d, 2, 512, 5000);
  keyprep_long(a2, "cap password", &salt, &d, 2, 512, 5000);
  keyprep_long(b, "cap password", &salt, &d, 2, 512, 6000);
  EXPECT_NE(plain.compare(a), 0);
  EXPECT_EQ(a.compare(a2), 0);
  EXPECT_NE(a.compare(b), 0);
  // Without rounds no block is developed: the same key as kyprep.
  longnumber k0(8, true), l0(8, true);
  kyprep(k0, "cap password", &salt, &d, 0, 512, 0);
  keyprep_long(l0, "cap password", &salt, &d, 0, 512, 5000);
  EXPECT_EQ(k0.compare(l0), 0);
}

// Every key derived from a passphrase depends on these bytes: the login key,
// export keys, password-cipher keys and cap keys.
TEST(Kyprep, FrozenKeys) {
  for (const auto& s : read_sections(data_file("kyprep_golden.txt"))) {
    ell_domain d;
    set_builtin(d, s.v.at("domain"));
    longnumber salt;
    set_salt(salt, s.v.at("salt").c_str());
    const wxString pass = wxString::FromUTF8(s.v.at("passphrase").c_str());
    const int rounds = std::atoi(s.v.at("rounds").c_str());
    const int len = std::atoi(s.v.at("key_len").c_str());
    longnumber out(8, true);
    // A section with a block length goes through keyprep_long, which takes no conversion flag, so
    // "legacy" is read only in the other branch. A missing field makes at() throw and fails the
    // test.
    if (s.v.count("block")) {
      ASSERT_EQ(keyprep_long(out, pass, &salt, &d, rounds, len, std::atoi(s.v.at("block").c_str())),
                1);
    } else {
      ASSERT_EQ(kyprep(out, pass, &salt, &d, rounds, len, std::uint8_t(std::atoi(s.v.at("legacy").c_str()))),
                1);
    }
    // The comparison is on text, so the stored keys must use the same letter case and leading
    // digits that to_hex writes.
    EXPECT_EQ(hex_key(out), s.v.at("key")) << s.title;
  }
}
