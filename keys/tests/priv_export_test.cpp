// The private-key export: the file byte for byte (head, mark, body under
// the stretched key), the round trips through both importers, every
// refusal and forced failure leaving the chosen folder as it was.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <deque>

#include "ecc/ell_mult.h"
#include "ecc/kyprep.h"
#include "keys/key_export_file.h"
#include "keys/priv_export.h"
#include "keys/priv_import.h"
#include "login/locked_cph.h"
#include "login/locked_file.h"
#include "own_store_util.h"
#include "primitives/lonu_code.h"
#include "testsupport/folders.h"

namespace {

using namespace keys_test;
using namespace own_store;
namespace et = export_text;

// A tap that runs an action at its next draw (a file appearing while the
// export is under way).
class trigger_tap : public seeded_tap {
public:
  // A fixed seed keeps the drawn bytes the same from run to run.
  trigger_tap() : seeded_tap(31) {}
  // Runs the waiting action, if there is one, and then hands out the byte the seeded tap would
  // have given anyway, so the action does not shift the sequence of draws.
  bool next_byte(std::uint8_t& out) override {
    if (on_draw) {
      // The action is moved out and the member cleared before the call. It therefore runs once,
      // and a draw made inside the action would not start it again.
      auto f = std::move(on_draw);
      on_draw = nullptr;
      f();
    }
    return seeded_tap::next_byte(out);
  }
  // Empty means that draws pass straight through. A test sets it at the moment from which the next
  // draw should trigger the action.
  std::function<void()> on_draw;
};

// Fixture with a set of fields the export accepts, scripted answers for its two ports, and helpers
// that take an export file apart again. Tests change fields or a port and then call run.
class priv_export : public own_store_case {
protected:
  // The base set-up comes first because the folder and the current domain are used here. Exports
  // go to "out", apart from the store files, so the two places can be compared separately.
  void SetUp() override {
    own_store_case::SetUp();
    fs::create_directory(dir_ / "out");
    put_store({key_on(cur, 2, "pubby", "P")});
    set_number(d, seeded_bytes(32, 77));
    // Id and holder contain a blank on purpose: the file and the current key must show them as
    // "alice_one" and "Alice_A". The last value is the placeholder flag.
    fields = {hex_of(d), "alice one", "Alice A", cur.name, false};
  }
  // Answers given in turn; a missing answer is a cancel.
  export_ports ports(std::vector<wxString> answers, const std::string& name = "alice") {
    // The queue is shared, so copies of the port's function object go on with the same answers
    // instead of starting again from the first.
    auto queue = std::make_shared<std::deque<wxString>>(answers.begin(), answers.end());
    export_ports p;
    // The prompt is noted before the answer is looked up, so a cancelled question is also counted
    // in prompts.
    p.ask_password = [this, queue](const wxString& prompt, wxString& answer) {
      prompts.push_back(prompt);
      if (queue->empty()) return false;
      answer = queue->front();
      queue->pop_front();
      return true;
    };
    // An empty name plays the user cancelling the chooser. The name is given without ".ciph",
    // which the export appends itself.
    p.choose_path = [this, name](const wxString& proposed) {
      proposed_name = proposed;
      return name.empty() ? wxString() : wpath("out/" + name);
    };
    return p;
  }
  bool run(keys_env& e, const export_ports& p) { return export_secret_key(e, fields, p); }
  bool run(const export_ports& p) { return run(env, p); }

  // Head and locked body of an export file.
  static void split(const bytes& file, std::string& head, bytes& body) {
    // Cuts at the first occurrence of the mark. If the mark is missing, the assertion leaves this
    // helper only, with head and body as the caller passed them.
    const std::string all(file.begin(), file.end());
    const std::size_t at = all.find(export_file::mark);
    ASSERT_NE(at, std::string::npos);
    head = all.substr(0, at);
    // The mark is 17 characters long: with a head of 180 bytes the body starts at byte 197.
    body.assign(file.begin() + std::ptrdiff_t(at + 17), file.end());
  }
  // The body's plain text, unlocked under kyprep(pw, salt, stretch_dom, 50).
  std::string unlock_body(const bytes& body, const std::string& salt_hex, const wxString& pw,
                          longnumber& key) {
    // Rebuilds the key from the salt in the head and the password, then unlocks the body through
    // two probe files. The key goes back to the caller because d inside the text is coded under it
    // a second time.
    longnumber salt;
    salt.from_hex(salt_hex);
    EXPECT_EQ(kyprep(key, pw, &salt, &other, 50, 64, 0), 1);
    put(path("probe_o5"), body);
    EXPECT_TRUE(unlock_to(wpath("probe_o5"), wpath("probe"), key, "Gruvs_o5", false));
    const std::string text = get_text(path("probe"));
    // Both probes are removed so that a later listing of the data folder does not show them.
    fs::remove(path("probe"));
    fs::remove(path("probe_o5"));
    return text;
  }
  // The store and the chosen folder: no work file of the export.
  std::vector<std::string> data_listing() const {
    // The listings are compared element by element, so "out" has to be sorted into its place.
    std::vector<std::string> l = store_listing();
    l.push_back("out");
    std::sort(l.begin(), l.end());
    return l;
  }
  std::vector<std::string> out_listing() const { return testsupport::listing(dir_ / "out"); }

