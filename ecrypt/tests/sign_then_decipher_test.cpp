// A sign-and-encipher file read back by Do Decipher: the document comes back
// under its rewritten name beside its signature, and the signature verifies
// with the signer's public key, for every cipher, each with one of the three
// cap modes in turn (plain, intrinsic cap, password cap), so that every mode
// meets block and stream ciphers.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "decipher_fixture.h"
#include "ecc/ecdsa.h"
#include "ecrypt/sign_n_encipher.h"
#include "signing/signature_text.h"
#include "testsupport/bytes.h"
#include "testsupport/test_pool.h"

using namespace decipher_test;

namespace {

class sign_then_decipher : public decipher_case {
public:
  own_key alice{cur, 11, "alice_key", "Alice"};  // the recipient, in the store
  own_key sam{brenic, 12, "sam_key", "Sam"};     // the signer, on another curve
  void SetUp() override {
    decipher_case::SetUp();
    put_store({&alice});
    use(alice);
  }
};

TEST_F(sign_then_decipher, EveryCipherComesBackSignedBySam) {
  testsupport::test_pool signer_pool{3};
  ell_privkey signer;
  privky_set(signer, sam.d, sam.pub.dom_name, sam.id, sam.holder);
  const char* const caps[] = {"", "intrinsic", "pw x"};
  for (int cipher = 0; cipher < 11; ++cipher) {
    {
      const char* cap = caps[cipher % 3];
      SCOPED_TRACE(std::to_string(cipher) + " cap '" + cap + "'");
      const std::string content = testsupport::pattern_letters(5000 + cipher, 3);
      put_text(src.path("a b X:c.txt"), content);
      wxString def_priv, def_pub;
      ell_encipher_env writer{cur, portfolio, wtap, {}, [&](wxString& text, bool& legacy) {
                                text = cap;
                                legacy = false;
                                return 1;
                              }};
      sign_n_encipher_env senv{writer, signer_pool.get(), def_priv, def_pub};
      sign_n_encipher act(senv);
      sign_n_encipher_request q;
      q.document = src.wpath("a b X:c.txt");
      q.output = wpath("out.ec");
      q.recipient = &alice.pub;
      q.signer = &signer;
      q.hash = cipher % 7;
      q.cipher = cipher;
      q.cap = *cap != 0;
      rec.clear();
      ASSERT_EQ(act.run(q), sign_n_encipher::enciphered) << rec.all();

      cap_answers.clear();
      if (std::string(cap) == "pw x") cap_answers = {{1, cap, false}};
      ell_decipher dec(env);
      rec.clear();
      EXPECT_EQ(dec.on_do_decipher(wpath("out.ec"), false), ell_decipher::restored) << rec.all();
      EXPECT_EQ(get_text(path("a_b_X_c.txt")), content);

      std::FILE* f = std::fopen(path("a_b_X_c.txt.ecsg").c_str(), "rb");
      ASSERT_TRUE(f);
      const auto sig = signing::read_signature(f, signing::kVerifierWidths);
      std::fclose(f);
      ASSERT_TRUE(sig.ok());
      longnumber r, s;
      ASSERT_TRUE(sig.numbers(r, s));
      EXPECT_EQ(sig.domain_name(), sam.pub.dom_name);
      EXPECT_TRUE(
          ell_verify_file(wpath("a_b_X_c.txt"), brenic, sam.pub.Q, r, s, sig.hash_name(), 0));
      for (const char* name : {"a_b_X_c.txt", "a_b_X_c.txt.ecsg", "out.ec"})
        std::remove(path(name).c_str());
    }
  }
}

}  // namespace
