// The login state: its start values, the placeholder key, and wipe_keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>


#include "ecc/builtin_domains.h"
#include "ecc/key_records.h"
#include "login/login_state.h"

namespace {

std::string hex(longnumber& x) {
  wxString h;
  x.to_hex(h, false);
  return std::string(h.mb_str());
}

}  // namespace

TEST(LoginState, StartValues) {
  login_state s;
  EXPECT_EQ(hex(s.login_key), "0");
  EXPECT_EQ(s.login_key.capacity, 8u);
  EXPECT_TRUE(s.login_key.is_secure());
  EXPECT_EQ(hex(s.login_salt), "0");
  EXPECT_EQ(s.stretch_factor, 1);
  EXPECT_EQ(s.login_key_len, 64);
  EXPECT_EQ(s.idle_timeout, 900);
  EXPECT_EQ(s.logged_in, 0);
  EXPECT_EQ(s.last_activity, 0);
  EXPECT_EQ(s.relogin_failed, 0);
  EXPECT_EQ(s.keystore_locked, 1);
}

TEST(LoginState, ThePlaceholderKeyIsTheTextsBytes) {
  login_state s;
  set_placeholder_login_key(s);
  // "morrows", first character lowest.
  EXPECT_EQ(hex(s.login_key), "73776f72726f6d");
  EXPECT_TRUE(s.login_key.is_secure());
}

TEST(LoginState, WipeKeysLeavesTheFillerAndThePlaceholder) {
  login_state s;
  s.login_key.from_hex(std::string(128, 'e'));
  s.login_salt.from_hex("abcdef");
  s.stretch_factor = 77;
  s.logged_in = 1;
  s.last_activity = 1234567;
  s.relogin_failed = 1;

  ell_domain cur;
  dom_stretch253(cur);
  ell_privkey key;
  privky_from_int(key, 999, cur, "mine", "Me");
  longnumber big(8);
  big.from_hex(std::string(96, '7'));
  privky_set(key, big, "stretchdom_253", "mine", "Me");

  EXPECT_EQ(wipe_keys(s, key, cur), 1);
  EXPECT_EQ(hex(s.login_key), "07c3a91e26b4f58c20");
  s.login_key.setsize(true);
  EXPECT_EQ(s.login_key.used, 9u);
  EXPECT_TRUE(s.login_key.is_secure());
  // Nothing of the old key is left above the filler.
  bool rest_zero = true;
  for (std::uint32_t i = 9; i < s.login_key.capacity; ++i) rest_zero = rest_zero && s.login_key.buf[i] == 0;
  EXPECT_TRUE(rest_zero);

  EXPECT_EQ(key.id, "BSE");
  EXPECT_EQ(key.holder, "Mad_Cow_Desease");
  EXPECT_EQ(key.dom_name, "stretchdom_253");
  EXPECT_EQ(hex(key.d), "07c3a91e26b4f58c20");
  EXPECT_TRUE(key.d.is_secure());
  EXPECT_EQ(key.Q.inf, 1);
  bool d_rest_zero = true;
  for (std::uint32_t i = 9; i < key.d.capacity; ++i) d_rest_zero = d_rest_zero && key.d.buf[i] == 0;
  EXPECT_TRUE(d_rest_zero);

  EXPECT_EQ(s.logged_in, 0);
  EXPECT_EQ(s.last_activity, 1234567);
  EXPECT_EQ(hex(s.login_salt), "abcdef");
  EXPECT_EQ(s.stretch_factor, 77);
  EXPECT_EQ(s.relogin_failed, 1);
}

// What is kept under the login key is written before the key goes: the hook
// sees the derived key and the live login, once per live login.
TEST(LoginState, WipeKeysRunsTheHookWhileTheLoginIsLive) {
  login_state s;
  s.login_key.from_hex(std::string(128, 'e'));
  s.logged_in = 1;
  ell_domain cur;
  dom_stretch253(cur);
  ell_privkey key;
  privky_from_int(key, 999, cur, "mine", "Me");
  std::vector<std::string> seen;
  s.before_wipe = [&] { seen.push_back(hex(s.login_key) + "/" + std::to_string(s.logged_in)); };

  EXPECT_EQ(wipe_keys(s, key, cur), 1);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], std::string(128, 'e') + "/1");
  // A second wipe finds the login ended: nothing is written under the filler.
  EXPECT_EQ(wipe_keys(s, key, cur), 1);
  EXPECT_EQ(seen.size(), 1u);
}
