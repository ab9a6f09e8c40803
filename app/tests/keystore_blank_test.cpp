#include <gtest/gtest.h>

#include "app/keystore_blank.h"
#include "app_test_util.h"
#include "login/locked_cph.h"
#include "login/locked_file.h"
#include "testsupport/seeded_tap.h"

using namespace app_test;

namespace {

// Holds what a reset works on. The two lock functions differ just in the suffix they write, so the
// file name left on disk tells which of them was called.
class Blanking : public folder_test {
protected:
  void SetUp() override {
    // Must come first, since the lines below already use dir_.
    folder_test::SetUp();
    ctx.secrets_dir = wxString::FromUTF8(dir_.string().c_str());
    ctx.login.login_key.from_hex("0102030405");
    // Stand in for the login layer's locks: the plain file moves to "_c3",
    // or to "_cph" for the authenticated form.
    lock = locker("_c3");
    lock_cph = locker("_cph");
  }
  // The returned function copies the suffix but reaches the fixture through this, so a test can
  // set fail_lock after SetUp and still change what the locks do.
  lock_file_fn locker(const std::string& suffix) {
    return [this, suffix](const wxString& p, longnumber& key, const wxString& cipher,
                          int progress) {
      // Logged before the failure check, so refused attempts count too. An entry is the path
      // without the folder, the cipher name and the progress flag, such as "/ell_knamfile.knf
      // Yeffg_7_1 0".
      locks.push_back(utf8(p).substr(dir_.string().size()) + " " + utf8(cipher) + " " +
                      std::to_string(progress));
      // The address shows that the context's own login key was handed over, not a copy of it.
      EXPECT_EQ(&key, &ctx.login.login_key);
      // Leaves before touching the folder: a refused lock writes no locked file and does not
      // remove the plain one.
      if (fail_lock) return 0;
      const std::string plain = utf8(p);
      // Keeps the plain content readable behind a marker. A blank file holds two spaces, so it
      // ends up as "locked:" followed by two spaces.
      put(plain + suffix, "locked:" + get_text(plain));
      fs::remove(plain);
      return 1;
    };
  }
  // Gives each file content made from its own name, so a test can tell an untouched file from a
  // rewritten one.
  void make(std::initializer_list<const char*> names) {
    for (const char* n : names) put(path(n), std::string("old ") + n);
  }

  program_context ctx;
  test_file_system files;
  lock_file_fn lock, lock_cph;
  std::vector<std::string> locks;
  bool fail_lock = false;
};

}  // namespace

TEST_F(Blanking, CompleteStoresAreUntouchedAndSilent) {
  make({"ell_knamfile.knf_c3", "ell_Keyfile.kyf_c3", "e_ell_knamfile.knf_c3",
        "e_ell_Keyfile.kyf_cph"});
  recording_reporter rec;
  const keystore_blank_result r = reset_keystore_a(ctx, files, lock, lock_cph);
  EXPECT_FALSE(r.private_blanked);
  EXPECT_FALSE(r.public_blanked);
  EXPECT_TRUE(shown_log(rec).empty());
  EXPECT_TRUE(locks.empty());
  EXPECT_EQ(get_text(path("e_ell_Keyfile.kyf_cph")), "old e_ell_Keyfile.kyf_cph");
}

// One missing member costs the whole pair: the name file was there, but its old content is
// replaced along with the absent key file. The public pair is complete and keeps its content.
TEST_F(Blanking, MissingKeyFileBlanksThatPairOnly) {
  make({"ell_knamfile.knf_c3", "e_ell_knamfile.knf_c3", "e_ell_Keyfile.kyf_c3"});
  recording_reporter rec;
  const keystore_blank_result r = reset_keystore_a(ctx, files, lock, lock_cph);
  EXPECT_TRUE(r.private_blanked);
  EXPECT_FALSE(r.public_blanked);
  EXPECT_EQ(get_text(path("ell_knamfile.knf_c3")), "locked:  ");
  EXPECT_EQ(get_text(path("ell_Keyfile.kyf_c3")), "locked:  ");
  // The plain file exists just between writing and locking, and must not remain afterwards.
  EXPECT_FALSE(fs::exists(path("ell_knamfile.knf")));
  EXPECT_FALSE(fs::exists(path("ell_Keyfile.kyf")));
  EXPECT_EQ(get_text(path("e_ell_knamfile.knf_c3")), "old e_ell_knamfile.knf_c3");
  const std::vector<std::string> expected_locks = {"/ell_knamfile.knf Yeffg_7_1 0",
                                                   "/ell_Keyfile.kyf Yeffg_7_1 0"};
  EXPECT_EQ(locks, expected_locks);
  const std::vector<shown> expected = {{"throw", "resetted and blanked private keys", 3}};
  EXPECT_EQ(shown_log(rec), expected);
}

