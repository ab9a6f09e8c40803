// The encipher dialog's decisions without a window: the default key, the
// preselected cipher, the proposed names, file choice and drops, both key
// imports, the guard, the RARU text, and one file enciphered from the
// fields.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>

#include "ecc/builtin_domains.h"
#include "ecc/ell_mult.h"
#include "ecrypt/ecipher_format.h"
#include "ecrypt/elliptic_encipher_logic.h"
#include "keys_test_util.h"

using namespace keys_test;

namespace {

// Scripted bytes first, then a seeded stream.
class script_tap : public pool_tap {
public:
  bool next_byte(std::uint8_t& out) override {
    // The seeded stream is touched only when the script has run out, so seed.drawn does not count
    // scripted bytes.
    if (script.empty()) return seed.next_byte(out);
    out = std::uint8_t(script.front());
    script.pop_front();
    return true;
  }
  // Goes through next_byte so that bulk reads use up the script as well. On a failure the bytes
  // before it are already written; a count of 0 succeeds and writes nothing.
  bool get_bytes(std::uint8_t* out, int count) override {
    for (int i = 0; i < count; ++i)
      if (!next_byte(out[i])) return false;
    return true;
  }
  // Holds plain ints so tests can push computed values; they are narrowed to a byte when taken.
  std::deque<int> script;
  seeded_tap seed{3};
};

// Gives each test a fresh store, a separate folder for the user's files and one environment. The
// logic objects are made in the tests, since what open() does depends on the key, default id,
// cipher code and guard set beforehand.
class encipher_dialog : public keys_case {
protected:
  void SetUp() override {
    // The base must run first, as the trivial key is built on the domain cur. A test that wants no
    // store lookup then gives cur_pubkey another id.
    keys_case::SetUp();
    pubky_init_trivial(cur_pubkey, cur);
  }

  // A ".pell" file as the exchange writer lays it out.
  wxString pell(const std::string& name, const stored_key& k) {
    // Coordinates and domain name are written as given, without a check, so a test can also lay
    // out a broken key. The name is relative to the user's folder and the full path is returned.
    const std::string p = files.path(name);
    put(p, "ID_of_key: " + k.id + " \nName_of_Keyholder: " + k.holder +
               " \nEllipCurve_Domain_Name: " + k.domain + " \nAx: " + k.x + " \nAy: " + k.y +
               " \n");
    return wxString::FromUTF8(p);
  }
  std::vector<wxString> texts() const { return rep.messages(); }
  // The fields as one comparable text.
  static std::string shown(const encipher_fields& f) {
    // The order is file, id, holder, domain, Ax, Ay, cipher name, choice. With no file chosen the
    // text starts with a bar, as in "|bob_1|Bob_B|p256r1|...|Cipher Filename|5".
    return (f.file + "|" + f.key_id + "|" + f.holder + "|" + f.domain + "|" + f.ax + "|" + f.ay +
            "|" + f.cipher_name + "|" + wxString::Format("%d", f.choice))
        .ToStdString();
  }
  // One text for id, holder, domain and both coordinates, so a key that was replaced just in part
  // still shows up as a difference.
  static std::string key_text(const ell_pubkey& k) {
    longnumber& x = const_cast<longnumber&>(k.Q.x);
    longnumber& y = const_cast<longnumber&>(k.Q.y);
    return (k.id + "|" + k.holder + "|" + k.dom_name + "|").ToStdString() + hex_of(x) + "|" +
           hex_of(y);
  }

  temp_folder files;  // the user's files, apart from the store
  script_tap tap;
  // Built from the fixture's own members, so tap has to be declared before it, and it before env.
  // The tests see a key change by looking at cur_pubkey directly.
  keys_env kenv{wdir_, tray, login, cur, other, portfolio, cur_privkey, cur_pubkey, tap};
  wxString def_pubkey = "bob_1";
  // No cipher has code -1, so tests that leave it alone get the fallback, index 5.
  std::int32_t def_cip = -1;
  // While last_cipdir is empty, the file chooser starts in cryptpath.
  wxString last_cipdir, cryptpath = "/crypt";
  bool armed = true;
  int guard_calls = 0;
  elliptic_encipher_env env{kenv, def_pubkey, def_cip, last_cipdir, cryptpath,
                            [this] {
                              ++guard_calls;
                              return armed;
                            },
                            {}};
};

}  // namespace

