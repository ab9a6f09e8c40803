// The sign-and-encipher dialog's decisions without a window, over small
// locked key stores: the default keys at opening, the preselected choices,
// the timer, the file, folder and drop handlers, both key handlers with the
// guard, the RARU text, and one file signed and enciphered from the fields.
#include <gtest/gtest.h>

#include <filesystem>

#include "ecc/builtin_domains.h"
#include "ecc/ell_mult.h"
#include "ecrypt/enciph_n_authent_logic.h"
#include "signing/sign_ellip_logic.h"
#include "own_store_util.h"
#include "testsupport/test_pool.h"

using namespace own_store;
namespace dt = sne_dialog_text;

namespace {

// The fixture runs the dialog's decisions against current key records, small locked stores and a
// guard whose answer a test sets. A plain sne_fields takes the place of the window's fields. A
// test usually calls opened() first, then hands the same fields to one handler after another.
class sne_dialog : public own_store_case {
protected:
  void SetUp() override {
    own_store_case::SetUp();
    // Both records start as placeholders because opening loads a default key only over a
    // placeholder. With real keys here the opening tests would never reach the stores.
    make_startup_placeholder(cur_privkey, cur);
    pubky_init_trivial(cur_pubkey, cur);
    // The last argument is the seed of the private number; mine_d uses the same seed 1, so the two
    // must change together.
    mine = own("mine", "Me_Myself", 1);
    bob = key_on(cur, 5, "bob_1", "Bob_B");
    put_own({mine}, {mine});
    // The public store beside the private one.
    put_locked(store_file::pub_names, names_text({key_on(cur, 3, "al", "Al"), bob}));
    // bob_1 stands second in both lists, so a load that simply took the first entry would bring
    // "al" and fail the tests.
    put_locked(store_file::pub_keys, keys_text({key_on(cur, 3, "al", "Al"), bob}));
    // Drops whatever the setup reported, since several tests expect an empty log or look at its
    // last entry.
    rep.clear();
  }
  // Opens a dialog over senv and fills f. This asks the guard once, so guard_calls is 1
  // afterwards; a test that wants a refusal at opening must call open itself.
  std::unique_ptr<enciph_n_authent_logic> opened(sne_fields& f) {
    auto l = std::make_unique<enciph_n_authent_logic>(senv);
    EXPECT_TRUE(l->open(f));
    return l;
  }
  // mine's d as the store holds it.
  void mine_d(longnumber& d) { set_number(d, seeded_bytes(32, 1)); }

  temp_folder files;  // the user's files, apart from the store
  test_pool signer_pool{3};
  // The dialog writes these ids back, which is how tests see "empty" after a failed load or the
  // ids used after a run.
  wxString def_privkey = "mine", def_pubkey = "bob_1";
  // -1 matches no stored choice, so the preselection falls back to hash row 3 and cipher row 6.
  std::int32_t def_hash = -1, def_cip = -1;
  wxString last_cipdir, cryptpath = "/crypt";
  bool armed = true;
  int guard_calls = 0;
  // Members are built in the order they are declared, so signer_pool must stay above senv, whose
  // initializer calls get() on it. The guard reads armed at each call, so a test can change the
  // answer while a dialog is open.
  enciph_n_authent_env senv{env_keys(), signer_pool.get(), def_privkey, def_pubkey, def_hash,
                           def_cip,    last_cipdir,       cryptpath,
                           [this] {
                             ++guard_calls;
                             return armed;
                           },
                           [](wxString&, bool&) { return 1; }};
  keys_env& env_keys() { return keys_case::env; }
  own_key mine;
  stored_key bob;
};

}  // namespace

