/*
 * Checks the menu table against a literal copy and drives menu_controller without any window. In
 * the MenuRules tests each entry's dialog is replaced by a scripted tool that returns queued
 * results, and the guard, close, gpg and settings callbacks only record that they were called. A
 * test queues answers, may choose an opening at which the re-login fails, runs entries through the
 * controller and then compares the counters. The controllers of one test share its program_context
 * and counters, so loops over several entries reset what they compare.
 */
#include <gtest/gtest.h>

#include <deque>

#include "app/menu.h"
#include "app_test_util.h"

using namespace app_test;

namespace {

// One row of the menu in plain strings, independent of the enums. Its position counts too: row i
// must describe the entry whose value is i.
struct expected_entry {
  const char* menu;
  const char* submenu;  // "" for none
  const char* label;
  const char* help;
  // Whether the guard is asked before the entry opens anything.
  bool guarded;
};

// The menu as the user must see it, in order.
const std::vector<expected_entry> expected_menu = {
    {"&File", "", "Logout and Quit\tAlt-F4", "Quit the application", false},
    {"&File", "", "Change Passphrase", "change to a new Passphrase and/or new Salt", true},
    {"&File", "", "Settings", "Change default signing and enciphering Directory", true},
    {"&File", "", "Seed/Rejuvenate RNG",
     "Manually Remix the Pseudo Randum Number Generator(should be done at least once per century "
     ";-)",
     false},
    {"ECC-crypto", "crypto_operations", "ellip_Sign", "", true},
    {"ECC-crypto", "crypto_operations", "ellip_Verify", "", true},
    {"ECC-crypto", "crypto_operations", "ellip_encrypt", "", true},
    {"ECC-crypto", "crypto_operations", "ellip_decrypt", "", true},
    {"ECC-crypto", "crypto_operations", "sign+encrypt", "", true},
    {"ECC-crypto", "crypto_operations", "Make&Timestamp", "", true},
    {"ECC-crypto", "crypto_operations", "Check&Timestamp", "", true},
    {"ECC-crypto", "ellip_keys", "Create Privkey", "mostly used for creating new ECC-Keys ", true},
    {"ECC-crypto", "ellip_keys", "Edit Pubkey List", "", true},
    {"ECC-crypto", "ellip_keys", "Edit Privkey List", "", true},
    {"ECC-crypto", "ellip_keys", "Load/Save_public", "Edit  and select Public ECC-Keys", true},
    {"ECC-crypto", "ellip_domain", "DomainDialog", "Advanced Domain Editing", true},
    {"ECC-crypto", "ellip_domain", "Check default domain safety",
     "Perform Safety Checks on the default Domain", false},
    {"ECC-crypto", "ellip_domain", "View default domain parameters",
     "Show the Parameters of the Elliptic Curve", false},
    {"Invoke GnuPG", "", "Select Version", "", true},
    {"Invoke GnuPG", "", "Manage PubKeys", "", true},
    {"Invoke GnuPG", "", "Manage Privkeys", "", true},
    {"Invoke GnuPG", "", "GPG Sign", "", true},
    {"Invoke GnuPG", "", "GPG Verify", "", true},
    {"Invoke GnuPG", "", "GPG Encrypt", "", true},
    {"Invoke GnuPG", "", "GPG Decrypt", "", true},
    {"Accessories", "", "Hardened Password Encrypt",
     "Safest symmetric encryption available anywhere!", true},
    {"Accessories", "", "Create Hash from File", "Creates a the Hash Value and writes it to a File",
     true},
    {"Accessories", "", "Make Prime", "In case you need large Primes you can use this one :-)",
     true},
    {"Help", "", "About\tF1", "Show info about this application", false},
};

// Turns the id into the visible title. "?" equals no expected title, so an id without a title
// shows up as a failed comparison.
const char* menu_label(menu_id m) {
  for (const menu_title& t : menus_in_order()) {
    if (t.menu == m) return t.label;
  }
  return "?";
}

// none is answered first, because it stands for an entry placed directly in its menu and is
// expected as "".
const char* submenu_label(submenu_id s) {
  if (s == submenu_id::none) return "";
  for (const submenu_title& t : submenus_in_order()) {
    if (t.submenu == s) return t.label;
  }
  return "?";
}

}  // namespace

