// The bytes in front of an elliptic cipher file's body: header, inner head,
// filler, and the file key, against hand-made bytes and an outside curve.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include <mbedtls/bignum.h>
#include <mbedtls/ecp.h>

#include "ecc/builtin_domains.h"
#include "ecc/ell_mult.h"
#include "ecc/random_range.h"
#include "ecrypt/ecipher_format.h"
#include "engine/hdr_stream.h"
#include "testsupport/numbers.h"
#include "testsupport/script_tap.h"
#include "testsupport/seeded_tap.h"

using namespace testsupport;

// Pins the whole header text, blanks and line feeds included. The hex digits come in whole bytes,
// so 0a1b2c keeps its leading zero.
TEST(ecipher_header, is_written_byte_for_byte) {
  longnumber bx, by;
  bx.from_hex("0a1b2c");
  by.from_hex("ff00");
  const std::string h = ecipher_header("alice_1", "p256r1", bx, by, "W_ryo_9h");
  EXPECT_EQ(h, std::string("kid: alice_1 domnam: p256r1\n Bx: 0a1b2c\n By: ff00 algo: W_ryo_9h X:"));
  // Zero has to give one digit, not an empty field: a %s scan would skip the blanks after "Bx:"
  // and take "By:" as the number.
  longnumber zero;
  zero.setzero();
  EXPECT_EQ(ecipher_header("k", "d", zero, by, "aes"),
            std::string("kid: k domnam: d\n Bx: 0\n By: ff00 algo: aes X:"));
}

TEST(ecipher_header, reads_back_with_the_readers_scan) {
  longnumber bx, by;
  bx.from_hex("0a0000000000000000000000000000000000000000000000000000000000ab");
  by.from_hex("1234");
  const std::string h = ecipher_header("bob", "brenic768", bx, by, "chimera");
  char kid[201] = {}, dom[101] = {}, x[1001] = {}, y[1001] = {}, algo[51] = {};
  // A blank in the format matches a run of white space, so it also covers the line feeds before Bx
  // and By. Each width is one below its buffer, which leaves room for the terminating zero, and a
  // result of 5 means that no field was missed.
  ASSERT_EQ(std::sscanf(h.c_str(), "kid: %200s domnam: %100s Bx: %1000s By: %1000s algo: %50s",
                        kid, dom, x, y, algo),
            5);
  EXPECT_STREQ(kid, "bob");
  EXPECT_STREQ(dom, "brenic768");
  EXPECT_STREQ(x, "0a0000000000000000000000000000000000000000000000000000000000ab");
  EXPECT_STREQ(y, "1234");
  EXPECT_STREQ(algo, "chimera");
  // The first "X:" must be the header's last two bytes. An earlier one, for instance from a key
  // id, would end the header too soon, which is why the next test refuses "aX:b".
  EXPECT_EQ(h.find("X:"), h.size() - 2);
}

TEST(ecipher_header, refuses_what_the_readers_could_not_read) {
  longnumber b;
  b.from_hex("01");
  const std::string id201(201, 'a'), id200(200, 'a'), dom101(101, 'd');
  // The two flags go to header_refusal as its fourth and fifth arguments. The non-ASCII rows show
  // that the first one matters: the same id passes uncapped and is refused capped. A blank or tab
  // is refused because %s would stop there and the next literal would not match.
  struct row {
    std::string kid, dom;
    bool capped, stream;
    const char* starts;  // nullptr: accepted
  } rows[] = {
      {"ok", "p256r1", false, true, nullptr},
      {id200, "p256r1", false, false, nullptr},
      {"", "p256r1", false, false, "The key id is empty"},
      {"a b", "p256r1", false, false, "The key id holds white space"},
      {"aX:b", "p256r1", false, false, "The key id holds \"X:\""},
      {id201, "p256r1", false, false, "The key id is longer than 200 bytes"},
      {"ok", "", false, false, "The domain name is empty"},
      {"ok", "p\t1", false, false, "The domain name holds white space"},
      {"ok", dom101, false, false, "The domain name is longer than 100 bytes"},
      {"k\xc3\xa9y", "p256r1", false, false, nullptr},
      {"k\xc3\xa9y", "p256r1", true, false, "The key id holds a non-ASCII character"},
      {"ok", "d\xc3\xa9", true, false, "The domain name holds a non-ASCII character"},
  };
  for (const row& r : rows) {
    const wxString kid = wxString::FromUTF8(r.kid.c_str()), dom = wxString::FromUTF8(r.dom.c_str());
    const std::string h = ecipher_header(kid, dom, b, b, "aes");
    const wxString why = header_refusal(kid, dom, h, r.capped, r.stream);
    if (!r.starts)
      EXPECT_TRUE(why.empty()) << r.kid << ": " << why;
    else
      EXPECT_TRUE(why.StartsWith(r.starts)) << r.kid << " / " << r.dom << ": " << why;
  }
  // 'é' is two bytes: 100 of them pass the character count but not the byte one.
  std::string wide;
  // 101 characters stay below 200, but in UTF-8 they make 202 bytes. The limit is on bytes because
  // the reader's scan width counts bytes.
  for (int i = 0; i < 101; ++i) wide += "\xc3\xa9";
  EXPECT_TRUE(header_refusal(wxString::FromUTF8(wide.c_str()), "d", "kid: X:", false, false)
                  .StartsWith("The key id is longer than 200 bytes"));
}

