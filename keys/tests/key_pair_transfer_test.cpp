// The key pair editor's two secret-key actions, headless: the export from
// the editor's fields and the import that makes a key current, with the
// placeholder mark, the refilled fields and the idle count around the
// nested questions.
#include <gtest/gtest.h>

#include <deque>
#include <memory>

#include "ecc/ell_mult.h"
#include "keys/ellip_ky_sav_logic.h"
#include "keys/priv_export.h"
#include "keys/priv_import.h"
#include "own_store_util.h"

namespace {

using namespace keys_test;
using outcome = ellip_ky_sav_logic::outcome;
namespace et = export_text;
namespace it = import_text;

// The scripted ports answer from this fixture's members. Their lambdas capture this and read the
// members when a question is asked, so a test can change an answer after the editor is built.
class transfer_case : public own_store::own_store_case {
protected:
  void SetUp() override {
    own_store_case::SetUp();
    // Exports get a folder of their own, so an empty listing of it shows that nothing was written.
    fs::create_directory(dir_ / "out");
    put_store({});
    make_startup_placeholder(cur_privkey, cur);
    export_to = wpath("out/key");
  }
  // Ticks as the timer would deliver them while a question is open.
  void ticks() {
    // The outcome of each tick is dropped here; tests judge the effect by tick_count() and the
    // login afterwards.
    for (int i = 0; i < ticks_while_asked; ++i) ed->on_tick();
  }
  key_pair_ports scripted() {
    key_pair_ports p;
    p.folder_exists = [](const wxString&) { return true; };
    p.export_questions.ask_password = [this](const wxString&, wxString& answer) {
      ticks();
      // Each password question uses up one entry and an empty queue answers as a cancel, so the
      // queue must be refilled before a second export.
      if (passwords.empty()) return false;
      answer = passwords.front();
      passwords.pop_front();
      return true;
    };
    p.export_questions.choose_path = [this](const wxString& proposed) {
      proposed_name = proposed;
      ticks();
      return export_to;
    };
    p.choose_import_file = [this] {
      ticks();
      return import_from;
    };
    p.ask_passphrase = [this](const char* prompt) {
      asked_prompt = prompt;
      ticks();
      return import_pass;
    };
    return p;
  }
  // Builds a fresh editor whose key is made from d_hex. Assigning ed destroys the previous editor,
  // so a reference from an earlier call must not be used after this one. The messages are cleared
  // last, leaving rep with only those of the action under test.
  ellip_ky_sav_logic& editor_on(const char* d_hex, const wxString& id, const wxString& holder) {
    ed = std::make_unique<ellip_ky_sav_logic>(env, tray, scripted(), [] { return true; });
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value.
    EXPECT_TRUE(ed->open());
    ed->fields().d = d_hex;
    EXPECT_EQ(ed->get_priv_d(), outcome::stays);
    ed->fields().id = id;
    ed->fields().holder = holder;
    rep.clear();
    return *ed;
  }

