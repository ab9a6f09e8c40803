// Signing and verification of files: the sign-then-verify table over the
// domains, hash names and both kinds of ephemeral key, tampering, the
// quirks of the hash-name table, deterministic keys, the draw of random
// keys, failure paths and the quiet mode of verification.
#include <cmath>
#include <map>

#include "ecdsa_internal.h"
#include "ecdsa_test_util.h"

using namespace ecdsa_test;

namespace {

const char* const kAllHashes[] = {"Yeffg_7_1", "sha2",     "sha4",     "JH",       "Gruvs_3",
                                  "Gruvs_4",   "Gruvs_5",  "Gruvs_x2", "Gruvs_o2", "Gruvs_x5",
                                  "Gruvs_o5",  "Gruvs_l",  "Gruvs_lx", "Gruvs_lx3", "Gruvs_lc",
                                  "Gruvs_ld",  "Gruvs_lb", "Gruvs_b",  "Gruvs_c",  "Gruvs_d",
                                  "skein"};

const wxString kShortDigest =
    "Hash size is smaller than domain size.\nQuestionable practice!\n\nPlease consider "
    "discarding this signature\nand redo with larger hash";
const wxString kHashFailed = " hash calculation failed";
const wxString kUnknownSign = "unknown hash,\n using Yeffg_7_1 instead";
const wxString kUnknownVerify = "Unknown Hash specifier\naborting verification!";
const wxString kInsecure =
    "Warning: Signature employs insecure Hash algorithm.\nWill prove anyways...";
const wxString kNoThread = "Can't create the thread!";

struct sig {
  longnumber r, s;
};

// The table: every hash name, both kinds of k, on one domain.
class SignVerifyTable : public ecdsa_case, public ::testing::WithParamInterface<const char*> {};

TEST_P(SignVerifyTable, ValidVerifiesTamperedDoesNot) {
  const std::string dname = GetParam();
  ell_domain dom, other;
  set_domain(dom, dname);
  set_domain(other, dname == kDomP256r1Name ? kDomStretch253Name : kDomP256r1Name);
  key_pair key, stranger, foreign;
  make_key(key, dom, 11);
  make_key(stranger, dom, 12);
  make_key(foreign, other, 13);
  const wxString file = make_file("doc.bin", 1000, 3);
  const std::string fpath = path("doc.bin");
  const bytes original = read_file(fpath);
  wxString word = "table word";

  for (const char* name : kAllHashes) {
    for (std::uint8_t det = 0; det < 2; ++det) {
      SCOPED_TRACE(std::string(name) + (det ? " deterministic" : " random"));
      wxString hname = name;
      sig g;
      ASSERT_EQ(ell_sign_file(file, dom, key.d, g.r, g.s, hname, 0, det, &word, *pool), 0);
      EXPECT_EQ(hname, name);
      EXPECT_TRUE(ell_verify_file(file, dom, key.Q, g.r, g.s, hname, 1));

      // One byte of the file changed, then restored.
      bytes changed = original;
      changed[417] ^= 0x20;
      write_file(fpath, changed);
      EXPECT_FALSE(ell_verify_file(file, dom, key.Q, g.r, g.s, hname, 1));
      write_file(fpath, original);

      // Another key, another domain.
      EXPECT_FALSE(ell_verify_file(file, dom, stranger.Q, g.r, g.s, hname, 1));
      EXPECT_FALSE(ell_verify_file(file, other, foreign.Q, g.r, g.s, hname, 1));

      // (0, 0), s = q and s + q.
      longnumber zero(8);
      EXPECT_FALSE(ell_verify_file(file, dom, key.Q, zero, zero, hname, 1));
      longnumber sq;
      sq.copy(const_cast<longnumber&>(dom.q), false);
      EXPECT_FALSE(ell_verify_file(file, dom, key.Q, g.r, sq, hname, 1));
      sq.addnum(g.s);
      EXPECT_FALSE(ell_verify_file(file, dom, key.Q, g.r, sq, hname, 1));
      // r off by one.
      longnumber r1;
      r1.copy(g.r, false);
      r1.increment();
      EXPECT_FALSE(ell_verify_file(file, dom, key.Q, r1, g.s, hname, 1));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Domains, SignVerifyTable,
                         ::testing::Values(kDomP256r1Name, kDomStretch253Name, kDomBrenic768Name),
                         [](const ::testing::TestParamInfo<const char*>& i) {
                           return std::string(i.param);
                         });

using Ecdsa = ecdsa_case;

// ---- The hash-name table ---------------------------------------------------------

TEST_F(Ecdsa, UnknownOrCaseChangedNameSignsAsYeffgAndVerifyRefusesIt) {
  ell_domain dom;
  key_pair key;
  make_key(key, dom, 21);
  const wxString file = make_file("doc.txt");
  for (const char* bad : {"SHA2", "gruvs_lc", "Skein", "md5", ""}) {
    SCOPED_TRACE(bad);
    log.clear();
    wxString hname = bad;
    sig g;
    ASSERT_EQ(ell_sign_file(file, dom, key.d, g.r, g.s, hname, 1, 0, nullptr, *pool), 0);
    EXPECT_EQ(hname, "Yeffg_7_1");
    EXPECT_TRUE(log.saw(kUnknownSign));
    EXPECT_TRUE(ell_verify_file(file, dom, key.Q, g.r, g.s, "Yeffg_7_1", 1));
    log.clear();
    EXPECT_FALSE(ell_verify_file(file, dom, key.Q, g.r, g.s, bad, 1));
    EXPECT_TRUE(log.saw(kUnknownVerify));
  }
}

TEST_F(Ecdsa, DigestLengthsFollowTheTable) {
  const wxString file = make_file("doc.bin", 3000, 9);
  const std::map<std::string, std::uint32_t> bytes_of = {
      {"Yeffg_7_1", 128}, {"sha2", 32},      {"sha4", 64},       {"JH", 64},
      {"Gruvs_3", 128},   {"Gruvs_4", 256},  {"Gruvs_5", 256},   {"Gruvs_x2", 256},
      {"Gruvs_o2", 256},  {"Gruvs_x5", 512}, {"Gruvs_lx3", 512}, {"Gruvs_b", 512},
      {"skein", 128}};
  for (const auto& [name, n] : bytes_of) {
    SCOPED_TRACE(name);
    longnumber h(8);
    ASSERT_EQ(ecdsa_internal::digest_by_name(h, file, name, true, false),
              ecdsa_internal::digest_status::ok);
    h.setsize(true);
    // A digest byte of zero at the top happens once in 256 files.
    EXPECT_GE(h.used, n - 1);
    EXPECT_LE(h.used, n);
    // The same bytes as the engine's routine by name.
    longnumber g(8);
    if (name == "Gruvs_4") {
      ASSERT_TRUE(hash_file_gruvs_4(g, file, n, false, 0));
    } else if (name == "Gruvs_5") {
      ASSERT_TRUE(hash_file_gruvs_5(g, file, n, false, 0));
    } else if (name == "sha2") {
      ASSERT_EQ(sha_hash_file(g, file, 256, false, 0), 1);
    } else if (name == "skein") {
      ASSERT_EQ(get_lonu_hash_skein(g, file, false, 0), 1);
    } else if (name == "JH") {
      ASSERT_EQ(jh_hash_file(g, file, 512, false, 0), 1);
    } else if (name == "sha4") {
      ASSERT_EQ(sha_hash_file(g, file, 512, false, 0), 1);
    } else {
      ASSERT_TRUE(get_lonu_hash(g, file, n, name, false, 0));
    }
    EXPECT_EQ(hex_of(h), hex_of(g));
  }
  longnumber h(8);
  EXPECT_EQ(ecdsa_internal::digest_by_name(h, file, "Gruvs_ls", true, true),
            ecdsa_internal::digest_status::unknown);
}

// The names a reader of signatures accepts without a warning are exactly
// the names the digest table hashes (case and blanks count).
TEST(EcdsaHashKnown, AgreesWithTheDigestTable) {
  const char* const served[] = {"Yeffg_7_1", "sha2",     "sha4",     "JH",       "Gruvs_3",
                                "Gruvs_4",   "Gruvs_5",  "Gruvs_x2", "Gruvs_o2", "Gruvs_x5",
                                "Gruvs_o5",  "Gruvs_l",  "Gruvs_lx", "Gruvs_lx3", "Gruvs_lc",
                                "Gruvs_ld",  "Gruvs_lb", "Gruvs_b",  "Gruvs_c",  "Gruvs_d",
                                "skein"};
  for (const char* name : served) EXPECT_TRUE(ecdsa_hash_known(name)) << name;
  for (const char* name : {"", "SHA2", "sha256", "jh", "Gruvs_ls", "Gruvs_lx3 ", "Yeffg_7",
                           "Skein", "md5"})
    EXPECT_FALSE(ecdsa_hash_known(name)) << name;
}

TEST_F(Ecdsa, GruvsLWarnsInVerifyAndStillGivesTheTrueVerdict) {
  ell_domain dom;
  key_pair key;
  make_key(key, dom, 22);
  const wxString file = make_file("doc.txt");
  wxString hname = "Gruvs_l";
  sig g;
  ASSERT_EQ(ell_sign_file(file, dom, key.d, g.r, g.s, hname, 0, 0, nullptr, *pool), 0);
  log.clear();
  EXPECT_TRUE(ell_verify_file(file, dom, key.Q, g.r, g.s, hname, 1));
  ASSERT_EQ(log.count(kInsecure), 1u);
  EXPECT_EQ(log.log.front().text, kInsecure);
  EXPECT_EQ(log.log.front().how, 't');
  EXPECT_EQ(log.log.front().seconds, 4);
}

// ---- The system's own conventions --------------------------------------------------

// r is the full x coordinate; on a domain whose p is far above q it is
// almost always at least q, and such signatures are made and verify.
TEST_F(Ecdsa, CofactorDomainSignsWithRAboveQAndVerifies) {
  ell_domain dom;
  set_toy_domain(dom);
  key_pair key;
  make_key(key, dom, 23);
  const wxString file = make_file("doc.txt");
  int above = 0;
  for (int i = 0; i < 6; ++i) {
    wxString hname = i % 2 ? "sha4" : "sha2";
    wxString word = wxString::Format("w%d", i);
    sig g;
    ASSERT_EQ(ell_sign_file(file, dom, key.d, g.r, g.s, hname, 0, i >= 3, &word, *pool), 0);
    if (g.r.compare(dom.q) >= 0) ++above;
    EXPECT_TRUE(ell_verify_file(file, dom, key.Q, g.r, g.s, hname, 1));
    // The reduced r is another signature, and it does not verify.
    longnumber rq;
    rq.copy(g.r, false);
    rq.lonumod(dom.q);
    if (rq.compare(g.r) != 0) {
      EXPECT_FALSE(ell_verify_file(file, dom, key.Q, rq, g.s, hname, 1));
    }
  }
  EXPECT_GE(above, 5);
}

// s = k^-1·(h + d·r) mod q with h the whole digest mod q and r unreduced,
// against GMP, for a fixed k (the departures show with "sha4" on p256r1 and
// on the cofactor domain).
TEST_F(Ecdsa, SigningEquationAgainstGmp) {
  for (const char* dname : {kDomP256r1Name, "toy_cofactor_160", kDomBrenic768Name}) {
    ell_domain dom;
    set_domain(dom, dname);
    key_pair key;
    make_key(key, dom, 24);
    const wxString file = make_file("doc.bin", 777, 4);
    for (const char* hname : {"sha2", "sha4", "Gruvs_b"}) {
      SCOPED_TRACE(std::string(dname) + " " + hname);
      longnumber h(8);
      ASSERT_EQ(ecdsa_internal::digest_by_name(h, file, hname, true, false),
                ecdsa_internal::digest_status::ok);
      const mpz_holder hz(h);
      std::mt19937_64 rng(99);
      longnumber k(8, true), q(8);
      q.copy(dom.q, false);
      const bytes kb = random_bytes(rng, q.used);
      k.set_bytes(kb.data(), std::int32_t(kb.size()));
      k.lonumod(q);
      longnumber r, s;
      ASSERT_TRUE(ecdsa_internal::sign_with_k(r, s, h, k, key.d, dom, q));

      const ref_curve c = ref_of(dom);
      const ref_point G = ref_of(dom.G, c);
      const mpz_holder kz(k), dz(key.d), qz(dom.q);
      const ref_point R = ref_mult(G, kz, c);
      EXPECT_EQ(hex_of(r), R.x.hex());  // not reduced
      mpz_holder e, t, ki;
      mpz_mod(e, hz, qz);
      mpz_mul(t, dz, R.x);
      mpz_add(t, t, e);
      mpz_invert(ki, kz, qz);
      mpz_mul(t, t, ki);
      mpz_mod(t, t, qz);
      EXPECT_EQ(hex_of(s), t.hex());
    }
  }
}

// ---- Deterministic keys --------------------------------------------------------------

TEST_F(Ecdsa, DeterministicSignaturesRepeatAndFollowTheWord) {
  ell_domain dom;
  key_pair key;
  make_key(key, dom, 31);
  const wxString file = make_file("doc.txt");
  auto sign = [&](wxString* word, sig& g) {
    wxString hname = "sha2";
    ASSERT_EQ(ell_sign_file(file, dom, key.d, g.r, g.s, hname, 1, 1, word, *pool), 0);
  };
  const std::int32_t pos = pool->out_pos;
  // (One character of a word counts for nothing: the fill byte it lands on
  // is the top byte of the absorb's work copy, which the scramblers never
  // read. Which one depends on the lengths; here it is the last.)
  wxString w1 = "determinate", w1b = "determinate", w2 = "eeterminate", empty;
  sig a, b, c, none, emp;
  sign(&w1, a);
  sign(&w1b, b);
  sign(&w2, c);
  sign(nullptr, none);
  sign(&empty, emp);
  EXPECT_EQ(pool->out_pos, pos);  // the pool was not touched
  EXPECT_EQ(hex_of(a.r), hex_of(b.r));
  EXPECT_EQ(hex_of(a.s), hex_of(b.s));
  EXPECT_NE(hex_of(a.r), hex_of(c.r));
  EXPECT_NE(hex_of(a.s), hex_of(c.s));
  EXPECT_NE(hex_of(a.r), hex_of(none.r));
  EXPECT_EQ(hex_of(none.r), hex_of(emp.r));
  EXPECT_EQ(hex_of(none.s), hex_of(emp.s));
  EXPECT_TRUE(ell_verify_file(file, dom, key.Q, a.r, a.s, "sha2", 1));
  EXPECT_TRUE(ell_verify_file(file, dom, key.Q, c.r, c.s, "sha2", 1));
  EXPECT_TRUE(ell_verify_file(file, dom, key.Q, none.r, none.s, "sha2", 1));

  // Another file or another key gives another k.
  const wxString file2 = make_file("doc2.txt", 1000, 6);
  sig f;
  wxString hname = "sha2";
  ASSERT_EQ(ell_sign_file(file2, dom, key.d, f.r, f.s, hname, 1, 1, &w1, *pool), 0);
  EXPECT_NE(hex_of(a.r), hex_of(f.r));
}

TEST_F(Ecdsa, LongWordIsCutToAHundredCharacters) {
  ell_domain dom;
  key_pair key;
  make_key(key, dom, 32);
  const wxString file = make_file("doc.txt");
  wxString w101, w100;
  for (int i = 0; i < 101; ++i) w101 += wxUniChar('a' + i % 26);
  w100 = w101.Left(100);
  const wxString w100_copy = w100;
  sig a, b;
  wxString h1 = "sha4", h2 = "sha4";
  ASSERT_EQ(ell_sign_file(file, dom, key.d, a.r, a.s, h1, 1, 1, &w101, *pool), 0);
  EXPECT_TRUE(log.saw("Alert! suggested determinate excessively long\n truncating!"));
  EXPECT_EQ(w101, w100_copy);
  log.clear();
  ASSERT_EQ(ell_sign_file(file, dom, key.d, b.r, b.s, h2, 1, 1, &w100, *pool), 0);
  EXPECT_FALSE(log.saw("Alert! suggested determinate excessively long\n truncating!"));
  EXPECT_EQ(w100, w100_copy);
  EXPECT_EQ(hex_of(a.r), hex_of(b.r));
  EXPECT_EQ(hex_of(a.s), hex_of(b.s));
}

TEST_F(Ecdsa, DeterministicNeedsAPrivateScalarOfTwoBytes) {
  ell_domain dom;
  key_pair key;
  key.d.set_int(255);
  ellpt_copy(key.Q, dom.G);
  longnumber k;
  k.set_int(255);
  ell_mult(key.Q, k, dom, 1);
  const wxString file = make_file("doc.txt");
  sig g;
  g.r.set_int(5);
  g.s.set_int(6);
  wxString hname = "sha2";
  EXPECT_EQ(ell_sign_file(file, dom, key.d, g.r, g.s, hname, 1, 1, nullptr, *pool), -1);
  EXPECT_TRUE(log.saw(" error in randomizing fun"));
  EXPECT_EQ(hex_of(g.r), "5");
  EXPECT_EQ(hex_of(g.s), "6");
  // The random key works with it.
  ASSERT_EQ(ell_sign_file(file, dom, key.d, g.r, g.s, hname, 1, 0, nullptr, *pool), 0);
  EXPECT_TRUE(ell_verify_file(file, dom, key.Q, g.r, g.s, hname, 1));
}

// Frozen outputs: these signatures are what stored deterministic signatures
// hold; any change here breaks them.
TEST_F(Ecdsa, DeterministicGoldenSignatures) {
  struct golden {
    const char* domain;
    const char* hash;
    const char* word;
    const char* r;
    const char* s;
  };
  const golden table[] = {
#include "data/ecdsa_golden.inc"
  };
  const wxString file = make_file("golden.bin", 2345, 2026);
  for (const golden& g : table) {
    SCOPED_TRACE(std::string(g.domain) + " " + g.hash + " " + g.word);
    ell_domain dom;
    set_domain(dom, g.domain);
    key_pair key;
    make_key(key, dom, 4242);
    wxString hname = g.hash, word = wxString::FromUTF8(g.word);
    sig out;
    ASSERT_EQ(ell_sign_file(file, dom, key.d, out.r, out.s, hname, 0, 1, &word, *pool), 0);
    EXPECT_EQ(hex_of(out.r), g.r);
    EXPECT_EQ(hex_of(out.s), g.s);
    EXPECT_TRUE(ell_verify_file(file, dom, key.Q, out.r, out.s, hname, 1));
  }
}

// ---- Random keys -----------------------------------------------------------------------

// Uniform on [1, q-2]: on a tiny q every value comes about equally often.
TEST_F(Ecdsa, RandomKeyIsUniformOnOneToQMinusTwo) {
  longnumber q(8), k(8, true);
  q.set_int(13);
  q.setsize(true);
  std::map<std::uint32_t, int> seen;
  const int draws = 11000;
  for (int i = 0; i < draws; ++i) {
    ASSERT_TRUE(ecdsa_internal::draw_ephemeral(k, q, *pool));
    ++seen[k.low_u32()];
  }
  ASSERT_EQ(seen.size(), 11u);
  EXPECT_EQ(seen.begin()->first, 1u);
  EXPECT_EQ(seen.rbegin()->first, 11u);
  for (const auto& [v, n] : seen) EXPECT_NEAR(n, draws / 11, 150) << v;
}

// The top bit of q is used: about a quarter of the keys on p256r1 have it.
TEST_F(Ecdsa, RandomKeyReachesTheTopBitOfQ) {
  ell_domain dom;
  longnumber q(8), k(8, true);
  q.copy(dom.q, false);
  q.setsize(true);
  int top = 0;
  for (int i = 0; i < 400; ++i) {
    ASSERT_TRUE(ecdsa_internal::draw_ephemeral(k, q, *pool));
    EXPECT_LT(k.compare(q), 0);
    EXPECT_TRUE(k.is_secure());
    if (k.bitlength() == q.bitlength()) ++top;
  }
  EXPECT_GT(top, 60);
  EXPECT_LT(top, 140);
}

TEST_F(Ecdsa, TwoRandomSignaturesNeverShareK) {
  ell_domain dom;
  key_pair key;
  make_key(key, dom, 41);
  const wxString file = make_file("doc.txt");
  sig a, b;
  wxString h = "sha2";
  ASSERT_EQ(ell_sign_file(file, dom, key.d, a.r, a.s, h, 1, 0, nullptr, *pool), 0);
  ASSERT_EQ(ell_sign_file(file, dom, key.d, b.r, b.s, h, 1, 0, nullptr, *pool), 0);
  EXPECT_NE(hex_of(a.r), hex_of(b.r));
  EXPECT_TRUE(ell_verify_file(file, dom, key.Q, a.r, a.s, h, 1));
  EXPECT_TRUE(ell_verify_file(file, dom, key.Q, b.r, b.s, h, 1));
}

// ---- Failures ------------------------------------------------------------------------------

TEST_F(Ecdsa, MissingFileFailsBothWays) {
  ell_domain dom;
  key_pair key;
  make_key(key, dom, 51);
  sig g;
  g.r.set_int(1);
  g.s.set_int(2);
  wxString h = "sha2";
  EXPECT_EQ(ell_sign_file(wpath("nothing"), dom, key.d, g.r, g.s, h, 1, 0, nullptr, *pool), -1);
  EXPECT_TRUE(log.saw("File does not exist error\ncannot sign"));
  EXPECT_EQ(hex_of(g.r), "1");
  log.clear();
  EXPECT_FALSE(ell_verify_file(wpath("nothing"), dom, key.Q, g.r, g.s, h, 1));
  EXPECT_TRUE(log.saw("File does not exist error\ncannot verify"));
  log.clear();
  verify_notes notes;
  EXPECT_FALSE(ell_verify_file(wpath("nothing"), dom, key.Q, g.r, g.s, h, 0, &notes));
  EXPECT_TRUE(notes.empty());
  EXPECT_TRUE(log.log.empty());
}

// An empty file has no Gruvs digest: the short-digest test runs on what the
// routine left, then the failure is reported and r, s stay as they were.
TEST_F(Ecdsa, FailedDigestReportsAndLeavesTheSignatureAlone) {
  ell_domain dom;
  key_pair key;
  make_key(key, dom, 52);
  write_file(path("empty.txt"), {});
  sig g;
  g.r.set_int(1);
  g.s.set_int(2);
  wxString h = "Gruvs_lc";
  EXPECT_EQ(ell_sign_file(wpath("empty.txt"), dom, key.d, g.r, g.s, h, 0, 0, nullptr, *pool), -1);
  EXPECT_TRUE(log.saw(kHashFailed));
  EXPECT_EQ(hex_of(g.r), "1");
  EXPECT_EQ(hex_of(g.s), "2");
  EXPECT_FALSE(ell_verify_file(wpath("empty.txt"), dom, key.Q, g.r, g.s, h, 1));
}

// The short-digest warning weighs the digest's length, not its number: a
// SHA-256 digest whose top byte is zero is still 32 bytes and a 32-byte q
// draws no warning; a 768-bit q is longer than any SHA-256 digest.
TEST_F(Ecdsa, ShortDigestWarningWeighsTheDigestLength) {
  ell_domain dom;
  key_pair key;
  make_key(key, dom, 53);
  const wxString zero_top = make_zero_top_sha256_file("short.txt");
  longnumber digest(8);
  ASSERT_EQ(sha_hash_file(digest, zero_top, 256, false, 0), 1);
  digest.setsize(true);
  ASSERT_EQ(digest.used, 31u);
  EXPECT_EQ(ecdsa_internal::digest_bytes_by_name("sha2"), 32u);
  sig g;
  wxString h = "sha2";
  for (std::uint8_t det = 0; det < 2; ++det) {
    SCOPED_TRACE(det ? "deterministic" : "random");
    log.clear();
    wxString word = "zero top";
    ASSERT_EQ(ell_sign_file(zero_top, dom, key.d, g.r, g.s, h, 1, det, &word, *pool), 0);
    EXPECT_FALSE(log.saw(kShortDigest));
    EXPECT_TRUE(ell_verify_file(zero_top, dom, key.Q, g.r, g.s, h, 1));
  }
  // A full-length digest draws no warning either.
  log.clear();
  ASSERT_EQ(ell_sign_file(make_file("long.txt"), dom, key.d, g.r, g.s, h, 1, 0, nullptr, *pool), 0);
  EXPECT_FALSE(log.saw(kShortDigest));
  // On a 768-bit q sha2 and sha4 are short (warned, still signed), a
  // 128-byte digest is long enough.
  ell_domain big;
  dom_brenic768(big);
  key_pair bk;
  make_key(bk, big, 54);
  struct row {
    const char* hash;
    bool warned;
  };
  for (const row& c : {row{"sha2", true}, row{"sha4", true}, row{"Yeffg_7_1", false},
                       row{"skein", false}, row{"Gruvs_l", false}}) {
    SCOPED_TRACE(c.hash);
    log.clear();
    wxString hb = c.hash;
    ASSERT_EQ(ell_sign_file(zero_top, big, bk.d, g.r, g.s, hb, 1, 0, nullptr, *pool), 0);
    EXPECT_EQ(log.saw(kShortDigest), c.warned);
    EXPECT_TRUE(ell_verify_file(zero_top, big, bk.Q, g.r, g.s, hb, 1));
  }
}

// ---- Quiet verification ---------------------------------------------------------------------

TEST_F(Ecdsa, QuietVerificationHandsBackItsTextsInOrderAndShowsNothing) {
  ell_domain dom;
  key_pair key;
  make_key(key, dom, 61);
  const wxString file = make_file("doc.txt");
  wxString h = "Gruvs_l";
  sig g;
  ASSERT_EQ(ell_sign_file(file, dom, key.d, g.r, g.s, h, 0, 0, nullptr, *pool), 0);
  struct row {
    const char* hash;
    bool two_products;
    bool tamper_s;
  };
  for (const row& c : {row{"Gruvs_l", false, false}, row{"Gruvs_l", true, false},
                       row{"Gruvs_l", true, true}, row{"gruvs_l", false, false},
                       row{"sha2", true, false}}) {
    SCOPED_TRACE(std::string(c.hash) + (c.two_products ? " two products" : "") +
                 (c.tamper_s ? " tampered" : ""));
    ecdsa_internal::verify_tuning t;
    t.two_products = c.two_products;
    longnumber s;
    s.copy(g.s, false);
    if (c.tamper_s) s.increment();

    log.clear();
    const bool loud = ecdsa_internal::ell_verify_file_tuned(file, dom, key.Q, g.r, s, c.hash, 1,
                                                           nullptr, t);
    std::vector<wxString> shown;
    for (const auto& e : log.log) shown.push_back(e.text);

    log.clear();
    verify_notes notes;
    const bool quiet = ecdsa_internal::ell_verify_file_tuned(file, dom, key.Q, g.r, s, c.hash, 0,
                                                            &notes, t);
    EXPECT_TRUE(log.log.empty());
    EXPECT_EQ(quiet, loud);
    ASSERT_EQ(notes.size(), shown.size());
    for (std::size_t i = 0; i < notes.size(); ++i) EXPECT_EQ(notes[i].text, shown[i]);

    std::vector<wxString> expected;
    if (std::string(c.hash) == "Gruvs_l") expected.push_back(kInsecure);
    if (std::string(c.hash) == "gruvs_l") expected.push_back(kUnknownVerify);
    // No thread is started, so there is no thread failure to tell.
    ASSERT_EQ(notes.size(), expected.size());
    for (std::size_t i = 0; i < notes.size(); ++i) EXPECT_EQ(notes[i].text, expected[i]);
    EXPECT_EQ(loud, std::string(c.hash) == "Gruvs_l" && !c.tamper_s);

    // The caller shows them later, the same way.
    log.clear();
    show_verify_notes(notes);
    ASSERT_EQ(log.log.size(), notes.size());
    for (std::size_t i = 0; i < notes.size(); ++i) {
      EXPECT_EQ(log.log[i].text, notes[i].text);
      EXPECT_EQ(log.log[i].how, notes[i].how == verify_note::kind::news ? 'n' : 't');
      if (notes[i].how == verify_note::kind::thrown) {
        EXPECT_EQ(log.log[i].seconds, notes[i].seconds);
      }
    }
  }
}

// On a worker thread, as the verification dialog runs it.
TEST_F(Ecdsa, QuietVerificationOnAWorkerThread) {
  ell_domain dom;
  dom_stretch253(dom);
  key_pair key;
  make_key(key, dom, 62);
  const wxString file = make_file("doc.txt");
  wxString h = "Gruvs_l";
  sig g;
  ASSERT_EQ(ell_sign_file(file, dom, key.d, g.r, g.s, h, 0, 0, nullptr, *pool), 0);
  log.clear();
  bool verdict = false, bad = true;
  verify_notes notes;
  fn_thread::run_and_wait([&] {
    verdict = ell_verify_file(file, dom, key.Q, g.r, g.s, h, 0, &notes);
    longnumber s;
    s.copy(g.s, false);
    s.decrement();
    bad = ell_verify_file(file, dom, key.Q, g.r, s, h, 0, nullptr);
  });
  EXPECT_TRUE(verdict);
  EXPECT_FALSE(bad);
  EXPECT_TRUE(log.log.empty());
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].text, kInsecure);
  EXPECT_EQ(notes[0].how, verify_note::kind::thrown);
  EXPECT_EQ(notes[0].seconds, 4);
}

// The two plain multiplications give the joint one's verdicts, and no
// thread failure is told.
TEST_F(Ecdsa, VerificationByTwoProductsGivesTheSameVerdicts) {
  ell_domain dom;
  dom_brenic768(dom);
  key_pair key;
  make_key(key, dom, 63);
  const wxString file = make_file("doc.txt");
  wxString h = "sha4";
  sig g;
  ASSERT_EQ(ell_sign_file(file, dom, key.d, g.r, g.s, h, 0, 1, nullptr, *pool), 0);
  ecdsa_internal::verify_tuning t;
  t.two_products = true;
  log.clear();
  EXPECT_TRUE(ecdsa_internal::ell_verify_file_tuned(file, dom, key.Q, g.r, g.s, h, 1, nullptr, t));
  EXPECT_TRUE(ell_verify_file(file, dom, key.Q, g.r, g.s, h, 1));
  EXPECT_FALSE(log.saw(kNoThread));
  longnumber s;
  s.copy(g.s, false);
  s.increment();
  EXPECT_FALSE(ecdsa_internal::ell_verify_file_tuned(file, dom, key.Q, g.r, s, h, 1, nullptr, t));
}

}  // namespace
