// The signer's key in the verification dialog: imported from a ".pell"
// file, chosen from the store, typed and added to the store (both public
// files or neither), and a domain file as the new system domain.
#include "keys/pell_writer.h"
#include "verify_test_util.h"

using namespace verify_test;

namespace {

// Opens the dialog on the fixture's signer key and counts resets from zero. The tests change the
// fields or the prepared answers, call one action, and compare state() for what is in memory or
// snapshot() for what is on disk.
class VerifyKeys : public verify_case {
protected:
  void SetUp() override {
    verify_case::SetUp();
    open_logic();
    fields.resets = 0;
  }
  // A ".pell" file of the key (hex as given).
  wxString pell(const std::string& name, const std::string& id, const std::string& domain,
                const wxString& x, const wxString& y) {
    const std::string text = pell_text({wxString::FromUTF8(id), "Pell_Holder",
                                        wxString::FromUTF8(domain), x, y});
    // An empty text would mean that the writer refused the values, and the test would then fail
    // for the wrong reason. The coordinates are written as given, so a point off the curve can be
    // put in a file too.
    EXPECT_FALSE(text.empty());
    put(path(name), text);
    return wpath(name);
  }
  // Every field and cur_pubkey as they stand.
  std::vector<wxString> state() {
    // The order matters: the record's id is second from the end and def_pubkey is last.
    // ATypedKeyIsStoredInBothFiles picks out the record's id by that position.
    std::vector<wxString> s(std::begin(fields.text), std::end(fields.text));
    s.push_back(cur_pubkey.id);
    s.push_back(cur_pubkey.holder);
    s.push_back(hex(cur_pubkey.Q.x));
    s.push_back(logic->signer_key().id);
    s.push_back(def_pubkey);
    return s;
  }
  // Types a key that the store accepts if id and holder are good: the point is computed on the
  // current domain from a fixed scalar. Tests of a refusal call this first and then spoil one
  // field, so that a single fault is left.
  void type_storable(const char* id, const char* holder) {
    fields[verify_field::key_id] = wxString::FromUTF8(id);
    fields[verify_field::holder] = wxString::FromUTF8(holder);
    ellpoint Q;
    longnumber d;
    d.from_hex("abcdef0123");
    public_point(cur, d, Q);
    type_key(cur.name, Q);
  }
};

TEST_F(VerifyKeys, APellKeyBecomesTheShownAndCurrentKey) {
  ellpoint Q;
  longnumber d;
  d.from_hex("77");
  public_point(cur, d, Q);
  chosen_files = {pell("bob.pell", "bob", "p256r1", hex(Q.x), hex(Q.y))};
  EXPECT_EQ(logic->load_pubky_file(), std::nullopt);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].message, vt::choose_pell);
  EXPECT_EQ(requests[0].folder, tray);
  EXPECT_EQ(requests[0].extension, "pell");
  EXPECT_EQ(requests[0].wildcard, "*.pell");
  EXPECT_EQ(fields[verify_field::key_id], "bob");
  EXPECT_EQ(fields[verify_field::holder], "Pell_Holder");
  EXPECT_EQ(fields[verify_field::ax], hex(Q.x));
  EXPECT_EQ(cur_pubkey.id, "bob");
  // An import changes the current key but not the default one; choosing from the store changes
  // both.
  EXPECT_EQ(def_pubkey, "signer");
  EXPECT_EQ(fields.resets, 1);
  EXPECT_TRUE(shown().empty());
}

TEST_F(VerifyKeys, RefusedPellKeysChangeNothing) {
  ellpoint Q;
  longnumber d;
  d.from_hex("77");
  public_point(cur, d, Q);
  // The text ends after the holder, with no domain and no point, so it cannot be read as a key.
  put(path("broken.pell"), "ID_of_key: x \nName_of_Keyholder: y \n");
  const struct {
    const char* what;
    wxString file;
    // Just the last message is compared, since others may come before it. A cancelled chooser ends
    // with the same message as a malformed file.
    shown_message last;
  } rows[] = {
      {"off the curve", pell("off.pell", "off", "p256r1", hex(Q.x), "0123"),
       box(vt::pell_off_curve)},
      {"unknown domain", pell("unk.pell", "unk", "p384r1", hex(Q.x), hex(Q.y)),
       box(vt::pell_domain_unknown)},
      {"malformed", wpath("broken.pell"), thrown(vt::pell_rejected, 2)},
      {"cancelled", wxString(), thrown(vt::pell_rejected, 2)},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    const auto before = state();
    rep.clear();
    chosen_files = {r.file};
    logic->load_pubky_file();
    // The key must be checked in full before it is shown or made current. A refusal that came
    // after the first field was written would show up here.
    EXPECT_EQ(state(), before);
    ASSERT_FALSE(shown().empty());
    EXPECT_EQ(shown().back(), r.last);
    EXPECT_EQ(fields.resets, 0);
  }
}