TEST(MenuTable, EqualsTheMenuInOrder) {
  // Fatal, since the loop indexes menu_table() by the expected size.
  ASSERT_EQ(menu_table().size(), expected_menu.size());
  for (std::size_t i = 0; i < expected_menu.size(); ++i) {
    const menu_item& it = menu_table()[i];
    const expected_entry& ex = expected_menu[i];
    SCOPED_TRACE(ex.label);
    // Enum value and table position must agree. The fixture below depends on the values running
    // from 0 without gaps, as it turns indexes into entries and back.
    EXPECT_EQ(std::size_t(it.entry), i);
    EXPECT_STREQ(menu_label(it.menu), ex.menu);
    EXPECT_STREQ(submenu_label(it.submenu), ex.submenu);
    EXPECT_STREQ(it.label, ex.label);
    EXPECT_STREQ(it.help, ex.help);
    EXPECT_EQ(it.guarded, ex.guarded);
  }
  // The rows above look titles up by id and so say nothing of the order of the title lists; that
  // is compared here.
  const std::vector<std::string> menus = {"&File", "ECC-crypto", "Invoke GnuPG", "Accessories",
                                          "Help"};
  std::vector<std::string> got;
  for (const menu_title& t : menus_in_order()) got.push_back(t.label);
  EXPECT_EQ(got, menus);
  const std::vector<std::string> subs = {"crypto_operations", "ellip_keys", "ellip_domain"};
  got.clear();
  for (const submenu_title& t : submenus_in_order()) got.push_back(t.label);
  EXPECT_EQ(got, subs);
}

namespace {

// Every entry wired to a scripted tool that answers from a queue (0 once
// the queue is empty) and may set relogin_failed as a failed re-login inside
// the dialog would.
class MenuRules : public ::testing::Test {
protected:
  void SetUp() override {
    for (std::size_t i = 0; i < menu_entry_count; ++i) {
      // i is captured by value because the tool runs long after the loop has ended.
      tools[i] = [this, i] {
        // Recorded before the comparison, so the size is the number of this opening counted from
        // 1. With fail_relogin_at = 2 the second opening fails; the default 0 never matches.
        opened.push_back(menu_entry(i));
        if (fail_relogin_at == int(opened.size())) ctx.login.relogin_failed = 1;
        if (answers[i].empty()) return 0;
        const int r = answers[i].front();
        answers[i].pop_front();
        return r;
      };
    }
  }
  // The callbacks read and write the fixture's fields when they are called, so guard_answer may
  // also be changed after make().
  menu_controller make() {
    return menu_controller(ctx,
                           {[this] {
                              ++guard_calls;
                              return guard_answer;
                            },
                            [this] { ++closes; },
                            [this](bool on) { gpg_changes.push_back(on); },
                            [this] { ++settings_written; }},
                           tools);
  }
  // Replaces the entry's queue: results left over from an earlier call are dropped.
  void answer(menu_entry e, std::initializer_list<int> rs) {
    answers[std::size_t(e)].assign(rs.begin(), rs.end());
  }
  int opened_count(menu_entry e) const {
    return int(std::count(opened.begin(), opened.end(), e));
  }

  program_context ctx;
  menu_tools tools;
  // One queue per entry, indexed by the entry's value.
  std::array<std::deque<int>, menu_entry_count> answers;
  std::vector<menu_entry> opened;
  std::vector<bool> gpg_changes;
  bool guard_answer = true;
  int guard_calls = 0;
  int closes = 0;
  int settings_written = 0;
  int fail_relogin_at = 0;  // the n-th opening sets relogin_failed
};

}  // namespace