TEST_F(encipher_dialog, default_key_is_loaded_from_the_store_only_for_the_placeholder) {
  const stored_key bob = key_on(cur, 5, "bob_1", "Bob_B");
  // The wanted key is stored second, so taking simply the first entry would fail the test.
  put_store({key_on(cur, 3, "al", "Al"), bob});
  {
    elliptic_encipher_logic logic(env);
    encipher_fields f;
    ASSERT_TRUE(logic.open(f));
    EXPECT_EQ(key_text(cur_pubkey), bob.id + "|" + bob.holder + "|p256r1|" + bob.x + "|" + bob.y);
    EXPECT_EQ(key_text(logic.recip_key()), key_text(cur_pubkey));
    EXPECT_EQ(shown(f), "|bob_1|Bob_B|p256r1|" + bob.x + "|" + bob.y + "|Cipher Filename|5");
    EXPECT_TRUE(texts().empty());
  }
  // A real current key: the store is not touched (here: not even there).
  for (const std::string& f : store_listing()) std::remove(path(f).c_str());
  // A lookup of this id would report an error and change def_pubkey to "empty". Silence and an
  // unchanged id therefore prove that no lookup took place.
  def_pubkey = "nobody";
  elliptic_encipher_logic logic(env);
  encipher_fields f;
  ASSERT_TRUE(logic.open(f));
  EXPECT_EQ(f.key_id, "bob_1");
  EXPECT_TRUE(texts().empty());
  EXPECT_EQ(def_pubkey, "nobody");
}

// The failed lookup is not fatal: open() still succeeds and the dialog shows the placeholder key.
// The id becomes the word "empty", not an empty string.
TEST_F(encipher_dialog, an_unknown_default_key_leaves_the_placeholder_and_empties_the_id) {
  put_store({key_on(cur, 3, "al", "Al")});
  def_pubkey = "gone";
  elliptic_encipher_logic logic(env);
  encipher_fields f;
  ASSERT_TRUE(logic.open(f));
  const std::vector<wxString> t = texts();
  ASSERT_GE(t.size(), 2u);  // the loader's own report first
  EXPECT_EQ(t.back(), "Could not load default public key!");
  EXPECT_EQ(rep.kinds.back(), "thrown 5");
  EXPECT_EQ(def_pubkey, "empty");
  EXPECT_EQ(f.key_id, "Trivial");
  EXPECT_EQ(f.holder, "Do_not_use_this_Trivial_Key");
  EXPECT_EQ(cur_pubkey.id, "Trivial");
}

TEST_F(encipher_dialog, default_cipher_preselection) {
  // def_cip -> index; index 1 is preselected by no code.
  const int rows[][2] = {{-1, 5}, {0, 3}, {1, 4}, {2, 8}, {3, 5}, {4, 6},
                         {5, 7},  {6, 0}, {7, 2}, {8, 9}, {9, 5}, {100, 5}};
  cur_pubkey.id = "someone";  // keep the store out of it
  // Codes 0 to 8 have their own index, for example 7 gives 2. Codes outside that range, here -1, 9
  // and 100, fall back to 5, which is also the index of code 3.
  for (const auto& r : rows) {
    def_cip = r[0];
    elliptic_encipher_logic logic(env);
    encipher_fields f;
    logic.open(f);
    EXPECT_EQ(f.choice, r[1]) << r[0];
    EXPECT_NE(f.choice, 1);
  }
}

