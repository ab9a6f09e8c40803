// Deciphering meets files it cannot open: a cipher file without read
// permission is never read, and a missing locked private-key file loads no
// key; nothing is written and the key store stays as it was.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>

#include "decipher_fixture.h"

using namespace decipher_test;

namespace {

class unopenable_case : public alice_case {};

}  // namespace

TEST_F(unopenable_case, a_cipher_or_key_file_that_cannot_be_opened_is_not_read) {
  const wxString cipher = encipher(alice, "aes", false, "t.txt", "payload", "cu");
  const std::string local = store_io::local(cipher);
  const auto store_before = store_files();
  ::chmod(local.c_str(), 0);
  {
    permission_checks_on checks;
    FILE* probe = std::fopen(local.c_str(), "rb");
    const bool unreadable = probe == nullptr;
    if (probe) std::fclose(probe);
    if (unreadable) {
      ell_decipher dec(env);
      rec.clear();
      EXPECT_FALSE(dec.read_ecc_header(cipher));
      EXPECT_TRUE(rec.saw("could not open cipher file!\nDo Nothing.")) << rec.all();
      EXPECT_NE(dec.on_do_decipher(cipher, false), ell_decipher::restored);
      EXPECT_FALSE(store_io::exists(path("t.txt")));
    }
  }
  ::chmod(local.c_str(), 0600);
  expect_store_intact(store_before);

  // The locked private-key file gone: the key does not load, nothing else
  // changes.
  std::remove(store_io::local(store_locked_path(secrets, store_file::priv_keys)).c_str());
  const auto store_now = store_files();
  const auto before = files();
  def_privkey = "kept";
  ell_decipher dec(env);
  rec.clear();
  EXPECT_FALSE(dec.load_decipher_key("alice_key"));
  EXPECT_TRUE(rec.saw("could not open private key file!\ncannot load key.")) << rec.all();
  EXPECT_EQ(def_privkey, "kept");
  EXPECT_EQ(files(), before);
  expect_store_intact(store_now);
}
