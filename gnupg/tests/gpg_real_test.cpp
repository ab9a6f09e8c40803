#include <gtest/gtest.h>

#include "gnupg/gpg_keylist.h"
#include "gnupg/gpg_run.h"
#include "gnupg_test_util.h"

using namespace gnupg_test;

namespace {

const std::vector<std::string> signing_key = {
    "Key-Type: eddsa",        "Key-Curve: ed25519",          "Key-Usage: sign",
    "Name-Real: Ann Tester",  "Name-Email: ann@example.org", "Expire-Date: 0",
    "Passphrase: correct horse"};

// Signing with the right and then a wrong passphrase: one key, two runs.
TEST_F(real_gpg_test, DetachedSignatureWithTheScriptedPromptAndAWrongPassphrase) {
  ASSERT_TRUE(make_key(signing_key));
  const std::string doc = home_.path() + "/doc with blanks.txt";
  {
    std::ofstream(doc) << "to be signed\n";
  }
  struct sign_case {
    const char* passphrase;
    const char* sig;
    bool found;
  };
  for (const sign_case& c : {sign_case{"correct horse", "/good.sig", true},
                             sign_case{"wrong horse", "/bad.sig", false}}) {
    SCOPED_TRACE(c.passphrase);
    answer = c.passphrase;
    prompts.clear();
    const std::string sig = home_.path() + c.sig;
    wxArrayString out, err;
    const run_result r = gpg_run_pw(
        env,
        gpg_command(st, {"--status-fd", "1", "--command-fd", "0", "-u", "ann@example.org",
                         "--output", wx(sig), "--detach-sign", wx(doc)}),
        out, err, "SIG_CREATED");
    EXPECT_TRUE(r.started);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.found, c.found);
    ASSERT_FALSE(prompts.empty());
    EXPECT_NE(prompts[0].find("Enter password for GnuPG private key access! \n"), std::string::npos);
    // The user id only, not gpg's protocol line.
    EXPECT_EQ(prompts[0],
              "Enter password for GnuPG private key access! \nAnn Tester <ann@example.org>");
    if (c.found) {
      EXPECT_EQ(prompts.size(), 1u);
      EXPECT_TRUE(fs::exists(sig));
    } else {
      EXPECT_TRUE(find_any_str_nocase("bad passphrase", err)) << utf8(err).size();
      EXPECT_FALSE(find_any_str("bad passphrase", err)) << "gpg writes it with a capital B";
      EXPECT_FALSE(fs::exists(sig));
    }
    for (const wxArrayString* list : {&out, &err})
      for (const std::string& line : utf8(*list)) EXPECT_EQ(line.find("horse"), std::string::npos);
  }
}

TEST_F(real_gpg_test, ListingsOfAKeyMadeInTheTest) {
  recording_reporter rec;
  // An empty secret ring prints nothing: an empty list, no message.
  EXPECT_EQ(get_privkeylist(env), 0);
  EXPECT_TRUE(shown_log(rec).empty());
  EXPECT_TRUE(st.gpg_priv_lines.empty());
  // A home gpg cannot use is a failed listing.
  {
    scoped_env broken("GNUPGHOME", "/nonexistent/qk_home");
    gnupg_state other;
    other.gpg_prefix = "gpg ";
    gpg_env other_env{other, nullptr, 20000};
    EXPECT_EQ(get_privkeylist(other_env), -1);
    ASSERT_EQ(shown_log(rec).size(), 2u);
    EXPECT_EQ(shown_log(rec)[0].text.rfind("Error: \ncould not get private Keylist!\n\n", 0), 0u);
    EXPECT_EQ(shown_log(rec)[0].seconds, 20);
    EXPECT_EQ(shown_log(rec)[1], (shown{"news", "Error in get privkeylist", 0}));
  }

  ASSERT_TRUE(make_key({"Key-Type: RSA", "Key-Length: 1024", "Key-Usage: sign",
                        "Name-Real: Bob Lister", "Name-Email: bob@example.org", "Expire-Date: 0",
                        "%no-protection"}));
  EXPECT_EQ(get_privkeylist(env), 1);
  const gpg_key k = priv_key_at(st, 0);
  ASSERT_TRUE(k.present);
  EXPECT_EQ(k.kid.length(), 16u);
  EXPECT_EQ(k.fpr.length(), 40u);
  EXPECT_TRUE(k.fpr.EndsWith(k.kid));
  EXPECT_EQ(utf8(k.line), utf8(k.kid.Right(8)) + "   RSA 1024   Bob Lister <bob@example.org>");
  EXPECT_EQ(st.gpg_priv_id, k.kid) << "the chosen index 0 refreshes the id";

  EXPECT_EQ(get_pubkeylist(env), 1);
  EXPECT_EQ(pub_key_at(st, 0).line, k.line);
  EXPECT_EQ(shown_log(rec).size(), 2u) << "no further message";
}

}  // namespace