TEST_F(encipher_dialog, a_refusing_guard_loads_nothing_and_every_guarded_handler_closes) {
  put_store({key_on(cur, 5, "bob_1", "Bob")});
  armed = false;
  elliptic_encipher_logic logic(env);
  encipher_fields f;
  EXPECT_FALSE(logic.open(f));
  EXPECT_EQ(cur_pubkey.id, "Trivial");
  EXPECT_EQ(def_pubkey, "bob_1");
  // The fields are filled from the current key even though the guard refused, so they show the
  // placeholder.
  EXPECT_EQ(f.key_id, "Trivial");
  const std::string before = shown(f);
  // Set by each chooser callback. If it stays false, the guard was asked before any chooser could
  // open.
  bool called = false;
  EXPECT_EQ(logic.on_select_file(f, [&](const wxString&) { called = true; return wxString("/x"); }),
            elliptic_encipher_logic::close_code);
  EXPECT_EQ(logic.on_store_key(f, [&](ell_pubkey&) { called = true; }),
            elliptic_encipher_logic::close_code);
  EXPECT_EQ(logic.on_pell_key(f, [&] { called = true; return wxString("/x"); }),
            elliptic_encipher_logic::close_code);
  // Gives on_encipher a file name to work with. It must come back untouched, and is then cleared
  // so that the fields can be compared with the earlier text.
  f.file = files.wpath("nothing");
  EXPECT_EQ(logic.on_encipher(f), elliptic_encipher_logic::close_code);
  EXPECT_FALSE(called);
  EXPECT_EQ(f.file, files.wpath("nothing"));
  f.file.clear();
  EXPECT_EQ(shown(f), before);
  EXPECT_TRUE(texts().empty());
  EXPECT_TRUE(testsupport::listing(files.dir()).empty());
  EXPECT_EQ(last_cipdir, "");
}

TEST_F(encipher_dialog, proposed_names_follow_the_top_byte) {
  cur_pubkey.id = "someone";
  const std::string doc = files.path("doc.txt");
  put(doc, "x");
  // The rows fit a limit of 19 - b9 / 32 hex digits: 31 gives 19, 32 gives 18 and 255 gives 12.
  // For b9 = 0 the limit is 19, but the number has just nine significant bytes, hence 18 digits.
  const struct {
    int b9;
    std::size_t digits;
  } rows[] = {{31, 19}, {32, 18}, {255, 12}, {0, 18}};
  for (const auto& r : rows) {
    elliptic_encipher_logic logic(env);
    encipher_fields f;
    logic.open(f);
    // Bytes are scripted lowest first: 0x11, 0x22 up to 0x99, then b9 on top. They are pushed
    // after open(), so they are the next ones drawn when the name is proposed. For b9 = 32 the
    // name starts with "2099".
    for (int i = 0; i < 9; ++i) tap.script.push_back(0x11 * (i + 1));
    tap.script.push_back(r.b9);
    logic.take_dropped(f, wxString::FromUTF8(doc));
    const wxString folder = wxString::FromUTF8(files.dir().string());
    ASSERT_TRUE(f.cipher_name.StartsWith(folder + "/")) << f.cipher_name;
    // Skips the folder and the slash after it.
    const wxString name = f.cipher_name.Mid(folder.length() + 1);
    EXPECT_EQ(name.length(), r.digits) << r.b9;
    if (r.b9) EXPECT_TRUE(name.StartsWith(wxString::Format("%02x", r.b9))) << name;
    else EXPECT_TRUE(name.StartsWith("99887766")) << name;  // b8 leads when b9 is 0
    EXPECT_EQ(name.Find('.'), wxNOT_FOUND);
    EXPECT_EQ(f.file, wxString::FromUTF8(doc));
    EXPECT_EQ(logic.file_path(), wxString::FromUTF8(doc));
    EXPECT_EQ(last_cipdir, folder);
  }
  // A file directly in the root folder.
  elliptic_encipher_logic logic(env);
  encipher_fields f;
  logic.open(f);
  EXPECT_FALSE(logic.on_select_file(f, [](const wxString&) { return wxString("/vmlinuz"); }));
  // The folder of "/vmlinuz" is "/" itself, and joining adds another slash, so the proposed path
  // starts with two.
  EXPECT_TRUE(f.cipher_name.StartsWith("//")) << f.cipher_name;
  EXPECT_EQ(last_cipdir, "/");
}