// Unguarded entries run under the same refusing guard and must neither ask it nor be stopped by
// it.
TEST_F(MenuRules, RefusedGuardClosesAndOpensNothing) {
  guard_answer = false;
  for (const menu_item& it : menu_table()) {
    SCOPED_TRACE(it.label);
    opened.clear();
    closes = 0;
    guard_calls = 0;
    menu_controller c = make();
    c.run(it.entry);
    if (it.guarded) {
      EXPECT_EQ(guard_calls, 1);
      EXPECT_EQ(closes, 1);
      EXPECT_TRUE(opened.empty());
    } else {
      EXPECT_EQ(guard_calls, 0);
      // The fixture gives quit a tool as well, but the controller handles quit itself: it closes,
      // and the tool is not called.
      if (it.entry == menu_entry::quit) {
        EXPECT_EQ(closes, 1);
        EXPECT_TRUE(opened.empty());
      } else {
        EXPECT_EQ(closes, 0);
        EXPECT_EQ(opened.size(), 1u);
      }
    }
  }
}

TEST_F(MenuRules, QuitWritesSettingsThenCloses) {
  menu_controller c = make();
  c.run(menu_entry::quit);
  EXPECT_EQ(settings_written, 1);
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(guard_calls, 0);
  // This entry passes the guard and opens its tool, yet the count stays at 1.
  c.run(menu_entry::settings);
  EXPECT_EQ(settings_written, 1) << "only the quit entry writes the settings";
}

// The guard lets each entry in and the re-login then fails inside its dialog. The window must
// close once, except after the three entries named below.
TEST_F(MenuRules, FailedReloginInsideADialogClosesExceptForThree) {
  for (const menu_item& it : menu_table()) {
    if (!it.guarded) continue;
    SCOPED_TRACE(it.label);
    // The flag sits in ctx, which outlives each controller. Without the reset the failure of one
    // entry would carry over to the next.
    ctx.login.relogin_failed = 0;
    fail_relogin_at = 1;
    // Also restarts the count that fail_relogin_at = 1 refers to, so each entry fails at its own
    // first opening.
    opened.clear();
    closes = 0;
    for (auto& a : answers) a.clear();
    // Not 0, because the signing dialog closes the window on 0 by itself and that would hide its
    // exemption.
    answer(menu_entry::ellip_sign, {1});
    // 1 normally reopens a list editor. With two of them queued, a single opening shows that the
    // failed re-login ended the loop.
    answer(menu_entry::edit_pubkeys, {1, 1});
    answer(menu_entry::edit_privkeys, {1, 1});
    menu_controller c = make();
    c.run(it.entry);
    const bool exempt = it.entry == menu_entry::change_passphrase ||
                        it.entry == menu_entry::ellip_sign ||
                        it.entry == menu_entry::create_privkey;
    EXPECT_EQ(closes, exempt ? 0 : 1);
    EXPECT_EQ(opened.size(), 1u) << "the list editors are not reopened";
  }
}

TEST_F(MenuRules, SigningDialogEndingWithZeroCloses) {
  menu_controller c = make();
  // One result per run: the 0 closes, and neither 1 nor wxID_CANCEL adds another close.
  answer(menu_entry::ellip_sign, {0, 1, wxID_CANCEL});
  c.run(menu_entry::ellip_sign);
  EXPECT_EQ(closes, 1);
  c.run(menu_entry::ellip_sign);
  c.run(menu_entry::ellip_sign);
  EXPECT_EQ(closes, 1);
}

// The signing dialog's timer ends the program, with a word first and the
// settings kept as Logout and Quit keeps them.
TEST_F(MenuRules, SigningDialogEndedByItsTimerSaysSoKeepsTheSettingsAndCloses) {
  menu_controller c = make();
  // Uses the controller's own constant, so the test holds whatever number stands for the timeout.
  answer(menu_entry::ellip_sign, {menu_controller::signing_timed_out});
  recording_reporter rec;
  c.run(menu_entry::ellip_sign);
  const std::vector<shown> expected = {
      {"throw", menu_controller::signing_timed_out_text,
       menu_controller::signing_timed_out_seconds}};
  EXPECT_EQ(shown_log(rec), expected);
  // The expected log above takes the duration from the same constant and would follow any change
  // to it; these bounds limit it to 2 to 10 seconds.
  EXPECT_GE(menu_controller::signing_timed_out_seconds, 2);
  EXPECT_LE(menu_controller::signing_timed_out_seconds, 10);
  EXPECT_EQ(settings_written, 1);
  EXPECT_EQ(closes, 1);
  // Ended with 0 otherwise (a refused guard): closes without the message.
  rec.clear();
  answer(menu_entry::ellip_sign, {0});
  c.run(menu_entry::ellip_sign);
  EXPECT_EQ(shown_log(rec), std::vector<shown>{});
  EXPECT_EQ(closes, 2);
  // Still the one write from the timed-out run: ending with 0 closes without writing the settings.
  EXPECT_EQ(settings_written, 1);
}

