// The passphrase change on a real data folder with a first key pair: what
// changes with a right old passphrase, what stays with a wrong one, and that
// a failure at any step leaves the old passphrase and every key working.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "common/file_modes.h"

#include "login/chang_pasphr_logic.h"
#include "mylogin_test_util.h"

namespace {

using namespace login_test;
namespace P = chang_pasphr_text;

constexpr const char* old_pw = "alte Eiche";
constexpr const char* new_pw = "junge Birke am Bach";

class ChangPasphr : public login_case {
protected:
  // Makes a login with a first key pair and logs in with it. The recorder is emptied last, so that
  // a message from the set-up cannot satisfy a later rec.saw.
  void SetUp() override {
    login_case::SetUp();
    set_up_login(old_pw, wxString("Maria Stern"));
    mylogin_logic m(s->env);
    ASSERT_EQ(log_in(m, old_pw).end, std::optional<int>(1));
    rec.clear();
  }

  // Builds the dialog logic with a guard that gives the wanted answer and opens it. The result of
  // open() goes to `opened`, which holds the latest call only. The lambda takes guard by value
  // because it outlives this call.
  std::unique_ptr<chang_pasphr_logic> open(bool guard = true) {
    ++guard_calls;
    auto d = std::make_unique<chang_pasphr_logic>(s->env, [guard] { return guard; });
    opened = d->open();
    return d;
  }
  // Passes copies, since change() wipes the texts it is given and the constants must serve again.
  // The order is new, repeated, old; without a factor the dialog's own one is used.
  action_result change(chang_pasphr_logic& d, const wxString& n, const wxString& r,
                       const wxString& o, std::optional<int> factor = std::nullopt) {
    wxString a = n, b = r, c = o;
    return d.change(a, b, c, d.salt_field(), factor.value_or(d.factor()));
  }
  // The change went through: only the new passphrase logs in at the next
  // start, and the key pair still decodes.
  void expect_only(const wxString& works, const wxString& fails) {
    // The passphrase that must fail goes first, so that the last login before key_decodes is the
    // good one.
    EXPECT_EQ(login_at_restart(fails), -1);
    EXPECT_EQ(login_at_restart(works), 1);
    EXPECT_TRUE(key_decodes(key_id));
  }

