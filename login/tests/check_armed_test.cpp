// The inactivity guard with a pinned clock: the 900-second limit, the wipe,
// the renewed login (a real login dialog logic behind it), a clock set
// back, and the ending of a login by a dialog's wipe.
#include <gtest/gtest.h>

#include "ecc/key_records.h"
#include "login/check_armed.h"
#include "login/mylogin_logic.h"
#include "mylogin_test_util.h"

namespace {

using namespace login_test;
namespace C = check_armed_text;

constexpr const char* pw = "Nachtigall";

// The fixture stands in for the running session: cur_domain and cur_privkey are the key in use
// that an expiry must wipe, while typed, wipes and logins feed and count the callbacks of guard().
class CheckArmed : public login_case {
protected:
  // Logs in through the real login logic first, so the guard starts from a genuine login key and
  // time stamp. The recorder is cleared last, which lets the tests count only messages that come
  // from the guard.
  void SetUp() override {
    login_case::SetUp();
    set_up_login(pw);
    mylogin_logic m(s->env);
    ASSERT_EQ(log_in(m, pw).end, std::optional<int>(1));
    privky_from_int(cur_privkey, 12345, cur_domain, "mine", "Me");
    rec.clear();
  }

  // The guard of the session: its login dialog types `typed` (a real login
  // logic on the data folder), or is closed when nothing is queued.
  inactivity_guard guard() {
    // The clock is a callback reading `now` at the moment of the check, so a test may move the
    // time after the guard is built.
    return inactivity_guard(
        s->state, s->store, [this] { return now; },
        [this] {
          ++wipes;
          wipe_keys(s->state, cur_privkey, cur_domain);
        },
        [this] {
          ++logins;
          mylogin_logic m(s->env);
          // A result without an end becomes -1, so a dialog that would stay open counts as a login
          // that did not succeed.
          if (typed.empty()) return m.on_close().end.value_or(-1);
          const wxString next = typed.front();
          typed.erase(typed.begin());
          return log_in(m, next).end.value_or(-1);
        });
  }

