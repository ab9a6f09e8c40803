// The decipher dialog's decisions without a window: the file choice and a
// drop with the preload of the header's key, the key chooser, and the key
// store left locked and unchanged on every path.
#include <gtest/gtest.h>

#include "decipher_fixture.h"

using namespace decipher_test;

namespace {

// Calls the decipher dialog's handlers directly, with callbacks in place of the file selector, the
// key chooser and the closing of the window. The handlers read and write the fields in f as well
// as the fixture's current key, default key id and last folder, and the tests compare these
// afterwards. Header ids are looked up in a locked store that holds Alice's key on one domain and
// Bob's on another. Several tests snapshot the store first and require it unchanged after success,
// failure and refusal.
class deciph_logic_case : public decipher_case {
public:
  own_key alice{cur, 11, "alice_key", "Alice Liddell"};
  own_key bob{brenic, 23, "bob768", "Bob"};
  wxString last_cipdir;
  wxString cryptpath = "/crypt/path";
  std::vector<wxString> starts;
  wxString chosen;
  int chooser_runs = 0;
  std::function<void()> in_chooser;
  // The environment ties the logic to the members declared above it, so a test steers a handler by
  // setting chosen or in_chooser and sees the effect in starts, chooser_runs or closes.
  deciph_env denv{enc,
                  store,
                  cur_privkey,
                  def_privkey,
                  last_cipdir,
                  cryptpath,
                  [this](const wxString& start) {
                    starts.push_back(start);
                    return chosen;
                  },
                  [this] {
                    ++chooser_runs;
                    if (in_chooser) in_chooser();
                  },
                  [this] { ++closes; }};
  deciph_fields f;

  void SetUp() override {
    decipher_case::SetUp();
    put_store({&alice, &bob});
  }
};

}  // namespace

TEST_F(deciph_logic_case, choice_and_drop_preload_the_headers_key) {
  const wxString cipher = encipher(alice, "aes", false, "t.txt", "x", "c1");
  const auto store_before = store_files();
  for (bool drop : {false, true}) {
    SCOPED_TRACE(drop);
    // Key, default id and folder are reset on each pass, so the drop cannot pass on what the file
    // choice left behind.
    make_startup_placeholder(cur_privkey, cur);
    def_privkey = "empty";
    last_cipdir.clear();
    deciph_logic logic(denv);
    chosen = cipher;
    if (drop)
      logic.on_drop(cipher, f);
    else
      logic.on_choose_file(f);
    EXPECT_EQ(f.file, cipher);
    EXPECT_EQ(logic.head().file_path, cipher);
    EXPECT_EQ(f.key_id, "alice_key");
    EXPECT_EQ(f.holder, "Alice Liddell");
    EXPECT_EQ(f.domain, "p256r1");
    EXPECT_EQ(cur_privkey.id, "alice_key");
    EXPECT_EQ(def_privkey, "alice_key");
    EXPECT_FALSE(logic.head().pars_set);
    // Only the selector remembers the file's folder; a drop leaves last_cipdir empty.
    EXPECT_EQ(last_cipdir, drop ? wxString() : wdir_);
    EXPECT_EQ(chooser_runs, 0);
    expect_store_intact(store_before);
  }
  // One entry for two passes: the drop asks no selector, and with last_cipdir empty the choice
  // starts in cryptpath.
  EXPECT_EQ(starts, std::vector<wxString>{cryptpath});
}

TEST_F(deciph_logic_case, id_not_in_store_and_key_on_another_domain) {
  own_key carol(cur, 13, "carol", "Carol");
  const wxString stranger = encipher(carol, "aes", false, "t.txt", "x", "c2");
  const auto store_before = store_files();
  use(alice);
  f.key_id = "shown";
  deciph_logic logic(denv);
  // Set by hand, so the check below shows that a drop whose key is not in the store leaves this
  // flag as it was, along with the shown id and the current key.
  logic.head().pars_set = true;
  logic.on_drop(stranger, f);
  EXPECT_TRUE(rec.saw("private_key_id: carol not in store! no autoload\n must guess and load "
                      "decipher key later on!"));
  EXPECT_EQ(f.key_id, "shown");
  EXPECT_EQ(cur_privkey.id, "alice_key");
  EXPECT_TRUE(logic.head().pars_set);
  expect_store_intact(store_before);

  // Bob's key is stored on brenic768 while the header names p256r1.
  own_key header_side(cur, 5, "bob768", "Bob");
  const wxString mixed = write_custom(header_side, custom_file{}, "x", "c3");
  rec.clear();
  logic.on_drop(mixed, f);
  EXPECT_EQ(f.key_id, "bob768");
  // The look-up goes by id alone and the stored record wins: the field shows Bob's stored domain,
  // not the p256r1 of the header.
  EXPECT_EQ(f.domain, brenic.name) << rec.all();
  EXPECT_EQ(ellpt_equal(cur_privkey.Q, bob.pub.Q, brenic.p), 1);
  expect_store_intact(store_before);
}