TEST_F(encipher_dialog, file_choice_starts_in_last_cipdir_and_a_cancel_changes_nothing) {
  cur_pubkey.id = "someone";
  elliptic_encipher_logic logic(env);
  encipher_fields f;
  logic.open(f);
  wxString started;
  // Stands in for a chooser the user cancels: it notes the folder it was offered and returns an
  // empty path.
  auto cancel = [&](const wxString& folder) {
    started = folder;
    return wxString();
  };
  // A count taken before the call, so messages from open() would not disturb the comparison.
  const std::size_t said = texts().size();
  const std::string before = shown(f);
  EXPECT_FALSE(logic.on_select_file(f, cancel));
  EXPECT_EQ(started, "/crypt");
  EXPECT_EQ(texts().size(), said) << "a cancel says nothing";
  EXPECT_EQ(shown(f), before);

  const std::string doc = files.path("a b.txt");
  put(doc, "abc");
  EXPECT_FALSE(logic.on_select_file(f, [&](const wxString&) { return wxString::FromUTF8(doc); }));
  const std::string after_choice = shown(f);
  EXPECT_EQ(last_cipdir, wxString::FromUTF8(files.dir().string()));
  rep.clear();
  EXPECT_FALSE(logic.on_select_file(f, cancel));
  EXPECT_EQ(started, last_cipdir);
  // The second cancel comes after a real choice, so it also shows that the chosen file stays and
  // that no new cipher name is proposed.
  EXPECT_EQ(shown(f), after_choice);
  EXPECT_EQ(last_cipdir, wxString::FromUTF8(files.dir().string()));
  EXPECT_TRUE(texts().empty());
}

TEST_F(encipher_dialog, refused_drops_change_nothing) {
  cur_pubkey.id = "someone";
  elliptic_encipher_logic logic(env);
  encipher_fields f;
  logic.open(f);
  put(files.path("one"), "1");
  put(files.path("two"), "2");
  // A folder exists on disk but is not a regular file, and is refused with the same message as a
  // missing one.
  fs::create_directory(files.path("folder"));
  const struct {
    std::vector<std::string> names;
    const char* message;  // nullptr: nothing shown
  } rows[] = {
      {{}, nullptr},
      {{"one", "two"}, "Can only enter single filename here.\nDrop rejected!"},
      {{"folder"}, "File does not exist\nDrop rejected!"},
      {{"missing"}, "File does not exist\nDrop rejected!"},
  };
  // The rows share one logic object, so a refused drop that left something behind would show in
  // the next row. The empty drop is ignored without a message.
  for (const auto& r : rows) {
    rep.clear();
    wxArrayString drop;
    for (const std::string& n : r.names) drop.Add(files.wpath(n));
    const std::string before = shown(f);
    // The script is empty in this test, so any random byte drawn would move this counter. A
    // refused drop must not get as far as proposing a name.
    const std::size_t drawn = tap.seed.drawn;
    logic.on_drop(f, drop);
    EXPECT_EQ(shown(f), before);
    EXPECT_TRUE(logic.file_path().empty());
    EXPECT_EQ(last_cipdir, "");
    EXPECT_EQ(tap.seed.drawn, drawn);
    if (r.message)
      EXPECT_EQ(texts(), std::vector<wxString>{r.message});
    else
      EXPECT_TRUE(texts().empty());
  }
  // After the refusals a single existing file is still accepted, so they leave no blocking state.
  wxArrayString one;
  one.Add(files.wpath("one"));
  logic.on_drop(f, one);
  EXPECT_EQ(f.file, files.wpath("one"));
  EXPECT_NE(f.cipher_name, "Cipher Filename");
}

