// The import of exported private keys of the bare kind on small fixtures:
// the round trip, the choice of cipher and file by the name's ending, and
// bad input that leaves the store and the export as they were.
#include <gtest/gtest.h>

#include "keys/del_imp_priv_logic.h"
#include "keys/priv_import.h"
#include "ecc/ell_mult.h"
#include "ecc/kyprep.h"
#include "login/locked_file.h"
#include "own_store_util.h"
#include "primitives/lonu_code.h"
#include "testsupport/files.h"

namespace {

using namespace keys_test;
using namespace own_store;
namespace it = import_text;

// Builds export files, imports them with import_priv_key and compares the store, the current key,
// the messages and the export folder with what was there before. Bare files come from body_text
// and put_bare, with the passphrase itself as key; ".ciph" files come from ciph_body and put_ciph,
// with a key made by kyprep. In both kinds d is coded inside a text that is then locked, so the
// two calls for one file must agree on passphrase, domain and factor. The plain run stores the
// key, while the editor's run makes it the current key and leaves the store alone.
struct body {
  std::string id, holder, domain;
  std::uint64_t seed;
};
// A marker for body_text, not a seed: all 64 bits set, far from the small seeds the tests count up
// from.
constexpr std::uint64_t wiped_seed = ~std::uint64_t(0);

// Fixture for both importers' rows. Exports lie in "exp", apart from the store, so a test can show
// that an import changed neither the export nor its neighbours.
class priv_import : public own_store_case {
protected:
  // Leaves one public key, "pubby", and two private files of just two blanks. That is why expected
  // texts below start with two blanks before the first record.
  void SetUp() override {
    own_store_case::SetUp();
    fs::create_directory(dir_ / "exp");
    put_own({}, {});
    put_store({key_on(cur, 2, "pubby", "P")});
    put_locked(store_file::priv_names, "  ");
    put_locked(store_file::priv_keys, "  ");
  }
  wxString exp(const std::string& name) const { return wpath("exp/" + name); }
  // The body text of an export under `pass` with `cipher`, d from the seed.
  std::string body_text(const body& b, const wxString& pass, const wxString& cipher,
                        std::string* d_hex = nullptr) {
    // The seed picks d: 0 gives the scalar 42, wiped_seed the filler number, and other values 32
    // seeded bytes. The first two let a test build a body holding a placeholder key.
    longnumber d, key;
    if (b.seed == 0)
      d.set_int(42);  // the start-up placeholder's scalar
    else if (b.seed == wiped_seed)
      d.from_hex(privky_filler_hex);  // the wiped placeholder's
    else
      set_number(d, seeded_bytes(32, b.seed));
    // Taken before the coding, which replaces d by its coded form in place.
    if (d_hex) *d_hex = hex_of(d);
    // A bare export has no stretching: the UTF-8 bytes of the passphrase are the key, both for d
    // here and for the lock in put_bare.
    key.set_utf8(pass);
    d.grow(4);
    EXPECT_TRUE(d.lonu_encode(key, cipher));
    return "id: " + b.id + " \nfullnam: " + b.holder + " \ndomnam: " + b.domain +
           " \nd: " + lonu_coded_hex(d).ToStdString() + " ";
  }
  // A bare export: `stem` locked in place with the cipher (stem + marker).
  void put_bare(const std::string& stem, const std::string& text, const wxString& pass,
                const wxString& cipher) {
    // The locked file gets the cipher's marker at the end of its name: "a.prv" locked with
    // Gruvs_o5 becomes "a.prv_o5", the name a test then passes to run.
    put_text(path("exp/" + stem), text);
    longnumber key;
    key.set_utf8(pass);
    // A fresh tap with a fixed seed, so the same text under the same key gives the same file in
    // each round.
    seeded_tap tap(5);
    ASSERT_TRUE(lock_file(tap, exp(stem), key, cipher, false));
  }
  // The export key of a ".ciph" file.
  void ciph_key(longnumber& key, const wxString& pass, const std::string& salt_hex,
                const ell_domain& dom, int factor) {
    // The same derivation serves for d and for the lock. Salt, domain and factor must match those
    // of the header, or the import arrives at another key.
    longnumber salt;
    salt.from_hex(salt_hex);
    ASSERT_EQ(kyprep(key, pass, &salt, &dom, factor, login.login_key_len, 0), 1);
  }
  // What the header says, kept apart from how the body is really locked. A test can thus write a
  // header that does not fit its body and see which of its fields the import objects to.
  struct ciph_form {
    // Written to the header and used for the lock key. ciph_body has the same digits fixed in its
    // code, so a form with another salt no longer fits d.
    std::string salt = "0123456789abcdef";
    std::string algo = "Gruvs_o5";
    std::string stretch = "2";
    std::string domain;  // the stretching domain's name ("": stretch_dom's)
    std::string mark = "end_header_info::";
    std::string lock_with = "Gruvs_o5";  // the body's real cipher
  };
  // A ".ciph" export: the header, the mark, the body locked under the key
  // kyprep makes of the passphrase (the body always locked with Gruvs_o5
  // under the real factor).
  void put_ciph(const std::string& name, const std::string& text, const wxString& pass,
                ciph_form form, int factor = 2, const ell_domain* dom = nullptr) {
    if (form.domain.empty()) form.domain = std::string(other.name.utf8_str());
    longnumber key;
    // The key follows the factor and domain parameters, not the texts in form. A header saying
    // "801" still goes with a body locked at factor 2, so a refusal is due to the header.
    ciph_key(key, pass, form.salt, dom ? *dom : other, factor);
    put_text(path("body"), text);
    seeded_tap tap(6);
    ASSERT_TRUE(lock_file(tap, wpath("body"), key, form.lock_with, false));
    const std::string locked_name = "body" + std::string(locked_marker(form.lock_with));
    // The locked body is read and its file removed at once, since a leftover would show in the
    // listing of the data folder.
    const bytes locked = get(path(locked_name));
    fs::remove(path(locked_name));
    // Each value ends in a blank and a newline, and the mark follows directly. The locked bytes
    // begin right behind it, with no separator.
    const std::string head = "salt: " + form.salt + " \nalgo: " + form.algo + " \nstretch: " +
                             form.stretch + " " + form.domain + " \n" + form.mark;
    bytes all(head.begin(), head.end());
    all.insert(all.end(), locked.begin(), locked.end());
    put(path("exp/" + name), all);
  }
  // The body of a ".ciph" export: d locked under its kyprep key.
  std::string ciph_body(const body& b, const wxString& pass, const ell_domain& dom, int factor,
                        std::string* d_hex = nullptr, const wxString& cipher = "Gruvs_o5",
                        std::size_t d_bytes = 32) {
    longnumber d, key;
    // The seed has no special values here, unlike in body_text; a placeholder body has to come
    // from there.
    set_number(d, seeded_bytes(d_bytes, b.seed));
    if (d_hex) *d_hex = hex_of(d);
    // Must be the key put_ciph locks with, so both calls need the same passphrase, domain and
    // factor.
    ciph_key(key, pass, "0123456789abcdef", dom, factor);
    d.grow(4);
    EXPECT_TRUE(d.lonu_encode(key, cipher));
    return "id: " + b.id + " \nfullnam: " + b.holder + " \ndomnam: " + b.domain +
           " \nd: " + lonu_coded_hex(d).ToStdString() + " ";
  }
  bool run(const wxString& file, const wxString& pass = "secret words") {
    return import_priv_key(env, file, [&](const char*) { return pass; });
  }
  // Nothing left in the data folder but the store and the export folder.
  void expect_clean_data_folder() {
    // Sorted again because the listing is compared in order and "exp" was added at the end.
    std::vector<std::string> want = store_listing();
    want.push_back("exp");
    std::sort(want.begin(), want.end());
    EXPECT_EQ(listing(), want);
  }
  // The domain is left empty and each test fills it in, since it decides whether the key's domain
  // is listed.
  body alice{"alice", "Alice_A", "", 11};
};

TEST_F(priv_import, a_bare_export_round_trips_and_stays_byte_identical) {
  alice.domain = std::string(cur.name.utf8_str());
  std::string d_hex;
  put_bare("a.prv", body_text(alice, "secret words", "Gruvs_o5", &d_hex), "secret words",
           "Gruvs_o5");
  const auto exported = testsupport::snapshot(dir_ / "exp");
  ASSERT_TRUE(run(exp("a.prv_o5"))) << rep.all();
  EXPECT_TRUE(rep.saw(it::stored));
  EXPECT_EQ(testsupport::snapshot(dir_ / "exp"), exported);
  expect_clean_data_folder();

  const std::string keys = plain_of(store_file::priv_keys);
  EXPECT_EQ(plain_of(store_file::priv_names),
            "  " + priv_name_record(record_form::appended, "alice", "Alice_A"));
  std::vector<del_imp_priv_logic::raw_record> recs;
  {
    store_env store{wdir_, login, pool};
    store_access a(store, store_file::priv_keys, store_access::mode::read_only);
    ASSERT_EQ(del_imp_priv_logic::read_records(a.path(), recs),
              del_imp_priv_logic::read_end::clean);
  }
  ASSERT_EQ(recs.size(), 1u);
  // The record is rebuilt around the stored text of d, which checks all else in it. The d itself
  // is checked by decoding it with the login key.
  EXPECT_EQ(keys, "  " + priv_key_record(record_form::appended, "alice", "Alice_A",
                                         cur.name, recs[0].d_hex));
  longnumber d;
  ASSERT_TRUE(decode_stored_d(wxString(recs[0].d_hex), login.login_key, d));
  EXPECT_EQ(hex_of(d), d_hex);

  // Opened after the import, the list editor must accept the new record and show it as its one
  // row.
  del_imp_priv_logic editor(env, nullptr);
  ASSERT_TRUE(editor.open());
  ASSERT_EQ(editor.rows().size(), 1u);
  EXPECT_EQ(editor.rows().back(), wxString("alice  Alice_A"));

  // The same file again: the private id is taken, nothing changes.
  const auto before = snapshot();
  // The first run's "stored" message has to go before the second run is judged.
  rep.clear();
  EXPECT_FALSE(run(exp("a.prv_o5")));
  EXPECT_TRUE(rep.saw("alice" + wxString(it::priv_in_use))) << rep.all();
  EXPECT_EQ(snapshot(), before);
}

// The store holds the imported d reduced modulo the q of its domain (the
// same key, a shorter record).
TEST_F(priv_import, a_d_above_q_is_stored_reduced) {
  longnumber d, five, key;
  // Makes q + 5 with room for a carry. The export carries it unreduced; the store must hold (q +
  // 5) mod q = 5, hence "05" at the end.
  d.copy(cur.q, false);
  d.grow(4);
  five.set_int(5);
  d.addnum(five);
  key.set_utf8("secret words");
  d.grow(4);
  ASSERT_TRUE(d.lonu_encode(key, "Gruvs_o5"));
  put_bare("big.prv",
           "id: big \nfullnam: B \ndomnam: " + std::string(cur.name.utf8_str()) +
               " \nd: " + lonu_coded_hex(d).ToStdString() + " ",
           "secret words", "Gruvs_o5");
  ASSERT_TRUE(run(exp("big.prv_o5"))) << rep.all();
  store_env store{wdir_, login, pool};
  // Filled inside the block and decoded after it, when the access to the store file has ended.
  priv_record rec;
  {
    store_access a(store, store_file::priv_keys, store_access::mode::read_only);
    ASSERT_EQ(find_priv_record(a.path(), "big", priv_chooser_find, rec), find_result::found);
  }
  longnumber back;
  ASSERT_TRUE(decode_stored_d(rec.d_hex, login.login_key, back));
  EXPECT_EQ(hex_of(back), "05");
}

// The store's limits: id, holder and domain name at the limit are stored,
// one byte over refused before anything is written.
TEST_F(priv_import, fields_over_the_store_limits_are_refused_and_change_nothing) {
  int n = 0;
  for (store_field f : {store_field::id, store_field::holder, store_field::domain}) {
    // Both sides of the limit for each of three fields make six imports into one store.
    for (int extra : {0, 1}) {
      const int limit = store_field_limit(f);
      SCOPED_TRACE(std::string(store_field_name(f)) + (extra ? " over" : " at"));
      // A new tag each round keeps the ids apart. With a repeated id the second import would be
      // refused as taken and the length never tested.
      const std::string tag = "t" + std::to_string(n++);
      // Sized so that v + tag has exactly limit + extra bytes: with a limit of 100, extra 1 and
      // the tag "t3", v is 99 long and the field 101.
      const std::string v(std::size_t(limit + extra) - tag.size(), 'v');
      // One field gets the long value and the others stay short, so the message must name the
      // field under test. An overlong domain is also an unlisted one, and at the limit it is
      // stored all the same.
      body b{f == store_field::id ? v + tag : tag, f == store_field::holder ? v + tag : "H",
             f == store_field::domain ? v + tag : std::string(cur.name.utf8_str()),
             std::uint64_t(40 + n)};
      put_bare(tag + ".prv", body_text(b, "secret words", "Gruvs_o5"), "secret words",
               "Gruvs_o5");
      const auto before = snapshot();
      rep.clear();
      const bool ok = run(exp(tag + ".prv_o5"));
      if (extra == 0) {
        EXPECT_TRUE(ok) << rep.all();
        EXPECT_TRUE(rep.saw(it::stored));
      } else {
        EXPECT_FALSE(ok);
        // The whole text is compared, with the field's name and its limit in bytes.
        EXPECT_TRUE(rep.saw(wxString::Format(
            "%s too long for the key store: at most %d bytes\nnothing stored!",
            store_field_name(f), limit)))
            << rep.all();
        EXPECT_EQ(snapshot(), before);
      }
    }
  }
}

TEST_F(priv_import, the_names_ending_selects_cipher_and_file) {
  alice.domain = std::string(cur.name.utf8_str());
  // The stem is the plain name, chosen the name given to the import. The last two rows name files
  // that do not exist: for "key_zz" the import drops the last three characters, guesses Gruvs_o5
  // and opens "key_o5". In the same way "k.CIPH" leads to "k.C_o5", which also shows that the
  // ending ".ciph" counts in lower case only.
  const struct {
    std::string stem, chosen, cipher;
    bool guess;
  } cases[] = {
      {"x.prv", "x.prv_x5", "Gruvs_x5", false},
      {"o.prv", "o.prv_o5", "Gruvs_o5", false},
      {"key", "key_zz", "Gruvs_o5", true},
      {"k.C", "k.CIPH", "Gruvs_o5", true},
  };
  std::uint64_t seed = 20;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.chosen);
    body b = alice;
    // Each row stores its key in the same store, so it needs an id of its own: "id20", "id21" and
    // so on.
    b.id = "id" + std::to_string(seed);
    b.seed = seed++;
    put_bare(c.stem, body_text(b, "pw", c.cipher), "pw", c.cipher);
    const auto exported = testsupport::snapshot(dir_ / "exp");
    rep.clear();
    EXPECT_TRUE(run(exp(c.chosen), "pw")) << rep.all();
    // The guessing message must come for the unknown endings and stay away for the known ones.
    EXPECT_EQ(rep.saw(it::guessing), c.guess);
    EXPECT_EQ(testsupport::snapshot(dir_ / "exp"), exported);
    expect_clean_data_folder();
  }
}

