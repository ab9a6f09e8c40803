// The first-run set-up on a real data folder: the two first starts of a
// fresh folder, the first key pair, and every way the set-up can stop.
#include <gtest/gtest.h>

#include <fstream>

#include "ecc/domain_list.h"
#include "ecc/domlist_integrity.h"
#include "engine/mac_file.h"
#include "login/hatching_logic.h"
#include "login/locked_cph.h"
#include "login/locked_file.h"
#include "mylogin_test_util.h"

namespace {

using namespace login_test;
namespace H = hatching_text;

constexpr const char* pw = "Tanzende Kraniche im Nebel";

class Hatching : public login_case {};

// " salt:<hex> \n stretchfactor: 1 \n"
std::string salt_line(const wxString& hex) {
  return " salt:" + hex.ToStdString() + " \n stretchfactor: 1 \n";
}

// The texts that tell a user something is wrong with the store.
const char* const alarm_texts[] = {
    H::damaged, H::blanked_private, H::blanked_public, "could not convert any private Key",
    "Proper authenticated Cipher of public key file does not exist", "intruder alert",
    "error", "Ellipse list not found."};

::testing::AssertionResult no_alarm(const recording_reporter& rec) {
  for (const char* a : alarm_texts)
    if (rec.saw_part(wxString::FromUTF8(a)))
      return ::testing::AssertionFailure() << "'" << a << "' in " << rec.all();
  return ::testing::AssertionSuccess();
}

// A store file in its locked form that holds nothing of a store: the data
// folder is not fresh, and the store is damaged.
void damage_store(const std::string& path) {
  std::ofstream(path, std::ios::binary) << "not a cipher";
}

TEST_F(Hatching, FreshFolderCompletesInOneStartWithoutAlarms) {
  hatching_logic h(s->env);
  // The salt is drawn and recorded as the dialog is built.
  EXPECT_TRUE(h.salt_recorded());
  EXPECT_EQ(h.salt_hex().length(), 64u);
  EXPECT_EQ(number_hex(s->state.login_salt), h.salt_hex().ToStdString());
  EXPECT_EQ(text("salt.txt"), salt_line(h.salt_hex()));
  EXPECT_EQ(text("old_salts.txt"), "\n salt:" + h.salt_hex().ToStdString() + " \n");

  rec.yes_no = {0};  // no key pair
  const action_result r = hatch(h, pw);
  EXPECT_EQ(r.end, std::optional<int>(1)) << rec.all();
  EXPECT_STREQ(r.fill, H::filler);
  EXPECT_TRUE(no_alarm(rec));
  EXPECT_EQ(s->state.logged_in, 1);
  EXPECT_TRUE(exists("paphr_hash.gruv"));
  // Three files in the plain locked form, the public key file in its
  // authenticated form; no plain copy and no older form left.
  for (const char* f : {"ell_knamfile.knf_c3", "ell_Keyfile.kyf_c3", "e_ell_knamfile.knf_c3",
                        "e_ell_Keyfile.kyf_cph"})
    EXPECT_TRUE(exists(f)) << f;
  for (const char* f : {"ell_knamfile.knf", "ell_Keyfile.kyf", "e_ell_knamfile.knf",
                        "e_ell_Keyfile.kyf", "e_ell_Keyfile.kyf_c3"})
    EXPECT_FALSE(exists(f)) << f;
  // The blank store under the new key (the private key file recoded empty).
  EXPECT_EQ(store_text(store_file::priv_names), "  ");
  EXPECT_EQ(store_text(store_file::priv_keys), "");
  EXPECT_EQ(store_text(store_file::pub_names), "  ");
  EXPECT_EQ(store_text(store_file::pub_keys), "  ");
  // The built-in domains as the list, its MAC under the new key.
  const wxString list = secrets_dir + domlist_file_name;
  EXPECT_TRUE(check_mac_file(s->state.login_key, list, list + domlist_mac_suffix, true));
  dom_list read;
  EXPECT_GT(domlist_read(read, list, 0), 0);
  std::vector<wxString> names;
  for (std::uint32_t i = 0; i < read.count; ++i) names.push_back(read.items[i]->name);
  const std::vector<wxString> expected = {"p256r1", "stretchdom_253", "stretchdom_1024",
                                          "brenic_768_1"};
  EXPECT_EQ(names, expected);

  // The next start logs in without a word about the store either.
  rec.clear();
  EXPECT_EQ(login_at_restart(pw), 1);
  EXPECT_TRUE(no_alarm(rec));
}

TEST_F(Hatching, AListLeftInTheFolderIsKept) {
  const std::string list = " \n END ";
  {
    std::ofstream(path("ellipse_list.els"), std::ios::binary) << list;
  }
  hatching_logic h(s->env);
  rec.yes_no = {0};
  EXPECT_EQ(hatch(h, pw).end, std::optional<int>(1));
  EXPECT_EQ(text("ellipse_list.els"), list);
}

TEST_F(Hatching, ADamagedStoreIsStillResetAndTheNextStartCompletes) {
  damage_store(path("ell_Keyfile.kyf_c3"));
  {
    hatching_logic h(s->env);
    rec.yes_no = {1};  // overwrite with blank
    const action_result r = hatch(h, pw);
    EXPECT_EQ(r.end, std::optional<int>(0));
    ASSERT_GE(rec.index_of(H::damaged), 0) << rec.all();
    EXPECT_TRUE(rec.saw(H::blanked_private));
    EXPECT_TRUE(rec.saw(H::blanked_public));
    EXPECT_FALSE(exists("paphr_hash.gruv"));
    EXPECT_EQ(s->state.logged_in, 0);
  }
  // The reset makes the public key file in its authenticated form too.
  for (const char* f : {"ell_knamfile.knf_c3", "ell_Keyfile.kyf_c3", "e_ell_knamfile.knf_c3",
                        "e_ell_Keyfile.kyf_cph"})
    EXPECT_TRUE(exists(f)) << f;
  EXPECT_FALSE(exists("e_ell_Keyfile.kyf_c3"));
  for (store_file f : {store_file::priv_names, store_file::priv_keys, store_file::pub_names,
                       store_file::pub_keys})
    EXPECT_EQ(store_text(f), "  ");

  // So the next start takes no conversion path.
  restart();
  rec.clear();
  hatching_logic h(s->env);
  rec.yes_no = {0};
  EXPECT_EQ(hatch(h, pw).end, std::optional<int>(1));
  EXPECT_FALSE(rec.saw_part("intruder alert")) << rec.all();
  EXPECT_FALSE(rec.saw(H::damaged));
  EXPECT_EQ(login_at_restart(pw), 1);
}

TEST_F(Hatching, TheSetUpMakesTheFirstKeyPairAndTheNextStartLogsIn) {
  {
    hatching_logic first(s->env);
    first.on_close();  // the set-up shown and closed
  }
  const std::string first_salt = text("salt.txt");
  restart();
  now = start_time + 77;
  hatching_logic h(s->env);
  EXPECT_NE(text("salt.txt"), first_salt) << "each first run draws a new salt";
  rec.yes_no = {1};      // make a key pair
  rec.inputs = {wxString("John Doe")};
  const action_result r = hatch(h, pw);
  ASSERT_EQ(r.end, std::optional<int>(1)) << rec.all();
  EXPECT_STREQ(r.fill, H::filler);
  EXPECT_EQ(s->state.logged_in, 1);
  EXPECT_EQ(s->state.last_activity, start_time + 77);

  // The login key is the derived one, and the check file holds its value.
  longnumber expected(8, true);
  derive(expected, pw);
  EXPECT_EQ(s->state.login_key.compare(expected), 0);
  EXPECT_EQ(check_passphrase(secrets_dir, expected), check_result::match);
  EXPECT_LE(text("paphr_hash.gruv").size(), 36u);
  EXPECT_GE(text("paphr_hash.gruv").size(), 34u);
  // Two salt records, the second the salt of the set-up.
  const std::string history = text("old_salts.txt");
  EXPECT_EQ(history.find(h.salt_hex().ToStdString()), history.size() - 66u);
  EXPECT_EQ(std::count(history.begin(), history.end(), ':'), 2);

  // The first key pair, in all four files, the public key file now in its
  // authenticated form.
  const wxString id = h.stored_id();
  ASSERT_TRUE(id.StartsWith("JoDo-")) << id;
  ASSERT_EQ(id.length(), 14u) << id;
  EXPECT_EQ(id[9], '-');
  EXPECT_TRUE(exists("e_ell_Keyfile.kyf_cph"));
  EXPECT_FALSE(exists("e_ell_Keyfile.kyf_c3"));
  const std::string idu = id.ToStdString();
  EXPECT_EQ(store_text(store_file::priv_names), "  \n id: " + idu + "  Name: John_Doe  ");
  EXPECT_NE(store_text(store_file::priv_keys).find("\n id: " + idu +
                                                   "  Name: John_Doe DomainName: brenic_768_1\n d: "),
            std::string::npos);
  EXPECT_EQ(store_text(store_file::pub_names), "  id: " + idu + "  Name: John_Doe  \n");
  EXPECT_NE(store_text(store_file::pub_keys).find("id: " + idu +
                                                  "  Name: John_Doe DomName: brenic_768_1\nAx: "),
            std::string::npos);
  EXPECT_TRUE(key_decodes(id));
  EXPECT_TRUE(rec.saw(H::priv_stored));
  EXPECT_TRUE(rec.saw(H::pub_stored));

  // The next start logs in with that passphrase and with no other.
  EXPECT_EQ(login_at_restart(pw), 1);
  EXPECT_TRUE(key_decodes(id));
  EXPECT_EQ(login_at_restart("Tanzende Kraniche im Nebe1"), -1);
}

TEST_F(Hatching, EntriesThatDifferChangeNothing) {
  hatching_logic h(s->env);
  const auto before = snapshot();
  wxString a = "abcdefgh", b = "abcdefgX";
  const action_result r = h.hatch_and_imprint(a, b);
  EXPECT_FALSE(r.end);
  EXPECT_EQ(r.fill, nullptr) << "the fields keep their text";
  EXPECT_FALSE(r.clear_fields);
  EXPECT_TRUE(rec.saw(H::mismatch));
  EXPECT_EQ(snapshot(), before);
  EXPECT_TRUE(a.empty() && b.empty()) << "the copies are wiped";
}

TEST_F(Hatching, AnEmptyPassphraseEndsWithZeroAndWritesNothing) {
  hatching_logic h(s->env);
  const auto before = snapshot();
  const action_result r = hatch(h, "");
  EXPECT_EQ(r.end, std::optional<int>(0));
  EXPECT_TRUE(rec.saw(H::empty));
  EXPECT_EQ(snapshot(), before);
}

TEST_F(Hatching, DecliningTheResetChangesNothing) {
  damage_store(path("e_ell_Keyfile.kyf_cph"));
  hatching_logic h(s->env);
  const auto before = snapshot();
  rec.yes_no = {0};
  EXPECT_EQ(hatch(h, pw).end, std::optional<int>(0));
  EXPECT_TRUE(rec.saw(H::no_changes));
  EXPECT_EQ(snapshot(), before);
}

TEST_F(Hatching, AShortPassphraseIsTakenAndTheKeyPairMayBeDeclined) {
  hatching_logic h(s->env);
  rec.yes_no = {0};
  EXPECT_EQ(hatch(h, "abcde").end, std::optional<int>(1));
  EXPECT_TRUE(h.stored_id().empty());
  EXPECT_EQ(s->state.logged_in, 1);
  EXPECT_TRUE(exists("paphr_hash.gruv"));
  EXPECT_EQ(store_text(store_file::priv_names), "  ");
  EXPECT_EQ(login_at_restart("abcde"), 1);
}

TEST_F(Hatching, KeyIdStems) {
  const struct {
    const char* name;
    const char* stem;
  } cases[] = {{"John Doe", "JoDo"},          {"Al", "Al"},
               {"J Doe", "J_"},               {"Anna Maria Smith", "AnMaSm"},
               {"  John   Doe  ", "JoDo"},    {"Zoë Ärger", "ZoÄr"}};
  for (const auto& c : cases)
    EXPECT_EQ(key_id_stem(wxString::FromUTF8(c.name)), wxString::FromUTF8(c.stem)) << c.name;
}

class HatchingKeyPair : public login_case {
protected:
  // The first start on a fresh folder, up to the key pair.
  void SetUp() override {
    login_case::SetUp();
    rec.clear();
  }
};

TEST_F(HatchingKeyPair, AnEmptyNameIsJohnDoe) {
  hatching_logic h(s->env);
  rec.yes_no = {1};
  rec.inputs = {wxString()};
  ASSERT_EQ(hatch(h, pw).end, std::optional<int>(1));
  EXPECT_TRUE(h.stored_id().StartsWith("JoDo-")) << h.stored_id();
  EXPECT_NE(store_text(store_file::pub_names).find("Name: John_Doe"), std::string::npos);
}

TEST_F(HatchingKeyPair, ACancelledNameMakesNoPair) {
  hatching_logic h(s->env);
  rec.yes_no = {1};
  rec.inputs = {std::nullopt};
  ASSERT_EQ(hatch(h, pw).end, std::optional<int>(1));
  EXPECT_TRUE(h.stored_id().empty());
  EXPECT_EQ(store_text(store_file::priv_keys), "") << "recoded: no record";
  EXPECT_EQ(store_text(store_file::priv_names), "  ");
  EXPECT_EQ(s->state.logged_in, 1);
}

TEST_F(HatchingKeyPair, AnIdInUseStoresNothing) {
  const struct {
    int answer;
    const char* message;
  } cases[] = {{1, H::id_private}, {3, H::id_private}, {-1, H::id_private}, {2, H::id_public}};
  longnumber previous(8, true);
  previous.copy(s->state.login_key, false);
  for (const auto& c : cases) {
    // Each case starts from the store the case before left, as if its key
    // were the placeholder.
    restart();
    s->state.login_key.copy(previous, false);
    rec.clear();
    s->store.key_id_answer = c.answer;
    hatching_logic h(s->env);
    rec.yes_no = {1};
    rec.inputs = {wxString("Al")};
    ASSERT_EQ(hatch(h, pw).end, std::optional<int>(1)) << c.answer;
    const recording_reporter::entry* e = rec.find(c.message);
    ASSERT_NE(e, nullptr) << c.answer << rec.all();
    EXPECT_EQ(e->seconds, 20);
    EXPECT_FALSE(rec.saw(H::priv_stored));
    EXPECT_TRUE(h.stored_id().empty());
    EXPECT_EQ(store_text(store_file::priv_names), "  ");
    previous.copy(s->state.login_key, false);
  }
}

// The store's limit for the holder: at the limit the pair is stored, one
// byte over nothing is written.
TEST_F(HatchingKeyPair, AHolderOverTheStoreLimitStoresNothing) {
  const int limit = store_field_limit(store_field::holder);
  longnumber previous(8, true);
  previous.copy(s->state.login_key, false);
  for (int extra : {1, 0}) {
    restart();
    s->state.login_key.copy(previous, false);
    rec.clear();
    hatching_logic h(s->env);
    rec.yes_no = {1};
    rec.inputs = {wxString(std::size_t(limit + extra), 'h')};
    ASSERT_EQ(hatch(h, pw).end, std::optional<int>(1)) << extra;
    const wxString refusal = wxString::Format(
        "holder name too long for the key store: at most %d bytes\nnothing stored!", limit);
    if (extra) {
      EXPECT_TRUE(rec.saw(refusal)) << rec.all();
      EXPECT_FALSE(rec.saw(H::priv_stored));
      EXPECT_TRUE(h.stored_id().empty());
      EXPECT_EQ(store_text(store_file::priv_names), "  ");
      EXPECT_EQ(store_text(store_file::pub_names), "  ");
    } else {
      EXPECT_FALSE(rec.saw(refusal)) << rec.all();
      EXPECT_TRUE(rec.saw(H::priv_stored)) << rec.all();
      EXPECT_TRUE(h.stored_id().StartsWith("hh-")) << h.stored_id();
    }
    previous.copy(s->state.login_key, false);
  }
}

TEST_F(HatchingKeyPair, AStoreFileThatCannotBeOpenedLeavesTheDialogOpen) {
  s->store.fail_append_of = store_file::pub_names;
  hatching_logic h(s->env);
  rec.yes_no = {1};
  rec.inputs = {wxString("Al")};
  const action_result r = hatch(h, pw);
  EXPECT_FALSE(r.end);
  EXPECT_TRUE(r.clear_fields);
  EXPECT_FALSE(rec.saw(H::priv_stored)) << "the four records are stored together or not at all";
  EXPECT_FALSE(rec.saw(H::pub_stored));
  EXPECT_EQ(store_text(store_file::priv_names).find("Name: Al"), std::string::npos)
      << "no half of the pair is stored";
  EXPECT_EQ(store_text(store_file::priv_keys).find("Name: Al"), std::string::npos);
  EXPECT_EQ(s->state.logged_in, 0);
  // The store is under the new key and the check file written already.
  EXPECT_EQ(login_at_restart(pw), 1);
}

TEST_F(HatchingKeyPair, ACheckFileThatCannotBeWrittenLeavesTheStoreUnderThePlaceholder) {
  s->store.fail_commit = true;
  {
    hatching_logic h(s->env);
    EXPECT_EQ(hatch(h, pw).end, std::optional<int>(0));
    EXPECT_TRUE(rec.saw(H::check_not_written));
    EXPECT_EQ(s->store.recode_calls, 1);
    EXPECT_FALSE(exists("paphr_hash.gruv"));
  }
  // The store and its check file move in one change: the store never left
  // the placeholder, and the next start completes.
  s->store.fail_commit = false;
  restart();
  EXPECT_EQ(store_text(store_file::priv_names), "  ");
  EXPECT_EQ(store_text(store_file::priv_keys), "  ") << "never recoded";
  EXPECT_EQ(store_text(store_file::pub_names), "  ");
  EXPECT_EQ(store_text(store_file::pub_keys), "  ");
  hatching_logic h(s->env);
  rec.yes_no = {0};
  EXPECT_EQ(hatch(h, pw).end, std::optional<int>(1));
  EXPECT_EQ(login_at_restart(pw), 1);
}

TEST_F(HatchingKeyPair, ASaltThatCannotBeRecordedEndsTheSetUp) {
  s->store.fail_write_salt = true;
  hatching_logic h(s->env);
  EXPECT_FALSE(h.salt_recorded());
  const auto before = snapshot();
  EXPECT_EQ(hatch(h, pw).end, std::optional<int>(0));
  EXPECT_TRUE(rec.saw(H::salt_not_recorded));
  EXPECT_EQ(snapshot(), before);
  EXPECT_EQ(s->store.recode_calls, 0);
}

class HatchingResetFiles : public login_case {};

TEST_F(HatchingResetFiles, OnlyIncompletePairsAreBlanked) {
  set_up_login(pw, wxString("Al"));
  const std::string priv_names = text("ell_knamfile.knf_c3");
  const std::string pub_names = text("e_ell_knamfile.knf_c3");
  const std::string pub_keys = text("e_ell_Keyfile.kyf_cph");
  std::filesystem::remove(path("ell_Keyfile.kyf_c3"));
  hatching_logic h(s->env);
  rec.clear();
  h.reset_store();
  // The private pair was incomplete: both blanked under the present key.
  EXPECT_NE(text("ell_knamfile.knf_c3"), priv_names);
  EXPECT_TRUE(exists("ell_Keyfile.kyf_c3"));
  EXPECT_TRUE(rec.saw(H::blanked_private));
  // The public pair, its key file in the authenticated form, is left alone.
  EXPECT_EQ(text("e_ell_knamfile.knf_c3"), pub_names);
  EXPECT_EQ(text("e_ell_Keyfile.kyf_cph"), pub_keys);
  EXPECT_FALSE(exists("e_ell_Keyfile.kyf_c3"));
  EXPECT_FALSE(rec.saw(H::blanked_public));
}


TEST_F(Hatching, APoolThatCannotDrawLeavesNoSaltAndNoSetUp) {
  // An uninitialised pool that is given no file to prime itself from.
  longnumber key(8, true), scratch(8);
  std::uint8_t logged = 0;
  pool_env env{pool_dir, key, logged, scratch};
  rand_pool empty(env);
  session broken(secrets_dir, empty, stretch_dom, [this] { return now; });
  hatching_logic h(broken.env);
  EXPECT_FALSE(h.salt_recorded());
  EXPECT_FALSE(exists("salt.txt"));
  EXPECT_EQ(hatch(h, pw).end, std::optional<int>(0));
  EXPECT_TRUE(rec.saw(H::salt_not_recorded));
  EXPECT_EQ(broken.store.recode_calls, 0);
}

}  // namespace