TEST_F(sne_dialog, opening_loads_both_default_keys_for_the_placeholders) {
  sne_fields f;
  auto l = opened(f);
  EXPECT_EQ(cur_privkey.id, "mine");
  EXPECT_EQ(f.signer, "mine, Me_Myself");
  EXPECT_EQ(cur_pubkey.id, "bob_1");
  // The recipient is held twice, in the program's cur_pubkey and in the dialog's own recip_key;
  // opening sets both.
  EXPECT_EQ(l->recip_key().id, "bob_1");
  EXPECT_EQ(f.recipient, "bob_1, Bob_B");
  EXPECT_EQ(f.file, "-");
  EXPECT_EQ(f.output, "-");
  EXPECT_EQ(f.hash, 3);
  EXPECT_EQ(f.cipher, 6);
  EXPECT_EQ(l->busy(), 0);
  EXPECT_EQ(l->tick_count(), 0);
  EXPECT_FALSE(rep.saw(dt::no_private_key));
}

TEST_F(sne_dialog, the_dummy_placeholder_loads_too_and_real_keys_touch_no_store) {
  privky_init_dummy(cur_privkey, cur);  // what the wipe leaves
  sne_fields f;
  opened(f);
  EXPECT_EQ(cur_privkey.id, "mine");
  // Real keys in both records: no store is read (here: not even there).
  for (const std::string& n : store_listing()) std::remove(path(n).c_str());
  rep.clear();
  // No stored key has this id. An attempted load would report a failure and turn the id into
  // "empty", so an unchanged "gone" and an empty log show that no load was tried.
  def_privkey = "gone";
  def_pubkey = "gone";
  sne_fields g;
  auto l = opened(g);
  EXPECT_TRUE(rep.log.empty()) << rep.all();
  EXPECT_EQ(g.signer, "mine, Me_Myself");
  EXPECT_EQ(l->recip_key().id, "bob_1");
  EXPECT_EQ(def_privkey, "gone");
}

TEST_F(sne_dialog, failed_loads_show_their_texts_and_empty_the_ids) {
  def_privkey = "nobody";
  def_pubkey = "nobody";
  sne_fields f;
  auto l = opened(f);
  EXPECT_EQ(rep.seconds_of(dt::no_private_key), 5);
  EXPECT_EQ(rep.seconds_of(dt::no_public_key), 5);
  EXPECT_EQ(def_privkey, "empty");
  EXPECT_EQ(def_pubkey, "empty");
  // After a failed load the records are still the placeholders, and the fields show their id and
  // holder.
  EXPECT_EQ(f.signer, "42, 42");
  EXPECT_EQ(f.recipient, "Trivial, Do_not_use_this_Trivial_Key");
}

TEST_F(sne_dialog, a_refusing_guard_at_opening_loads_nothing) {
  armed = false;
  // Built by hand because opened() expects open to succeed.
  enciph_n_authent_logic l(senv);
  sne_fields f;
  EXPECT_FALSE(l.open(f));
  EXPECT_EQ(cur_privkey.id, "42");
  EXPECT_EQ(cur_pubkey.id, "Trivial");
  EXPECT_TRUE(rep.log.empty());
  // The recipient field is filled even on a refusal, here from the untouched placeholder.
  EXPECT_EQ(f.recipient, "Trivial, Do_not_use_this_Trivial_Key");
}

TEST_F(sne_dialog, preselected_choices) {
  // Pairs of stored number and list row. The two are not the same numbering: stored 0 selects row
  // 1, and values outside the table, such as -1 and 6, select row 3.
  const int hashes[][2] = {{-1, 3}, {0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 3}};
  for (const auto& h : hashes) EXPECT_EQ(sne_hash_choice(h[0]), h[1]) << h[0];
  const int ciphers[][2] = {{-1, 6}, {0, 4}, {1, 5}, {2, 9}, {3, 6}, {4, 7},
                            {5, 8},  {6, 0}, {7, 2}, {8, 10}, {9, 6}};
  for (const auto& c : ciphers) EXPECT_EQ(sne_cipher_choice(c[0]), c[1]) << c[0];
  // By the tables above, stored hash 4 selects row 5 and stored cipher 2 selects row 9.
  def_hash = 4;
  def_cip = 2;
  sne_fields f;
  opened(f);
  EXPECT_EQ(f.hash, 5);
  EXPECT_EQ(f.cipher, 9);
}

