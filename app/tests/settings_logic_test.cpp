/*
 * Checks the rules behind the settings dialog without opening a window. settings_logic works
 * directly on the fixture's program_context: it offers start values for the fields and choices,
 * and its handlers change the context and answer whether the dialog stays or closes. The guard is
 * a callback that a test can switch and count, and the folder chooser is a scripted function.
 */
#include <gtest/gtest.h>

#include "app/settings_logic.h"
#include "app_test_util.h"

using namespace app_test;

namespace {

// Plays the folder chooser: an answer left unset means that the user cancelled. The function from
// fn() holds a pointer to this object, so the script has to outlive it.
struct chooser_script {
  std::optional<wxString> answer;
  std::vector<std::pair<std::string, std::string>> asked;  // (message, start)
  settings_logic::folder_chooser fn() {
    return [this](const wxString& m, const wxString& s) {
      asked.emplace_back(utf8(m), utf8(s));
      return answer;
    };
  }
};

class SettingsLogic : public ::testing::Test {
protected:
  // The guard is read when it is called, not when the object is made, so a test can refuse it
  // after make().
  settings_logic make() {
    return settings_logic(ctx, [this] {
      ++guard_calls;
      return guard;
    });
  }
  program_context ctx;
  bool guard = true;
  int guard_calls = 0;
};

}  // namespace

TEST_F(SettingsLogic, PreselectionFallsBackToFourAndFour) {
  struct row {
    cip_code cip;
    hash_code hash;
    int cip_sel;
    int hash_sel;
  };
  // The ends of the lists, 0 and 8 or 0 and 5, preselect themselves, while -1 and the first codes
  // past the lists fall back to 4. For the hash that is not the settings writer's fallback, which
  // is code 3.
  const row rows[] = {{-1, -1, 4, 4}, {9, 6, 4, 4}, {0, 0, 0, 0}, {8, 5, 8, 5}, {3, 3, 3, 3}};
  for (const row& r : rows) {
    ctx.def_cip = r.cip;
    ctx.def_hash = r.hash;
    settings_logic l = make();
    EXPECT_EQ(l.cipher_selection(), r.cip_sel);
    EXPECT_EQ(l.hash_selection(), r.hash_sel);
  }
}

TEST_F(SettingsLogic, OpensOnlyWhenTheGuardPasses) {
  EXPECT_TRUE(make().open());
  guard = false;
  EXPECT_FALSE(make().open());
}

TEST_F(SettingsLogic, FieldsStartWithTheFolders) {
  ctx.docpath = "/docs";
  ctx.cryptpath = "/ciph";
  settings_logic l = make();
  EXPECT_EQ(l.sign_field(), "/docs");
  EXPECT_EQ(l.cipher_field(), "/ciph");
}

TEST_F(SettingsLogic, AcceptTakesOverFieldsAndIndicesAsTyped) {
  settings_logic l = make();
  EXPECT_EQ(l.on_accept("/typed/sign", "no/such dir", 8, 0), dialog_step::close);
  EXPECT_EQ(ctx.docpath, "/typed/sign");
  EXPECT_EQ(ctx.cryptpath, "no/such dir");
  EXPECT_EQ(ctx.def_cip, 8);
  EXPECT_EQ(ctx.def_hash, 0);
}

TEST_F(SettingsLogic, AcceptingUnchangedWithCodesUnsetStoresFourAndFour) {
  settings_logic l = make();
  // The dialog's own start values are passed back, so -1 is replaced by the preselected 4 even
  // though the user chose nothing.
  l.on_accept(l.sign_field(), l.cipher_field(), l.cipher_selection(), l.hash_selection());
  EXPECT_EQ(ctx.def_cip, 4);
  EXPECT_EQ(ctx.def_hash, 4);
}

TEST_F(SettingsLogic, RefusedGuardTakesNothingOver) {
  ctx.docpath = "/docs";
  settings_logic l = make();
  // Refused after make(), so the handlers must ask the guard themselves; they answer close before
  // touching the context or opening a chooser.
  guard = false;
  EXPECT_EQ(l.on_accept("/other", "/other", 1, 1), dialog_step::close);
  EXPECT_EQ(ctx.docpath, "/docs");
  EXPECT_TRUE(ctx.cryptpath.empty());
  EXPECT_EQ(ctx.def_cip, -1);
  chooser_script chooser;
  chooser.answer = wxString("/chosen");
  EXPECT_EQ(l.on_select_sign_dir(chooser.fn()), dialog_step::close);
  EXPECT_EQ(l.on_select_ciph_dir(chooser.fn()), dialog_step::close);
  EXPECT_TRUE(chooser.asked.empty()) << "no chooser opens";
  EXPECT_EQ(ctx.docpath, "/docs");
}

TEST_F(SettingsLogic, CancelTakesNothingOver) {
  settings_logic l = make();
  EXPECT_EQ(l.on_cancel(), dialog_step::close);
  EXPECT_TRUE(ctx.docpath.empty());
  EXPECT_EQ(ctx.def_cip, -1);
  // Cancel does not ask the guard.
  EXPECT_EQ(guard_calls, 0);
}

TEST_F(SettingsLogic, FolderChosenIsTakenAtOnceAndStaysAfterCancel) {
  ctx.docpath = "/old";
  settings_logic l = make();
  chooser_script chooser;
  chooser.answer = wxString::FromUTF8("/new folder/ü");
  recording_reporter rec;
  // The choice goes into the context here, not at accept, which is why the cancel below does not
  // undo it.
  EXPECT_EQ(l.on_select_sign_dir(chooser.fn()), dialog_step::stay);
  ASSERT_EQ(chooser.asked.size(), 1u);
  EXPECT_EQ(chooser.asked[0].first, "select the working directory for signing and proving");
  EXPECT_EQ(chooser.asked[0].second, "/old");
  EXPECT_EQ(utf8(ctx.docpath), "/new folder/\xc3\xbc");
  EXPECT_EQ(l.sign_field(), ctx.docpath);
  EXPECT_EQ(l.on_cancel(), dialog_step::close);
  EXPECT_EQ(utf8(ctx.docpath), "/new folder/\xc3\xbc");
  EXPECT_TRUE(shown_log(rec).empty());
}

TEST_F(SettingsLogic, CancelledChooserKeepsTheOldValueAndResetsTheField) {
  ctx.cryptpath = "/stored";
  settings_logic l = make();
  chooser_script chooser;
  recording_reporter rec;
  EXPECT_EQ(l.on_select_ciph_dir(chooser.fn()), dialog_step::stay);
  ASSERT_EQ(chooser.asked.size(), 1u);
  EXPECT_EQ(chooser.asked[0].first,
            "select the working directory for enciphering or deciphering");
  EXPECT_EQ(chooser.asked[0].second, "/stored");
  EXPECT_EQ(ctx.cryptpath, "/stored");
  EXPECT_EQ(l.cipher_field(), "/stored");
  const std::vector<shown> expected = {{"throw", "cancelled, old value retained", 3}};
  EXPECT_EQ(shown_log(rec), expected);
}