// Three runs take 0, 1 and 2 in turn. The log must hold exactly one message, so 0 and 2 stay
// silent.
TEST_F(MenuRules, PassphraseChangeReportsOnlyResultOne) {
  menu_controller c = make();
  answer(menu_entry::change_passphrase, {0, 1, 2});
  recording_reporter rec;
  c.run(menu_entry::change_passphrase);
  c.run(menu_entry::change_passphrase);
  c.run(menu_entry::change_passphrase);
  const std::vector<shown> expected = {{"throw", "Passphrase change successful!", 2}};
  EXPECT_EQ(shown_log(rec), expected);
}

// The queue 1, 1, 0 gives three openings: each 1 asks for another and the 0 ends the loop without
// closing the window.
TEST_F(MenuRules, ListEditorsReopenWhileTheyEndWithOne) {
  for (menu_entry e : {menu_entry::edit_pubkeys, menu_entry::edit_privkeys}) {
    opened.clear();
    answer(e, {1, 1, 0});
    menu_controller c = make();
    c.run(e);
    EXPECT_EQ(opened_count(e), 3);
    // guard_calls runs on over both editors, so only that the guard was asked is checked, not how
    // often.
    EXPECT_EQ(guard_calls > 0, true);
  }
  EXPECT_EQ(closes, 0);
}

// The queue alone would give four openings. The re-login fails during the second, so its 1 no
// longer reopens the list, and the window closes once.
TEST_F(MenuRules, ListEditorStopsAfterAFailedRelogin) {
  answer(menu_entry::edit_pubkeys, {1, 1, 1, 0});
  fail_relogin_at = 2;
  menu_controller c = make();
  c.run(menu_entry::edit_pubkeys);
  EXPECT_EQ(opened_count(menu_entry::edit_pubkeys), 2);
  EXPECT_EQ(closes, 1);
}

// -2 reopens the domain dialog and other results end it: -2, -2, 5 makes three openings.
TEST_F(MenuRules, DomainDialogReopensWhileItEndsWithMinusTwo) {
  answer(menu_entry::domain_dialog, {-2, -2, 5});
  menu_controller c = make();
  c.run(menu_entry::domain_dialog);
  EXPECT_EQ(opened_count(menu_entry::domain_dialog), 3);
  EXPECT_EQ(guard_calls, 1) << "the guard runs once, before the loop";
  EXPECT_EQ(closes, 0);

  opened.clear();
  answer(menu_entry::domain_dialog, {-2, -1});
  // Unlike the list editors, this loop goes on after a failed re-login: the first opening fails
  // and returns -2, the second still comes and returns -1, and only then does the window close.
  fail_relogin_at = 1;
  c.run(menu_entry::domain_dialog);
  EXPECT_EQ(opened_count(menu_entry::domain_dialog), 2) << "step 4 comes once, after the loop";
  EXPECT_EQ(closes, 1);
}