TEST_F(sne_dialog, the_timer_closes_from_tick_41_when_idle_and_wipes) {
  sne_fields f;
  auto l = opened(f);
  for (int i = 1; i <= 40; ++i) EXPECT_EQ(l->on_tick(), std::nullopt) << i;
  EXPECT_EQ(cur_privkey.id, "mine");
  // busy() gives a reference, so the test can pose as a running action. Ticks 41 and 42 are still
  // counted but may not close the dialog; the first idle one, 43, closes it with 0, logs out and
  // wipes the private key.
  l->busy() = 1;
  EXPECT_EQ(l->on_tick(), std::nullopt);  // 41, busy
  EXPECT_EQ(l->on_tick(), std::nullopt);  // 42, busy
  EXPECT_EQ(login.logged_in, 1);
  l->busy() = 0;
  EXPECT_EQ(l->on_tick(), 0);
  EXPECT_EQ(l->tick_count(), 43);
  EXPECT_EQ(login.logged_in, 0);
  EXPECT_TRUE(is_placeholder_key(cur_privkey));

  // A second dialog starts its own count. Never busy, it closes at the earliest tick possible, 41.
  enciph_n_authent_logic idle(senv);
  sne_fields g;
  idle.open(g);
  for (int i = 1; i <= 40; ++i) idle.on_tick();
  EXPECT_EQ(idle.on_tick(), 0);
}

TEST_F(sne_dialog, browse_proposes_a_name_and_a_cancel_changes_nothing) {
  sne_fields f;
  auto l = opened(f);
  wxString asked;
  const sne_fields before = f;
  rep.clear();
  // The selector gets the folder to start in and answers with a path; an empty answer means
  // cancel. While last_cipdir is empty the start is cryptpath.
  EXPECT_EQ(l->on_select_file(f, [&](const wxString& folder) {
    asked = folder;
    return wxString();
  }),
            std::nullopt);
  EXPECT_EQ(asked, "/crypt");
  EXPECT_EQ(f.file, "-");
  EXPECT_EQ(f.output, before.output);
  EXPECT_TRUE(last_cipdir.empty());
  EXPECT_TRUE(rep.log.empty()) << "a cancel says nothing";
  EXPECT_EQ(l->busy(), 0);

  EXPECT_EQ(l->on_select_file(f, [](const wxString&) { return wxString("/home/u/doc.txt"); }),
            std::nullopt);
  EXPECT_EQ(f.file, "/home/u/doc.txt");
  EXPECT_EQ(last_cipdir, "/home/u");
  EXPECT_TRUE(f.output.StartsWith("/home/u/"));
  EXPECT_EQ(l->file_path(), "/home/u/doc.txt");
  // The next selector starts in last_cipdir; a file under the root gives "//".
  EXPECT_EQ(l->on_select_file(f, [&](const wxString& folder) {
    asked = folder;
    return wxString("/top.txt");
  }),
            std::nullopt);
  EXPECT_EQ(asked, "/home/u");
  EXPECT_TRUE(f.output.StartsWith("//"));
  // A refusing guard closes the dialog before the selector opens.
  armed = false;
  const sne_fields kept = f;
  int opened_selector = 0;
  // The guard is asked before the selector here, so a refusal leaves the counter at 0 and the
  // fields as they were.
  EXPECT_EQ(l->on_select_file(f, [&](const wxString&) {
    ++opened_selector;
    return wxString("/x");
  }),
            enciph_n_authent_logic::close_code);
  EXPECT_EQ(opened_selector, 0);
  EXPECT_EQ(f.file, kept.file);
  EXPECT_EQ(f.output, kept.output);
}