TEST_F(Blanking, PublicKeyFileOnlyInItsAuthenticatedFormIsNeverBlanked) {
  make({"ell_knamfile.knf_c3", "ell_Keyfile.kyf_c3", "e_ell_knamfile.knf_c3",
        "e_ell_Keyfile.kyf_cph"});
  recording_reporter rec;
  // The _cph form alone makes the key file count as present; no _c3 copy is demanded or created.
  EXPECT_FALSE(reset_keystore_a(ctx, files, lock, lock_cph).public_blanked);
  EXPECT_FALSE(fs::exists(path("e_ell_Keyfile.kyf_c3")));
}

// A failed lock does not stop the reset: all four files are attempted, and both flags are still
// true. The flags therefore say that a pair was blanked, not that its locking worked.
TEST_F(Blanking, EmptyStoreGetsBothPairsAndEveryFailedLockIsReported) {
  fail_lock = true;
  recording_reporter rec;
  const keystore_blank_result r = reset_keystore_a(ctx, files, lock, lock_cph);
  EXPECT_TRUE(r.private_blanked);
  EXPECT_TRUE(r.public_blanked);
  EXPECT_EQ(locks.size(), 4u);
  // Order matters here: the errors of a pair come before its summary, and the private pair is
  // finished before the public one begins.
  const std::vector<shown> expected = {{"news", "error locking ell_knamfile", 0},
                                       {"news", "error locking ell_Keyfile", 0},
                                       {"throw", "resetted and blanked private keys", 3},
                                       {"news", "error locking e_ell_knamfile", 0},
                                       {"news", "error locking e_ell_Keyfile", 0},
                                       {"throw", "resetted and blanked public keys", 3}};
  EXPECT_EQ(shown_log(rec), expected);
}

// A full disk: the blank file that did not reach the disk is said, removed
// and never locked.
TEST_F(Blanking, FailedWriteOfABlankFileIsReportedAndNothingIsLocked) {
  recording_reporter rec;
  keystore_blank_result r;
  {
    // The cap lives in this inner block so that it is gone before the checks run, while r is
    // declared outside to outlive it.
    file_size_cap cap(0);
    ASSERT_TRUE(cap.ok());
    r = reset_keystore_a(ctx, files, lock, lock_cph);
  }
  EXPECT_TRUE(r.private_blanked);
  // A failed write gives the same "error locking" message as a failed lock, so the empty log is
  // what shows that the locks were never reached.
  EXPECT_TRUE(locks.empty());
  EXPECT_TRUE(listing().empty());
  const std::vector<shown> expected = {{"news", "error locking ell_knamfile", 0},
                                       {"news", "error locking ell_Keyfile", 0},
                                       {"throw", "resetted and blanked private keys", 3},
                                       {"news", "error locking e_ell_knamfile", 0},
                                       {"news", "error locking e_ell_Keyfile", 0},
                                       {"throw", "resetted and blanked public keys", 3}};
  EXPECT_EQ(shown_log(rec), expected);
}