// The look-up of the header's id reads ids at the store's limit whole; a
// longer one is a damaged record: said, and no key is loaded.
TEST_F(deciph_logic_case, an_id_longer_than_the_look_up_width_is_a_damaged_record) {
  const wxString cipher = encipher(alice, "aes", false, "t.txt", "x", "c5");
  // Tests both sides of the limit: an id of exactly decipher_lookup_id_width characters is read
  // whole, and one character more makes the record damaged.
  for (int extra : {0, 1}) {
    SCOPED_TRACE(extra);
    const std::string long_id(std::size_t(decipher_lookup_id_width + extra), 'l');
    own_key longy(cur, 7, long_id, "Long");
    // The long id is stored ahead of Alice's, so the look-up has to get past it to find her.
    put_store({&longy, &alice});
    const auto store_before = store_files();
    make_startup_placeholder(cur_privkey, cur);
    rec.clear();
    deciph_logic logic(denv);
    logic.on_drop(cipher, f);
    if (extra == 0) {
      EXPECT_EQ(cur_privkey.id, "alice_key") << rec.all();
    } else {
      // The message shows the first decipher_lookup_id_width characters of the id followed by
      // "...", not the whole id.
      EXPECT_TRUE(rec.saw(damaged_record_text(long_id.substr(0, decipher_lookup_id_width) + "...",
                                              store_field::id, decipher_lookup_id_width)))
          << rec.all();
      EXPECT_NE(cur_privkey.id, "alice_key");
    }
    expect_store_intact(store_before);
  }
}

TEST_F(deciph_logic_case, key_that_fails_to_load_and_missing_name_file) {
  const wxString cipher = encipher(bob, "aes", false, "t.txt", "x", "c4");
  // bob's record says its domain is one nobody knows.
  put_store({&alice, &bob}, "", {"p256r1", "gone"});
  const auto store_before = store_files();
  // Alice is made current first, so the fields can show what a failed load leaves: they are filled
  // from the key still in use, not from Bob's record.
  use(alice);
  deciph_logic logic(denv);
  logic.on_drop(cipher, f);
  EXPECT_TRUE(rec.saw("could not load private key :-("));
  EXPECT_EQ(f.key_id, "alice_key");
  expect_store_intact(store_before);

  // No name file at all: "not in store".
  std::remove(store_locked_path(secrets, store_file::priv_names).ToStdString().c_str());
  rec.clear();
  logic.on_drop(cipher, f);
  EXPECT_TRUE(rec.saw_part("not in store!"));
}

TEST_F(deciph_logic_case, unreadable_header_and_the_chooser) {
  put_text(path("noise"), pattern_letters(900, 2));
  deciph_logic logic(denv);
  chosen = wpath("noise");
  // Plays the user picking Bob in the chooser. The handler must then copy the new current key into
  // the fields and the default id.
  in_chooser = [this] { use(bob); };
  logic.on_choose_file(f);
  EXPECT_TRUE(rec.saw("No plaintext header, RARU Capped?,\n Hint: Must select key manually."));
  EXPECT_EQ(chooser_runs, 1);
  EXPECT_EQ(f.key_id, "bob768");
  EXPECT_EQ(def_privkey, "bob768");
  // A drop of the same file opens no chooser; cancelling the selector
  // changes nothing.
  logic.on_drop(wpath("noise"), f);
  EXPECT_EQ(chooser_runs, 1);
  // An empty path is how the selector reports a cancel.
  chosen.clear();
  last_cipdir = "/keep";
  rec.clear();
  const wxString file_before = f.file;
  logic.on_choose_file(f);
  EXPECT_TRUE(rec.log.empty()) << rec.all();
  EXPECT_EQ(f.file, file_before);
  EXPECT_EQ(last_cipdir, "/keep");
  // The selector was opened even though it was cancelled, and it started in last_cipdir, which
  // goes before cryptpath once it is set.
  EXPECT_EQ(starts.back(), "/keep");
}

TEST_F(deciph_logic_case, refusing_guard_in_each_handler) {
  const wxString cipher = encipher(alice, "aes", false, "t.txt", "x", "c5");
  const auto store_before = store_files();
  const auto before = files();
  guard_ok = false;
  deciph_logic logic(denv);
  chosen = cipher;
  logic.on_choose_file(f);
  logic.on_select_privkey(f);
  logic.on_drop(cipher, f);
  // The refused drop is not relied on to fill the field. With a valid file in place, only the
  // guard can be the reason for the refusal.
  f.file = cipher;
  EXPECT_EQ(logic.on_do_decipher(f), ell_decipher::refused);
  EXPECT_EQ(chooser_runs, 0);
  EXPECT_TRUE(starts.empty());
  // Four handlers were called and each one asked for the window to close; the empty starts shows
  // that the guard comes before the selector.
  EXPECT_EQ(closes, 4);
  expect_store_intact(store_before);
  EXPECT_EQ(files(), before);
}

TEST_F(deciph_logic_case, capped_file_asks_for_the_claimed_key) {
  // Capped with a password for alice while bob is current: after the cap
  // the claimed key is offered, and taking it deciphers.
  write_cap = "pw";
  const wxString cipher = encipher(alice, "Gruvs_l", true, "c.txt", "claimed", "c6");
  use(bob);
  // One scripted answer to the cap question: result 1, the password the file was capped with, and
  // the legacy flag off.
  cap_answers = {{1, "pw", false}};
  // The first answer, Yes, accepts the claimed key; the 0 stands ready as a No for a further
  // question.
  rec.yes_no = {1, 0};
  deciph_logic logic(denv);
  // The path is set without a drop or choice, so no preload runs and Bob is still current when
  // deciphering starts.
  f.file = cipher;
  EXPECT_EQ(logic.on_do_decipher(f), ell_decipher::restored) << rec.all();
  EXPECT_EQ(rec.questions().front(), "Contradicting IDs 8-O Try retreaving cipher claimed key?");
  EXPECT_EQ(cur_privkey.id, "alice_key");
  EXPECT_EQ(get_text(path("c.txt")), "claimed");
}
