// Loading keys by id from small locked stores, and judging a public key.
#include <gtest/gtest.h>

#include "keys/key_loaders.h"
#include "keys_test_util.h"

namespace {

using namespace keys_test;

// Every test here locks plain text into the store files, runs a loader or the judge on env, and
// compares the returned bool with the messages gathered in rep. Where a load must change nothing,
// snapshot() is taken before and after it.
class loaders : public keys_case {
protected:
  // The caller's record before the load: a key it must keep on failure.
  void SetUp() override {
    keys_case::SetUp();
    pubky_init_trivial(target, cur);
    target.id = "kept";
  }
  // Looks at the id and the domain name, which a successful load of "alice" or "bob" would
  // replace.
  void expect_target_kept() {
    EXPECT_EQ(target.id, wxString("kept"));
    EXPECT_EQ(target.dom_name, wxString(pubky_trivial_dom_name));
  }
  ell_pubkey target;
};

// Bob's record stands first in the file and Alice has two, made with 2 and 3. The coordinates
// compared are those of the first, so a later record of the same id never wins. The blank in
// "Alice A" comes back as an underscore.
TEST_F(loaders, the_first_record_of_an_id_is_loaded_and_junk_between_records_passed_over) {
  const stored_key a = key_on(cur, 2, "alice", "Alice A");
  const stored_key a2 = key_on(cur, 3, "alice", "Second");
  const stored_key b = key_on(other, 5, "bob", "Bob");
  put_locked(store_file::pub_keys, "## junk\n" + keys_text({b}) + " ~~ \n" + keys_text({a, a2}));
  put_locked(store_file::priv_names, "  ");
  const auto before = snapshot();

  ASSERT_TRUE(load_pubky_store(env, target, "alice")) << rep.all();
  EXPECT_EQ(target.id, wxString("alice"));
  EXPECT_EQ(target.holder, wxString("Alice_A"));
  EXPECT_EQ(hex_of(target.Q.x), a.x);
  EXPECT_EQ(hex_of(target.Q.y), a.y);
  EXPECT_FALSE(target.Q.inf);
  EXPECT_TRUE(load_pubky_store(env, target, "bob"));
  EXPECT_EQ(target.dom_name, wxString(kDomStretch253Name));
  EXPECT_TRUE(rep.messages().empty()) << rep.all();
  EXPECT_EQ(snapshot(), before);
}

// Each failure: its text and kind, the caller's record kept, the locked
// copies byte for byte and no plain file left.
struct pub_failure {
  const char* name;
  // Most rows cut the record off one field later than the row before, so each message names the
  // first field that is lacking or unreadable.
  std::string text;  // the key file's plain text
  const char* id;
  const char* message;
  const char* kind;
};

TEST_F(loaders, each_public_failure_has_its_message_and_changes_nothing) {
  const stored_key a = key_on(cur, 2, "alice", "A");
  stored_key off = a;
  // The x made with 2 is paired with the y made with 3, a pair that does not lie on the curve.
  off.y = key_on(cur, 3, "x", "x").y;
  stored_key unknown = a;
  unknown.domain = "nowhere_1";
  const std::string head = "id: alice  Name: A DomName: p256r1\n";
  const pub_failure cases[] = {
      {"case", keys_text({a}), "Alice", loader_text::pub_not_found, "thrown 3"},
      {"empty", "  ", "alice", loader_text::pub_not_found, "thrown 3"},
      {"no holder", "id: alice ", "alice", loader_text::name_error, "news"},
      {"no domain", "id: alice  Name: A ", "alice", loader_text::domain_error, "news"},
      {"no Ax", head, "alice", loader_text::ax_error, "news"},
      {"no Ay", head + "Ax: " + a.x + " \n", "alice", loader_text::ay_error, "news"},
      {"Ax no hex", head + "Ax: zz \n Ay: " + a.y + " \n", "alice", loader_text::ax_parse, "news"},
      {"Ay no hex", head + "Ax: " + a.x + " \n Ay: zz \n", "alice", loader_text::ay_parse, "news"},
      {"off curve", keys_text({off}), "alice", loader_text::incompatible, message_box_kind.c_str()},
  };
  put_locked(store_file::priv_names, "  ");
  for (const pub_failure& c : cases) {
    SCOPED_TRACE(c.name);
    put_locked(store_file::pub_keys, c.text);
    const auto before = snapshot();
    // Cleared in each round, so that kind_of() cannot find a message left by an earlier row.
    rep.clear();
    EXPECT_FALSE(load_pubky_store(env, target, c.id));
    EXPECT_EQ(rep.kind_of(c.message), c.kind) << rep.all();
    expect_target_kept();
    EXPECT_EQ(snapshot(), before);
  }
  // Kept out of the table because this message is put together from a head, the quoted domain name
  // and a tail.
  put_locked(store_file::pub_keys, keys_text({unknown}));
  rep.clear();
  EXPECT_FALSE(load_pubky_store(env, target, "alice"));
  EXPECT_TRUE(rep.saw(wxString(loader_text::unknown_domain_head) + "\"nowhere_1\"" +
                      loader_text::unknown_domain_tail))
      << rep.all();
  expect_target_kept();
}

// The snapshot is taken after the tampering, so it shows that a failed unlock neither repairs nor
// removes the damaged file.
TEST_F(loaders, a_tampered_or_missing_key_file_is_not_loaded) {
  put_locked(store_file::pub_keys, keys_text({key_on(cur, 2, "alice", "A")}));
  tamper("e_ell_Keyfile.kyf_cph");
  const auto before = snapshot();
  EXPECT_FALSE(load_pubky_store(env, target, "alice"));
  EXPECT_TRUE(rep.saw(loader_text::pub_unlock_failed)) << rep.all();
  expect_target_kept();
  EXPECT_EQ(snapshot(), before);
}

// The load sets d, id, holder and domain but leaves Q as it was: x is still that of the key made
// from 7. A caller that needs the public point has to derive it from d afterwards.
TEST_F(loaders, a_private_key_is_decoded_and_set_without_its_point) {
  longnumber d;
  set_number(d, seeded_bytes(32, 17));
  wxString stored;
  ASSERT_TRUE(encode_stored_d(d, login.login_key, stored));
  put_locked(store_file::priv_keys,
             "  " + priv_key_record(record_form::appended, "me", "Me Too", "stretchdom_253", stored) +
                 priv_key_record(record_form::rewritten, "me", "Second", "p256r1", "abcd"));
  const auto before = snapshot();
  privky_from_int(cur_privkey, 7, cur, "old", "Old");
  const std::string old_x = hex_of(cur_privkey.Q.x);

  ASSERT_TRUE(load_privky_store(env, cur_privkey, "me")) << rep.all();
  EXPECT_EQ(hex_of(cur_privkey.d), hex_of(d));
  EXPECT_EQ(cur_privkey.id, wxString("me"));
  EXPECT_EQ(cur_privkey.holder, wxString("Me_Too"));
  EXPECT_EQ(cur_privkey.dom_name, wxString(kDomStretch253Name));
  EXPECT_EQ(hex_of(cur_privkey.Q.x), old_x);
  EXPECT_EQ(rep.kind_of(loader_text::priv_accepted), "thrown 2");
  EXPECT_EQ(snapshot(), before);

  struct priv_case {
    std::string text;
    const char* id;
    const char* message;
  };
  const priv_case cases[] = {
      {"  " + priv_key_record(record_form::appended, "me", "M", "p256r1", stored), "ME",
       loader_text::priv_not_found},
      {"id: me  Name: M ", "me", loader_text::domain_error},
      {"id: me  Name: M DomainName: p256r1\n", "me", loader_text::d_error},
      {"id: me  Name: M DomainName: p256r1\n d: zz \n", "me", loader_text::d_parse},
      {"  " + priv_key_record(record_form::appended, "me", "M", "nowhere_2", stored), "me",
       loader_text::unknown_domain_head},
  };
  // The record loaded above stays in cur_privkey through all the rows, so id "me" and the same d
  // after each refusal show that nothing was half written.
  for (const priv_case& c : cases) {
    SCOPED_TRACE(c.message);
    put_locked(store_file::priv_keys, c.text);
    const auto snap = snapshot();
    rep.clear();
    EXPECT_FALSE(load_privky_store(env, cur_privkey, c.id));
    // Compared by part, because the unknown-domain text goes on after its head with the name.
    EXPECT_TRUE(rep.saw_part(c.message)) << rep.all();
    EXPECT_EQ(cur_privkey.id, wxString("me"));
    EXPECT_EQ(hex_of(cur_privkey.d), hex_of(d));
    EXPECT_EQ(snapshot(), snap);
  }
}

// The "nowhere" row is also marked infinite and still gets the domain message, so the domain is
// tested before the infinity flag.
TEST_F(loaders, accept_pubky_tests_domain_then_infinity_then_curve) {
  struct accept_case {
    const char* domain;
    bool inf;
    bool on_curve;
    const char* message;  // null: accepted
  };
  // cur_domain counts even when the list lacks it.
  domlist_clear(portfolio);
  domlist_add(portfolio, &other, 0);
  const accept_case cases[] = {
      {"p256r1", false, true, nullptr},
      {kDomStretch253Name, false, true, nullptr},
      {"nowhere", true, false, loader_text::accept_unknown_domain},
      {"p256r1", true, true, loader_text::accept_neutral},
      {"p256r1", false, false, loader_text::accept_off_curve},
  };
  for (const accept_case& c : cases) {
    SCOPED_TRACE(c.message ? c.message : "accepted");
    // The point is always built on a real domain. For "nowhere" only the name is exchanged
    // afterwards, so the refusal comes from the name and not from the numbers.
    const ell_domain& d = std::string(c.domain) == kDomStretch253Name ? other : cur;
    ell_pubkey k;
    pubky_init_trivial(k, d);
    k.dom_name = c.domain;
    if (!c.on_curve) k.Q.y.set_int(5);
    k.Q.inf = c.inf;
    rep.clear();
    EXPECT_EQ(accept_pubky(env, k, true), c.message == nullptr);
    if (c.message) { EXPECT_EQ(rep.kind_of(c.message), message_box_kind) << rep.all(); }
    rep.clear();
    // With false as the last argument the same judgement is made without a message, for callers
    // that report by themselves.
    accept_pubky(env, k, false);
    EXPECT_TRUE(rep.messages().empty());
  }
}

}  // namespace