  ell_domain cur_domain;
  ell_privkey cur_privkey;
  std::vector<wxString> typed;
  int wipes = 0;
  int logins = 0;
};

TEST_F(CheckArmed, NineHundredSecondsPass) {
  inactivity_guard g = guard();
  // Exactly 900 seconds still passes; the expiry tests below start at 901.
  now += 900;
  EXPECT_EQ(g.check_armed(), 1);
  EXPECT_EQ(wipes, 0);
  EXPECT_EQ(logins, 0);
  EXPECT_TRUE(rec.log.empty()) << rec.all();
  EXPECT_EQ(s->state.last_activity, now) << "a passing check counts as activity";
}

// In total 4000 seconds go by, far over the limit, but each passing check renews the stamp, so no
// single gap exceeds 800.
TEST_F(CheckArmed, ACheckEveryEightHundredSecondsNeverExpires) {
  inactivity_guard g = guard();
  for (int i = 0; i < 5; ++i) {
    now += 800;
    EXPECT_EQ(g.check_armed(), 1) << i;
  }
  EXPECT_EQ(wipes, 0);
  EXPECT_EQ(logins, 0);
}

TEST_F(CheckArmed, NineHundredAndOneSecondsWipeTheKeysAndAskAgain) {
  // Set beforehand so that the 0 expected at the end proves the flag was cleared, not merely never
  // set.
  s->state.relogin_failed = 1;
  now += 901;
  // The keys are wiped before the login dialog opens.
  bool checked_wipe = false;
  // Built by hand instead of with guard(), because the login callback has to look at the state
  // between the wipe and the new login. In the reverse order the wipe would destroy the key just
  // derived.
  inactivity_guard observed(
      s->state, s->store, [this] { return now; },
      [this] {
        ++wipes;
        wipe_keys(s->state, cur_privkey, cur_domain);
      },
      [&] {
        EXPECT_EQ(number_hex(s->state.login_key), "07c3a91e26b4f58c20");
        EXPECT_EQ(s->state.logged_in, 0);
        EXPECT_EQ(cur_privkey.id, "BSE");
        checked_wipe = true;
        mylogin_logic m(s->env);
        return log_in(m, pw).end.value_or(-1);
      });
  EXPECT_EQ(observed.check_armed(), 1);
  EXPECT_TRUE(checked_wipe);
  EXPECT_EQ(wipes, 1);
  ASSERT_EQ(rec.log.size(), 1u) << rec.all();
  EXPECT_EQ(rec.log[0].text, C::expired);
  EXPECT_EQ(rec.log[0].how, 't');
  EXPECT_EQ(rec.log[0].seconds, 5);
  EXPECT_EQ(s->state.relogin_failed, 0) << "a re-login after an expiry clears the flag";
  EXPECT_EQ(s->state.logged_in, 1);
  EXPECT_EQ(s->state.last_activity, now);
  // Deriving the key afresh from the passphrase shows that the login restored the real key, not
  // just the logged_in flag.
  longnumber expected(8, true);
  derive(expected, pw);
  EXPECT_EQ(s->state.login_key.compare(expected), 0);
}

TEST_F(CheckArmed, AFailedReloginSetsTheFlag) {
  inactivity_guard g = guard();
  now += 5000;
  // One login call takes one entry from typed, so with logins at 1 the later two stay queued.
  typed = {"not it", "not it", "not it"};
  EXPECT_EQ(g.check_armed(), 0);
  EXPECT_EQ(logins, 1);
  EXPECT_EQ(s->state.relogin_failed, 1);
  EXPECT_EQ(s->state.logged_in, 0);
  // The key is the one of the last wrong passphrase, not the login's.
  longnumber right(8, true);
  derive(right, pw);
  EXPECT_NE(s->state.login_key.compare(right), 0);
}

TEST_F(CheckArmed, AClosedLoginDialogRefuses) {
  // Nothing is queued in typed, so the login callback takes its on_close branch.
  inactivity_guard g = guard();
  now += 901;
  EXPECT_EQ(g.check_armed(), 0);
  EXPECT_EQ(logins, 1);
  EXPECT_EQ(s->state.relogin_failed, 1);
  EXPECT_EQ(s->state.logged_in, 0);
}

TEST_F(CheckArmed, AClockSetBackCountsAsExpired) {
  inactivity_guard g = guard();
  // The elapsed time is now -1, which a bare comparison with 900 would let pass; the guard has to
  // treat it as an expiry.
  now -= 1;
  typed = {pw};
  EXPECT_EQ(g.check_armed(), 1);
  EXPECT_EQ(wipes, 1);
  EXPECT_EQ(logins, 1);
  EXPECT_TRUE(rec.saw(C::expired));
}

TEST_F(CheckArmed, KeysWipedByADialogAskAgainWithinTheLimit) {
  inactivity_guard g = guard();
  // Called directly and not through the guard's callback, which is why wipes stays 0 below. Only
  // 10 seconds pass, so the ended login is what triggers the question, not the limit.
  wipe_keys(s->state, cur_privkey, cur_domain);  // a key-holding dialog's timer
  s->state.relogin_failed = 1;
  now += 10;
  typed = {pw};
  EXPECT_EQ(g.check_armed(), 1);
  ASSERT_EQ(rec.log.size(), 1u) << rec.all();
  EXPECT_EQ(rec.log[0].text, C::ended);
  EXPECT_EQ(rec.log[0].how, 'n') << "waits for Ok";
  EXPECT_EQ(wipes, 0);
  EXPECT_EQ(s->state.relogin_failed, 1) << "this path leaves the flag as it was";
  EXPECT_EQ(s->state.logged_in, 1);

  // The first check used up the queued passphrase, so this time the dialog closes. A failure
  // raises the flag on this path too, although a success does not clear it.
  wipe_keys(s->state, cur_privkey, cur_domain);
  s->state.relogin_failed = 0;
  EXPECT_EQ(g.check_armed(), 0);  // the dialog is closed
  EXPECT_EQ(s->state.relogin_failed, 1);
}

TEST_F(CheckArmed, AMissingCheckFileRefusesWithoutTheDialog) {
  std::filesystem::remove(path("paphr_hash.gruv"));
  inactivity_guard g = guard();
  now += 100;
  EXPECT_EQ(g.check_armed(), 1) << "before the expiry the file is not looked at";
  // The passing check at 100 seconds renewed the stamp, so the 901 count from there. The right
  // passphrase is queued to show that the refusal comes from the absent file and not from a wrong
  // entry.
  now += 901;
  typed = {pw};
  EXPECT_EQ(g.check_armed(), 0);
  EXPECT_TRUE(rec.saw(C::expired));
  EXPECT_EQ(logins, 0);
  EXPECT_EQ(s->state.relogin_failed, 1);
}

TEST_F(CheckArmed, EnsureLoginStampsTheTimeItself) {
  inactivity_guard g = guard();
  s->state.logged_in = 0;
  // Moving the clock keeps the stamp of the login in SetUp from satisfying the check on
  // last_activity.
  now += 42;
  typed = {pw};
  EXPECT_EQ(g.ensure_login(), 1);
  EXPECT_EQ(s->state.logged_in, 1);
  EXPECT_EQ(s->state.last_activity, now);
  // Still logged in, yet ensure_login asks again: it does not rely on logged_in, and the empty
  // queue closes the dialog.
  EXPECT_EQ(g.ensure_login(), 0) << "closed";
}

}  // namespace