// Walks one controller through a sequence in which each step starts from the state the last one
// left, so the order of the rows matters.
TEST_F(MenuRules, GnuPGEnableTable) {
  struct step {
    menu_entry entry;
    int result;
    const char* prefix_after;  // gpg_prefix as the dialog leaves it
    bool enabled_after;
  };
  // For gpg_select the result decides: 1 and 2 enable the operations, 10 disables them, 0 and 7
  // leave them as they were. For the operations the prefix decides: exactly "none" disables them
  // whatever the result, as gpg_sign with 0 and gpg_manage_priv with 1 show.
  const std::vector<step> steps = {
      {menu_entry::gpg_verify, 0, "none ", false},   // "none " is not "none": no change
      {menu_entry::gpg_select, 0, "none ", false},   // closed without a choice
      {menu_entry::gpg_select, 1, "gpg ", true},
      {menu_entry::gpg_encrypt, 0, "gpg ", true},
      {menu_entry::gpg_select, 7, "gpg ", true},     // other results change nothing
      {menu_entry::gpg_select, 10, "none ", false},
      {menu_entry::gpg_select, 2, "gpg2 ", true},
      {menu_entry::gpg_sign, 1, "gpg2 ", true},
      {menu_entry::gpg_sign, 0, "none", false},
      {menu_entry::gpg_select, 1, "gpg ", true},
      {menu_entry::gpg_manage_pub, 0, "none", false},  // a failed run inside the dialog
      {menu_entry::gpg_select, 2, "gpg2 ", true},
      {menu_entry::gpg_manage_priv, 1, "none", false},
      {menu_entry::gpg_select, 2, "gpg2 ", true},
      {menu_entry::gpg_decrypt, 1, "none", false},
      {menu_entry::gpg_select, 1, "gpg ", true},
      {menu_entry::gpg_verify, 1, "gpg ", true},
  };
  // Shared by reference with the tools, which look up steps[at] when called. The loop below must
  // therefore advance this variable and not declare its own.
  std::size_t at = 0;
  for (std::size_t i = 0; i < menu_entry_count; ++i) {
    tools[i] = [this, &steps, &at] {
      const step& s = steps[at];
      // Set before returning, so the controller finds the new prefix when it handles the result.
      ctx.gnupg.gpg_prefix = s.prefix_after;
      return s.result;
    };
  }
  menu_controller c = make();
  EXPECT_FALSE(c.gpg_ops_enabled()) << "disabled at start";
  for (at = 0; at < steps.size(); ++at) {
    SCOPED_TRACE(at);
    c.run(steps[at].entry);
    EXPECT_EQ(c.gpg_ops_enabled(), steps[at].enabled_after);
    // The controller's overall answer and its answer for each gpg operation must not drift apart.
    for (const menu_item& it : menu_table()) {
      if (is_gpg_operation(it.entry)) {
        EXPECT_EQ(c.is_enabled(it.entry), steps[at].enabled_after);
      }
    }
    // Selecting a version has to stay possible after a failure, since it is the way to enable the
    // operations again.
    EXPECT_TRUE(c.is_enabled(menu_entry::gpg_select));
  }
  EXPECT_EQ(closes, 0);
}

// An entry without a tool must be disabled, and running it anyway must have no effect, not even a
// question to the guard.
TEST_F(MenuRules, UnwiredEntriesStayDisabledAndDoNothing) {
  menu_tools few;
  // Still the fixture's tool, so its opening is recorded in opened.
  few[std::size_t(menu_entry::about)] = tools[std::size_t(menu_entry::about)];
  menu_controller c(ctx,
                    {[this] {
                       ++guard_calls;
                       return true;
                     },
                     [this] { ++closes; }, [](bool) {}, [this] { ++settings_written; }},
                    few);
  for (const menu_item& it : menu_table()) {
    // quit counts as wired without a tool, because the controller carries it out through its
    // callbacks.
    const bool wired = it.entry == menu_entry::about || it.entry == menu_entry::quit;
    EXPECT_EQ(c.is_wired(it.entry), wired) << it.label;
    EXPECT_EQ(c.is_enabled(it.entry), wired) << it.label;
    // quit is left out because it would close the window and spoil the check that closes stays 0.
    if (it.entry != menu_entry::quit) c.run(it.entry);
  }
  EXPECT_EQ(guard_calls, 0);
  EXPECT_EQ(closes, 0);
  // The single opening is about, the one entry that was given a tool.
  EXPECT_EQ(opened.size(), 1u);
}