TEST_F(VerifyKeys, AStoredKeyBecomesCurrentAndDefault) {
  // Plays the part of the store's chooser by loading alice straight into the record it is handed.
  key_chooser = [this](ell_pubkey& k) { ASSERT_TRUE(load_pubky_store(env, k, "alice")); };
  EXPECT_EQ(logic->sel_verify_pubkey(), std::nullopt);
  EXPECT_EQ(cur_pubkey.id, "alice");
  EXPECT_EQ(def_pubkey, "alice");
  EXPECT_EQ(fields[verify_field::holder], "Alice_A");
  EXPECT_EQ(fields.resets, 1);
  // The next opening shows that key first, without asking the store.
  loads.clear();
  // Cleared so that the values checked below must come from the new opening and not from the
  // choice above.
  fields[verify_field::key_id] = "";
  fields[verify_field::holder] = "";
  logic = std::make_unique<verify_logic>(venv);
  ASSERT_TRUE(logic->open());
  // cur_pubkey already holds alice, not the placeholder, so the opening has no need of the loader.
  EXPECT_TRUE(loads.empty());
  EXPECT_EQ(fields[verify_field::key_id], "alice");
  EXPECT_EQ(fields[verify_field::holder], "Alice_A");
  EXPECT_EQ(logic->signer_key().id, "alice");
}

// A cancelled chooser after a refused store: the typed key becomes current.
TEST_F(VerifyKeys, ACancelledChooserMakesTheRecordAsItStandsCurrent) {
  type_storable("typed", "Typed Holder");
  // The unknown domain makes the store refuse the key, but by then the record has taken over the
  // typed values. The cancelled choice below depends on that.
  fields[verify_field::key_domain] = "nowhere";
  logic->store_ext_pubky();
  EXPECT_TRUE(rep.saw(vt::store_domain_unknown));
  EXPECT_EQ(logic->sel_verify_pubkey(), std::nullopt);
  EXPECT_EQ(cur_pubkey.id, "typed");
  // The underscore shows that the value comes from the record, where blanks are replaced, and not
  // from the typed text. The field is then rewritten from the record as well.
  EXPECT_EQ(cur_pubkey.holder, "Typed_Holder");
  EXPECT_EQ(def_pubkey, "typed");
  EXPECT_EQ(fields[verify_field::holder], "Typed_Holder");

  armed = false;
  EXPECT_EQ(logic->sel_verify_pubkey(), verify_logic::cancel_code);
}

TEST_F(VerifyKeys, ATypedKeyIsStoredInBothFiles) {
  type_storable("john", "John Q Public");
  const wxString x = fields[verify_field::ax], y = fields[verify_field::ay];
  // Taken after typing, so that the later comparison shows what storing changes and not what
  // typing changed.
  const auto before = state();
  rep.clear();
  EXPECT_EQ(logic->store_ext_pubky(), std::nullopt);
  EXPECT_TRUE(shown().empty()) << rep.all();
  // The new entry is appended after alice's, which must stay as it was. Blanks in the holder
  // become underscores in both files.
  EXPECT_EQ(plain_of(store_file::pub_names),
            names_text({key_on(cur, 2, "alice", "Alice A")}) + "id: john  Name: John_Q_Public  \n");
  EXPECT_EQ(plain_of(store_file::pub_keys),
            keys_text({key_on(cur, 2, "alice", "Alice A")}) +
                "id: john  Name: John_Q_Public DomName: p256r1\nAx: " + x.ToStdString() +
                " \n Ay: " + y.ToStdString() + " \n \n");
  EXPECT_EQ(listing(), store_listing());
  EXPECT_EQ(fields[verify_field::holder], "John Q Public");
  // Fields, cur_pubkey and def_pubkey stay; the record holds the typed key.
  std::vector<wxString> after = state();
  // Storing is allowed to change the record's id, second from the end of state(). The old value is
  // copied over it, so that the comparison covers all the rest.
  after[after.size() - 2] = before[before.size() - 2];
  EXPECT_EQ(after, before);
  EXPECT_EQ(logic->signer_key().holder, "John_Q_Public");
  ell_pubkey back;
  // Reads the entry back through the store's loader, which shows that the appended text can be
  // parsed as well as matched.
  ASSERT_TRUE(load_pubky_store(env, back, "john"));
  EXPECT_EQ(back.holder, "John_Q_Public");
}