TEST_F(Blanking, MenuFormRunsTheGuardFirst) {
  int closes = 0;
  recording_reporter rec;
  // A guard that returns false runs the close callback once and ends the call with both flags
  // false and nothing written.
  const keystore_blank_result r = reset_keystore_b(
      ctx, files, lock, lock_cph, [] { return false; }, [&] { ++closes; });
  EXPECT_EQ(closes, 1);
  EXPECT_FALSE(r.private_blanked || r.public_blanked);
  EXPECT_TRUE(fs::is_empty(dir_));
  // With a passing guard the empty folder gets both pairs, and the close count stays at 1 from the
  // first call.
  const keystore_blank_result r2 = reset_keystore_b(
      ctx, files, lock, lock_cph, [] { return true; }, [&] { ++closes; });
  EXPECT_TRUE(r2.private_blanked && r2.public_blanked);
  EXPECT_EQ(closes, 1);
}

// The public key file is read in its authenticated form first: a blank one
// is written in that form, so that the next read sees it.
TEST_F(Blanking, BlankPublicKeyFileIsWrittenInItsAuthenticatedForm) {
  // The public name file is left out on purpose, which forces the pair to be blanked although its
  // key file exists in the _cph form.
  make({"ell_knamfile.knf_c3", "ell_Keyfile.kyf_c3", "e_ell_Keyfile.kyf_cph"});
  recording_reporter rec;
  const keystore_blank_result r = reset_keystore_a(ctx, files, lock, lock_cph);
  EXPECT_FALSE(r.private_blanked);
  EXPECT_TRUE(r.public_blanked);
  EXPECT_EQ(get_text(path("e_ell_knamfile.knf_c3")), "locked:  ");
  EXPECT_EQ(get_text(path("e_ell_Keyfile.kyf_cph")), "locked:  ");
  EXPECT_FALSE(fs::exists(path("e_ell_Keyfile.kyf_c3")));
  EXPECT_FALSE(fs::exists(path("e_ell_Keyfile.kyf")));
  // The two files of one pair go through different locks with different cipher names: the name
  // file through lock, the key file through lock_cph.
  const std::vector<std::string> expected_locks = {"/e_ell_knamfile.knf Yeffg_7_1 0",
                                                   "/e_ell_Keyfile.kyf W_ryo_9h 0"};
  EXPECT_EQ(locks, expected_locks);
}

// With the login layer's own locks: the blank public key file is the one
// the authenticated read finds.
TEST_F(Blanking, RealLocksLeaveABlankTheAuthenticatedReadFinds) {
  // Replaces the five-byte key from SetUp with 128 hex digits, which make 64 bytes.
  ctx.login.login_key.from_hex(std::string(128, '7').c_str());
  testsupport::seeded_tap tap(41);
  // Adapts the login layer's function to the callback's form: the progress number becomes a bool,
  // and the bool result becomes 1 or 0. The tap is captured by reference and has to outlive both
  // lambdas.
  const lock_file_fn real_lock = [&](const wxString& p, longnumber& key, const wxString& cipher,
                                     int progress) {
    return lock_file(tap, p, key, cipher, progress != 0) ? 1 : 0;
  };
  const lock_file_fn real_cph = [&](const wxString& p, longnumber& key, const wxString& cipher,
                                    int progress) {
    return lock_file_cph(tap, ctx.secrets_dir, p, key, cipher, progress != 0) ? 1 : 0;
  };
  make({"ell_knamfile.knf_c3", "ell_Keyfile.kyf_c3", "e_ell_Keyfile.kyf_cph"});
  recording_reporter rec;
  EXPECT_TRUE(reset_keystore_a(ctx, files, real_lock, real_cph).public_blanked);
  EXPECT_FALSE(fs::exists(path("e_ell_Keyfile.kyf_c3")));
  // Takes the path without a suffix and leaves the plain file that the next check reads, so a
  // failure has to end the test here.
  ASSERT_TRUE(unlock_read_cph(ctx.secrets_dir + "/e_ell_Keyfile.kyf", ctx.login.login_key, false,
                              true));
  EXPECT_EQ(get_text(path("e_ell_Keyfile.kyf")), "  ");
  // The name file is unlocked with the same cipher name the reset passed when locking it.
  ASSERT_TRUE(unlock_read(ctx.secrets_dir + "/e_ell_knamfile.knf", ctx.login.login_key,
                          "Yeffg_7_1", false));
  EXPECT_EQ(get_text(path("e_ell_knamfile.knf")), "  ");
}
