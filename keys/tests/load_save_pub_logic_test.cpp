// The public-key entry dialog's logic: Save Locally on a locked store, and
// the import and retrieval into cur_pubkey.
#include <gtest/gtest.h>

#include "keys/key_loaders.h"
#include "keys/load_save_pub_logic.h"
#include "keys/pub_store.h"
#include "keys/pell_writer.h"
#include "keys_test_util.h"

namespace {

using namespace keys_test;
namespace et = entry_text;

// Fixture for the entry logic, which keeps three things apart: the fields passed in by the caller,
// the key it shows, and cur_pubkey. Save Locally writes the store and leaves cur_pubkey alone;
// import and retrieve set cur_pubkey when the key passes. The handlers return nullopt to stay open
// and cancel_code when the guard refuses.
class entry : public keys_case {
protected:
  // The store and the placeholder in cur_pubkey are put in place before open(); the fields() of
  // the opened logic are then the placeholder that the refusal test saves.
  void SetUp() override {
    keys_case::SetUp();
    stored = {key_on(cur, 2, "alice", "Alice")};
    put_store(stored);
    pubky_init_trivial(cur_pubkey, cur);
    ASSERT_TRUE(logic.open());
  }
  pub_fields typed(const stored_key& k) {
    return {wxString::FromUTF8(k.id), wxString::FromUTF8(k.holder), wxString::FromUTF8(k.domain),
            k.x, k.y};
  }
  std::vector<stored_key> stored;
  bool armed = true;
  load_save_pub_logic logic{env, [this] { return armed; }};
};

TEST_F(entry, save_locally_appends_exactly_the_two_records) {
  // The key lies on other, not on cur, so the record must carry the typed key's own domain name.
  const stored_key k = key_on(other, 5, "john", "John Q Public");
  EXPECT_EQ(logic.on_save_locally(typed(k)), std::nullopt);
  EXPECT_EQ(rep.kind_of(et::saved), "news") << rep.all();
  EXPECT_EQ(plain_of(store_file::pub_names),
            names_text(stored) + "id: john  Name: John_Q_Public  \n");
  EXPECT_EQ(plain_of(store_file::pub_keys),
            keys_text(stored) + "id: john  Name: John_Q_Public DomName: stretchdom_253\nAx: " + k.x +
                " \n Ay: " + k.y + " \n \n");
  EXPECT_EQ(listing(), store_listing());
  EXPECT_EQ(logic.shown().holder, wxString("John_Q_Public"));
  EXPECT_EQ(cur_pubkey.id, wxString(pubky_trivial_id));
}

TEST_F(entry, refusals_before_anything_is_written) {
  const stored_key k = key_on(cur, 3, "carol", "Carol");
  // Replaces the blank private name file, so that "mine" is an id already taken by an own key. It
  // must precede the snapshot.
  put_locked(store_file::priv_names, priv_name_record(record_form::appended, "mine", "Me"));
  const auto before = snapshot();
  struct refusal {
    const char* name;
    pub_fields fields;
    wxString message;
    std::string kind;
  };
  pub_fields blank_id = typed(k), tab_holder = typed(k), empty_holder = typed(k),
             used_pub = typed(k), used_priv = typed(k), long_holder = typed(k);
  blank_id.id = "   ";
  tab_holder.holder = "Car\tol";
  empty_holder.holder = "";
  used_pub.id = "alice";
  used_priv.id = "mine";
  long_holder.holder = wxString('h', 401);
  const pub_fields placeholder = logic.fields();
  const refusal cases[] = {
      {"placeholder", placeholder, et::invalid, "thrown 2"},
      {"blank id", blank_id, et::bad_token, "news"},
      {"tab", tab_holder, et::bad_token, "news"},
      {"empty holder", empty_holder, et::bad_token, "news"},
      {"holder over 400 bytes", long_holder, et::holder_too_long, "news"},
      {"public id", used_pub, wxString("alice") + et::pub_in_use, "news"},
      {"own id", used_priv, wxString("mine") + et::priv_in_use, "thrown 20"},
  };
  for (const refusal& c : cases) {
    SCOPED_TRACE(c.name);
    rep.clear();
    // Apart from the placeholder, each case spoils one field of a good key, so the message and its
    // kind show which test refused it.
    EXPECT_EQ(logic.on_save_locally(c.fields), std::nullopt);
    EXPECT_EQ(rep.kind_of(c.message), c.kind) << rep.all();
    EXPECT_FALSE(rep.saw(et::saved));
    EXPECT_EQ(snapshot(), before);
  }
  // The placeholder (domain "empty") gets accept_pubky's box first.
  rep.clear();
  // kind_of finds a message by its text and tells nothing about order, hence a second run that
  // checks the sequence: the box about the domain, then the refusal.
  logic.on_save_locally(placeholder);
  ASSERT_EQ(rep.messages().size(), 2u) << rep.all();
  EXPECT_EQ(rep.messages()[0], wxString(loader_text::accept_unknown_domain));
  EXPECT_EQ(rep.kinds[0], message_box_kind);
}

TEST_F(entry, a_missing_public_name_file_counts_as_an_id_in_use) {
  // carol is in neither name file, but without the public one a duplicate cannot be ruled out, so
  // the save is refused as though the id were taken.
  fs::remove(path("e_ell_knamfile.knf_c3"));
  const auto before = snapshot();
  const stored_key k = key_on(cur, 3, "carol", "Carol");
  EXPECT_EQ(logic.on_save_locally(typed(k)), std::nullopt);
  EXPECT_TRUE(rep.saw("Could not find public key name file\naborting!")) << rep.all();
  EXPECT_TRUE(rep.saw(wxString("carol") + et::pub_in_use));
  EXPECT_EQ(snapshot(), before);
}

// The store's limits (login/keystore.h): at the limit stored, one byte over
// refused before anything is written, the store byte for byte as it was.
TEST_F(entry, ids_and_holders_over_the_store_limits_are_refused) {
  const int id_limit = store_field_limit(store_field::id);
  const int holder_limit = store_field_limit(store_field::holder);
  EXPECT_EQ(id_limit, 200);
  struct row {
    std::string id, holder;
    const char* field;  // nullptr: stored
    int limit;
  };
  // With the id limit at 200, 200 letters i are stored and 201 letters j are refused. The ids all
  // differ, or a row stored earlier would turn a later one into an id-in-use refusal.
  for (const row& r : {row{std::string(std::size_t(id_limit), 'i'), "Long", nullptr, 0},
                       row{std::string(std::size_t(id_limit) + 1, 'j'), "Long", "key id", id_limit},
                       row{"h_fits", std::string(std::size_t(holder_limit), 'h'), nullptr, 0},
                       row{"h_over", std::string(std::size_t(holder_limit) + 1, 'h'),
                           "holder name", holder_limit}}) {
    SCOPED_TRACE(r.id.substr(0, 8) + "/" + r.holder.substr(0, 8));
    stored_key k = key_on(cur, 3, r.id, r.holder);
    const auto before = snapshot();
    const std::string names_before = plain_of(store_file::pub_names);
    rep.clear();
    EXPECT_EQ(logic.on_save_locally(typed(k)), std::nullopt);
    if (r.field == nullptr) {
      EXPECT_TRUE(rep.saw(et::saved)) << rep.all();
      EXPECT_EQ(plain_of(store_file::pub_names),
                names_before + "id: " + r.id + "  Name: " + r.holder + "  \n");
    } else {
      EXPECT_TRUE(rep.saw(wxString::Format(
          "%s too long for the key store: at most %d bytes\nnothing stored!", r.field, r.limit)))
          << rep.all();
      EXPECT_FALSE(rep.saw(et::saved));
      EXPECT_EQ(snapshot(), before);
    }
  }
}

// The common append refuses every field over its limit before it opens the
// store, coordinates included.
TEST_F(entry, the_append_refuses_each_field_over_its_limit) {
  for (store_field f : {store_field::id, store_field::holder, store_field::domain, store_field::x,
                        store_field::y}) {
    SCOPED_TRACE(store_field_name(f));
    const int limit = store_field_limit(f);
    // The letter a is also a hex digit, so an overlong coordinate is wrong in its length alone.
    const wxString over(std::size_t(limit) + 1, 'a');
    // Puts the overlong text in the field under test and plain text in the others: for x the
    // append gets zed, Z, p256r1, limit + 1 letters a, and 0b.
    const auto pick = [&](store_field g, const char* plain) { return g == f ? over : wxString(plain); };
    const auto before = snapshot();
    rep.clear();
    EXPECT_FALSE(append_pub_key(env, pick(store_field::id, "zed"), pick(store_field::holder, "Z"),
                                pick(store_field::domain, "p256r1"), pick(store_field::x, "0a"),
                                pick(store_field::y, "0b")));
    EXPECT_TRUE(rep.saw(wxString::Format(
        "%s too long for the key store: at most %d bytes\nnothing stored!", store_field_name(f),
        limit)))
        << rep.all();
    EXPECT_EQ(snapshot(), before);
  }
}

// Forced failures: both locked forms stay byte for byte, no plain file, a
// message, no success.
class entry_faults : public entry, public ::testing::WithParamInterface<fault> {};

TEST_P(entry_faults, leave_the_store_as_it_was) {
  // The damage comes before the snapshot, since the damaged file is what must stay unchanged. The
  // other two faults are switched on by fault_scope.
  if (GetParam() == fault::tampered_mac) tamper("e_ell_Keyfile.kyf_cph");
  const auto before = snapshot();
  {
    // The scope ends before the checks, so the hook is off and the folder writable again when the
    // snapshot is read.
    fault_scope scope(GetParam(), dir_);
    logic.on_save_locally(typed(key_on(cur, 3, "carol", "Carol")));
  }
  EXPECT_FALSE(rep.saw(et::saved));
  EXPECT_FALSE(rep.messages().empty());
  EXPECT_EQ(snapshot(), before) << rep.all();
}

// With second_rename the first renamed target is already in place when the second one fails, so
// the store can match its snapshot only if the first is put back.
INSTANTIATE_TEST_SUITE_P(all, entry_faults,
                         ::testing::Values(fault::tampered_mac, fault::read_only_folder,
                                           fault::second_rename));

TEST_F(entry, import_takes_a_listed_domains_key_into_cur_pubkey) {
  const stored_key k = key_on(other, 4, "dave", "Dave");
  ASSERT_EQ(write_pell(wpath("dave.pell"), {"dave", "Dave", kDomStretch253Name, k.x, k.y}),
            pell_result::written);
  EXPECT_EQ(logic.on_import([&] { return wxString(wpath("dave.pell")); }), std::nullopt);
  EXPECT_EQ(cur_pubkey.id, wxString("dave"));
  EXPECT_EQ(logic.fields().x, wxString(k.x));

  // cur_domain counts only when the list holds it.
  domlist_clear(portfolio);
  // cur is still the current domain of env but no longer listed, so its key is refused even though
  // the point is valid. The refused key does not reach the display either: shown() keeps dave.
  domlist_add(portfolio, &other, 0);
  const stored_key c = key_on(cur, 4, "cur", "Cur");
  ASSERT_EQ(write_pell(wpath("cur.pell"), {"cur", "Cur", "p256r1", c.x, c.y}),
            pell_result::written);
  rep.clear();
  EXPECT_EQ(logic.on_import([&] { return wxString(wpath("cur.pell")); }), std::nullopt);
  EXPECT_EQ(rep.kind_of(et::domain_unknown), message_box_kind) << rep.all();
  EXPECT_EQ(logic.shown().id, wxString("dave"));
  EXPECT_EQ(cur_pubkey.id, wxString("dave"));

  // Off the curve.
  ASSERT_EQ(write_pell(wpath("off.pell"), {"off", "Off", kDomStretch253Name, k.x, c.y}),
            pell_result::written);
  rep.clear();
  // The x comes from a key on the stretch domain and the y from one on p256r1, so together they
  // are no point of the named curve.
  EXPECT_EQ(logic.on_import([&] { return wxString(wpath("off.pell")); }), std::nullopt);
  EXPECT_EQ(rep.kind_of(et::off_curve), message_box_kind) << rep.all();
  EXPECT_EQ(logic.shown().id, wxString("dave"));

  // Cancelled.
  rep.clear();
  EXPECT_EQ(logic.on_import([&] { return wxString(""); }), std::nullopt);
  EXPECT_TRUE(rep.saw("File not present!"));
  EXPECT_EQ(rep.kind_of(et::malformed), "news");
  EXPECT_EQ(cur_pubkey.id, wxString("dave"));
}

TEST_F(entry, retrieve_tests_the_chosen_key_and_makes_it_current) {
  // The callable leaves the key as it got it, which counts as nothing retrieved; cur_pubkey is
  // changed only after the key passes the test.
  EXPECT_EQ(logic.on_retrieve([](ell_pubkey&) {}), std::nullopt);
  EXPECT_EQ(rep.kind_of(et::invalid_retrieved), "thrown 2");
  EXPECT_EQ(cur_pubkey.id, wxString(pubky_trivial_id));
  EXPECT_EQ(logic.on_retrieve([this](ell_pubkey& k) { load_pubky_store(env, k, "alice"); }),
            std::nullopt);
  EXPECT_EQ(cur_pubkey.id, wxString("alice"));
  armed = false;
  // The guard is asked again at each action, not just in open(), so switching it off now makes
  // both calls end with cancel_code.
  EXPECT_EQ(logic.on_save_locally(logic.fields()), load_save_pub_logic::cancel_code);
  EXPECT_EQ(logic.on_import([&] { return wxString(""); }), load_save_pub_logic::cancel_code);
}

}  // namespace