// The store's limits: an id or holder at its limit is stored, one byte over
// refused before anything is written.
TEST_F(VerifyKeys, IdsAndHoldersOverTheStoreLimitsAppendNothing) {
  int n = 0;
  for (store_field f : {store_field::id, store_field::holder}) {
    for (int extra : {0, 1}) {
      const int limit = store_field_limit(f);
      SCOPED_TRACE(std::string(store_field_name(f)) + (extra ? " over" : " at"));
      // Gives the four cases the tags s0 to s3, so that no id is refused as already in use by an
      // earlier case.
      const std::string tag = "s" + std::to_string(n++);
      // The filler and the tag together come to exactly limit + extra bytes. With the two-byte tag
      // s1 and one byte over, that is limit - 1 times 'v' plus the tag. The text is plain ASCII,
      // so characters and bytes agree.
      const std::string v(std::size_t(limit + extra) - tag.size(), 'v');
      const std::string id = f == store_field::id ? v + tag : tag;
      const std::string holder = f == store_field::holder ? v + tag : "H";
      type_storable(id.c_str(), holder.c_str());
      const auto before = snapshot();
      const std::string names_before = plain_of(store_file::pub_names);
      rep.clear();
      EXPECT_EQ(logic->store_ext_pubky(), std::nullopt);
      const wxString refusal = wxString::Format(
          "%s too long for the key store: at most %d bytes\nnothing stored!", store_field_name(f),
          limit);
      if (extra == 0) {
        EXPECT_FALSE(rep.saw(refusal)) << rep.all();
        // Rests on names_before, which holds the entries stored by earlier cases, as the store is
        // not set up anew in between.
        EXPECT_EQ(plain_of(store_file::pub_names),
                  names_before + "id: " + id + "  Name: " + holder + "  \n");
      } else {
        EXPECT_TRUE(rep.saw(refusal)) << rep.all();
        EXPECT_EQ(snapshot(), before);
      }
    }
  }
}

TEST_F(VerifyKeys, RefusedValuesAppendNothing) {
  // "mine" is put among the private names alone, while alice is a public one. The first two rows
  // thus show that a new id is checked against both lists.
  put_locked(store_file::priv_names, "id: mine  Name: Me  \n");
  const struct {
    const char* id;
    const char* holder;
    const char* message;
  } rows[] = {
      {"mine", "Someone", "mine" "\nThis key ID is already in use \n Please import with changed ID!\nnot importing!"},
      {"alice", "Someone", "alice" "\nThis key ID is already in use \n Please import with changed ID!\nnot importing!"},
      {"", "Someone", entry_text::bad_token},
      {"   ", "Someone", entry_text::bad_token},
      {"new", "", entry_text::bad_token},
      {"new", "tab\there", entry_text::bad_token},
      {"new", nullptr, entry_text::holder_too_long},
  };
  // Stands in for the null holder of the last row.
  const std::string long_holder(401, 'h');
  for (const auto& r : rows) {
    SCOPED_TRACE(r.id);
    type_storable(r.id, r.holder ? r.holder : long_holder.c_str());
    const auto before = snapshot();
    rep.clear();
    logic->store_ext_pubky();
    // The locked files are compared byte for byte, so even locking the same content anew would be
    // noticed if it changed their bytes.
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(listing(), store_listing());
    EXPECT_TRUE(rep.saw(r.message)) << rep.all();
  }
}

TEST_F(VerifyKeys, KeysOffTheCurveOrOutsideTheListAreNotStored) {
  type_storable("new", "Someone");
  fields[verify_field::ay] = "0123";
  const auto before = snapshot();
  rep.clear();
  logic->store_ext_pubky();
  std::vector<shown_message> expected = {box(vt::store_off_curve)};
  EXPECT_EQ(shown(), expected);
  // Typed afresh to repair the spoiled Ay, so that the domain is the one fault left.
  type_storable("new", "Someone");
  fields[verify_field::key_domain] = "p384r1";
  rep.clear();
  logic->store_ext_pubky();
  expected = {thrown(vt::store_domain_unknown, 10)};
  EXPECT_EQ(shown(), expected);
  EXPECT_EQ(snapshot(), before);
}

// A store that cannot be unlocked or written: both locked files stay byte
// for byte and no plain file is left.
TEST_F(VerifyKeys, AFailedAppendLeavesBothLockedFilesAsTheyWere) {
  for (const fault f : {fault::tampered_mac, fault::read_only_folder, fault::second_rename}) {
    SCOPED_TRACE(int(f));
    // The store is written anew for each fault; otherwise the damage done by tamper() would carry
    // over into the next round.
    put_store({key_on(cur, 2, "alice", "Alice A")});
    if (f == fault::tampered_mac) tamper("e_ell_Keyfile.kyf_cph");
    type_storable("john", "John Q Public");
    // Taken after the tampering, so the damaged file counts as the state to be kept.
    const auto before = snapshot();
    rep.clear();
    {
      // The inner braces end the fault before the checks, which read the folder again. If one of
      // the two files had been replaced and the other not, the comparison of snapshots would fail.
      fault_scope scope(f, dir_);
      logic->store_ext_pubky();
    }
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(listing(), store_listing());
    EXPECT_FALSE(rep.log.empty()) << "the failure is reported";
  }
}