  std::unique_ptr<ellip_ky_sav_logic> ed;
  std::deque<wxString> passwords{"pw", "pw"};
  // Given without the ending: the export writes to this path plus ".ciph". Empty stands for a
  // cancelled chooser.
  wxString export_to;
  wxString import_from;
  wxString import_pass = "pw";
  wxString proposed_name;
  std::string asked_prompt;
  int ticks_while_asked = 0;
  bool armed = true;
};

TEST_F(transfer_case, an_export_from_the_fields_imports_back_with_the_same_point) {
  ticks_while_asked = 40;
  ellip_ky_sav_logic& e = editor_on("9518", "ann key-3f0a", "Ann A");
  // Copies, not references, since the second editor_on() below destroys this editor.
  const wxString ax = e.fields().ax, ay = e.fields().ay;
  EXPECT_EQ(e.on_export_secret_key(), outcome::stays);
  EXPECT_TRUE(rep.saw(wxString(et::exported) + export_to + ".ciph" + et::exported_end))
      << rep.all();
  // The proposed name comes from the id with its space turned into an underscore; the imported id
  // and holder below show the same change.
  EXPECT_EQ(proposed_name, wxString("ann_key-3f0a"));
  // The last step was reached: the count is 0 again, the keys are kept.
  EXPECT_EQ(e.tick_count(), 0);
  EXPECT_EQ(login.logged_in, 1);

  // Another key shown, then the export brought back by the import.
  ellip_ky_sav_logic& other_key = editor_on("77", "x", "y");
  import_from = export_to + ".ciph";
  // Taken after the second editor is set up, so the comparison covers the import alone.
  const auto store = snapshot();
  EXPECT_EQ(other_key.on_import(), outcome::stays);
  EXPECT_EQ(asked_prompt, it::editor_prompt);
  EXPECT_TRUE(rep.saw(it::done)) << rep.all();
  EXPECT_EQ(other_key.fields().id, wxString("ann_key-3f0a"));
  EXPECT_EQ(other_key.fields().holder, wxString("Ann_A"));
  EXPECT_EQ(other_key.fields().key_domain, cur.name);
  EXPECT_EQ(other_key.fields().d, wxString("9518"));
  EXPECT_EQ(other_key.fields().ax, ax);
  EXPECT_EQ(other_key.fields().ay, ay);
  EXPECT_EQ(cur_privkey.id, wxString("ann_key-3f0a"));
  EXPECT_FALSE(other_key.placeholder_marked());
  EXPECT_EQ(other_key.tick_count(), 0);
  EXPECT_EQ(snapshot(), store);  // the store is not touched
}

TEST_F(transfer_case, actions_that_end_early_leave_the_count_and_the_next_tick_closes) {
  ticks_while_asked = 40;
  {
    SCOPED_TRACE("cancelled chooser");
    ellip_ky_sav_logic& e = editor_on("9518", "ann-3f0a", "Ann");
    export_to.clear();
    EXPECT_EQ(e.on_export_secret_key(), outcome::stays);
    EXPECT_TRUE(rep.saw(et::cancelled)) << rep.all();
    EXPECT_EQ(e.tick_count(), 120);  // both passwords and the chooser were open
    EXPECT_EQ(login.logged_in, 1);
    // Three questions of 40 ticks brought the count to 120 without ending the login; the first
    // tick after the action does.
    EXPECT_EQ(e.on_tick(), outcome::closes);
    EXPECT_EQ(login.logged_in, 0);
    EXPECT_TRUE(is_placeholder_key(cur_privkey));
    EXPECT_TRUE(testsupport::listing(dir_ / "out").empty());
  }
  // The closing tick above ended the login, so the second half starts it again.
  login.logged_in = 1;
  make_startup_placeholder(cur_privkey, cur);
  {
    SCOPED_TRACE("wrong import password");
    export_to = wpath("out/key");
    passwords = {"pw", "pw"};
    // This export only supplies a file to import, so no ticks are needed.
    ticks_while_asked = 0;
    ellip_ky_sav_logic& e = editor_on("9518", "ann-3f0a", "Ann");
    ASSERT_EQ(e.on_export_secret_key(), outcome::stays);
    ellip_ky_sav_logic& f = editor_on("77", "x", "y");
    // A copy taken before the import, to prove that a failed one leaves the fields alone.
    const key_pair_fields shown = f.fields();
    ticks_while_asked = 20;
    import_from = export_to + ".ciph";
    import_pass = "wrong";
    EXPECT_EQ(f.on_import(), outcome::stays);
    EXPECT_TRUE(rep.saw(it::wrong_or_damaged)) << rep.all();
    EXPECT_EQ(f.fields().id, shown.id);
    EXPECT_EQ(f.fields().d, shown.d);
    // The key made by editor_on() is still the current one.
    EXPECT_EQ(hex_of(cur_privkey.d), "77");
    EXPECT_EQ(f.tick_count(), 40);  // the file question and the password
    EXPECT_EQ(f.on_tick(), outcome::closes);
    EXPECT_EQ(login.logged_in, 0);
  }
}

TEST_F(transfer_case, a_marked_placeholder_is_refused_before_anything_is_asked) {
  // The start-up placeholder with its id and holder typed over.
  ed = std::make_unique<ellip_ky_sav_logic>(env, tray, scripted(), [] { return true; });
  ASSERT_TRUE(ed->open());
  ASSERT_TRUE(ed->placeholder_marked());
  // New text in these fields does not lift the mark, and the export goes by the mark.
  ed->fields().id = "real-looking";
  ed->fields().holder = "Someone";
  const auto before = snapshot();
  bool asked = false;
  ed->ports().export_questions.ask_password = [&](const wxString&, wxString&) {
    asked = true;
    return false;
  };
  rep.clear();
  EXPECT_EQ(ed->on_export_secret_key(), outcome::stays);
  EXPECT_FALSE(rep.messages().empty());
  EXPECT_FALSE(asked);
  // The typed id stayed in the fields; the current key keeps its start-up id.
  EXPECT_EQ(cur_privkey.id, wxString("42"));
  EXPECT_EQ(snapshot(), before);
  EXPECT_TRUE(testsupport::listing(dir_ / "out").empty());
}

TEST_F(transfer_case, a_refused_guard_closes_both_actions) {
  ed = std::make_unique<ellip_ky_sav_logic>(env, tray, scripted(), [this] { return armed; });
  ASSERT_TRUE(ed->open());
  // Turned off only after open() has succeeded, so the refusals come from the actions themselves.
  armed = false;
  EXPECT_EQ(ed->on_export_secret_key(), outcome::closes);
  EXPECT_EQ(ed->on_import(), outcome::closes);
  // Both passwords are still queued and no prompt was recorded, so neither action got as far as a
  // password.
  EXPECT_TRUE(passwords.size() == 2 && asked_prompt.empty());
}

}  // namespace
