// Independent checks: mbed TLS's ECDSA on brainpoolP256r1 (our signatures
// verify there and theirs here), and the published fixed-k vectors where
// the system's conventions coincide with the standard ones.
//
// A file digest enters the signature as a number whose least significant
// byte is the digest's first byte (the byte order of every digest number),
// so the hash bytes a standard implementation is handed are the bytes of
// that number, most significant first: the digest reversed. Beyond that the
// conventions coincide when the digest number is no longer than q (no
// truncation) and x(k·G) is below q (r needs no reduction).
#include <mbedtls/bignum.h>
#include <mbedtls/ecdsa.h>
#include <mbedtls/ecp.h>
#include <mbedtls/sha256.h>
#include <mbedtls/sha512.h>

#include <algorithm>

#include "ecdsa_internal.h"
#include "ecdsa_test_util.h"

using namespace ecdsa_test;

namespace {

// mbed TLS numbers are big-endian; ours little-endian.
void to_mpi(mbedtls_mpi& m, const longnumber& x) {
  longnumber c;
  c.copy(const_cast<longnumber&>(x), false);
  c.setsize(true);
  bytes be(c.used);
  for (std::uint32_t i = 0; i < c.used; ++i) be[i] = c.buf[c.used - 1 - i];
  ASSERT_EQ(mbedtls_mpi_read_binary(&m, be.data(), be.size()), 0);
}

void from_mpi(longnumber& x, const mbedtls_mpi& m) {
  bytes be(mbedtls_mpi_size(&m));
  ASSERT_EQ(mbedtls_mpi_write_binary(&m, be.data(), be.size()), 0);
  bytes le(be.rbegin(), be.rend());
  if (le.empty()) le.push_back(0);
  x.set_bytes(le.data(), std::int32_t(le.size()));
  x.setsize(true);
}

// The number as big-endian bytes of a fixed width.
bytes be_bytes(const longnumber& x, std::size_t width) {
  bytes be(width, 0);
  for (std::size_t i = 0; i < width && i < x.capacity; ++i) be[width - 1 - i] = x.buf[i];
  return be;
}

int test_rng(void* state, unsigned char* out, size_t n) {
  auto* rng = static_cast<std::mt19937_64*>(state);
  for (size_t i = 0; i < n; ++i) out[i] = static_cast<unsigned char>((*rng)());
  return 0;
}

struct mbed_key {
  mbedtls_ecp_group grp;
  mbedtls_mpi d;
  mbedtls_ecp_point Q;
  mbed_key() {
    mbedtls_ecp_group_init(&grp);
    mbedtls_mpi_init(&d);
    mbedtls_ecp_point_init(&Q);
    mbedtls_ecp_group_load(&grp, MBEDTLS_ECP_DP_BP256R1);
  }
  ~mbed_key() {
    mbedtls_ecp_point_free(&Q);
    mbedtls_mpi_free(&d);
    mbedtls_ecp_group_free(&grp);
  }
};

using Oracle = ecdsa_case;

// Our signatures, with the hash bytes h mod q (big-endian) handed to mbed
// TLS: for "sha2" on a 256-bit q these are the digest itself; for "sha4"
// they show that the digest is taken modulo q, not truncated.
TEST_F(Oracle, OurSignaturesVerifyUnderMbedTls) {
  ell_domain dom;
  key_pair key;
  make_key(key, dom, 81);
  mbed_key mk;
  to_mpi(mk.d, key.d);
  std::mt19937_64 rng(5);
  ASSERT_EQ(mbedtls_ecp_mul(&mk.grp, &mk.Q, &mk.d, &mk.grp.G, test_rng, &rng), 0);
  longnumber qx, qy;
  from_mpi(qx, mk.Q.X);
  from_mpi(qy, mk.Q.Y);
  EXPECT_EQ(hex_of(qx), hex_of(key.Q.x));  // the same public key
  EXPECT_EQ(hex_of(qy), hex_of(key.Q.y));

  for (int i = 0; i < 8; ++i) {
    const wxString file = make_file("doc" + std::to_string(i), 500 + 97 * i, 30 + i);
    const bool det = i % 2;
    wxString h = i < 4 ? "sha2" : "sha4";
    wxString word = "w";
    longnumber r, s;
    ASSERT_EQ(ell_sign_file(file, dom, key.d, r, s, h, 1, det, &word, *pool), 0);
    longnumber hd(8);
    ASSERT_EQ(ecdsa_internal::digest_by_name(hd, file, h, true, true),
              ecdsa_internal::digest_status::ok);
    hd.lonumod(dom.q);
    const bytes hb = be_bytes(hd, 32);
    mbedtls_mpi mr, ms;
    mbedtls_mpi_init(&mr);
    mbedtls_mpi_init(&ms);
    to_mpi(mr, r);
    to_mpi(ms, s);
    EXPECT_EQ(mbedtls_ecdsa_verify(&mk.grp, hb.data(), hb.size(), &mk.Q, &mr, &ms), 0) << i;
    // The published digest bytes (a standard signer's input) give another
    // number: reversed for "sha2", and truncated rather than reduced for "sha4".
    const bytes content = read_file(path("doc" + std::to_string(i)));
    unsigned char digest[64];
    if (h == "sha2") {
      ASSERT_EQ(mbedtls_sha256_ret(content.data(), content.size(), digest, 0), 0);
      EXPECT_NE(mbedtls_ecdsa_verify(&mk.grp, digest, 32, &mk.Q, &mr, &ms), 0);
    } else {
      ASSERT_EQ(mbedtls_sha512_ret(content.data(), content.size(), digest, 0), 0);
      std::reverse(digest, digest + 64);
      EXPECT_NE(mbedtls_ecdsa_verify(&mk.grp, digest, 64, &mk.Q, &mr, &ms), 0);
    }
    mbedtls_mpi_free(&mr);
    mbedtls_mpi_free(&ms);
  }
}

TEST_F(Oracle, MbedTlsSignaturesVerifyHere) {
  ell_domain dom;
  mbed_key mk;
  std::mt19937_64 rng(6);
  ASSERT_EQ(mbedtls_ecp_gen_keypair(&mk.grp, &mk.d, &mk.Q, test_rng, &rng), 0);
  ellpoint Q;
  from_mpi(Q.x, mk.Q.X);
  from_mpi(Q.y, mk.Q.Y);
  Q.inf = 0;
  ASSERT_TRUE(ellpt_on_curve(Q, dom));
  for (int i = 0; i < 6; ++i) {
    const std::string name = "m" + std::to_string(i);
    const wxString file = make_file(name, 300 + 211 * i, 50 + i);
    const bytes content = read_file(path(name));
    unsigned char digest[32];
    ASSERT_EQ(mbedtls_sha256_ret(content.data(), content.size(), digest, 0), 0);
    std::reverse(digest, digest + 32);  // the digest number, most significant byte first
    mbedtls_mpi mr, ms;
    mbedtls_mpi_init(&mr);
    mbedtls_mpi_init(&ms);
    ASSERT_EQ(mbedtls_ecdsa_sign(&mk.grp, &mr, &ms, &mk.d, digest, 32, test_rng, &rng), 0);
    longnumber r, s;
    from_mpi(r, mr);
    from_mpi(s, ms);
    EXPECT_TRUE(ell_verify_file(file, dom, Q, r, s, "sha2", 1)) << i;
    EXPECT_FALSE(ell_verify_file(file, dom, Q, r, s, "sha4", 1)) << i;
    s.increment();
    EXPECT_FALSE(ell_verify_file(file, dom, Q, r, s, "sha2", 1)) << i;
    mbedtls_mpi_free(&mr);
    mbedtls_mpi_free(&ms);
  }
}

// ---- Published vectors with a fixed k ------------------------------------------------

// The curve of ec_curve_parameters.txt a vector section names.
bool curve_of(ell_domain& d, const std::string& title) {
  const std::string name = title.substr(1, title.find(']') - 1);
  if (name.rfind("P-", 0) == 0) return load_curve(d, "NIST " + name);
  return load_curve(d, name);
}

TEST_F(Oracle, FixedKVectorsWhereTheConventionsCoincide) {
  int checked = 0;
  for (const auto& sec : read_sections(data_path("ec_ecdh_ecdsa_vectors.txt"))) {
    if (sec.v.count("k") == 0 || sec.v.count("Hash") == 0) continue;
    const std::string hash = sec.v.at("Hash");
    const char* name = hash == "SHA-256" ? "sha2" : hash == "SHA-512" ? "sha4" : nullptr;
    if (name == nullptr) continue;
    ell_domain dom;
    ASSERT_TRUE(curve_of(dom, sec.title)) << sec.title;
    const int hbits = hash == "SHA-256" ? 256 : 512;
    if (hbits > elldom_qbits(dom)) continue;  // the standard would truncate
    SCOPED_TRACE(sec.title + " " + hash + " " + sec.v.at("Msg"));

    // The file's digest number is the published digest, byte-reversed.
    const std::string msg_hex = sec.v.at("Msg");
    bytes msg;
    for (std::size_t i = 0; i + 1 < msg_hex.size(); i += 2)
      msg.push_back(std::uint8_t(std::stoul(msg_hex.substr(i, 2), nullptr, 16)));
    write_file(path("msg.bin"), msg);
    longnumber h(8);
    ASSERT_EQ(ecdsa_internal::digest_by_name(h, wpath("msg.bin"), name, true, true),
              ecdsa_internal::digest_status::ok);
    const std::string published = sec.v.at("H(Msg)");
    std::string reversed;
    for (std::size_t i = published.size(); i >= 2; i -= 2) reversed += published.substr(i - 2, 2);
    longnumber hr;
    set_hex(hr, reversed);
    EXPECT_EQ(hex_of(h), hex_of(hr));

    // Given the standard's digest number e, the system's equation gives the
    // published (r, s), and the published signature verifies.
    longnumber e, d(8, true), k(8, true), rv, sv, q;
    set_hex(e, published);
    set_hex(d, sec.v.at("d"));
    set_hex(k, sec.v.at("k"));
    set_hex(rv, sec.v.at("r"));
    set_hex(sv, sec.v.at("s"));
    q.copy(dom.q, false);
    longnumber r, s, e1;
    e1.copy(e, false);
    ASSERT_TRUE(ecdsa_internal::sign_with_k(r, s, e1, k, d, dom, q));
    ASSERT_LT(r.compare(q), 0);  // x(k·G) < q in every one of them
    EXPECT_EQ(hex_of(r), hex_of(rv));
    EXPECT_EQ(hex_of(s), hex_of(sv));

    ellpoint Q;
    set_hex(Q.x, sec.v.at("Qx"));
    set_hex(Q.y, sec.v.at("Qy"));
    Q.inf = 0;
    const ecdsa_internal::verify_tuning t;
    e1.copy(e, false);
    EXPECT_TRUE(ecdsa_internal::verify_digest(e1, dom, Q, rv, sv, t));
    sv.increment();
    e1.copy(e, false);
    EXPECT_FALSE(ecdsa_internal::verify_digest(e1, dom, Q, rv, sv, t));
    ++checked;
  }
  // brainpoolP256r1 x2 and brainpoolP512r1 x2 (fixed k), P-256 and P-521
  // (RFC 4754), P-256 x2, P-384 x2 and P-521 x4 (RFC 6979).
  EXPECT_EQ(checked, 14);
}

}  // namespace
