// Frozen output and an outside peer: a deterministic "sha2" signature of
// the fixture document equals its golden file byte for byte (r has a top
// byte below 0x10, written with its leading "0"), and OpenSSL's libcrypto
// accepts that (r, s) on brainpoolP256r1 for the SHA-256 digest with its
// bytes reversed (the digest number takes the first digest byte as its
// least significant one).
#include <gtest/gtest.h>

#include <algorithm>

#include "sign_test_util.h"

#if QK_HAVE_OPENSSL
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <openssl/bn.h>
#include <openssl/ec.h>
#include <openssl/ecdsa.h>
#include <openssl/evp.h>
#include <openssl/obj_mac.h>
#endif

using namespace sign_test;

namespace {

// The fixture key's scalar on p256r1.
constexpr const char* kGoldenD = "37bda06ca83cae0913bd6e702a76033784df73d96d178b9535cc0a3ba9f412af";

class SignGolden : public sign_case {
protected:
  wxString golden_document() {
    const bytes content = read_file(std::string(QK_TEST_DATA) + "/golden_doc.bin");
    return file("golden_doc.bin", content);
  }
  std::string golden_signature() {
    return read_text(std::string(QK_TEST_DATA) + "/golden_doc.bin.ecsg");
  }
  void golden_key() {
    cur_privkey.d.from_hex(kGoldenD);
    cur_privkey.id = "golden";
    cur_privkey.holder = "Golden";
    cur_privkey.dom_name = "p256r1";
  }
};

TEST_F(SignGolden, DeterministicSha2SignatureEqualsTheGoldenFile) {
  golden_key();
  sign_ellip_logic dlg(env());
  ASSERT_TRUE(dlg.open());
  const wxString d = golden_document();
  dlg.on_sign_file(d, 0, true);  // the word cancelled
  const std::string want = golden_signature();
  EXPECT_EQ(signature_of(d), want);
  EXPECT_NE(want.find("\n r: 0"), std::string::npos) << "the fixture keeps a leading 0";
  // The same from a batch with the empty word.
  put(path("golden_doc.bin.ecsg"), std::string("stale"));
  chosen_files.Add(d);
  dlg.on_sign_files(0, true);
  EXPECT_EQ(signature_of(d), want);
}

#if QK_HAVE_OPENSSL
TEST_F(SignGolden, OpenSslAcceptsTheGoldenSignature) {
  const std::string text = golden_signature();
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(
      fmemopen(const_cast<char*>(text.data()), text.size(), "rb"),
      [](std::FILE* x) { return x ? std::fclose(x) : 0; });
  const signing::signature_read got = signing::read_signature(f.get(), signing::kVerifierWidths);
  ASSERT_TRUE(got.ok());

  // SHA-256 of the document, as sha256sum gives it, then reversed.
  const bytes doc = read_file(std::string(QK_TEST_DATA) + "/golden_doc.bin");
  unsigned char md[32];
  unsigned int md_len = 0;
  ASSERT_EQ(EVP_Digest(doc.data(), doc.size(), md, &md_len, EVP_sha256(), nullptr), 1);
  std::reverse(md, md + md_len);

  EC_KEY* key = EC_KEY_new_by_curve_name(NID_brainpoolP256r1);
  ASSERT_NE(key, nullptr);
  const EC_GROUP* group = EC_KEY_get0_group(key);
  BIGNUM* d = nullptr;
  ASSERT_GT(BN_hex2bn(&d, kGoldenD), 0);
  EC_POINT* pub = EC_POINT_new(group);
  ASSERT_EQ(EC_POINT_mul(group, pub, d, nullptr, nullptr, nullptr), 1);
  ASSERT_EQ(EC_KEY_set_public_key(key, pub), 1);
  BIGNUM* r = nullptr;
  BIGNUM* s = nullptr;
  ASSERT_GT(BN_hex2bn(&r, got.r_hex.c_str()), 0);
  ASSERT_GT(BN_hex2bn(&s, got.s_hex.c_str()), 0);
  ECDSA_SIG* sig = ECDSA_SIG_new();
  ASSERT_EQ(ECDSA_SIG_set0(sig, r, s), 1);
  EXPECT_EQ(ECDSA_do_verify(md, int(md_len), sig, key), 1);
  // One changed digest byte is refused.
  md[5] ^= 1;
  EXPECT_EQ(ECDSA_do_verify(md, int(md_len), sig, key), 0);
  ECDSA_SIG_free(sig);
  EC_POINT_free(pub);
  BN_free(d);
  EC_KEY_free(key);
}
#endif

}  // namespace