TEST_F(VerifyKeys, ANewSystemDomainServesChecksButNotTheStore) {
  const wxString elps = wxString::FromUTF8(QK_TEST_DATA "/brainpool_256.elps");
  chosen_files = {elps};
  rep.clear();
  EXPECT_EQ(logic->load_domfile(), std::nullopt);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].message, vt::choose_domain);
  EXPECT_EQ(requests[0].extension, "elps");
  EXPECT_EQ(requests[0].wildcard, "*.elps");
  EXPECT_EQ(cur.name, "brainpool_256");
  const std::vector<shown_message> report = {
      news("Domain: brainpool_256 has Group order size \n of 32 bytes\n simple test: d0 is in "
           "elliptic curve!")};
  EXPECT_EQ(shown(), report);
  EXPECT_EQ(fields[verify_field::system_domain], "brainpool_256");
  EXPECT_EQ(fields.resets, 1);

  // A key on it from a ".pell" file, and a signature on it, verify.
  ellpoint Q;
  // The same scalar gives another point now, because cur has become the loaded domain.
  public_point(cur, signer_d, Q);
  chosen_files = {pell("bp.pell", "bp", "brainpool_256", hex(Q.x), hex(Q.y))};
  logic->load_pubky_file();
  // The import accepts a key on the current system domain although the list does not hold that
  // domain. The store, tested at the end, asks for a listed one.
  EXPECT_EQ(cur_pubkey.id, "bp");
  document("doc", 600);
  std::string text = sign("doc");
  // The signature has to name the new domain, as the verification compares this name with the
  // domain of the key.
  EXPECT_EQ(text.rfind("Domnam: brainpool_256\n", 0), 0u);
  fields[verify_field::document] = wpath("doc");
  fields[verify_field::signature] = wpath("doc.ecsg");
  rep.clear();
  logic->ecsg_verify();
  EXPECT_EQ(result(), vt::verified) << rep.all();

  // Storing it is refused: the domain is not in the list.
  fields[verify_field::key_id] = "bpnew";
  rep.clear();
  const auto before = snapshot();
  logic->store_ext_pubky();
  EXPECT_TRUE(rep.saw(vt::store_domain_unknown));
  EXPECT_EQ(snapshot(), before);
}

TEST_F(VerifyKeys, AFailedDomainFileKeepsTheSystemDomain) {
  // Each round adds 201 characters, so the loop ends after four, at 804. The name is thus over 800
  // characters even before the folder and the file name are added.
  std::string deep;
  while (deep.size() < 801) deep += std::string(200, 'e') + "/";
  put(path("trunc.elps"), get(QK_TEST_DATA "/truncated.elps"));
  const struct {
    const char* what;
    wxString file;
    const char* last;  // a part of the last message
  } rows[] = {{"truncated", wpath("trunc.elps"), "stays p256r1 as it was."},
              {"missing", wpath("none.elps"), vt::domain_missing},
              {"801 characters", wpath(deep + "x.elps"), "stays p256r1 as it was."},
              {"cancelled", wxString(), nullptr}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    // A marker in the result field, which is part of state(): a failed load that reset the result
    // would be noticed.
    fields[verify_field::result] = "earlier";
    const auto before = state();
    rep.clear();
    chosen_files = {r.file};
    logic->load_domfile();
    EXPECT_EQ(cur.name, "p256r1");
    EXPECT_EQ(state(), before);
    // A cancelled domain chooser says nothing, unlike a cancelled ".pell" import, which reports a
    // rejected key.
    if (r.file.empty()) {
      EXPECT_TRUE(shown().empty());
    } else {
      ASSERT_FALSE(shown().empty());
      EXPECT_NE(shown().back().text.find(r.last), std::string::npos) << shown().back();
    }
  }
  // The name alone could survive while the numbers were partly overwritten by the truncated file.
  // A newly made domain holds the values cur began with, so its prime and generator serve for
  // comparison.
  ell_domain fresh;
  EXPECT_EQ(hex(cur.p), hex(fresh.p));
  EXPECT_EQ(hex(cur.G.x), hex(fresh.G.x));
}

}  // namespace