TEST_F(encipher_dialog, pell_imports_that_fail_keep_the_previous_key) {
  const stored_key good = key_on(other, 7, "carol", "Carol_C");
  stored_key off = key_on(cur, 9, "dave", "Dave");
  // Replaces the first two hex digits of y and keeps x, so the pair no longer lies on the curve
  // named in the file.
  off.y = "01" + off.y.substr(2);
  // The coordinates are those of a valid key, so the domain name is the reason for the refusal.
  const stored_key unknown = {"erin", "Erin", "no_such_domain", good.x, good.y};
  const stored_key bob = key_on(cur, 5, "bob_1", "Bob");
  put_store({bob});
  elliptic_encipher_logic logic(env);
  encipher_fields f;
  ASSERT_TRUE(logic.open(f));
  // Taken after bob_1 was loaded from the store. This is the state that every failing row below
  // must bring back.
  const std::string fields_before = shown(f), key_before = key_text(logic.recip_key());
  // An empty path is a cancelled chooser and shows no message. A null kind means that the way of
  // reporting is not compared.
  const struct {
    wxString path;
    const char* message;
    const char* kind;
  } rows[] = {
      {pell("off.pell", off),
       "key is incompatible with current domain\n will not load!\nresetting to last valid key",
       "box"},
      {pell("unknown.pell", unknown),
       "unknown key domain name!\nwont be able to encipher with this key.", "thrown 8"},
      {files.wpath("absent.pell"), "File not present!", nullptr},
      {"", nullptr, nullptr},
  };
  for (const auto& r : rows) {
    rep.clear();
    EXPECT_FALSE(logic.on_pell_key(f, [&] { return r.path; }));
    EXPECT_EQ(shown(f), fields_before) << r.path;
    EXPECT_EQ(key_text(logic.recip_key()), key_before) << r.path;
    // The logic's own key and the program's current key are separate copies, so both are checked,
    // and the domain as well. Restoring just one would leave a key paired with the wrong curve or
    // shown under the wrong name.
    EXPECT_EQ(key_text(cur_pubkey), key_before) << r.path;
    EXPECT_EQ(logic.recip_dom().name, "p256r1");
    if (r.message) { EXPECT_EQ(texts().back(), r.message); }
    // Looks the kind up by message, so it does not depend on the position of the report in the
    // log.
    if (r.kind) { EXPECT_EQ(rep.kind_of(r.message), r.kind); }
  }
  // A key on a listed domain is taken, with that domain.
  rep.clear();
  EXPECT_FALSE(logic.on_pell_key(f, [&] { return pell("good.pell", good); }));
  EXPECT_TRUE(texts().empty());
  EXPECT_EQ(shown(f), "|carol|Carol_C|" + good.domain + "|" + good.x + "|" + good.y +
                          "|Cipher Filename|5");
  EXPECT_EQ(key_text(cur_pubkey), key_text(logic.recip_key()));
  EXPECT_EQ(logic.recip_dom().name, other.name);
  // Importing from a file changes the current key but not the default id, unlike a choice from the
  // store, which does set it.
  EXPECT_EQ(def_pubkey, "bob_1");
}

TEST_F(encipher_dialog, store_choice_takes_the_key_even_on_an_unknown_domain) {
  const stored_key bob = key_on(cur, 5, "bob_1", "Bob");
  put_store({bob});
  elliptic_encipher_logic logic(env);
  encipher_fields f;
  ASSERT_TRUE(logic.open(f));
  // A cancelled chooser still makes recip_key current.
  cur_pubkey.id = "changed";
  // The callback leaves the key as it was, like a user who cancels. The recipient key is copied to
  // the current key all the same, which undoes the id "changed".
  EXPECT_FALSE(logic.on_store_key(f, [](ell_pubkey&) {}));
  EXPECT_EQ(cur_pubkey.id, "bob_1");
  EXPECT_EQ(def_pubkey, "bob_1");
  EXPECT_TRUE(texts().empty());

  const stored_key far = key_on(other, 4, "far", "Far");
  // Plays the chooser by filling the key in place. The lambda returns void, as ASSERT_TRUE
  // requires, and a failed assertion leaves the lambda but not the test.
  EXPECT_FALSE(logic.on_store_key(f, [&](ell_pubkey& k) {
    ASSERT_TRUE(parse_coordinate(k.Q.x, far.x));
    ASSERT_TRUE(parse_coordinate(k.Q.y, far.y));
    k.id = "far";
    k.holder = "Far";
    k.dom_name = "elsewhere";
  }));
  EXPECT_EQ(texts().back(), "key domain not known\nwon't be able to encipher!");
  EXPECT_EQ(rep.kinds.back(), "thrown 5");
  // Unlike the import from a file, nothing is rolled back here: the message warns that enciphering
  // won't work, yet the fields, the current key and the default id all move to the new key.
  EXPECT_EQ(shown(f), "|far|Far|elsewhere|" + far.x + "|" + far.y + "|Cipher Filename|5");
  EXPECT_EQ(cur_pubkey.id, "far");
  EXPECT_EQ(def_pubkey, "far");
}