TEST(ecipher_header, end_mark_limits) {
  // The end mark of a stream header must begin before byte 1000.
  const std::string at999 = std::string(999, 'a') + "X:";
  // Here the mark begins at offset 1000, one past the last accepted offset, 999. The same text
  // passes below with the stream flag off, so this limit belongs to stream headers alone.
  const std::string at1000 = std::string(1000, 'a') + "X:";
  EXPECT_TRUE(header_refusal("k", "d", at999, false, true).empty());
  EXPECT_TRUE(header_refusal("k", "d", at1000, false, true).StartsWith("The cipher header's end mark lies past byte 1000"));
  EXPECT_TRUE(header_refusal("k", "d", at1000, false, false).empty());
  // A capped header through its end mark: 2999 bytes pass, 3000 do not.
  EXPECT_TRUE(header_refusal("k", "d", std::string(2997, 'a') + "X:", true, false).empty());
  // 2998 letters and the two bytes of the mark make 3000, one more than allowed.
  EXPECT_TRUE(header_refusal("k", "d", std::string(2998, 'a') + "X:", true, false)
                  .StartsWith("The cipher header is longer than 2999 bytes"));
  EXPECT_TRUE(is_stream_base_cipher("threefish"));
  EXPECT_TRUE(is_stream_base_cipher("F_cnt_1d"));
  EXPECT_FALSE(is_stream_base_cipher("aes"));
  EXPECT_FALSE(is_stream_base_cipher("Gruvs_l"));
}

TEST(inner_head, random_bytes_redraw_every_X_colon_pair) {
  // 'X' ':' at 0-1 is drawn again as 'X' ':' and then as 'a' 'X'; at 27-28
  // the redraw gives ':' 'b', which forms "X:" with its left neighbour at 26
  // and that pair (26-27) is drawn again as 'c' 'd'.
  std::initializer_list<int> first = {'X', ':', 2,   3,   4,   5,   6,   7,   8,   9,
                                      10,  11,  12,  13,  14,  15,  16,  17,  18,  19,
                                      20,  21,  22,  23,  24,  25,  'X', 'X', ':', 29};
  script_tap tap(first);
  // The queue is used up in pairs: two for positions 0-1, one for 27-28 and the last for 26-27.
  // The order of these bytes therefore fixes the order in which the pairs are looked at.
  for (int b : {'X', ':', 'a', 'X', ':', 'b', 'c', 'd'}) tap.left.push_back(b);
  std::uint8_t out[30];
  ASSERT_TRUE(draw_inner_random(tap, out));
  // An empty tap shows that exactly four pairs were redrawn, with no byte drawn beyond them.
  EXPECT_TRUE(tap.left.empty());
  const std::uint8_t want[30] = {'a', 'X', 2,  3,  4,  5,  6,  7,  8,  9,  10,  11,  12,  13, 14,
                                 15,  16,  17, 18, 19, 20, 21, 22, 23, 24, 25, 'c', 'd', 'b', 29};
  EXPECT_EQ(0, std::memcmp(out, want, 30));
  // The random bytes stand in front of the inner head's own "X:", so a chance pair among them
  // would look like its end. Thirty bytes have 29 neighbouring pairs.
  for (int i = 0; i < 29; ++i) EXPECT_FALSE(out[i] == 'X' && out[i + 1] == ':') << i;
}