  int guard_calls = 0;
  bool opened = false;
};

TEST_F(ChangPasphr, ARefusingGuardKeepsTheDialogShut) {
  auto d = open(false);
  EXPECT_FALSE(opened);
  EXPECT_TRUE(d->ended());
  // Even entries that would be right give no end code once the guard has refused.
  EXPECT_FALSE(change(*d, new_pw, new_pw, old_pw).end);
  EXPECT_EQ(login_at_restart(old_pw), 1);
}

TEST_F(ChangPasphr, TheFieldsStartFromTheLoginState) {
  auto d = open();
  ASSERT_TRUE(opened);
  EXPECT_EQ(d->salt_field().ToStdString(), number_hex(s->state.login_salt));
  EXPECT_EQ(d->factor(), 1);
  s->state.stretch_factor = 400;  // the file may hold more than the control offers
  // A second dialog is opened because the first took its factor before the state changed; 400
  // comes out as 100.
  EXPECT_EQ(open()->factor(), 100);
}

TEST_F(ChangPasphr, AWrongOldPassphraseChangesNothing) {
  auto d = open();
  const auto before = snapshot();
  // A copy of the key from before the attempt; comparing login_key with itself afterwards would
  // show nothing.
  longnumber key(8, true);
  key.copy(s->state.login_key, false);
  const action_result r = change(*d, new_pw, new_pw, "alte Eiche!");
  EXPECT_FALSE(r.end);
  EXPECT_TRUE(rec.saw(P::old_wrong));
  EXPECT_EQ(snapshot(), before);
  EXPECT_EQ(s->state.login_key.compare(key), 0);
  // The old passphrase is checked before the recoding starts, so a wrong one costs no work on the
  // store.
  EXPECT_EQ(s->store.recode_calls, 0);
}

TEST_F(ChangPasphr, TheSameSaltAndFactorRecodeAndKeepTheSaltFiles) {
  auto d = open();
  // The salt files must stay byte for byte the same when neither salt nor factor changes, while
  // the check file has to differ because it depends on the passphrase.
  const std::string salt = text("salt.txt"), history = text("old_salts.txt");
  const std::string check = text("paphr_hash.gruv");
  EXPECT_EQ(change(*d, new_pw, new_pw, old_pw).end, std::optional<int>(1)) << rec.all();
  EXPECT_EQ(text("salt.txt"), salt);
  EXPECT_EQ(text("old_salts.txt"), history);
  EXPECT_NE(text("paphr_hash.gruv"), check);
  // The key in memory must already be the one of the new passphrase, before any restart.
  longnumber expected(8, true);
  derive(expected, new_pw);
  EXPECT_EQ(s->state.login_key.compare(expected), 0);
  EXPECT_TRUE(key_decodes(key_id));
  expect_only(new_pw, old_pw);
}

TEST_F(ChangPasphr, ANewSaltIsWrittenAndRecorded) {
  auto d = open();
  const std::string history = text("old_salts.txt");
  d->new_salt();
  d->new_salt();  // any number of times; the last one counts
  const wxString salt = d->salt_field();
  // 64 hex digits are 32 bytes.
  EXPECT_EQ(salt.length(), 64u);
  EXPECT_NE(salt.ToStdString(), number_hex(s->state.login_salt)) << "login_salt is not touched yet";
  EXPECT_EQ(change(*d, new_pw, new_pw, old_pw).end, std::optional<int>(1)) << rec.all();
  EXPECT_EQ(text("salt.txt"), " salt:" + salt.ToStdString() + " \n stretchfactor: 1 \n");
  // The history grows by one entry although new_salt ran twice: a salt that was only shown is not
  // recorded. salt.txt, in contrast, is replaced as a whole.
  EXPECT_EQ(text("old_salts.txt"), history + "\n salt:" + salt.ToStdString() + " \n");
  EXPECT_EQ(number_hex(s->state.login_salt), salt.ToStdString());
  expect_only(new_pw, old_pw);
}

TEST_F(ChangPasphr, AFactorChangeAloneRewritesTheSameSalt) {
  auto d = open();
  const wxString salt = d->salt_field();
  const std::string history = text("old_salts.txt");
  // The new passphrase may equal the old one; the factor going from 1 to 3 is enough to change the
  // key. The history gains an entry here too, though the salt is the same.
  EXPECT_EQ(change(*d, old_pw, old_pw, old_pw, 3).end, std::optional<int>(1)) << rec.all();
  EXPECT_EQ(text("salt.txt"), " salt:" + salt.ToStdString() + " \n stretchfactor: 3 \n");
  EXPECT_EQ(text("old_salts.txt"), history + "\n salt:" + salt.ToStdString() + " \n");
  EXPECT_EQ(s->state.stretch_factor, 3);
  EXPECT_EQ(login_at_restart(old_pw), 1);
  // Checked again after the restart, where the 3 has to come from disk and not from the change
  // made in memory.
  EXPECT_EQ(s->state.stretch_factor, 3);
  EXPECT_TRUE(key_decodes(key_id));
}

TEST_F(ChangPasphr, AnEmptyNewPassphraseIsConfirmedFirst) {
  auto d = open();
  // The scripted answer to the question: 0 declines, 1 further down agrees.
  rec.yes_no = {0};
  action_result r = change(*d, "", "", old_pw);
  EXPECT_FALSE(r.end);
  ASSERT_NE(rec.find(P::aborting), nullptr);
  EXPECT_EQ(rec.find(P::aborting)->seconds, 2);
  EXPECT_EQ(s->store.recode_calls, 0);

  // The same dialog is used again: declining gave no end code, so it is still open for another
  // try.
  rec.yes_no = {1};
  r = change(*d, "", "", old_pw);
  EXPECT_EQ(r.end, std::optional<int>(1));
  EXPECT_TRUE(rec.saw(P::so_be_it));
  expect_only("", old_pw);
}

TEST_F(ChangPasphr, EntriesThatStopTheChange) {
  // A null salt stands for the dialog's own field. The first case lacks the last letter in the
  // repetition; in the second the passphrases agree, but zz is not hex.
  const struct {
    const char* new_pw;
    const char* repeat;
    const char* salt;
    const char* message;
  } cases[] = {{new_pw, "junge Birke am Bac", nullptr, P::mismatch},
               {new_pw, new_pw, "zz", P::salt_unreadable}};
  for (const auto& c : cases) {
    auto d = open();
    rec.clear();
    const auto before = snapshot();
    // Named variables instead of the change() helper, because the test looks at them afterwards to
    // see that a refused change wipes them too.
    wxString a = c.new_pw, b = c.repeat, o = old_pw;
    const action_result r =
        d->change(a, b, o, c.salt ? wxString(c.salt) : d->salt_field(), d->factor());
    EXPECT_FALSE(r.end) << c.message;
    EXPECT_TRUE(rec.saw(c.message)) << rec.all();
    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(a.empty() && b.empty() && o.empty()) << "the copies are wiped";
  }
  expect_only(old_pw, new_pw);
}

TEST_F(ChangPasphr, ExitAndCloseChangeNothing) {
  auto d = open();
  EXPECT_EQ(d->on_exit().end, std::optional<int>(0));
  // After on_exit the dialog has ended, so closing it gives no second end code; a fresh one gives
  // close_code.
  EXPECT_FALSE(d->on_close().end);
  auto e = open();
  EXPECT_EQ(e->on_close().end, std::optional<int>(chang_pasphr_logic::close_code));
  expect_only(old_pw, new_pw);
}

// Forced failures at each step after the old passphrase was checked.
TEST_F(ChangPasphr, AFailureInTheMiddleLeavesTheOldPassphraseAndKeys) {
  const struct {
    const char* name;
    void (*arm)(faulty_store&);
    const char* message;
  } cases[] = {
      {"recode", [](faulty_store& f) { f.fail_recode_at = 1; }, P::recode_failed},
      {"stage", [](faulty_store& f) { f.fail_stage = true; }, P::files_not_written},
      {"commit", [](faulty_store& f) { f.fail_commit = true; }, P::files_not_written},
  };
  for (const auto& c : cases) {
    // Each case starts from a new login, so that the failure armed for the one before cannot reach
    // into it.
    restart();
    {
      mylogin_logic m(s->env);
      ASSERT_EQ(log_in(m, old_pw).end, std::optional<int>(1)) << c.name;
    }
    rec.clear();
    // Armed only after the login, so that the failure hits the change and not the way to it.
    c.arm(s->store);
    const std::string salt = text("salt.txt"), check = text("paphr_hash.gruv");
    auto d = open();
    d->new_salt();
    // Salt, factor and passphrase are all changed at once, so a part that was kept by mistake
    // would show below. The end code is 0: unlike a mistyped entry, such a failure closes the
    // dialog.
    EXPECT_EQ(change(*d, new_pw, new_pw, old_pw, 2).end, std::optional<int>(0)) << c.name;
    EXPECT_TRUE(rec.saw(c.message)) << c.name << rec.all();
    EXPECT_EQ(text("salt.txt"), salt) << c.name;
    EXPECT_EQ(text("paphr_hash.gruv"), check) << c.name;
    EXPECT_TRUE(key_decodes(key_id)) << c.name << ": the login key still opens the store";
    EXPECT_EQ(s->state.stretch_factor, 1) << c.name;
    expect_only(old_pw, new_pw);
  }
}

// The data folder named private, as the start-up names it.
class PrivateDataFolder : public login_case {
protected:
  void SetUp() override {
    login_case::SetUp();
    // With this mask a file created with mode 0666 ends up as 0644, so one made without the
    // private mode is noticed whatever mask the tests were started under. The mask belongs to the
    // whole process; the old one is kept for TearDown.
    mask_ = ::umask(022);
    set_private_folder(secrets_dir);
  }
  void TearDown() override {
    // The private folder is named outside this object, so it is cleared here for the tests that
    // follow.
    set_private_folder(wxString());
    ::umask(mask_);
    login_case::TearDown();
  }
  // The files of the folder whose mode is not 0600, and how many there are.
  std::vector<std::string> not_private(std::size_t& files) const {
    std::vector<std::string> open;
    files = 0;
    for (const auto& e : fs::recursive_directory_iterator(dir_)) {
      if (!e.is_regular_file()) continue;
      ++files;
      const auto perms = e.status().permissions();
      // The mode must match exactly: 0640 is listed, and so is 0400.
      if (perms != (fs::perms::owner_read | fs::perms::owner_write))
        open.push_back(e.path().filename().string());
    }
    return open;
  }
  mode_t mask_ = 022;
};

TEST_F(PrivateDataFolder, EveryFileIsPrivateAfterTheFirstRunAndAPassphraseChange) {
  set_up_login(old_pw, wxString("Maria Stern"));
  std::size_t files = 0;
  // Comparing with an empty list, instead of asking empty(), makes a failure print the names of
  // the files.
  EXPECT_EQ(not_private(files), std::vector<std::string>{});
  // A lower bound on the count, because an empty folder would pass the check above.
  EXPECT_GE(files, 9u) << "store, salt, check and domain list files";

  mylogin_logic m(s->env);
  ASSERT_EQ(log_in(m, old_pw).end, std::optional<int>(1));
  chang_pasphr_logic d(s->env, [] { return true; });
  ASSERT_TRUE(d.open());
  d.new_salt();
  wxString a = new_pw, b = new_pw, c = old_pw;
  ASSERT_EQ(d.change(a, b, c, d.salt_field(), d.factor()).end, std::optional<int>(1))
      << rec.all();
  // Looked at again because the change writes files anew, and those need the mode as well;
  // not_private starts its count from zero on each call.
  EXPECT_EQ(not_private(files), std::vector<std::string>{});
  EXPECT_GE(files, 9u);
}

}  // namespace