  longnumber d;
  export_fields fields;
  // Grows over all runs of one test; a test that counts prompts after earlier runs clears it
  // first.
  std::vector<wxString> prompts;
  wxString proposed_name;
};

TEST_F(priv_export, the_file_is_the_head_the_mark_and_the_body_under_the_stretched_key) {
  // d above q: exported unreduced.
  longnumber big;
  // Builds q + 5. The number is grown before the addition so that a carry has room.
  big.copy(cur.q, false);
  big.grow(4);
  longnumber five;
  five.set_int(5);
  big.addnum(five);
  fields.d_hex = hex_of(big);
  ASSERT_TRUE(run(ports({"pw", "pw"}))) << rep.all();
  EXPECT_EQ(prompts, (std::vector<wxString>{et::ask, et::ask_again}));
  // The proposal is the id with its blank replaced; the file below still takes the name the
  // chooser returned.
  EXPECT_EQ(proposed_name, wxString("alice_one"));
  EXPECT_EQ(out_listing(), std::vector<std::string>{"alice.ciph"});
  EXPECT_EQ(listing(), data_listing());  // no work file left in the data folder
  EXPECT_TRUE(rep.saw(wxString(et::exported) + wpath("out/alice.ciph") + et::exported_end));
  EXPECT_EQ(rep.kind_of(et::created), "thrown 2");

  std::string head;
  bytes body;
  split(get(path("out/alice.ciph")), head, body);
  const std::string stretch_line = "algo: Gruvs_o5 \nstretch: 50 " +
                                   std::string(other.name.utf8_str()) + " \n";
  // rfind with position 0 tests a prefix: it matches at the start of the text or not at all.
  ASSERT_EQ(head.rfind("salt: ", 0), 0u);
  const std::size_t salt_end = head.find(" \n");
  // The salt's digits lie between the 6 characters of "salt: " and the first blank with newline.
  const std::string salt_hex = head.substr(6, salt_end - 6);
  // 128 hex digits are 64 bytes. The lower bound leaves room for a number whose text comes out
  // shorter.
  EXPECT_LE(salt_hex.size(), 128u);
  EXPECT_GE(salt_hex.size(), 100u);
  EXPECT_EQ(salt_hex.find_first_not_of("0123456789abcdef"), std::string::npos);
  // Compares the whole rest of the head, so nothing may stand between the stretch line and the
  // mark.
  EXPECT_EQ(head.substr(salt_end + 2), stretch_line);

  longnumber key;
  const std::string plain = unlock_body(body, salt_hex, "pw", key);
  const std::string lead = "id: alice_one \nfullnam: Alice_A \ndomnam: " +
                           std::string(cur.name.utf8_str()) + " \nd: ";
  ASSERT_EQ(plain.rfind(lead, 0), 0u) << plain;
  ASSERT_EQ(plain.back(), ' ');
  // What remains after the lead, less the one closing blank: a text of 200 characters with a lead
  // of 60 leaves 139 digits.
  const std::string d_text = plain.substr(lead.size(), plain.size() - lead.size() - 1);
  longnumber got;
  // The reverse of the export's coding: read the digits, decode under the body's key with the
  // length taken from the text, and fit the size before comparing. Equality with q + 5 shows that
  // d was not reduced; a reduced one would read 5.
  ASSERT_TRUE(got.from_hex(d_text));
  ASSERT_TRUE(got.lonu_decode(key, "Gruvs_o5", lonu_coded_length(d_text)));
  got.setsize(true);
  EXPECT_EQ(hex_of(got), hex_of(big));
  // The export also leaves the current key under the names it wrote, with underscores.
  EXPECT_EQ(cur_privkey.id, wxString("alice_one"));
  EXPECT_EQ(cur_privkey.holder, wxString("Alice_A"));

  // A second export of the same key: another salt, another body.
  ASSERT_TRUE(run(ports({"pw", "pw"}, "again"))) << rep.all();
  std::string head2;
  bytes body2;
  split(get(path("out/again.ciph")), head2, body2);
  // Password and fields are unchanged, so the heads can differ in the salt alone; the new salt
  // gives a new key and with it another body.
  EXPECT_NE(head2, head);
  EXPECT_NE(body2, body);
}

// A second installation: its own data folder and login key.
struct installation {
  // Builds a whole empty store: folder and login key first, then the domain list, and last the
  // four files, which are locked under that login key. The seed for the key is this installation's
  // own.
  explicit installation(const fs::path& at) : dir(at), wdir(wxString::FromUTF8(at.string())) {
    fs::create_directory(dir);
    make_key(login.login_key, 9001);
    login.logged_in = 1;
    tray = wdir + "/";
    dom_stretch253(stretch);
    domlist_add(portfolio, &cur, 0);
    for (store_file f : {store_file::priv_names, store_file::priv_keys, store_file::pub_names,
                         store_file::pub_keys}) {
      // Two blanks are the plain text of an empty store file. Each file is written plain and then
      // locked under the name the store expects; the public keys file takes a different lock
      // function and cipher from the other three.
      const wxString p = store_path(wdir, f);
      testsupport::folder_test::put_text(p.ToStdString(), "  ");
      if (f == store_file::pub_keys)
        EXPECT_TRUE(lock_file_cph(tap, wdir, p, login.login_key, "W_ryo_9h", false));
      else
        EXPECT_TRUE(lock_file(tap, p, login.login_key, "Yeffg_7_1", false));
    }
  }
  ~installation() { domlist_free(portfolio); }
  // The text is read while the access object is alive, since the path it gives belongs to that
  // access.
  std::string plain_of(store_file f) {
    store_env store{wdir, login, tap};
    store_access a(store, f, store_access::mode::read_only);
    EXPECT_TRUE(a.unlocked());
    return testsupport::folder_test::get_text(a.path().ToStdString());
  }
  fs::path dir;
  wxString wdir, tray;
  login_state login;
  seeded_tap tap{55};
  ell_domain cur, stretch;
  dom_list portfolio;
  ell_privkey cur_privkey;
  ell_pubkey cur_pubkey;
  // Declared last because members are initialised in the order of declaration and env is built
  // from the ones above.
  keys_env env{wdir, tray, login, cur, stretch, portfolio, cur_privkey, cur_pubkey, tap};
};

TEST_F(priv_export, an_export_imports_on_another_installation_and_into_the_editor) {
  ASSERT_TRUE(run(ports({"move me", "move me"}))) << rep.all();
  const wxString file = wpath("out/alice.ciph");
  // Taken before both imports and compared at the end, so neither may alter the exported file or
  // add one beside it.
  const auto exported = testsupport::snapshot(dir_ / "out");

  installation there(dir_ / "there");
  ASSERT_TRUE(import_priv_key(there.env, file, [](const char*) { return "move me"; }))
      << rep.all();
  EXPECT_EQ(there.plain_of(store_file::priv_names),
            "  " + priv_name_record(record_form::appended, "alice_one", "Alice_A"));
  priv_record rec;
  {
    // The block ends the access before the record is used; rec keeps its own text of d.
    store_env store{there.wdir, there.login, there.tap};
    store_access a(store, store_file::priv_keys, store_access::mode::read_only);
    ASSERT_EQ(find_priv_record(a.path(), "alice_one", priv_chooser_find, rec),
              find_result::found);
  }
  longnumber back;
  // Decoding with the second installation's login key shows that the import coded d anew for the
  // store it went into.
  ASSERT_TRUE(decode_stored_d(rec.d_hex, there.login.login_key, back));
  EXPECT_EQ(hex_of(back), hex_of(d));

  // The key pair editor's import here: the key becomes current, with the
  // exporter's id, holder and domain, and d·G is the exporter's point.
  privky_init_dummy(cur_privkey, cur);
  // The editor's import may change the current key but not a byte of the store.
  const auto store_before = snapshot();
  rep.clear();
  ASSERT_TRUE(import_priv_key(env, file, [](const char*) { return "move me"; },
                              editor_import_row))
      << rep.all();
  EXPECT_EQ(rep.kind_of(import_text::done), "thrown 4");
  EXPECT_EQ(cur_privkey.id, wxString("alice_one"));
  EXPECT_EQ(cur_privkey.holder, wxString("Alice_A"));
  EXPECT_EQ(cur_privkey.dom_name, cur.name);
  // Both points start as G and are multiplied in place. The scalars are copies, so d and the
  // current key stay out of the arithmetic.
  ellpoint mine, theirs;
  ellpt_copy(mine, cur.G);
  ellpt_copy(theirs, cur.G);
  longnumber k1, k2;
  k1.copy(cur_privkey.d, false);
  k2.copy(d, false);
  ell_mult(mine, k1, cur, 0);
  ell_mult(theirs, k2, cur, 0);
  EXPECT_EQ(hex_of(mine.x), hex_of(theirs.x));
  EXPECT_EQ(hex_of(mine.y), hex_of(theirs.y));
  EXPECT_EQ(snapshot(), store_before);
  EXPECT_EQ(testsupport::snapshot(dir_ / "out"), exported);
}

TEST_F(priv_export, refusals_leave_the_chosen_folder_and_its_files_as_they_were) {
  // Files of the names the export once used, and a ".ciph" of another name.
  for (const char* name : {"alice", "alice_o5", "alicepre", "taken.ciph"})
    put_text(path(std::string("out/") + name), name);
  const std::string long_text(401, 'a');
  const wxString q_hex = hex_of(cur.q);
  // Made with extra room because 3q is longer than q; q is copied once and added twice. Both q and
  // 3q are zero modulo q, so neither is a usable d.
  longnumber q3(8, true);
  q3.copy(cur.q, false);
  q3.addnum(cur.q);
  q3.addnum(cur.q);
  const wxString q3_hex = hex_of(q3);
  export_fields good = fields;
  // 2a in hex is 42, the same number as the id. The flag is false here, so the values themselves
  // must give the placeholder away.
  export_fields startup{"2a", "42", "Mad_Cow_Desease", cur.name, false};
  export_fields wiped{privky_filler_hex, privky_dummy_id, privky_dummy_holder, cur.name, false};
  // The opposite case: good values with the flag set are refused on the flag alone.
  export_fields marked = good;
  marked.placeholder = true;
  // Changes one thing in a copy of the good fields, so a row fails for the reason its name gives.
  const auto with = [&](auto change) {
    export_fields f = good;
    change(f);
    return f;
  };
  // Rows about the fields carry a matching password and a free file name, which leaves the field
  // as the sole ground for refusal. Rows about the answers use the good fields.
  const struct {
    const char* name;
    export_fields f;
    std::vector<wxString> answers;
    std::string chosen;
    const char* message;  // nullptr: none
  } cases[] = {
      {"start-up placeholder", startup, {"pw", "pw"}, "x", et::placeholder},
      {"wiped placeholder", wiped, {"pw", "pw"}, "x", et::placeholder},
      {"placeholder typed over", marked, {"pw", "pw"}, "x", et::placeholder},
      {"ID?", with([](export_fields& f) { f.id = "ID?-a1b2"; }), {"pw", "pw"}, "x", et::unnamed},
      {"NAME?", with([](export_fields& f) { f.holder = "NAME?"; }), {"pw", "pw"}, "x",
       et::unnamed},
      {"empty id", with([](export_fields& f) { f.id = ""; }), {"pw", "pw"}, "x", et::bad_id},
      {"blank id", with([](export_fields& f) { f.id = "   "; }), {"pw", "pw"}, "x", et::bad_id},
      {"tab in id", with([](export_fields& f) { f.id = "a\tb"; }), {"pw", "pw"}, "x", et::bad_id},
      {"empty holder", with([](export_fields& f) { f.holder = ""; }), {"pw", "pw"}, "x",
       et::bad_holder},
      {"blank holder", with([](export_fields& f) { f.holder = " "; }), {"pw", "pw"}, "x",
       et::bad_holder},
      {"id of 401", with([&](export_fields& f) { f.id = long_text; }), {"pw", "pw"}, "x",
       et::too_long},
      {"holder of 401", with([&](export_fields& f) { f.holder = long_text; }), {"pw", "pw"}, "x",
       et::too_long},
      {"domain of 401", with([&](export_fields& f) { f.domain = long_text; }), {"pw", "pw"}, "x",
       et::too_long},
      {"lone surrogate in the holder",
       with([](export_fields& f) { f.holder = wxString(wxUniChar(0xD800)) + "x"; }), {"pw", "pw"},
       "x", et::bad_holder},
      {"no d", with([](export_fields& f) { f.d_hex = "zz"; }), {"pw", "pw"}, "x", et::bad_d},
      {"d of zero", with([](export_fields& f) { f.d_hex = "00"; }), {"pw", "pw"}, "x", et::bad_d},
      {"d of q", with([&](export_fields& f) { f.d_hex = q_hex; }), {"pw", "pw"}, "x", et::bad_d},
      {"d of 3q", with([&](export_fields& f) { f.d_hex = q3_hex; }), {"pw", "pw"}, "x",
       et::bad_d},
      {"empty password", good, {"", ""}, "x", et::empty_password},
      {"mismatch", good, {"pw", "pW"}, "x", et::differ},
      {"cancelled password", good, {}, "x", nullptr},
      {"cancelled repetition", good, {"pw"}, "x", nullptr},
      {"cancelled chooser", good, {"pw", "pw"}, "", et::cancelled},
      {"existing .ciph", good, {"pw", "pw"}, "taken", et::collision},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto before = testsupport::snapshot(dir_ / "out");
    const auto store_before = snapshot();
    rep.clear();
    fields = c.f;
    EXPECT_FALSE(run(ports(c.answers, c.chosen)));
    // A cancelled password or repetition ends in silence, so for those rows any message at all is
    // an error.
    if (c.message)
      EXPECT_NE(rep.all().find(c.message), std::string::npos) << rep.all();
    else
      EXPECT_TRUE(rep.messages().empty()) << rep.all();
    EXPECT_EQ(testsupport::snapshot(dir_ / "out"), before);
    EXPECT_EQ(snapshot(), store_before);
  }
  // The refusals of the fields come before the password is asked.
  prompts.clear();
  // The answers are there to be taken; an empty prompts list proves that the refusal came before
  // the first question.
  fields = marked;
  EXPECT_FALSE(run(ports({"pw", "pw"})));
  EXPECT_TRUE(prompts.empty());
}

TEST_F(priv_export, files_named_p_p_o5_and_ppre_stay_as_they_were_on_success) {
  // The names the export's working files once had beside the chosen name.
  for (const char* name : {"alice", "alice_o5", "alicepre"})
    put_text(path(std::string("out/") + name), std::string(name) + " of the user");
  const auto before = testsupport::snapshot(dir_ / "out");
  ASSERT_TRUE(run(ports({"pw", "pw"}))) << rep.all();
  auto after = testsupport::snapshot(dir_ / "out");
  // erase returns 1 only if the export is present. Once it is taken out, the remaining files must
  // match the earlier snapshot in name and content.
  ASSERT_EQ(after.erase("alice.ciph"), 1u);
  EXPECT_EQ(after, before);
  EXPECT_EQ(listing(), data_listing());
  // And the file made is a whole export the importer takes.
  installation there(dir_ / "there");
  EXPECT_TRUE(import_priv_key(there.env, wpath("out/alice.ciph"),
                              [](const char*) { return "pw"; }))
      << rep.all();
}

// The export holds a private key: 0600 in the key folder and in any other
// folder outside the data folder, whatever the umask lets other files be.
TEST_F(priv_export, the_ciph_is_private_to_the_user_in_every_folder) {
  testsupport::temp_folder key_tray, elsewhere;
  // Under mask 022 a file created with 0666 would get 0644, so 0600 has to come from the export
  // itself.
  const mode_t old_mask = ::umask(022);
  for (const testsupport::temp_folder* where : {&key_tray, &elsewhere}) {
    SCOPED_TRACE(where->dir().string());
    export_ports p = ports({"pw", "pw"});
    // Returns a path in a folder outside the data folder, where the fixture's own chooser would
    // point into "out".
    p.choose_path = [where](const wxString&) { return where->wpath("alice"); };
    rep.clear();
    ASSERT_TRUE(run(p)) << rep.all();
    struct stat st {};
    ASSERT_EQ(::stat(where->path("alice.ciph").c_str(), &st), 0);
    // The mask 0777 drops the file type bits and keeps the permissions.
    EXPECT_EQ(st.st_mode & 0777, mode_t(0600));
    EXPECT_EQ(testsupport::listing(where->dir()), std::vector<std::string>{"alice.ciph"});
    EXPECT_EQ(listing(), data_listing());
  }
  ::umask(old_mask);
}

TEST_F(priv_export, a_join_that_fails_part_way_leaves_no_ciph_and_no_work_file) {
  // The sizes of a whole export: the joined file is the only one that grows
  // beyond its locked body.
  ASSERT_TRUE(run(ports({"pw", "pw"}, "sized"))) << rep.all();
  std::string head;
  bytes body;
  split(get(path("out/sized.ciph")), head, body);
  fs::remove(path("out/sized.ciph"));
  rep.clear();
  bool ok = true;
  {
    // The locked body still fits, with 8 bytes to spare, but the joined file does not: for a body
    // of 300 bytes the cap is 308, while the mark alone brings the file to 317 before the head is
    // counted.
    testsupport::file_size_cap cap(body.size() + 8);
    // The result is carried out of the block and judged when the cap is gone.
    ok = run(ports({"pw", "pw"}));
  }
  EXPECT_FALSE(ok);
  EXPECT_EQ(rep.kind_of(et::no_join), "thrown 20") << rep.all();
  EXPECT_FALSE(rep.saw(et::created));
  EXPECT_EQ(rep.all().find(et::exported), std::string::npos);
  EXPECT_TRUE(out_listing().empty());
  EXPECT_EQ(listing(), data_listing());
}

TEST_F(priv_export, a_ciph_appearing_while_the_export_runs_is_kept) {
  // The environment is the fixture's own except for the tap, which lets the test act in the middle
  // of the export.
  trigger_tap tap;
  keys_env e{wdir_, tray, login, cur, other, portfolio, cur_privkey, cur_pubkey, tap};
  export_ports p = ports({"pw", "pw"});
  auto choose = p.choose_path;
  p.choose_path = [&, choose](const wxString& proposed) {
    // Armed in the chooser: the name is still free when it is chosen, and the file turns up at the
    // first draw after that. An export that looked for the file at choosing time alone would
    // overwrite it.
    tap.on_draw = [this] { put_text(path("out/alice.ciph"), "someone else's"); };
    return choose(proposed);
  };
  EXPECT_FALSE(run(e, p));
  EXPECT_NE(rep.all().find(et::collision), std::string::npos) << rep.all();
  EXPECT_EQ(get_text(path("out/alice.ciph")), "someone else's");
  EXPECT_EQ(out_listing(), std::vector<std::string>{"alice.ciph"});
  EXPECT_EQ(listing(), data_listing());
}

TEST_F(priv_export, forced_failures_leave_no_ciph_and_no_work_file) {
  struct forced {
    const char* name;
    std::int64_t fail_after;  // pool draws before it fails (-1 never)
    bool read_only;
    const char* message;
  };
  // A count of 0 fails the very first draw, the salt's. A count of 64 lets the salt's 64 bytes
  // through and fails in the locking. The last row has all its draws and fails when the finished
  // file is to go into the folder.
  for (const forced& c : {forced{"salt draw", 0, false, et::no_salt},
                          forced{"lock", 64, false, et::no_lock},
                          forced{"read-only chosen folder", -1, true, et::no_join}}) {
    SCOPED_TRACE(c.name);
    rep.clear();
    pool.fail_after = c.fail_after;
    bool ok = true;
    {
      permission_checks_on checks;
      // Held by pointer so that the folder becomes read-only in one row alone. It is declared
      // after checks and therefore undone before it.
      std::unique_ptr<read_only_folder> ro;
      if (c.read_only) ro = std::make_unique<read_only_folder>(dir_ / "out");
      ok = run(ports({"pw", "pw"}));
    }
    // The pool is shared with the other rounds, so its failure is switched off before anything
    // else is done.
    pool.fail_after = -1;
    EXPECT_FALSE(ok);
    EXPECT_NE(rep.all().find(c.message), std::string::npos) << rep.all();
    EXPECT_EQ(rep.all().find(et::exported), std::string::npos);
    EXPECT_TRUE(out_listing().empty());
    EXPECT_EQ(listing(), data_listing());
  }
}

}  // namespace