TEST_F(sne_dialog, output_folder_keeps_the_bare_name) {
  sne_fields f;
  auto l = opened(f);
  wxString asked = "unset";
  l->on_out_dir(f, [&](const wxString& folder) {
    asked = folder;
    return wxString("/chosen");
  });
  EXPECT_EQ(asked, "");
  // The initial "-" has no folder part, so the selector is given an empty one and the name is kept
  // as it is.
  EXPECT_EQ(f.output, "/chosen/-");
  f.output = "/some/where/x.dat";
  l->on_out_dir(f, [&](const wxString& folder) {
    asked = folder;
    return wxString("/else");
  });
  EXPECT_EQ(asked, "/some/where");
  // Only the name without its extension moves to the new folder: "/some/where/x.dat" becomes
  // "/else/x".
  EXPECT_EQ(f.output, "/else/x");
  rep.clear();
  l->on_out_dir(f, [](const wxString&) { return wxString(); });
  EXPECT_EQ(f.output, "/else/x");
  EXPECT_TRUE(rep.log.empty()) << "a cancel says nothing";
  EXPECT_EQ(guard_calls, 1);  // the opening's only
}

TEST_F(sne_dialog, drops_take_one_existing_file) {
  sne_fields f;
  auto l = opened(f);
  const std::string doc = files.path("dropped.txt");
  put(doc, "d");
  l->on_drop(f, wxArrayString());
  EXPECT_EQ(f.file, "-");
  // The same file twice is still refused, because the number of entries counts and not whether
  // they differ.
  wxArrayString two;
  two.Add(wxString::FromUTF8(doc));
  two.Add(wxString::FromUTF8(doc));
  l->on_drop(f, two);
  EXPECT_EQ(rep.seconds_of("Can only enter single filename here.\nDrop rejected!"), 3);
  wxArrayString missing;
  missing.Add(files.wpath("nope"));
  l->on_drop(f, missing);
  EXPECT_EQ(rep.seconds_of("File does not exist\nDrop rejected!"), 5);
  EXPECT_EQ(f.file, "-");
  EXPECT_EQ(f.output, "-");
  wxArrayString one;
  one.Add(wxString::FromUTF8(doc));
  l->on_drop(f, one);
  EXPECT_EQ(f.file, wxString::FromUTF8(doc));
  // last_cipdir is kept without a trailing slash, hence the cut at the last one.
  EXPECT_EQ(last_cipdir, files.wpath("").BeforeLast('/'));
  EXPECT_TRUE(f.output.StartsWith(last_cipdir + "/"));
  // Still only the opening's call: drops do not ask the guard.
  EXPECT_EQ(guard_calls, 1);
}

TEST_F(sne_dialog, recipient_handler_runs_the_guard_after_its_chooser) {
  sne_fields f;
  auto l = opened(f);
  ell_pubkey carol;
  pubky_set(carol, cur.G, cur.name, "carol", "Carol");
  // Captures carol by reference, so changing carol later changes what the chooser delivers.
  auto choose_carol = [&](ell_pubkey& target) { pubky_copy(target, &carol); };
  armed = false;
  // The chooser has already run when the guard refuses, yet neither the field nor cur_pubkey takes
  // its result.
  EXPECT_EQ(l->on_recipient(f, choose_carol), enciph_n_authent_logic::close_code);
  EXPECT_EQ(f.recipient, "bob_1, Bob_B");
  EXPECT_EQ(cur_pubkey.id, "bob_1");
  EXPECT_EQ(l->busy(), 0);
  armed = true;
  EXPECT_EQ(l->on_recipient(f, choose_carol), std::nullopt);
  // The handlers put two blanks after the comma, opening only one.
  EXPECT_EQ(f.recipient, "carol,  Carol");
  EXPECT_EQ(cur_pubkey.id, "carol");
  // An unknown domain keeps the chooser's result but not the field.
  pubky_init_trivial(carol, cur);
  EXPECT_EQ(l->on_recipient(f, choose_carol), std::nullopt);
  EXPECT_EQ(rep.seconds_of("unknown cipher ellipse: \"empty\" cannot sign!"), 10);
  EXPECT_EQ(f.recipient, "carol,  Carol");
  EXPECT_EQ(cur_pubkey.id, "carol");
  EXPECT_EQ(l->recip_key().id, "Trivial");
  EXPECT_EQ(l->busy(), 0);
}