TEST_F(priv_import, bad_input_leaves_the_store_and_the_export_as_they_were) {
  alice.domain = std::string(cur.name.utf8_str());
  const std::string good = body_text(alice, "pw", "Gruvs_o5");
  body pubby = alice;
  pubby.id = "pubby";
  // Id 42 with seed 0, which body_text turns into the scalar 42: the start-up placeholder as an
  // export.
  body dummy = alice;
  dummy.id = "42";
  dummy.seed = 0;
  body wiped = alice;
  wiped.id = privky_dummy_id;
  wiped.seed = wiped_seed;
  // The file is locked under "pw" in each row; pass is what the user types. The id with bytes F4
  // 9B is no valid UTF-8, as F4 may be followed by 8F at most. The row with zero bytes gives its
  // length, 38, because a plain literal would end at the first zero.
  const struct {
    const char* name;
    std::string text;
    wxString pass;
    const char* message;
    int flip;  // byte of the locked file flipped (-1 none)
    int cut;   // bytes cut from its end
  } cases[] = {
      {"wrong passphrase", good, "wrong", it::wrong_or_damaged, -1, 0},
      {"empty passphrase", good, "", it::empty_passphrase, -1, 0},
      {"flipped byte", good, "pw", it::wrong_or_damaged, 60, 0},
      {"truncated", good, "pw", it::wrong_or_damaged, -1, 7},
      {"public id", body_text(pubby, "pw", "Gruvs_o5"), "pw", it::pub_in_use, -1, 0},
      {"placeholder", body_text(dummy, "pw", "Gruvs_o5"), "pw", it::placeholder, -1, 0},
      {"wiped placeholder", body_text(wiped, "pw", "Gruvs_o5"), "pw", it::placeholder, -1, 0},
      {"bad d", "id: z \nfullnam: Z \ndomnam: D \nd: zz ", "pw", it::bad_hex, -1, 0},
      {"no holder", "id: z \nfull: Z \ndomnam: D \nd: 12 ", "pw", it::no_fields, -1, 0},
      {"id that is no text", "id: a\xF4\x9B\x9A\x99 \nfullnam: Z \ndomnam: D \nd: 12 ", "pw",
       it::no_fields, -1, 0},
      {"zero byte in the id", std::string("id: \0\0z \nfullnam: Z \ndomnam: D \nd: 12 ", 38),
       "pw", it::no_fields, -1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Written anew each round, so damage from an earlier row does not carry over.
    put_bare("a.prv", c.text, "pw", "Gruvs_o5");
    if (c.flip >= 0) {
      bytes b = get(path("exp/a.prv_o5"));
      // The remainder keeps the index inside a shorter file; the XOR changes a single bit.
      b[std::size_t(c.flip) % b.size()] ^= 4;
      put(path("exp/a.prv_o5"), b);
    }
    if (c.cut > 0) {
      bytes b = get(path("exp/a.prv_o5"));
      b.resize(b.size() - std::size_t(c.cut));
      put(path("exp/a.prv_o5"), b);
    }
    // Taken after the damage, so it describes the file exactly as the import finds it.
    const auto before = snapshot();
    const auto exported = testsupport::snapshot(dir_ / "exp");
    rep.clear();
    EXPECT_FALSE(run(exp("a.prv_o5"), c.pass));
    EXPECT_TRUE(rep.messages().size() > 0 && rep.all().find(c.message) != std::string::npos)
        << rep.all();
    // A refused body is said once, with nothing of the cipher beside it.
    if (c.message == std::string(it::wrong_or_damaged)) {
      // A second message would tell the user about the cipher's own complaint as well.
      EXPECT_EQ(rep.messages().size(), 1u) << rep.all();
    }
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(testsupport::snapshot(dir_ / "exp"), exported);
  }
  rep.clear();
  // An empty path, as from a cancelled file dialog, has a message of its own and gets no further.
  EXPECT_FALSE(run(""));
  EXPECT_EQ(rep.kind_of(it::no_file), message_box_kind);
}

// One's own backup comes back into the store that still holds its public
// half under the same id; a different key under that id stays refused.
TEST_F(priv_import, a_public_key_of_the_same_id_refuses_unless_it_is_the_keys_own_half) {
  body own{"owner", "Owner_O", std::string(cur.name.utf8_str()), 31};
  std::string d_hex;
  const std::string text = body_text(own, "pw", "Gruvs_o5", &d_hex);
  longnumber d;
  ASSERT_TRUE(d.from_hex(d_hex));
  // Q starts as G and becomes d·G in place: the public half that belongs to the exported d.
  ellpoint Q;
  ellpt_copy(Q, cur.G);
  ell_mult(Q, d, cur, 1);
  // Same id, domain and coordinates as the export would give, so the import can recognise the
  // stored key as its own half.
  const stored_key half{"owner", "Owner_O", own.domain, hex_of(Q.x), hex_of(Q.y)};
  stored_key other_point = key_on(cur, 3, "owner", "Owner_O");
  // The coordinates still match here. The refusal shows that the domain's name is compared too.
  stored_key other_domain = half;
  other_domain.domain = std::string(other.name.utf8_str());
  const struct {
    const char* name;
    stored_key stored;
    bool accepted;
  } cases[] = {
      {"its own public half", half, true},
      {"another point on the same domain", other_point, false},
      {"the same coordinates under another domain", other_domain, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Replaces the public keys for each row; "pubby" stays first, so the matching key is not the
    // first one in the file.
    put_store({key_on(cur, 2, "pubby", "P"), c.stored});
    put_bare("a.prv", text, "pw", "Gruvs_o5");
    const std::string pub_names = plain_of(store_file::pub_names);
    const std::string pub_keys = plain_of(store_file::pub_keys);
    // Picks the store files whose names begin with "e_ell_", so the public ones can be compared
    // byte for byte even where the import is allowed to change the private ones.
    auto public_files = [this] {
      std::map<std::string, bytes> pub;
      for (auto& [name, content] : snapshot())
        if (name.rfind("e_ell_", 0) == 0) pub.emplace(name, content);
      return pub;
    };
    const auto pub_before = public_files();
    const auto before = snapshot();
    rep.clear();
    EXPECT_EQ(run(exp("a.prv_o5"), "pw"), c.accepted) << rep.all();
    EXPECT_EQ(public_files(), pub_before);
    EXPECT_EQ(plain_of(store_file::pub_names), pub_names);
    EXPECT_EQ(plain_of(store_file::pub_keys), pub_keys);
    if (c.accepted) {
      EXPECT_TRUE(rep.saw(it::stored)) << rep.all();
      // With its own half in the store, the key must be taken without the warning about the id.
      EXPECT_FALSE(rep.saw("owner" + wxString(it::pub_in_use))) << rep.all();
      EXPECT_EQ(plain_of(store_file::priv_names),
                "  " + priv_name_record(record_form::appended, "owner", "Owner_O"));
      // The list editor must open with the private key present beside its public half, and list it
      // once.
      del_imp_priv_logic editor(env, nullptr);
      ASSERT_TRUE(editor.open());
      ASSERT_EQ(editor.key_ids().size(), 1u);
      EXPECT_EQ(editor.key_ids()[0], "owner");
    } else {
      EXPECT_TRUE(rep.saw("owner" + wxString(it::pub_in_use))) << rep.all();
      EXPECT_EQ(snapshot(), before);
    }
  }
}

// A write that fails while the body is unlocked is the machine's fault, not
// the password's: what the unlocking said is shown, then "could not unlock".
TEST_F(priv_import, a_failed_write_while_unlocking_is_not_called_a_wrong_password) {
  alice.domain = std::string(cur.name.utf8_str());
  put_bare("a.prv", body_text(alice, "pw", "Gruvs_o5"), "pw", "Gruvs_o5");
  const auto before = snapshot();
  const auto exported = testsupport::snapshot(dir_ / "exp");
  rep.clear();
  bool ok = true;
  {
    // A body needs far more than 16 bytes, so its write fails although the passphrase is right.
    testsupport::file_size_cap cap(16);
    // Without a working cap the import would succeed and the test would prove nothing.
    ASSERT_TRUE(cap.ok());
    ok = run(exp("a.prv_o5"), "pw");
  }
  EXPECT_FALSE(ok);
  EXPECT_FALSE(rep.saw(it::wrong_or_damaged)) << rep.all();
  EXPECT_TRUE(rep.saw(it::no_unlock)) << rep.all();
  // One message comes from the unlocking and one from the import. A wrong passphrase, by contrast,
  // gives a single one.
  EXPECT_GE(rep.messages().size(), 2u) << rep.all();
  EXPECT_EQ(snapshot(), before);
  EXPECT_EQ(testsupport::snapshot(dir_ / "exp"), exported);
}

TEST_F(priv_import, a_ciph_export_round_trips_and_bad_headers_are_refused) {
  alice.domain = std::string(cur.name.utf8_str());
  std::string d_hex;
  // The empty form stands for a correct header: factor 2, Gruvs_o5 and the name of the stretching
  // domain other.
  put_ciph("k.ciph", ciph_body(alice, "pw", other, 2, &d_hex), "pw", {});
  const auto exported = testsupport::snapshot(dir_ / "exp");
  ASSERT_TRUE(run(exp("k.ciph"), "pw")) << rep.all();
  EXPECT_EQ(testsupport::snapshot(dir_ / "exp"), exported);
  expect_clean_data_folder();
  store_env store{wdir_, login, pool};
  priv_record rec;
  {
    store_access a(store, store_file::priv_keys, store_access::mode::read_only);
    ASSERT_EQ(find_priv_record(a.path(), "alice", priv_chooser_find, rec), find_result::found);
  }
  longnumber d;
  ASSERT_TRUE(decode_stored_d(rec.d_hex, login.login_key, d));
  EXPECT_EQ(hex_of(d), d_hex);

  // One body serves all the rows below, since only the header or the passphrase changes. Its key
  // is stored already, yet the rows expect their own message, not the one for a taken id.
  const std::string good = ciph_body(alice, "pw", other, 2);
  ciph_form no_mark, zero, negative, flight, threefish, unknown, chimera, zero_byte, over, huge;
  // The length 6 keeps both zero bytes in the text; without it the salt would end after "01".
  zero_byte.salt = std::string("01\0\0ff", 6);
  // One letter short, so the search for the mark finds nothing and header and body cannot be
  // separated.
  no_mark.mark = "end_header_nfo::";
  zero.stretch = "0";
  negative.stretch = "-5";
  over.stretch = "801";
  huge.stretch = "2000000000";
  // The three names change the header alone and the body stays locked with Gruvs_o5. The list
  // editor's import must stop at the name.
  flight.algo = "flight";
  threefish.algo = "threefish";
  chimera.algo = "chimera";
  unknown.domain = "nowhere";
  const struct {
    const char* name;
    ciph_form form;
    wxString pass;
    const char* message;
  } cases[] = {
      {"wrong passphrase", {}, "wrong", it::wrong_or_damaged},
      {"no mark", no_mark, "pw", it::wrong_or_damaged},
      {"stretch 0", zero, "pw", it::no_stretch},
      {"stretch -5", negative, "pw", it::no_stretch},
      {"stretch 801", over, "pw", it::no_stretch},
      {"stretch 2000000000", huge, "pw", it::no_stretch},
      {"flight", flight, "pw", it::unknown_algo},
      {"threefish", threefish, "pw", it::unknown_algo},
      {"chimera", chimera, "pw", it::unknown_algo},
      {"unknown stretching domain", unknown, "pw", it::unknown_stretch},
      {"empty passphrase", {}, "", it::empty_passphrase},
      {"zero byte in the salt", zero_byte, "pw", it::no_salt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Locked at factor 2 whatever the header says, so the rows with a huge factor cost no
    // stretching time when the test writes them.
    put_ciph("b.ciph", good, "pw", c.form);
    const auto before = snapshot();
    const auto exp_before = testsupport::snapshot(dir_ / "exp");
    rep.clear();
    EXPECT_FALSE(run(exp("b.ciph"), c.pass));
    EXPECT_NE(rep.all().find(c.message), std::string::npos) << rep.all();
    // A wrong password is said once (a missing mark is also told by the
    // split).
    if (std::string(c.name) == "wrong passphrase") {
      EXPECT_EQ(rep.messages().size(), 1u) << rep.all();
    }
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(testsupport::snapshot(dir_ / "exp"), exp_before);
  }
  // Truncation first, then a flipped bit: both must end in the same single message as a wrong
  // passphrase.
  for (int flip : {0, 1}) {
    SCOPED_TRACE(flip ? "flipped body byte" : "truncated body");
    put_ciph("b.ciph", good, "pw", {});
    bytes b = get(path("exp/b.ciph"));
    if (flip)
      b[b.size() - 20] ^= 8;
    else
      b.resize(b.size() - 9);
    put(path("exp/b.ciph"), b);
    const auto before = snapshot();
    rep.clear();
    EXPECT_FALSE(run(exp("b.ciph"), "pw"));
    EXPECT_TRUE(rep.saw(it::wrong_or_damaged)) << rep.all();
    EXPECT_EQ(rep.messages().size(), 1u) << rep.all();
    EXPECT_EQ(snapshot(), before);
    // The damaged file must still be there as it was: the import does not repair or remove it.
    EXPECT_EQ(get(path("exp/b.ciph")), b);
  }
}

TEST_F(priv_import, a_ciph_export_stretched_on_another_listed_domain_with_factor_50) {
  alice.domain = std::string(other.name.utf8_str());
  // The two domains swap their usual roles: the key lies on other and the stretching is done on
  // cur. An import that mixed them up would derive a wrong key.
  ciph_form form;
  form.domain = std::string(cur.name.utf8_str());
  form.stretch = "50";
  // Factor and domain are given three times, to ciph_body, in the header form and to put_ciph, and
  // must agree for the file to open.
  put_ciph("k.ciph", ciph_body(alice, "pass phrase", cur, 50), "pass phrase", form, 50, &cur);
  ASSERT_TRUE(run(exp("k.ciph"), "pass phrase")) << rep.all();
  // Factor 50 draws a remark but does not stop the import.
  EXPECT_EQ(rep.kind_of(it::unusual_stretch), "thrown 3");
  EXPECT_FALSE(rep.saw(it::domain_unknown));
  expect_clean_data_folder();
}

TEST_F(priv_import, files_beside_the_export_with_the_old_work_file_names_stay_untouched) {
  alice.domain = std::string(cur.name.utf8_str());
  // Names the import once made beside the export: the bare kind's plain
  // body (the path without its last three characters), and the ".ciph"
  // kind's head, body and locked body.
  const char* const beside[] = {"a.prv", "k.head", "k.prv", "k.prv_o5", "k.prv_x5"};
  put_bare("a.prv", body_text(alice, "pw", "Gruvs_o5"), "pw", "Gruvs_o5");
  body bob = alice;
  // Both files are imported into one store, so the second key needs another id and another d.
  bob.id = "bob";
  bob.seed = 12;
  put_ciph("k.ciph", ciph_body(bob, "pw", other, 2), "pw", {});
  // Written after the exports are made, because put_bare itself uses "exp/a.prv" on the way to the
  // locked file and would disturb one placed earlier.
  for (const char* name : beside) put_text(path("exp/" + std::string(name)), name);
  const auto exported = testsupport::snapshot(dir_ / "exp");
  const bytes chosen = get(path("exp/a.prv_o5"));
  ASSERT_TRUE(run(exp("a.prv_o5"), "pw")) << rep.all();
  ASSERT_TRUE(run(exp("k.ciph"), "pw")) << rep.all();
  EXPECT_EQ(get(path("exp/a.prv_o5")), chosen);
  EXPECT_EQ(testsupport::snapshot(dir_ / "exp"), exported);
  expect_clean_data_folder();
  // And on a failing path too.
  rep.clear();
  // Both keys are in the store by now, but the wrong passphrase ends the import before their ids
  // matter.
  EXPECT_FALSE(run(exp("a.prv_o5"), "wrong"));
  EXPECT_FALSE(run(exp("k.ciph"), "wrong"));
  EXPECT_EQ(testsupport::snapshot(dir_ / "exp"), exported);
  expect_clean_data_folder();
}

// The key pair editor's import: the same files, its own row.
class editor_import : public priv_import {
protected:
  // Starts from a known current key with scalar 99, so a test can tell an adopted key from an
  // untouched one. The base set-up has to run first, as it provides the domain and the store.
  void SetUp() override {
    priv_import::SetUp();
    privky_from_int(cur_privkey, 99, cur, "shown", "Shown_Key");
    alice.domain = std::string(cur.name.utf8_str());
  }
  // The editor row makes the same function put the key into cur_privkey instead of appending it to
  // the store.
  bool run_editor(const wxString& file, const wxString& pass = "pw") {
    return import_priv_key(env, file, [&](const char*) { return pass; }, editor_import_row);
  }
  // 99 is 63 in hex (6 · 16 + 3). Id, holder and d are all checked, so a key adopted by halves is
  // noticed.
  void expect_unchanged() {
    EXPECT_EQ(cur_privkey.id, wxString("shown"));
    EXPECT_EQ(cur_privkey.holder, wxString("Shown_Key"));
    EXPECT_EQ(hex_of(cur_privkey.d), "63");
  }
};

TEST_F(editor_import, threefish_chimera_and_a_d_of_2048_digits_become_the_current_key) {
  const auto store = snapshot();
  std::uint64_t seed = 40;
  for (const char* cipher : {"Gruvs_o5", "threefish", "chimera"}) {
    SCOPED_TRACE(cipher);
    ciph_form form;
    // Header and lock name the same cipher here, so the file is consistent and the editor's row
    // must know all three names.
    form.algo = form.lock_with = cipher;
    body b = alice;
    b.id = "k" + std::to_string(seed);
    b.seed = seed++;
    std::string d_hex;
    // d itself is coded with the exporter's mixer where the keyed number
    // coding knows no round function for the body's cipher.
    const char* coding = std::string(cipher) == "Gruvs_o5" ? cipher : "Gruvs_o5";
    put_ciph("t.ciph", ciph_body(b, "pw", other, 2, &d_hex, coding), "pw", form);
    const auto exported = testsupport::snapshot(dir_ / "exp");
    rep.clear();
    // The key of the round before is still current; the new id and d in the checks below show that
    // it was replaced.
    ASSERT_TRUE(run_editor(exp("t.ciph"))) << rep.all();
    EXPECT_EQ(rep.kind_of(it::done), "thrown 4");
    EXPECT_EQ(cur_privkey.id, wxString(b.id));
    EXPECT_EQ(cur_privkey.holder, wxString("Alice_A"));
    EXPECT_EQ(cur_privkey.dom_name, cur.name);
    EXPECT_EQ(hex_of(cur_privkey.d), d_hex);
    EXPECT_EQ(testsupport::snapshot(dir_ / "exp"), exported);
    expect_clean_data_folder();
  }
  // The list editor's table has neither of the two.
  rep.clear();
  // The last file of the loop, locked with chimera, now goes to the list editor's import, which
  // must refuse the name that the editor's row has just taken.
  EXPECT_FALSE(run(exp("t.ciph"), "pw"));
  EXPECT_TRUE(rep.saw(it::unknown_algo)) << rep.all();

  // A d whose coded text has 2048 digits is read whole.
  std::string d_hex, text;
  // The coded text may be longer than d itself, so the loop looks for a size whose text has
  // exactly 2048 digits, which are 1024 bytes. It stops at the first match, and d_hex then belongs
  // to the text found.
  for (std::size_t n = 1016; n <= 1024 && text.empty(); ++n) {
    const std::string t = ciph_body(alice, "pw", other, 2, &d_hex, "Gruvs_o5", n);
    const std::size_t at = t.rfind("d: ");
    // The 4 are the three characters of "d: " and the blank at the end.
    if (t.size() - at - 4 == 2048) text = t;
  }
  ASSERT_FALSE(text.empty());
  put_ciph("long.ciph", text, "pw", {});
  rep.clear();
  ASSERT_TRUE(run_editor(exp("long.ciph"))) << rep.all();
  EXPECT_EQ(hex_of(cur_privkey.d), d_hex);
  EXPECT_EQ(snapshot(), store);  // nothing written to the store
}

TEST_F(editor_import, a_domain_missing_from_the_list_gives_both_messages_and_adopts_nothing) {
  body b = alice;
  // The file itself opens, since its stretching domain is listed; only the key's own domain is
  // unknown.
  b.domain = "nowhere_256";
  put_ciph("k.ciph", ciph_body(b, "pw", other, 2), "pw", {});
  EXPECT_FALSE(run_editor(exp("k.ciph")));
  EXPECT_EQ(rep.kind_of(it::domain_missing), "news");
  EXPECT_EQ(rep.kind_of(it::domain_refused), "thrown 3");
  expect_unchanged();
  // The current domain alone does not count: it must be in the list.
  domlist_free(portfolio);
  // The list now holds other alone. The header's stretching domain is still found, so the refusal
  // can only concern the key's domain, although that is the current one.
  domlist_add(portfolio, &other, 0);
  put_ciph("c.ciph", ciph_body(alice, "pw", other, 2), "pw", {});
  rep.clear();
  EXPECT_FALSE(run_editor(exp("c.ciph")));
  EXPECT_TRUE(rep.saw(it::domain_refused)) << rep.all();
  expect_unchanged();
}

TEST_F(editor_import, a_taken_private_id_gets_x_at_most_three_times_and_a_public_one_is_kept) {
  // Writes a private names file with exactly these ids, replacing the earlier one. The keys file
  // is left alone: only the names are needed to count an id as taken.
  const auto ids = [&](std::vector<std::string> taken) {
    std::string names;
    for (const auto& id : taken) names += priv_name_record(record_form::appended, id, "H");
    put_locked(store_file::priv_names, names);
  };
  put_ciph("k.ciph", ciph_body(alice, "pw", other, 2), "pw", {});
  // Each try adds one x: alice, alicex and alicexx are taken, and the third x gives the free
  // alicexxx.
  ids({"alice", "alicex", "alicexx"});
  ASSERT_TRUE(run_editor(exp("k.ciph"))) << rep.all();
  EXPECT_EQ(rep.kind_of(it::id_changed), "thrown 20");
  EXPECT_EQ(cur_privkey.id, wxString("alicexxx"));

  // The first import changed the current key, so it is set back before the next one is expected to
  // leave it alone.
  privky_from_int(cur_privkey, 99, cur, "shown", "Shown_Key");
  // With alicexxx taken as well, a fourth x would be needed, and the import gives up.
  ids({"alice", "alicex", "alicexx", "alicexxx"});
  rep.clear();
  EXPECT_FALSE(run_editor(exp("k.ciph")));
  EXPECT_EQ(rep.kind_of(it::nuts), "thrown 20");
  expect_unchanged();

  // "alicex" used by a public key stops the appending there.
  put_store({key_on(cur, 2, "alicex", "P")});
  // Only "alice" is taken among the private ids. One x makes "alicex", which is accepted although
  // a public key bears it.
  ids({"alice"});
  rep.clear();
  ASSERT_TRUE(run_editor(exp("k.ciph"))) << rep.all();
  EXPECT_EQ(cur_privkey.id, wxString("alicex"));

  // An id a public key uses is kept as it is.
  body pub = alice;
  pub.id = "pubby";
  put_store({key_on(cur, 2, "pubby", "P")});
  put_ciph("p.ciph", ciph_body(pub, "pw", other, 2), "pw", {});
  rep.clear();
  ASSERT_TRUE(run_editor(exp("p.ciph"))) << rep.all();
  // No private key is called "pubby", so there is no reason to append anything, public key or not.
  EXPECT_FALSE(rep.saw(it::id_changed));
  EXPECT_EQ(cur_privkey.id, wxString("pubby"));
}

TEST_F(editor_import, bad_files_and_answers_end_with_their_message_and_change_nothing) {
  const std::string good = ciph_body(alice, "pw", other, 2);
  ciph_form zero;
  zero.stretch = "0";
  body dummy = alice;
  dummy.id = "42";
  dummy.seed = 0;
  // An empty kind means that the message alone is checked. A cancelled password reaches the import
  // as an empty one, which is why its row has an empty pass.
  const struct {
    const char* name;
    ciph_form form;
    std::string text;
    wxString pass;
    int damage;  // 0 none, 1 truncated, 2 a body byte flipped
    const char* message;
    const char* kind;  // "" any
  } cases[] = {
      {"wrong password", {}, good, "wrong", 0, it::wrong_or_damaged, ""},
      {"truncated", {}, good, "pw", 1, it::wrong_or_damaged, ""},
      {"tampered", {}, good, "pw", 2, it::wrong_or_damaged, ""},
      {"stretch 0", zero, good, "pw", 0, it::no_stretch, "thrown 4"},
      {"cancelled password", {}, good, "", 0, it::empty_passphrase, "thrown 3"},
      {"placeholder", {}, body_text(dummy, "pw", "Gruvs_o5"), "pw", 0, it::placeholder, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The placeholder's scalar 42 comes from body_text, whose d is coded under the bare
    // passphrase. That row must therefore be a bare file, with a name of its own.
    if (std::string(c.name) == "placeholder")
      put_bare("d.prv", c.text, "pw", "Gruvs_o5");
    else
      put_ciph("b.ciph", c.text, "pw", c.form);
    const std::string file = std::string(c.name) == "placeholder" ? "d.prv_o5" : "b.ciph";
    if (c.damage > 0) {
      bytes b = get(path("exp/" + file));
      // Nine bytes off the end or one bit flipped in the body; the header is left whole in both
      // cases, so the import gets as far as the unlocking.
      if (c.damage == 1)
        b.resize(b.size() - 9);
      else
        b[b.size() - 20] ^= 8;
      put(path("exp/" + file), b);
    }
    // Both snapshots follow the damage, so they hold the file as the import meets it.
    const auto before = snapshot();
    const auto exported = testsupport::snapshot(dir_ / "exp");
    rep.clear();
    EXPECT_FALSE(run_editor(exp(file), c.pass));
    EXPECT_NE(rep.all().find(c.message), std::string::npos) << rep.all();
    if (c.message == std::string(it::wrong_or_damaged)) {
      EXPECT_EQ(rep.messages().size(), 1u) << rep.all();
    }
    if (*c.kind) {
      EXPECT_EQ(rep.kind_of(c.message), c.kind);
    }
    expect_unchanged();
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(testsupport::snapshot(dir_ / "exp"), exported);
  }
}

TEST_F(priv_import, an_unlisted_key_domain_is_stored_after_the_warning_and_listed_last) {
  // Two keys already stored: the import's row comes after them.
  const std::vector<own_key> two = {own("first", "F", 1), own("second", "S", 2)};
  put_locked(store_file::priv_names, names_of(two, record_form::appended));
  put_locked(store_file::priv_keys, keys_of(two, record_form::appended));
  // The plain texts are kept because the locked files change as a whole when a record is appended.
  const std::string names_before = plain_of(store_file::priv_names);
  const std::string keys_before = plain_of(store_file::priv_keys);
  body far = alice;
  far.domain = "nowhere_256";
  std::string d_hex;
  // The bare kind needs no stretching domain, so "nowhere_256" is the sole unknown name in this
  // import.
  put_bare("a.prv", body_text(far, "pw", "Gruvs_o5", &d_hex), "pw", "Gruvs_o5");
  ASSERT_TRUE(run(exp("a.prv_o5"), "pw")) << rep.all();
  // Here an unlisted domain is a warning and the key is stored; the editor's import refuses the
  // same case.
  EXPECT_EQ(rep.kind_of(it::domain_unknown), "thrown 5");
  EXPECT_TRUE(rep.saw(it::stored));
  // Exactly one record more in each file, appended after the others.
  EXPECT_EQ(plain_of(store_file::priv_names),
            names_before + priv_name_record(record_form::appended, "alice", "Alice_A"));
  const std::string keys = plain_of(store_file::priv_keys);
  // The old text must still be the beginning of the new one, byte for byte; what follows it is the
  // new record.
  ASSERT_EQ(keys.compare(0, keys_before.size(), keys_before), 0);
  std::vector<del_imp_priv_logic::raw_record> recs;
  {
    store_env store{wdir_, login, pool};
    store_access a(store, store_file::priv_keys, store_access::mode::read_only);
    ASSERT_EQ(del_imp_priv_logic::read_records(a.path(), recs),
              del_imp_priv_logic::read_end::clean);
  }
  // Two records from before and the imported one, which comes last and so has index 2.
  ASSERT_EQ(recs.size(), 3u);
  EXPECT_EQ(recs[2].domain, "nowhere_256");
  EXPECT_EQ(keys.substr(keys_before.size()),
            priv_key_record(record_form::appended, "alice", "Alice_A", "nowhere_256",
                            recs[2].d_hex));
  longnumber d;
  ASSERT_TRUE(decode_stored_d(wxString(recs[2].d_hex), login.login_key, d));
  EXPECT_EQ(hex_of(d), d_hex);
  // A record with an unlisted domain must not keep the list editor from opening or from showing
  // its row.
  del_imp_priv_logic editor(env, nullptr);
  ASSERT_TRUE(editor.open());
  ASSERT_EQ(editor.rows().size(), 3u);
  EXPECT_EQ(editor.rows().back(), wxString("alice  Alice_A"));
}

TEST_F(priv_import, a_d_longer_than_the_rows_width_is_not_read_cut) {
  // The d token is the body's last field: a token longer than the width the
  // row reads would be taken cut, and a different number stored. Such a
  // body is refused like one whose d is missing.
  alice.domain = std::string(cur.name.utf8_str());
  const std::string good = body_text(alice, "pw", "Gruvs_o5");
  // Each row of the import has its own width, and each is tried at the width and one digit beyond:
  // 2046 and 2047 for the list editor, 2048 and 2049 for the key pair editor.
  const struct {
    std::size_t digits;
    bool editor;
    bool accepted;
  } cases[] = {{2046, false, true}, {2047, false, false}, {2048, true, true},
               {2049, true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.digits) + (c.editor ? " editor" : " list editor"));
    // Keeps the text up to and including "d: " (3 characters) and puts a run of ones behind it.
    // The digits need not decode to anything useful, as only their number matters here.
    std::string text = good.substr(0, good.rfind("d: ") + 3) + std::string(c.digits, '1') + " ";
    put_bare("w.prv", text, "pw", "Gruvs_o5");
    // Store and current key are set back each round; otherwise an id stored by an accepted row
    // could cause a refusal in a later one.
    put_locked(store_file::priv_names, "  ");
    put_locked(store_file::priv_keys, "  ");
    privky_from_int(cur_privkey, 99, cur, "shown", "Shown_Key");
    const auto before = snapshot();
    rep.clear();
    // The return value is not checked: a d of the right length may still be refused later. Only
    // whether the fields were found tells the two cases apart.
    import_priv_key(env, exp("w.prv_o5"), [](const char*) { return wxString("pw"); },
                    c.editor ? editor_import_row : own_import_row);
    // A d of the width's digits is read whole (it may then fail to decode);
    // one digit more is never read.
    EXPECT_EQ(rep.saw(it::no_fields), !c.accepted) << rep.all();
    // For a d that is too long, neither the store nor the current key may have moved.
    if (!c.accepted) {
      EXPECT_EQ(snapshot(), before);
      EXPECT_EQ(cur_privkey.id, wxString("shown"));
    }
  }
}

// Joins the import fixture with a parameter, so the same append is tried once under each kind of
// fault.
class priv_import_faults : public priv_import, public ::testing::WithParamInterface<fault> {};

TEST_P(priv_import_faults, a_failed_append_leaves_both_private_files_byte_identical) {
  alice.domain = std::string(cur.name.utf8_str());
  put_bare("a.prv", body_text(alice, "pw", "Gruvs_o5"), "pw", "Gruvs_o5");
  // Done before the snapshot: the altered file is part of the state that must be kept, and the
  // import may not put it right.
  if (GetParam() == fault::tampered_mac) tamper("ell_Keyfile.kyf_c3");
  const auto before = snapshot();
  rep.clear();
  bool ok = true;
  {
    // The fault covers the import alone. It ends with the block, so the snapshot below is taken
    // under normal conditions.
    fault_scope scope(GetParam(), dir_);
    ok = run(exp("a.prv_o5"), "pw");
  }
  EXPECT_FALSE(ok);
  EXPECT_FALSE(rep.messages().empty());
  // The export is good and the passphrase right, so the fault is what stops it. One private file
  // updated without the other would leave names and keys out of step, and the comparison covers
  // both.
  EXPECT_EQ(snapshot(), before) << rep.all();
}

INSTANTIATE_TEST_SUITE_P(all, priv_import_faults,
                         ::testing::Values(fault::tampered_mac, fault::read_only_folder,
                                           fault::second_rename));

}  // namespace
