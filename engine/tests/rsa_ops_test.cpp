// Legacy RSA records, padding, block transforms, export and signature text:
// the worked examples, the small key pair against a machine-word oracle, and
// the refusals.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/rsa_ops.h"
#include "rsa_engine_test_support.h"

namespace {

using namespace rsa_engine_test;

// Copies the whole capacity and not just the used length, so comparisons made with it also cover
// the filler, the length field and leading zero bytes of a padded form.
bytes buffer_of(const longnumber& x) { return bytes(x.buf, x.buf + x.capacity); }

// Loads a message as a little-endian number. An empty message takes the set_int branch, so
// set_bytes is not handed a zero length together with the data pointer of an empty vector.
void set_message(longnumber& x, const bytes& m) {
  if (m.empty()) {
    x.set_int(0);
  } else {
    x.set_bytes(m.data(), std::int32_t(m.size()));
  }
}

// A message whose top byte is not zero, so that its used length is its size.
bytes message(std::size_t n, unsigned seed) {
  bytes m = pattern_bytes(n, seed);
  // The last byte is the most significant one. If it were zero, the number would count as shorter
  // and the comparisons through number_bytes after a round trip would lose that byte.
  if (!m.empty()) m.back() |= 0x80;
  return m;
}

// Record made of e, n and d without the primes; when its self-test passes it ends in state 2 and
// its private power has to work with the full modulus.
void small_pair(rsa_key& k) {
  longnumber e(8), n(8), d(8);
  dec(e, small_e);
  dec(n, small_n);
  dec(d, small_d);
  rsa_key_set_pair(k, "pair", "Pair Holder", 0, e, n, d);
}
// Record made of e, p, q and d. No modulus is passed in, so the record must form n from the
// primes; the first key test compares that n with small_n. A good record ends in state 3.
void small_primes(rsa_key& k) {
  longnumber e(8), p(8), q(8), d(8);
  dec(e, small_e);
  dec(p, small_p);
  dec(q, small_q);
  dec(d, small_d);
  rsa_key_set_primes(k, "primes", "Primes Holder", 0, e, p, q, d);
}
// Record with e and n alone, which ends in state 1: enough to undo a private transform but not to
// make one.
void small_public(rsa_key& k) {
  longnumber e(8), n(8);
  dec(e, small_e);
  dec(n, small_n);
  rsa_key_set(k, "pub", "Public Holder", 7, e, n);
}

// Reads the four-byte length field that prep_rsa puts in front of the message. The number must
// have a capacity of at least 4, since the bytes are read without a check.
std::uint32_t load_le32_of(const longnumber& x) {
  return std::uint32_t(x.buf[0]) | std::uint32_t(x.buf[1]) << 8 | std::uint32_t(x.buf[2]) << 16 |
         std::uint32_t(x.buf[3]) << 24;
}

// Builds a machine word from n little-endian bytes by walking down from the highest one. n may be
// at most 8, as higher bytes would be shifted out; n = 0 gives 0.
std::uint64_t le_word(const std::uint8_t* p, std::size_t n) {
  std::uint64_t v = 0;
  for (std::size_t i = n; i-- > 0;) v = v << 8 | p[i];
  return v;
}

// ---- Padding --------------------------------------------------------------------------------

TEST(RsaPadding, WorkedExampleTenBytesInBlocksOfTwelve) {
  // The twin is a second pool expected to deliver the same byte sequence. Drawing from it
  // separately predicts the filler without disturbing the pool under test.
  test_pool pool, twin;
  const bytes m = {0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1a};
  longnumber x(8);
  set_message(x, m);
  // A block of 12 with 2 bytes of padding carries 10 payload bytes. The length field and the
  // message need 4 + 10 = 14 bytes, hence 2 blocks and 24 bytes in all.
  ASSERT_EQ(prep_rsa(x, 12, 2, pool.get()), 2);
  ASSERT_EQ(x.capacity, 24u);
  const bytes b = buffer_of(x);
  // The message length 10 as a 32-bit little-endian number.
  EXPECT_EQ(to_hex(b.data(), 4), "0a000000");
  EXPECT_TRUE(std::equal(m.begin(), m.begin() + 6, b.begin() + 4));
  // The first block has room for 10 - 4 = 6 message bytes, at 4 to 9. The remaining four open the
  // second block at 12, after the two padding bytes at 10 and 11.
  EXPECT_TRUE(std::equal(m.begin() + 6, m.end(), b.begin() + 12));
  // Filler at 10, 11 and 16 to 23: the pool's next bytes, in that order.
  bytes filler(10);
  ASSERT_EQ(twin.get().get_bytes(10, filler.data()), 1);
  bytes got = {b[10], b[11]};
  got.insert(got.end(), b.begin() + 16, b.end());
  EXPECT_EQ(got, filler);

  // The stored length tells clean_rsa where the message ends, so it can drop padding and filler
  // and return 10.
  EXPECT_EQ(clean_rsa(x, 12, 2), 10u);
  EXPECT_EQ(number_bytes(x), m);
}

TEST(RsaPadding, TooMuchPaddingIsRefusedAndChangesNothing) {
  test_pool pool;
  longnumber x(8);
  set_message(x, message(10, 1));
  const bytes before = buffer_of(x);
  recording_reporter rec;
  // Blocks of 8 with 4 bytes of padding leave 4 payload bytes, which the length field alone would
  // fill. Five payload bytes are enough, as the shapes 7/2 and 10/5 in the next test show.
  EXPECT_EQ(prep_rsa(x, 8, 4, pool.get()), -1);
  EXPECT_EQ(rec.shown_texts(), std::vector<std::string>{"too much padding error! \n nothing left for codin!"});
  EXPECT_EQ(buffer_of(x), before);
}

TEST(RsaPadding, RoundTripsOverLengthsAndBlockShapes) {
  test_pool pool;
  struct shape {
    std::uint32_t a, b;
  };
  for (const shape s : {shape{7, 2}, shape{12, 2}, shape{10, 5}, shape{20, 0}, shape{64, 3}}) {
    // Starting at 0 covers the empty message, whose padded form still needs one block for the
    // length field; going up to 70 crosses the block limits of the shapes many times.
    for (std::size_t L = 0; L <= 70; ++L) {
      SCOPED_TRACE("a " + std::to_string(s.a) + " b " + std::to_string(s.b) + " L " +
                   std::to_string(L));
      const bytes m = message(L, unsigned(L + 1));
      longnumber x(8);
      set_message(x, m);
      const std::uint32_t P = s.a - s.b;
      // Rounds (L + 4) / P up. For a = 7, b = 2 and L = 10, P is 5 and (10 + 4 + 4) / 5 gives 3
      // blocks.
      const int B = int((L + 4 + P - 1) / P);
      ASSERT_EQ(prep_rsa(x, s.a, s.b, pool.get()), B);
      ASSERT_EQ(x.capacity, std::uint32_t(B) * s.a);
      EXPECT_EQ(load_le32_of(x), L);
      EXPECT_EQ(clean_rsa(x, s.a, s.b), L);
      EXPECT_EQ(number_bytes(x), m);
    }
  }
}

TEST(RsaPadding, CleanRefusesInconsistentForms) {
  test_pool pool;
  longnumber x(8);
  set_message(x, message(10, 2));
  ASSERT_EQ(prep_rsa(x, 12, 2, pool.get()), 2);
  const bytes padded = buffer_of(x);
  {
    recording_reporter rec;
    // The padded form has 24 bytes, which is no multiple of 11, so the form is refused before
    // anything is taken out of it.
    EXPECT_EQ(clean_rsa(x, 11, 2), 0u);
    EXPECT_EQ(rec.shown_texts(), std::vector<std::string>{"Inconsisten Blocklength \n -> aborting clean_rsa()"});
  }
  EXPECT_EQ(buffer_of(x), padded);
  // A stored length beyond the 16 payload bytes the two blocks hold.
  x.buf[0] = 17;
  // Taken after the length byte was changed, so the comparison below shows that the refusal leaves
  // even a damaged form as it found it.
  const bytes damaged = buffer_of(x);
  {
    recording_reporter rec;
    EXPECT_EQ(clean_rsa(x, 12, 2), 0u);
    EXPECT_EQ(rec.shown_texts().size(), 1u);
  }
  EXPECT_EQ(buffer_of(x), damaged);
  // The limit itself is accepted: 2 * 10 payload bytes less the 4 of the length field. The result
  // then holds the ten message bytes and six bytes of filler.
  x.buf[0] = 16;  // exactly what the blocks hold
  EXPECT_EQ(clean_rsa(x, 12, 2), 16u);
}

// ---- Records --------------------------------------------------------------------------------

TEST(RsaKey, SmallPairAndPrimesPassTheirTests) {
  rsa_key pair, primes;
  small_pair(pair);
  EXPECT_EQ(pair.state, 2);
  // The modulus fills 8 bytes. A plain block of 7 bytes stays below 2^56 and so below n, which the
  // power needs in order to be reversible.
  EXPECT_EQ(pair.blosiz, 7u);
  small_primes(primes);
  EXPECT_EQ(primes.state, 3);
  EXPECT_EQ(primes.blosiz, 7u);
  // The record was given only p and q, so this checks the product it formed itself.
  wxString n;
  primes.n.to_dec(n);
  EXPECT_EQ(n, small_n);
  EXPECT_TRUE(rsa_key_test(primes));
  EXPECT_TRUE(rsa_key_test_plain(primes));
  EXPECT_TRUE(rsa_key_test_plain(pair));
}

TEST(RsaKey, FailedTestsGiveStateZero) {
  longnumber e(8), n(8), p(8), q(8), d(8);
  dec(e, small_e);
  dec(n, small_n);
  dec(p, small_p);
  dec(q, small_q);
  // Two more than the right exponent d64, so the pair no longer inverts the power and both setters
  // must end in state 0.
  dec(d, "9331878932546167515");  // not the inverse
  rsa_key k;
  rsa_key_set_pair(k, "x", "y", 0, e, n, d);
  EXPECT_EQ(k.state, 0);
  rsa_key_set_primes(k, "x", "y", 0, e, p, q, d);
  EXPECT_EQ(k.state, 0);
  // A consistent pair whose modulus does not exceed the test value.
  dec(p, "10007");
  dec(q, "10009");
  dec(n, "100160063");
  dec(d, "35910881");
  rsa_key_set_pair(k, "x", "y", 0, e, n, d);
  EXPECT_EQ(k.state, 0);
  rsa_key_set_primes(k, "x", "y", 0, e, p, q, d);
  EXPECT_EQ(k.state, 0);
}

TEST(RsaKey, PresetPublicCopyAndFree) {
  rsa_key k;
  rsa_key_preset(k);
  EXPECT_EQ(k.state, 0);
  EXPECT_EQ(k.id, "morrows");
  EXPECT_EQ(k.name, "Jon Doe");
  EXPECT_EQ(k.blosiz, 0u);
  // A bit length of -1 is how a number holding no value other than zero reports itself; the later
  // checks on d, p and q use it to see that a part is absent.
  EXPECT_EQ(k.n.bitlength(), -1);

  rsa_key pub;
  small_public(pub);
  EXPECT_EQ(pub.state, 1);
  EXPECT_EQ(pub.blosiz, 7u);
  EXPECT_EQ(pub.d.bitlength(), -1);

  rsa_key primes, copy;
  small_primes(primes);
  rsa_key_copy(copy, primes);
  EXPECT_EQ(copy.state, 3);
  EXPECT_EQ(copy.id, "primes");
  EXPECT_EQ(copy.name, "Primes Holder");
  EXPECT_EQ(copy.n.compare(primes.n), 0);
  EXPECT_EQ(copy.d.compare(primes.d), 0);
  EXPECT_EQ(copy.p.compare(primes.p), 0);
  EXPECT_EQ(copy.q.compare(primes.q), 0);
  // Copying a record onto itself must keep its contents, so the target may not be cleared before
  // the source has been read.
  rsa_key_copy(copy, copy);
  EXPECT_EQ(copy.id, "primes");

  // Freeing the copy also proves that the two records share no storage, because the source is
  // looked at again at the end.
  rsa_key_free(copy);
  EXPECT_EQ(copy.state, 0);
  EXPECT_TRUE(copy.id.empty());
  EXPECT_EQ(copy.d.bitlength(), -1);
  EXPECT_EQ(copy.p.bitlength(), -1);
  EXPECT_EQ(primes.state, 3);  // the source keeps its values
}

TEST(RsaKey, CheckBlosizOfA128ByteModulus) {
  rsa_key k;
  // 256 hex digits starting with c5 give 128 bytes with a nonzero top byte, so the largest block
  // that stays below the modulus has 127 bytes.
  ASSERT_EQ(k.n.from_hex("c5" + std::string(254, '3')), 1);
  // A block size below the limit is left alone; the call returns the limit 127 and not the stored
  // 100.
  k.blosiz = 100;
  EXPECT_EQ(check_blosiz(k), 127u);
  EXPECT_EQ(k.blosiz, 100u);
  // Above the limit the stored size is replaced by 127 and a message is shown.
  k.blosiz = 200;
  {
    recording_reporter rec;
    EXPECT_EQ(check_blosiz(k), 127u);
    EXPECT_EQ(rec.shown_texts(), std::vector<std::string>{"blosiz was defective \n and had to be resized!"});
  }
  EXPECT_EQ(k.blosiz, 127u);
  rsa_key zero;
  // With a zero modulus the answer is 65535, the value of zero less one in 16 unsigned bits, so
  // the result is no usable block size until a modulus is set.
  EXPECT_EQ(check_blosiz(zero), 65535u);
}

// ---- Transforms -------------------------------------------------------------------------------

TEST(RsaBlocks, PrivateTransformIsThePowerOfEachPaddedBlock) {
  // State 2 takes the plain power with d and state 3 goes through the primes; both must match the
  // same machine-word result.
  for (int state : {2, 3}) {
    SCOPED_TRACE(state);
    rsa_key k;
    if (state == 2) {
      small_pair(k);
    } else {
      small_primes(k);
    }
    ASSERT_EQ(k.state, state);
    test_pool pool, twin;
    const bytes m = message(10, 9);
    longnumber x(8), padded(8);
    set_message(x, m);
    set_message(padded, m);
    ASSERT_TRUE(enciph_rsa(x, k, pool.get()));
    // Repeats the padding step on a second copy with the twin pool, so the plain blocks that
    // enciph_rsa worked on are known. 10 + 4 bytes at 5 per block need 3 blocks.
    ASSERT_EQ(prep_rsa(padded, 7, 2, twin.get()), 3);  // a = m - 1, P = 5
    ASSERT_EQ(x.capacity, 24u);                         // 3 blocks of 8 bytes
    for (std::size_t i = 0; i < 3; ++i) {
      // Plain blocks lie 7 bytes apart and their results 8 bytes apart, because a power modulo n
      // can need the full width of the modulus.
      const std::uint64_t block = le_word(padded.buf + 7 * i, 7);
      EXPECT_EQ(le_word(x.buf + 8 * i, 8), powmod64(block, d64, n64)) << i;
    }
  }
}

TEST(RsaBlocks, RoundTripsWithPairPrimesAndPublicRecord) {
  rsa_key pair, primes, pub;
  small_pair(pair);
  small_primes(primes);
  small_public(pub);
  test_pool pool;
  // With 5 payload bytes per block, L = 1 exactly fills one block and L = 6 exactly fills two,
  // counting the length field; the others leave filler or span many blocks.
  for (std::size_t L : {0, 1, 4, 5, 6, 10, 37, 200}) {
    for (rsa_key* signer : {&pair, &primes}) {
      // The checking side needs only e and n, so the public record must do as well as the two
      // private ones, whichever of them signed.
      for (rsa_key* checker : {&pair, &primes, &pub}) {
        SCOPED_TRACE("L " + std::to_string(L) + " states " + std::to_string(signer->state) +
                     "/" + std::to_string(checker->state));
        const bytes m = message(L, unsigned(L + 5));
        longnumber x(8);
        set_message(x, m);
        ASSERT_TRUE(enciph_rsa(x, *signer, pool.get()));
        ASSERT_TRUE(deciph_e_rsa(x, *checker));
        EXPECT_EQ(number_bytes(x), m);
      }
    }
  }
}

TEST(RsaBlocks, PlainAndChineseRemainderPowersAgree) {
  rsa_key pair, primes;
  small_pair(pair);
  small_primes(primes);
  // Two pools with the same sequence give both messages the same filler. With a single pool the
  // padded blocks, and so the results, would differ for that reason alone.
  test_pool pool_a, pool_b;
  const bytes m = message(123, 4);
  longnumber a(8), b(8);
  set_message(a, m);
  set_message(b, m);
  ASSERT_TRUE(enciph_rsa(a, pair, pool_a.get()));
  ASSERT_TRUE(enciph_rsa(b, primes, pool_b.get()));
  EXPECT_EQ(buffer_of(a), buffer_of(b));
}

TEST(RsaBlocks, SignatureNeedsThePrivateKey) {
  rsa_key pub;
  small_public(pub);
  test_pool pool;
  longnumber x(8);
  set_message(x, message(10, 3));
  recording_reporter rec;
  EXPECT_FALSE(enciph_rsa(x, pub, pool.get()));
  EXPECT_EQ(rec.shown_texts(), std::vector<std::string>{"signature needs private key!!?!"});
  // The message is padded before the private key is asked for: 3 blocks of 7 bytes. A caller that
  // gets false must therefore not go on using x as the plain message.
  EXPECT_EQ(x.capacity, 21u);  // left in its padded form, as documented
}

TEST(RsaBlocks, DamagedCipherFormsFailAndStayUnchanged) {
  rsa_key pair;
  small_pair(pair);
  {
    // 20 bytes: two blocks of 8 and 4 left over.
    longnumber x(20);
    x.fillbytes(0x21);
    const bytes before = buffer_of(x);
    recording_reporter rec;
    EXPECT_FALSE(deciph_e_rsa(x, pair));
    EXPECT_EQ(rec.shown_texts(), std::vector<std::string>{"inconsistent length in deciph\n out Blockmodulus!"});
    EXPECT_EQ(buffer_of(x), before);
  }
  {
    // n - 1 raised to the odd e is n - 1 again: its top byte is not zero.
    longnumber x(8);
    dec(x, small_n);
    x.decrement();
    // Keeps the number at exactly one 8-byte block, so that it passes the length check and the
    // refusal comes from the top byte of the result.
    ASSERT_EQ(x.resize(8, false), 1);
    const bytes before = buffer_of(x);
    recording_reporter rec;
    EXPECT_FALSE(deciph_e_rsa(x, pair));
    EXPECT_EQ(rec.shown_texts(), std::vector<std::string>{"error in deciph_e_rsa \n hibyte not zero"});
    EXPECT_EQ(buffer_of(x), before);
  }
  {
    // A block whose stored length is beyond what the form holds.
    const std::uint64_t block = 0x0000ff0000000000ull | 200;  // L = 200 in one block
    // Enciphers the forged block with the private exponent, so that raising it to e gives the
    // block back. Its top byte is zero, which lets it pass the earlier check and reach the one on
    // the length.
    const std::uint64_t c = powmod64(block, d64, n64);
    longnumber x(8);
    for (int i = 0; i < 8; ++i) x.buf[i] = std::uint8_t(c >> (8 * i));
    // The bytes were written straight into buf, past the number's own length keeping; setsize has
    // to work out the used length again before x is handed on.
    x.counted = 0;
    x.setsize(true);
    const bytes before = buffer_of(x);
    EXPECT_FALSE(deciph_e_rsa(x, pair));
    EXPECT_EQ(buffer_of(x), before);
  }
  // A record without any key values must be refused as well, although 16 bytes would be a whole
  // number of 8-byte blocks.
  rsa_key empty;
  longnumber x(16);
  EXPECT_FALSE(deciph_e_rsa(x, empty));
}

// ---- Files ------------------------------------------------------------------------------------

class RsaFiles : public folder_test {};

TEST_F(RsaFiles, ExportFileBytes) {
  rsa_key pub;
  small_public(pub);
  ASSERT_TRUE(export_rsa_key(pub, wxString::FromUTF8(dir_.string())));
  EXPECT_EQ(read_text(path("pub.r_exp")),
            "id: pub  Name: Public Holder  \n e: 65537  n: 18446743979220271189 ");
  // Letters beyond ASCII must come out as UTF-8 both in the file name, which is formed from the
  // id, and in the text.
  pub.id = wxString::FromUTF8("J\xc3\xb6rg");
  pub.name = wxString::FromUTF8("J\xc3\xb6rg M\xc3\xbcller");
  ASSERT_TRUE(export_rsa_key(pub, wxString::FromUTF8(dir_.string())));
  EXPECT_EQ(read_text(path("J\xc3\xb6rg.r_exp")),
            "id: J\xc3\xb6rg  Name: J\xc3\xb6rg M\xc3\xbcller  \n e: 65537  n: "
            "18446743979220271189 ");
}

TEST_F(RsaFiles, ExportGoesToTheWorkingFolderByDefault) {
  rsa_key primes;
  small_primes(primes);
  char old[4096];
  ASSERT_NE(::getcwd(old, sizeof old), nullptr);
  ASSERT_EQ(::chdir(dir_.c_str()), 0);
  const bool ok = export_rsa_key(primes);
  // The old working folder is restored before the result is asserted. A failed assertion returns
  // at once and would otherwise leave the later tests running in this test's folder.
  ASSERT_EQ(::chdir(old), 0);
  ASSERT_TRUE(ok);
  EXPECT_EQ(read_text(path("primes.r_exp")),
            "id: primes  Name: Primes Holder  \n e: 65537  n: 18446743979220271189 ");
}

TEST_F(RsaFiles, UnverifiedKeyIsNotExported) {
  rsa_key k;
  rsa_key_preset(k);
  recording_reporter rec;
  EXPECT_FALSE(export_rsa_key(k, wxString::FromUTF8(dir_.string())));
  EXPECT_EQ(rec.shown_texts(), std::vector<std::string>{"Key not verfied, cannot export!"});
  EXPECT_TRUE(fs::is_empty(dir_));
}

TEST_F(RsaFiles, ExportNamesAreSafe) {
  EXPECT_EQ(rsa_export_file_name("morrows"), "morrows.r_exp");
  // Slashes and a leading dot become underscores while the second dot stays, so the result is one
  // plain name that cannot climb out of the folder. An empty id gives a single underscore.
  EXPECT_EQ(rsa_export_file_name("../up/x"), "_._up_x.r_exp");
  EXPECT_EQ(rsa_export_file_name(".."), "_..r_exp");
  EXPECT_EQ(rsa_export_file_name("."), "_.r_exp");
  EXPECT_EQ(rsa_export_file_name(""), "_.r_exp");
  EXPECT_EQ(rsa_export_file_name("a\\b\tc"), "a_b_c.r_exp");
  // The id part is cut to 200 characters before the ending is added.
  EXPECT_EQ(rsa_export_file_name(wxString(std::string(300, 'k'))),
            std::string(200, 'k') + ".r_exp");

  fs::create_directory(dir_ / "keys");
  rsa_key pub;
  small_public(pub);
  pub.id = "../outside";
  ASSERT_TRUE(export_rsa_key(pub, wxString::FromUTF8((dir_ / "keys").string())));
  // The id "../outside" must land inside the keys folder under its changed name, and nothing may
  // appear one level up.
  EXPECT_TRUE(fs::exists(dir_ / "keys" / "_._outside.r_exp"));
  EXPECT_FALSE(fs::exists(dir_ / "outside.r_exp"));
}

TEST_F(RsaFiles, SignatureText) {
  longnumber x(8);
  ASSERT_EQ(x.from_dec("123456789012345678901234567890"), 1);
  // The older text is longer than the new one, so leftovers would show if the file were
  // overwritten without being cut.
  write_file(path("sig"), "an older signature text that is longer");
  ASSERT_TRUE(rsa_sign_text(wpath("sig"), x));
  EXPECT_EQ(read_text(path("sig")), "rsg: 123456789012345678901234567890");
  longnumber zero(8);
  ASSERT_TRUE(rsa_sign_text(wpath("zero"), zero));
  EXPECT_EQ(read_text(path("zero")), "rsg: 0");

  recording_reporter rec;
  EXPECT_FALSE(rsa_sign_text(wpath("missing/sig"), x));
  EXPECT_EQ(rec.shown_texts(), std::vector<std::string>{"sig_text \n not opened error"});
  // Just "sig" and "zero" are there: the failed call created neither the missing folder nor a
  // file.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 2);
}

}  // namespace
