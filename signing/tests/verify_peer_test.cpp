// A signature made by OpenSSL's libcrypto on brainpoolP256r1 (the curve of
// "p256r1") over a file's SHA-256 digest, written as a ".ecsg", verifies in
// the verify action with the OpenSSL key typed into the key fields. The
// system reads a digest as a little-endian number, so OpenSSL, which reads
// its input as a big-endian one, is handed the digest byte-reversed.
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/ecdsa.h>
#include <openssl/evp.h>

#include <algorithm>

#include "verify_test_util.h"

using namespace verify_test;

namespace {

wxString bn_hex(const BIGNUM* n) {
  std::vector<unsigned char> be(std::size_t(BN_num_bytes(n)));
  BN_bn2bin(n, be.data());
  longnumber x;
  std::vector<unsigned char> le(be.rbegin(), be.rend());
  if (le.empty()) le.push_back(0);
  x.set_bytes(le.data(), std::int32_t(le.size()));
  wxString h;
  x.to_hex(h, false);
  return h;
}

struct ossl_key {
  EVP_PKEY* pkey = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "brainpoolP256r1");
  ~ossl_key() { EVP_PKEY_free(pkey); }
  wxString coordinate(const char* which) const {
    BIGNUM* v = nullptr;
    EXPECT_EQ(EVP_PKEY_get_bn_param(pkey, which, &v), 1);
    const wxString h = bn_hex(v);
    BN_free(v);
    return h;
  }
  // (r, s) over the 32 hash bytes, as hex.
  void sign(const unsigned char* md, wxString& r, wxString& s) const {
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new(pkey, nullptr);
    ASSERT_EQ(EVP_PKEY_sign_init(ctx), 1);
    unsigned char der[128];
    size_t len = sizeof der;
    ASSERT_EQ(EVP_PKEY_sign(ctx, der, &len, md, 32), 1);
    EVP_PKEY_CTX_free(ctx);
    const unsigned char* p = der;
    ECDSA_SIG* sig = d2i_ECDSA_SIG(nullptr, &p, long(len));
    ASSERT_NE(sig, nullptr);
    r = bn_hex(ECDSA_SIG_get0_r(sig));
    s = bn_hex(ECDSA_SIG_get0_s(sig));
    ECDSA_SIG_free(sig);
  }
};

using VerifyPeer = verify_case;

TEST_F(VerifyPeer, AnOpenSslSignatureVerifiesWithItsKeyAndNotWithAnother) {
  open_logic();
  ossl_key signer, stranger;
  ASSERT_NE(signer.pkey, nullptr);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    document("peer.bin", 700 + 333 * std::size_t(i), 20 + i);
    const bytes content = get(path("peer.bin"));
    unsigned char md[32];
    unsigned int n = 0;
    ASSERT_EQ(EVP_Digest(content.data(), content.size(), md, &n, EVP_sha256(), nullptr), 1);
    std::reverse(md, md + 32);
    wxString r, s;
    signer.sign(md, r, s);
    put(path("peer.bin.ecsg"), "Domnam: p256r1\n r: " + r.ToStdString() + "\n s: " +
                                   s.ToStdString() + " \nHash: sha2 ");

    fields[verify_field::document] = wpath("peer.bin");
    fields[verify_field::signature] = wpath("peer.bin.ecsg");
    fields[verify_field::key_domain] = "p256r1";
    fields[verify_field::ax] = signer.coordinate(OSSL_PKEY_PARAM_EC_PUB_X);
    fields[verify_field::ay] = signer.coordinate(OSSL_PKEY_PARAM_EC_PUB_Y);
    rep.clear();
    logic->ecsg_verify();
    EXPECT_EQ(result(), vt::verified) << rep.all();

    fields[verify_field::ax] = stranger.coordinate(OSSL_PKEY_PARAM_EC_PUB_X);
    fields[verify_field::ay] = stranger.coordinate(OSSL_PKEY_PARAM_EC_PUB_Y);
    rep.clear();
    logic->ecsg_verify();
    EXPECT_EQ(result(), vt::rejected) << rep.all();
  }
}

}  // namespace