TEST_F(encipher_dialog, raru_text_is_seven_pieces) {
  const wxString want =
      " \nRARU stands for No Access Data Available\n"
      "A RARU Cap conceals all formatting info \nand renders the cipher \nindistinguishable from "
      "noise in toto.\n\n"
      "The adversary cannot extract ANY information.\n"
      "In fact he doesn't even know \nif it is a cipher at all. RARU!!\n"
      "If you leave \"intrinsic\" as RARU key, the \nRARU-cap key is calculated from public key "
      "info.\n"
      "On \"intrinsic\" the recipient must guess, \nwhat key the file was enciphered for.\n"
      "If using other RARU keywords, you need \nto transmit the RARU key via alternate means.\n\n";
  EXPECT_EQ(raru_explanation(), want);
  // The variant with true lacks just the last character, so it ends in one newline instead of two.
  EXPECT_EQ(raru_explanation(true), want.Left(want.length() - 1));
  elliptic_encipher_logic logic(env);
  logic.raru_info();
  EXPECT_EQ(texts().back(), want);
  EXPECT_EQ(rep.kinds.back(), "thrown 100");
}

TEST_F(encipher_dialog, do_encipher_writes_the_header_the_fields_name) {
  const stored_key bob = key_on(cur, 5, "bob_1", "Bob");
  put_store({bob});
  // Code 0 preselects index 3, and this choice has to turn up as "algo: aes" in the written
  // header.
  def_cip = 0;  // aes
  elliptic_encipher_logic logic(env);
  encipher_fields f;
  ASSERT_TRUE(logic.open(f));
  const std::string doc = files.path("doc.txt");
  put(doc, "the document");
  // Fills in both the source file and a proposed cipher name, so no further field is needed before
  // enciphering.
  logic.take_dropped(f, wxString::FromUTF8(doc));
  // The path ends at the first line break of the field. Were the whole text used, the file would
  // not be found; file_path() below confirms the cut.
  f.file += "\nsecond line ignored";
  ASSERT_FALSE(logic.on_encipher(f));
  EXPECT_EQ(texts().back(), "enciphered");
  EXPECT_EQ(logic.file_path(), wxString::FromUTF8(doc));
  const std::string out = f.cipher_name.ToStdString();
  const std::string name = out.substr(out.rfind('/') + 1);
  std::vector<std::string> want = {"doc.txt", name};
  // The cipher name is random hex, so its place in the listing varies: one starting with "3" sorts
  // before "doc.txt", one starting with "f" after it.
  std::sort(want.begin(), want.end());
  // Comparing the whole folder shows that the source is still there and that exactly one file was
  // added.
  EXPECT_EQ(testsupport::listing(files.dir()), want);
  const std::string text = get_text(out);
  EXPECT_EQ(text.rfind("kid: bob_1 domnam: p256r1\n Bx: ", 0), 0u);
  EXPECT_NE(text.find(" algo: aes X:"), std::string::npos);
  // "Do Encipher" keeps the dialog and its fields.
  EXPECT_EQ(f.key_id, "bob_1");

  // No cipher selected: the action's own refusal, nothing written.
  f.choice = -1;
  rep.clear();
  EXPECT_FALSE(logic.on_encipher(f));
  EXPECT_EQ(texts().back(), "No algorithm specified! \nAborting.");
  // Still the source and the first cipher file: the refused run neither adds a file nor removes
  // the earlier result.
  EXPECT_EQ(testsupport::listing(files.dir()).size(), 2u);
}