TEST_F(sne_dialog, signer_handler_recomputes_the_point) {
  sne_fields f;
  auto l = opened(f);
  int chooser_calls = 0;
  armed = false;
  // Unlike the recipient's handler, this one asks the guard first, so the chooser is never called.
  EXPECT_EQ(l->on_signer(f, [&] { ++chooser_calls; }), enciph_n_authent_logic::close_code);
  EXPECT_EQ(chooser_calls, 0);
  armed = true;
  // The chooser loads d alone, leaving the old point.
  EXPECT_EQ(l->on_signer(f, [&] { ++chooser_calls; }), std::nullopt);
  EXPECT_EQ(f.signer, "mine,  Me_Myself");
  longnumber d(40, true);
  mine_d(d);
  ellpoint Q;
  // ell_mult works in place, so Q must hold the base point before it is multiplied by d.
  ellpt_copy(Q, cur.G);
  ell_mult(Q, d, cur, 0);
  EXPECT_EQ(hex_of(cur_privkey.Q.x), hex_of(Q.x));
  EXPECT_EQ(hex_of(cur_privkey.Q.y), hex_of(Q.y));
  EXPECT_EQ(l->busy(), 0);
  cur_privkey.dom_name = "nowhere";
  EXPECT_EQ(l->on_signer(f, [] {}), std::nullopt);
  EXPECT_EQ(rep.seconds_of("unknown signature ellipse: \"nowhere\" cannot sign!"), 10);
  EXPECT_EQ(f.signer, "mine,  Me_Myself");
}

TEST_F(sne_dialog, raru_text_ends_with_one_line_break) {
  sne_fields f;
  auto l = opened(f);
  l->raru_info();
  ASSERT_FALSE(rep.log.empty());
  const wxString t = rep.log.back().text;
  EXPECT_EQ(rep.log.back().seconds, 100);
  EXPECT_TRUE(t.StartsWith(" \nRARU stands for No Access Data Available\n"));
  EXPECT_TRUE(t.EndsWith("to transmit the RARU key via alternate means.\n"));
  EXPECT_FALSE(t.EndsWith("\n\n"));
  EXPECT_EQ(l->on_exit(), 0);
  EXPECT_EQ(cur_privkey.id, "mine");  // exit wipes nothing
}

TEST_F(sne_dialog, signs_and_enciphers_from_the_fields) {
  sne_fields f;
  auto l = opened(f);
  const std::string doc = files.path("report.txt");
  put(doc, "the report\nsecond line");
  // Only the first line of the file field is used as the path.
  f.file = wxString::FromUTF8(doc) + "\nignored";
  f.output = files.wpath("report.ec");
  f.deterministic = true;
  f.hash = 0;
  f.cipher = 4;
  rep.clear();
  // A deterministic signature asks for a word, so the answer must be queued before the run.
  rep.inputs.push_back(wxString("word"));
  // Opening left the very ids the run will store; "old" makes the write-back visible.
  def_privkey = "old";
  def_pubkey = "old";
  EXPECT_EQ(l->on_sign_encipher(f), std::nullopt);
  EXPECT_EQ(rep.messages().back(), "concatenated signature and file successfully enciphered!")
      << rep.all();
  EXPECT_TRUE(l->determ_flag());
  EXPECT_EQ(l->busy(), 0);
  EXPECT_EQ(def_privkey, "mine");
  EXPECT_EQ(def_pubkey, "bob_1");
  EXPECT_TRUE(std::filesystem::exists(files.path("report.ec")));

  // A placeholder signer is refused and nothing is written.
  make_startup_placeholder(cur_privkey, cur);
  // The first run's output has to go, or its presence would hide whether the refused run wrote
  // anything.
  std::filesystem::remove(files.path("report.ec"));
  rep.clear();
  EXPECT_EQ(l->on_sign_encipher(f), std::nullopt);
  EXPECT_EQ(rep.log.back().text, sign_text::placeholder_key);
  EXPECT_FALSE(std::filesystem::exists(files.path("report.ec")));
  // A refusing guard closes the dialog.
  armed = false;
  // The signer is still the placeholder, so the close code also shows that the guard's refusal
  // comes before the key's.
  EXPECT_EQ(l->on_sign_encipher(f), enciph_n_authent_logic::close_code);
  EXPECT_EQ(l->busy(), 0);
}
