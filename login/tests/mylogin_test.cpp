// The login dialog's logic on a real data folder set up by the first run:
// right and wrong passphrases with their hints, the salt and check files
// missing or broken, and the legacy conversion.
#include <gtest/gtest.h>

#include "login/locked_file.h"
#include "login/mylogin_logic.h"
#include "login/recode.h"
#include "mylogin_test_util.h"

namespace {

using namespace login_test;
namespace M = mylogin_text;

// Drives the dialog's logic without a window: a test builds a mylogin_logic on the session's env,
// hands it a passphrase, a timer tick or a close, and compares the returned end code and fill text
// with the login state, the recorded messages and the files. One session `s` stands for one
// program start. restart() replaces it on the same folder, so a later login depends on what
// reached the disk, and a logic object built on the old session is not used again.
constexpr const char* pw = "Graue Gans am Morgen";

class MyLogin : public login_case {
protected:
  void SetUp() override {
    login_case::SetUp();
    // Giving a holder makes the set-up create a key pair and leaves its id in key_id, which the
    // key_decodes() checks look up.
    set_up_login(pw, wxString("Jo Doe"));
  }
};

TEST_F(MyLogin, TheRightPassphraseLogsIn) {
  // The session's clock reads `now` at each call, so this shifted time must turn up in
  // last_activity; start_time alone could not be told from the set-up's time.
  now = start_time + 1234;
  mylogin_logic m(s->env);
  EXPECT_FALSE(m.fatal());
  wxString salt_hex;
  s->state.login_salt.to_hex(salt_hex, false);
  EXPECT_EQ(m.salt_field(), "Salt: " + salt_hex);
  EXPECT_FALSE(m.on_timer().end) << "the timer ends only a fatal dialog";

  // do_login() empties the string it is given, so it gets a named copy that can be checked
  // afterwards; log_in() hides that copy.
  wxString typed = pw;
  const action_result r = m.do_login(typed, false);
  EXPECT_EQ(r.end, std::optional<int>(1));
  EXPECT_STREQ(r.fill, "qqnoamxh wj sqs dtsp");
  EXPECT_TRUE(typed.empty()) << "the passphrase copy is wiped";
  EXPECT_EQ(s->state.logged_in, 1);
  EXPECT_EQ(s->state.last_activity, start_time + 1234);
  longnumber expected(8, true);
  derive(expected, pw);
  EXPECT_EQ(s->state.login_key.compare(expected), 0);
  EXPECT_TRUE(s->state.login_key.is_secure());
  EXPECT_TRUE(key_decodes(key_id));
  EXPECT_TRUE(rec.log.empty()) << rec.all();
  // The dialog has ended: a further press does nothing.
  EXPECT_FALSE(log_in(m, pw).end);
}

TEST_F(MyLogin, ThreeWrongPassphrasesGiveTheHintsInOrderThenZero) {
  mylogin_logic m(s->env);
  action_result r = log_in(m, "wrong 1");
  EXPECT_FALSE(r.end);
  EXPECT_STREQ(r.fill, M::filler);
  ASSERT_EQ(rec.texts(), std::vector<wxString>{M::wrong});
  EXPECT_EQ(rec.log[0].seconds, 3);
  EXPECT_EQ(s->state.logged_in, 0);

  rec.clear();
  // The first failure left the filler in the field, so a press without typing submits it. It
  // counts as failure two of three, and the legacy hint joins the message.
  r = log_in(m, M::filler);  // pressing again tries the filler itself
  EXPECT_FALSE(r.end);
  ASSERT_EQ(rec.texts(), (std::vector<wxString>{M::wrong, M::legacy_hint}));
  EXPECT_EQ(rec.log[1].seconds, 5);

  rec.clear();
  r = log_in(m, "wrong 3");
  EXPECT_EQ(r.end, std::optional<int>(0));
  ASSERT_EQ(rec.log.size(), 2u) << rec.all();
  EXPECT_EQ(rec.log[0].text, M::wrong);
  EXPECT_EQ(rec.log[1].text, wxString(M::forgot_1) + M::forgot_2 + secrets_dir + M::forgot_3);
  EXPECT_EQ(rec.log[1].seconds, 90);
  EXPECT_EQ(m.failures(), 3);
  EXPECT_EQ(s->state.logged_in, 0);
}

// The boundary of the failure limit: two failures still leave a working dialog, the third would
// end it with 0.
TEST_F(MyLogin, TheRightPassphraseAfterTwoWrongOnesStillLogsIn) {
  mylogin_logic m(s->env);
  EXPECT_FALSE(log_in(m, "nope").end);
  EXPECT_FALSE(log_in(m, "nope either").end);
  EXPECT_EQ(log_in(m, pw).end, std::optional<int>(1));
  EXPECT_EQ(s->state.logged_in, 1);
}

TEST_F(MyLogin, AMissingSaltFileEndsTheDialogAtTheFirstTick) {
  std::filesystem::remove(path("salt.txt"));
  mylogin_logic m(s->env);
  EXPECT_TRUE(m.fatal());
  EXPECT_EQ(m.salt_field(), "Salt: ");
  EXPECT_TRUE(rec.saw_part("Fatal Error NO SALT found in Login 8-O"));
  EXPECT_EQ(m.on_timer().end, std::optional<int>(0));
  // The end code is handed out once; a later tick must not end the dialog again.
  EXPECT_FALSE(m.on_timer().end);
}

TEST_F(MyLogin, ASaltThatDoesNotLoadIsFatalToo) {
  {
    // The inner block closes the stream, so the text is on disk before the logic reads it. The
    // value is present but not hexadecimal, so the field still shows it while loading fails.
    std::ofstream out(path("salt.txt"), std::ios::trunc);
    out << " salt:zzzz \n stretchfactor: 1 \n";
  }
  mylogin_logic m(s->env);
  EXPECT_TRUE(m.fatal());
  EXPECT_EQ(m.salt_field(), "Salt: zzzz");
  EXPECT_TRUE(rec.saw("Fatal Error!\nLoading Salt failed!!\nNo access without correct salt!"));
  EXPECT_EQ(m.on_timer().end, std::optional<int>(0));
}

TEST_F(MyLogin, AMissingOrUnreadableCheckFileEndsWithZero) {
  const struct {
    const char* content;  // null: no file
    const char* message;
  } cases[] = {{nullptr, M::no_check_file}, {"", M::check_unreadable}};
  for (const auto& c : cases) {
    std::filesystem::remove(path("paphr_hash.gruv"));
    if (c.content) std::ofstream(path("paphr_hash.gruv")) << c.content;
    // A new session per case, so neither the login state nor the logic of the previous case
    // carries over.
    restart();
    rec.clear();
    mylogin_logic m(s->env);
    const action_result r = log_in(m, pw);
    EXPECT_EQ(r.end, std::optional<int>(0)) << c.message;
    // This ends on the first try and is not treated as a wrong passphrase: a null fill means no
    // filler is put in.
    EXPECT_EQ(r.fill, nullptr) << "the field is left as typed";
    EXPECT_TRUE(rec.saw(c.message)) << rec.all();
    EXPECT_EQ(s->state.logged_in, 0);
  }
}

TEST_F(MyLogin, TheCloseBoxEndsWithCancelAndLeavesTheFlag) {
  mylogin_logic m(s->env);
  EXPECT_EQ(m.on_close().end, std::optional<int>(mylogin_logic::close_code));
  EXPECT_EQ(s->state.logged_in, 0);
  EXPECT_FALSE(log_in(m, pw).end);
}

TEST_F(MyLogin, LegacyBoxWithAnAsciiPassphraseConvertsToTheSameCheckValue) {
  // For plain ASCII both readings derive the same key, so the conversion runs from a key to itself
  // and must leave these bytes unchanged.
  const std::string check = text("paphr_hash.gruv");
  mylogin_logic m(s->env);
  EXPECT_EQ(log_in(m, pw, true).end, std::optional<int>(1));
  EXPECT_TRUE(rec.saw(M::recoding));
  EXPECT_EQ(text("paphr_hash.gruv"), check);
  EXPECT_TRUE(key_decodes(key_id));
  EXPECT_EQ(login_at_restart(pw), 1);
}

TEST_F(MyLogin, LegacyBoxWithAPassphraseRightOnlyInTheCurrentReadingFails) {
  // A passphrase with a character above 127 is read differently.
  const wxString accented = wxString::FromUTF8("Gr\xc3\xa4ue Gans");
  longnumber current(8, true), before(8, true);
  derive(current, accented);
  derive(before, pw);
  // recode() takes the new key first, then the old one. Store and check file both have to move to
  // the accented passphrase's key, or the login would be refused for the wrong reason.
  ASSERT_TRUE(s->store.recode(current, before));
  ASSERT_TRUE(write_check_file(secrets_dir, current));
  restart();
  {
    mylogin_logic m(s->env);
    // With the box ticked only the legacy reading counts; there is no fallback to the current one,
    // which would have matched here.
    EXPECT_FALSE(log_in(m, accented, true).end);
    EXPECT_TRUE(rec.saw(M::wrong));
  }
  EXPECT_EQ(login_at_restart(accented), 1);
}

// A store made under the older reading of the passphrase.
class MyLoginLegacy : public login_case {
protected:
  // Sets up under the current reading of `pw`, then moves the store and the check file to the key
  // that the legacy reading of legacy_pw gives. The salt stays the same. The closing restart()
  // also yields a fresh store wrapper, whose recode count starts at 0 again.
  void SetUp() override {
    login_case::SetUp();
    set_up_login(pw, wxString("Al"));
    longnumber current(8, true);
    derive(current, pw);
    derive(legacy_key, legacy_pw, true);
    ASSERT_TRUE(s->store.recode(legacy_key, current));
    ASSERT_TRUE(write_check_file(secrets_dir, legacy_key));
    restart();
    rec.clear();
  }
  // Holds characters above 127, so the two readings derive different keys; an ASCII text would
  // open the store either way.
  const wxString legacy_pw = wxString::FromUTF8("S\xc3\xbc\xc3\x9f und sch\xc3\xb6n");
  longnumber legacy_key{8, true};
};

TEST_F(MyLoginLegacy, OnlyTheLegacyBoxOpensIt) {
  {
    mylogin_logic m(s->env);
    EXPECT_FALSE(log_in(m, legacy_pw).end);
    EXPECT_TRUE(rec.saw(M::wrong));
  }
  restart();
  mylogin_logic m(s->env);
  EXPECT_EQ(log_in(m, legacy_pw, true).end, std::optional<int>(1));
  EXPECT_TRUE(rec.saw(M::recoding));
  longnumber current(8, true);
  derive(current, legacy_pw);
  EXPECT_EQ(s->state.login_key.compare(current), 0) << "converted";
  EXPECT_TRUE(key_decodes(key_id));
  // From now on the current reading logs in, the legacy one no more.
  EXPECT_EQ(login_at_restart(legacy_pw), 1);
  EXPECT_TRUE(key_decodes(key_id));
  // -1 stands for a login that did not end the dialog, here a refused passphrase.
  EXPECT_EQ(login_at_restart(legacy_pw, true), -1);
}

TEST_F(MyLoginLegacy, AFailedRecodingKeepsTheLegacyKey) {
  // The first recode of this session is the conversion itself; the one in SetUp() was counted by
  // the wrapper that restart() replaced. The login still succeeds, on the old key.
  s->store.fail_recode_at = 1;
  mylogin_logic m(s->env);
  EXPECT_EQ(log_in(m, legacy_pw, true).end, std::optional<int>(1));
  EXPECT_EQ(s->state.login_key.compare(legacy_key), 0);
  EXPECT_TRUE(key_decodes(key_id));
  EXPECT_EQ(login_at_restart(legacy_pw, true), 1);
}

TEST_F(MyLoginLegacy, ACheckFileThatCannotBeWrittenKeepsTheStoreUnderTheLegacyKey) {
  s->store.fail_commit = true;
  mylogin_logic m(s->env);
  EXPECT_EQ(log_in(m, legacy_pw, true).end, std::optional<int>(1));
  EXPECT_TRUE(rec.saw(M::conversion_undone));
  // One call means the store was not first recoded and then recoded back: the refused commit drops
  // the recode along with the staged check file.
  EXPECT_EQ(s->store.recode_calls, 1) << "the store and the check file move in one change";
  s->store.fail_commit = false;
  EXPECT_EQ(s->state.login_key.compare(legacy_key), 0);
  EXPECT_TRUE(key_decodes(key_id));
  EXPECT_EQ(login_at_restart(legacy_pw, true), 1);
  EXPECT_TRUE(key_decodes(key_id));
}

}  // namespace