TEST(inner_head, failed_draw_is_reported) {
  script_tap short_tap({1, 2, 3});
  std::uint8_t out[30];
  EXPECT_FALSE(draw_inner_random(short_tap, out));
  seeded_tap s(5);
  s.fail_after = 29;
  EXPECT_FALSE(draw_inner_random(s, out));
}

// The folder part is dropped, a blank in the stem becomes '_', and the colon of "X:" is replaced
// both before and after the dot. A blank in the extension stays, as "notes.my ext" shows.
TEST(inner_head, name_rewrite_table) {
  const struct {
    const char* path;
    const char* name;
  } rows[] = {
      {"/tmp/x/my file.txt", "my_file.txt"}, {"aX:b.X:t", "aX_b.X_t"},
      {"/a/archive.tar.gz", "archive.tar.gz"}, {"/a/README", "README"},
      {"/home/u/.profile", ".profile"},        {"notes.my ext", "notes.my ext"},
  };
  for (const auto& r : rows) EXPECT_EQ(inner_head_name(r.path), r.name) << r.path;
}

TEST(inner_head, bytes_and_filler) {
  EXPECT_EQ(filler_blanks(40000, 1000000, 7), 1587u);
  // With a file size of 0 the result is just the third argument, so that one is added on top of
  // the part that depends on the size.
  EXPECT_EQ(filler_blanks(65535, 0, 255), 255u);
  EXPECT_EQ(filler_blanks(65535, 1000000000, 0), 63981u);  // the compound's 16003 gives 63993
  EXPECT_EQ(filler_blanks(65535, std::uint64_t(1) << 30, 255), 66298u + 255u);
  // The first two bytes form R16 with the high byte first, 0x9c40, and the third is the addend 7.
  // The result must therefore equal the first row above, 1587. Two bytes are too few, as the next
  // tap shows.
  script_tap tap({0x9c, 0x40, 7});  // R16 = 40,000
  std::uint64_t z = 0;
  ASSERT_TRUE(draw_filler(tap, 1000000, z));
  EXPECT_EQ(z, 1587u);
  script_tap two({1, 2});
  EXPECT_FALSE(draw_filler(two, 10, z));

  std::uint8_t rnd[30];
  for (int i = 0; i < 30; ++i) rnd[i] = std::uint8_t(i * 7);
  const std::string h = inner_head(rnd, "my_file.txt", 3);
  // 30 random bytes, 7 for " fnam: ", 11 for the name, 3 filler blanks and 3 for " X:" make 54.
  // The blank before the mark is not part of the filler, so four blanks follow the name.
  EXPECT_EQ(h.size(), 30u + 7 + 11 + 3 + 3);
  EXPECT_EQ(0, std::memcmp(h.data(), rnd, 30));
  EXPECT_EQ(h.substr(30), " fnam: my_file.txt    X:");
}

namespace {

// mbed TLS uses this generator only to blind its intermediate values, so fixed bytes do not change
// the product.
int test_rng(void*, unsigned char* out, size_t n) {
  for (size_t i = 0; i < n; ++i) out[i] = (unsigned char)(i * 31 + 7);
  return 0;
}

// x of m·P on p256r1 (brainpool P-256 r1) by mbed TLS, least significant byte first, significant
// bytes only.
bytes oracle_x(const bytes& m_lsb, const ellpoint* P) {
  mbedtls_ecp_group g;
  mbedtls_ecp_point R, B;
  mbedtls_mpi m;
  mbedtls_ecp_group_init(&g);
  mbedtls_ecp_point_init(&R);
  mbedtls_ecp_point_init(&B);
  mbedtls_mpi_init(&m);
  mbedtls_ecp_group_load(&g, MBEDTLS_ECP_DP_BP256R1);
  // mbed TLS reads and writes big-endian numbers while the tests hold the least significant byte
  // first, hence the reversal on the way in and again on the way out.
  bytes be(m_lsb.rbegin(), m_lsb.rend());
  mbedtls_mpi_read_binary(&m, be.data(), be.size());
  if (P) {
    longnumber& x = const_cast<longnumber&>(P->x);
    longnumber& y = const_cast<longnumber&>(P->y);
    bytes xb = number_bytes(x), yb = number_bytes(y);
    bytes xbe(xb.rbegin(), xb.rend()), ybe(yb.rbegin(), yb.rend());
    mbedtls_mpi_read_binary(&B.X, xbe.data(), xbe.size());
    mbedtls_mpi_read_binary(&B.Y, ybe.data(), ybe.size());
    // Z = 1 marks X and Y as affine coordinates, the form in which the multiplication takes its
    // point.
    mbedtls_mpi_lset(&B.Z, 1);
  } else {
    mbedtls_ecp_copy(&B, &g.G);
  }
  EXPECT_EQ(0, mbedtls_ecp_mul(&g, &R, &m, &B, test_rng, nullptr));
  // The size leaves out leading zero bytes, so the result can be compared directly with
  // number_bytes and with a file key.
  bytes out(mbedtls_mpi_size(&R.X));
  mbedtls_mpi_write_binary(&R.X, out.data(), out.size());
  mbedtls_ecp_group_free(&g);
  mbedtls_ecp_point_free(&R);
  mbedtls_ecp_point_free(&B);
  mbedtls_mpi_free(&m);
  return bytes(out.rbegin(), out.rend());
}

void key_pair(const ell_domain& dom, std::uint64_t seed, longnumber& d, ellpoint& Q) {
  longnumber bound(dom.q.capacity + 2);
  bound.copy(const_cast<longnumber&>(dom.q), false);
  bound.decrement();
  seeded_tap tap(seed);
  ASSERT_TRUE(draw_in_range(d, bound, tap));
  // The multiplication gets a working copy of d, so the caller's d stays untouched. Q starts as G
  // and is multiplied in place.
  longnumber dc(d.capacity + 2);
  dc.copy(d, false);
  ellpt_copy(Q, dom.G);
  ell_mult(Q, dc, dom, 1);
}

}  // namespace

TEST(file_key, agrees_with_the_curve_and_the_holder) {
  ell_domain dom;  // p256r1
  longnumber d(40, true);
  ellpoint Q;
  key_pair(dom, 11, d, Q);

  for (std::uint64_t seed : {1u, 2u, 3u}) {
    seeded_tap tap(seed);
    ellpoint B;
    secure_bytes key;
    ASSERT_TRUE(agree_file_key(dom, Q, tap, B, key));
    // The same draw again gives k, so the curve of mbed TLS can check both.
    longnumber bound(dom.q.capacity + 2), k(40);
    bound.copy(dom.q, false);
    bound.decrement();
    seeded_tap again(seed);
    ASSERT_TRUE(draw_in_range(k, bound, again));
    // Equal counts show that agree_file_key drew k and nothing else, so k here is the very number
    // it used.
    EXPECT_EQ(again.drawn, tap.drawn);
    const bytes kb = number_bytes(k);
    // The key is x of k·G, while B is k·Q = k·d·G. The holder undoes d on B to reach k·G, and the
    // file carries only B.
    EXPECT_EQ(bytes(key.data(), key.data() + key.size()), oracle_x(kb, nullptr));
    EXPECT_EQ(number_bytes(B.x), oracle_x(kb, &Q));
    EXPECT_TRUE(ellpt_on_curve(B, dom));

    secure_bytes back;
    ASSERT_TRUE(file_key_for(dom, d, B, back));
    EXPECT_EQ(bytes(back.data(), back.data() + back.size()),
              bytes(key.data(), key.data() + key.size()));
  }
}

TEST(file_key, other_domain_and_failed_draw) {
  ell_domain dom;
  dom_brenic768(dom);
  longnumber d(100, true);
  ellpoint Q;
  key_pair(dom, 21, d, Q);
  seeded_tap tap(4);
  ellpoint B;
  secure_bytes key;
  ASSERT_TRUE(agree_file_key(dom, Q, tap, B, key));
  // A coordinate of this domain has at most 96 bytes, and leading zero bytes are dropped, so a
  // somewhat shorter key is valid too.
  EXPECT_LE(key.size(), 96u);
  EXPECT_GE(key.size(), 90u);
  secure_bytes back;
  ASSERT_TRUE(file_key_for(dom, d, B, back));
  EXPECT_EQ(0, std::memcmp(back.data(), key.data(), key.size()));

  seeded_tap failing(4);
  failing.fail_after = 0;
  secure_bytes none;
  EXPECT_FALSE(agree_file_key(dom, Q, failing, B, none));
  // After a failed draw the key must stay empty, so that no caller can encipher with a half-made
  // one.
  EXPECT_TRUE(none.empty());
}
