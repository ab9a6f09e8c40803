// Recoding the key store from one login key to another: everything moves,
// or, on any failure, nothing does.
#include <gtest/gtest.h>

#include <string>

#include "bignum/longnumber.h"
#include "ecc/builtin_domains.h"
#include "ecc/domain_list.h"
#include "engine/mac_file.h"
#include "login/keystore.h"
#include "login/locked_cph.h"
#include "login/locked_file.h"
#include "login/recode.h"
#include "store_test_util.h"
#include "testsupport/test_pool.h"

namespace {

using namespace store_test;

// Stands in for the user and the checks on the domain list: each call is counted and returns a
// preset verdict. The defaults refuse everything, so a test that reaches the list questions
// without setting a field ends on the minimal list.
class fake_domains : public recode_domain_list {
public:
  bool signature_ok(const wxString&) override {
    ++signature_checks;
    return signature;
  }
  int ask_accept() override {
    ++questions;
    return answer;
  }
  bool passes_check(const wxString&) override {
    ++checks;
    return check;
  }
  void use_minimal_list() override { ++minimal; }
  bool signature = false;
  // As the table test below shows, 2 renews the MAC unchecked, 1 renews it if passes_check agrees,
  // and 0 or -1 falls back to the minimal list.
  int answer = 0;
  bool check = false;
  int checks = 0;
  int signature_checks = 0;
  int questions = 0;
  int minimal = 0;
};

// Builds a complete store under old_key in the test folder, runs the recoding with fixed pool
// seeds and reads the files back under either key. Tests call build_store first, damage the store
// if they need to, take a snapshot and then run.
class recode : public folder_test {
public:
  void SetUp() override {
    folder_test::SetUp();
    make_key(old_key, 71);
    make_key(new_key, 72);
  }

  // A store under old_key: three own keys, two public keys of others, and a
  // domain list whose MAC verifies under old_key.
  void build_store(bool legacy_pub = false) {
    // The private texts begin with two blanks and the public ones with none. The name files must
    // come back with such blanks intact, since they are compared as whole texts.
    std::string priv_names = "  ", priv_keys = "  ", pub_names, pub_keys;
    for (int i = 0; i < 3; ++i) {
      const wxString id = wxString::Format("own_%d", i), name = wxString::Format("Me %d", i);
      longnumber d;
      // The three numbers are 32, 33 and 34 bytes long, so a recoding that assumed one fixed
      // length of d would be caught.
      set_number(d, seeded_bytes(32 + std::size_t(i), 300 + std::uint64_t(i)));
      d_plain.push_back(number_hex(d));
      wxString h;
      ASSERT_TRUE(encode_stored_d(d, old_key, h));
      // The middle record takes the other form, so a single file makes the reader change forms
      // twice: appended, rewritten, appended.
      const record_form form = i == 1 ? record_form::rewritten : record_form::appended;
      priv_names += priv_name_record(form, id, name);
      priv_keys += priv_key_record(form, id, name, "p256r1", h);
      pub_names += pub_name_record(id, name);
      pub_keys += pub_key_record(id, name, "p256r1", "0a0b", "0c0d");
    }
    for (int i = 0; i < 2; ++i) {
      const wxString id = wxString::Format("other_%d", i);
      pub_names += pub_name_record(id, "Them");
      pub_keys += pub_key_record(id, "Them", "brainpoolP256r1", "1a1b", "1c1d");
    }
    // Kept before locking as the expected plain texts. The order is private names, private keys,
    // public names, public keys, and the tests index it by number.
    texts = {priv_names, priv_keys, pub_names, pub_keys};
    seeded_tap pool(500);
    put_text(path("ell_knamfile.knf"), priv_names);
    put_text(path("ell_Keyfile.kyf"), priv_keys);
    put_text(path("e_ell_knamfile.knf"), pub_names);
    put_text(path("e_ell_Keyfile.kyf"), pub_keys);
    ASSERT_TRUE(lock_file(pool, wpath("ell_knamfile.knf"), old_key, "Yeffg_7_1", false));
    ASSERT_TRUE(lock_file(pool, wpath("ell_Keyfile.kyf"), old_key, "Yeffg_7_1", false));
    ASSERT_TRUE(lock_file(pool, wpath("e_ell_knamfile.knf"), old_key, "Yeffg_7_1", false));
    // The older store kept the public keys in the same locked form as the other three files; the
    // current one uses the ciphered form with a header. Recoding has to accept both and write the
    // current one.
    if (legacy_pub)
      ASSERT_TRUE(lock_file(pool, wpath("e_ell_Keyfile.kyf"), old_key, "Yeffg_7_1", false));
    else
      ASSERT_TRUE(lock_file_cph(pool, wdir_, wpath("e_ell_Keyfile.kyf"), old_key, "W_ryo_9h", false));
    put_text(path("ellipse_list.els"), "ID: p256r1 ... END \n");
    // The MAC is computed over the list file, so the list must be written first. It is made under
    // old_key and therefore verifies at the start of a recoding, which then asks nothing about the
    // list.
    ASSERT_TRUE(write_mac_file(old_key, wpath("ellipse_list.els"), "sha4", "Gruvs_l3"));
  }

  // Replaces the plain text of one plain-form store file (under old_key).
  void rewrite_locked(const std::string& name, const std::string& text) {
    // Locking draws from a pool seeded differently from the one in build_store, and it replaces
    // the locked file that build_store left.
    seeded_tap pool(501);
    put_text(path(name), text);
    ASSERT_TRUE(lock_file(pool, wpath(name), old_key, "Yeffg_7_1", false));
  }

  bool run(fake_domains& domains) { return run_with(domains); }
  bool run_with(recode_domain_list& domains) {
    seeded_tap pool(600);
    // The login state has to hold the key that the store is under at the start. It is set again
    // before each run, so a test can run twice, as the one with a failing first attempt does.
    login.login_key.copy(old_key, false);
    store_env env{wdir_, login, pool};
    return recode_keystore(env, new_key, old_key, domains);
  }

  // The plain text of a store file under a key (the locked copy stays).
  std::string unlocked_text(store_file f, longnumber& key) {
    // The text is unlocked into a scratch file that is removed again below; left behind, it would
    // appear in later listings and snapshots.
    const wxString out = wpath("peek");
    bool ok;
    // The public key file is the one in the ciphered form and needs its own routine, which reports
    // success as 0, whereas unlock_to returns true.
    if (f == store_file::pub_keys)
      ok = decipher_headed(store_locked_path(wdir_, f), out, key.buf, int(key.used), false, true) == 0;
    else
      ok = unlock_to(store_locked_path(wdir_, f), out, key, "Yeffg_7_1", false);
    // A marker rather than an empty string, because an empty text is a valid result: the recoded
    // file of a store without private keys is empty.
    if (!ok) return "<locked>";
    const std::string t = get_text(path("peek"));
    fs::remove(path("peek"));
    return t;
  }

  login_state login;
  longnumber old_key, new_key;
  // build_store appends to this list but assigns texts anew. A test that builds the store twice
  // finds six entries here, the second three equal to the first because the seeds are fixed.
  std::vector<std::string> d_plain;
  std::vector<std::string> texts;
};

// In sorted order, for a direct comparison with listing(). The plain files are absent, so a run
// that left one behind, or any temporary file, would fail the comparison.
const std::vector<std::string> store_names = {
    "e_ell_Keyfile.kyf_cph", "e_ell_knamfile.knf_c3", "ell_Keyfile.kyf_c3",
    "ell_knamfile.knf_c3",   "ellipse_list.els",      "ellipse_list.els.mac"};

TEST_F(recode, three_own_and_two_public_keys_move_to_the_new_key) {
  build_store();
  ASSERT_EQ(listing(), store_names);
  const auto before = snapshot();
  recording_reporter rep;
  fake_domains domains;
  ASSERT_TRUE(run(domains)) << rep.all();
  EXPECT_TRUE(rep.saw("Converted 3 private keys")) << rep.all();
  EXPECT_EQ(rep.seconds_of("Converted 3 private keys"), 2);
  EXPECT_EQ(rep.messages().size(), 1u) << rep.all();
  // The MAC verified under the old key, so neither the signature nor the user is consulted and the
  // minimal list is not used.
  EXPECT_EQ(domains.signature_checks + domains.questions + domains.minimal, 0);
  EXPECT_EQ(listing(), store_names);
  const auto after = snapshot();
  // The recoding must rewrite four store files and the MAC. The domain list itself is public text
  // and stays byte for byte; only the MAC over it depends on the key.
  for (const std::string& n : store_names)
    if (n != "ellipse_list.els") {
      EXPECT_NE(after.at(n), before.at(n)) << n;
    }
  EXPECT_EQ(after.at("ellipse_list.els"), before.at("ellipse_list.els"));

  EXPECT_EQ(unlocked_text(store_file::priv_names, new_key), texts[0]);
  EXPECT_EQ(unlocked_text(store_file::pub_names, new_key), texts[2]);
  EXPECT_EQ(unlocked_text(store_file::pub_keys, new_key), texts[3]);
  // This file can't be compared with texts[1], since each d is itself encrypted under the login
  // key and its digits change. The records are parsed and each d is decoded under the new key
  // instead.
  put_text(path("keys"), unlocked_text(store_file::priv_keys, new_key));
  std::vector<priv_record> recs;
  EXPECT_EQ(read_priv_records(wpath("keys"), priv_delete_list, recs), list_end::clean);
  ASSERT_EQ(recs.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(recs[i].id, wxString::Format("own_%d", int(i)));
    // The blank in a name is stored as an underscore: "Me 0" went in and "Me_0" comes out.
    EXPECT_EQ(recs[i].name, wxString::Format("Me_%d", int(i)));
    EXPECT_EQ(recs[i].domain, wxString("p256r1"));
    longnumber d;
    ASSERT_TRUE(decode_stored_d(recs[i].d_hex, new_key, d));
    EXPECT_EQ(number_hex(d), d_plain[i]);
  }
  // rfind with start position 0 tests for a prefix. The recoded file begins straight with the
  // first record, without the two blanks that build_store put in front.
  EXPECT_TRUE(get_text(path("keys")).rfind(" id: own_0 Name: Me_0 DomainName: p256r1 d: ", 0) == 0);
  EXPECT_TRUE(check_mac_file(new_key, wpath("ellipse_list.els"), wpath("ellipse_list.els.mac"), true));
  // Checking under the old key as well shows that the MAC really depends on the key, which a check
  // that passes everything would not.
  EXPECT_FALSE(check_mac_file(old_key, wpath("ellipse_list.els"), wpath("ellipse_list.els.mac"), true));

  // The recoded store is a store like any other: it recodes back.
  fs::remove(path("keys"));
  rep.clear();
  seeded_tap pool(601);
  // run_with would set old_key here, so the way back sets up its own environment with the login
  // key that the store is now under.
  login.login_key.copy(new_key, false);
  store_env env{wdir_, login, pool};
  ASSERT_TRUE(recode_keystore(env, old_key, new_key, domains));
  EXPECT_EQ(unlocked_text(store_file::priv_names, old_key), texts[0]);
  EXPECT_EQ(listing(), store_names);
}

TEST_F(recode, a_store_of_the_older_version_is_converted) {
  // Only the public key file differs from the current form. After the run the listing holds its
  // "_cph" name, so the old locked file has been replaced and not left beside the new one.
  build_store(true);
  recording_reporter rep;
  fake_domains domains;
  ASSERT_TRUE(run(domains)) << rep.all();
  EXPECT_TRUE(rep.saw("Conversion successful :-)"));
  EXPECT_EQ(listing(), store_names);
  EXPECT_EQ(unlocked_text(store_file::pub_keys, new_key), texts[3]);
}

TEST_F(recode, an_empty_private_key_file_is_recoded_empty) {
  build_store();
  // The name file keeps its three entries; the private key file alone is blanked. Zero records
  // with a clean end count as success, so the message reports 0 keys instead of an error.
  rewrite_locked("ell_Keyfile.kyf", blank_store_text);
  recording_reporter rep;
  fake_domains domains;
  ASSERT_TRUE(run(domains));
  EXPECT_FALSE(rep.saw("could not convert any private Key")) << "an empty store has none";
  EXPECT_TRUE(rep.saw("Converted 0 private keys"));
  EXPECT_EQ(unlocked_text(store_file::priv_keys, new_key), "");
  EXPECT_EQ(listing(), store_names);
}

// Every way the recoding can fail leaves the old store byte for byte.
class recode_failure : public recode {
public:
  // Builds a store, damages it through inject and expects run to refuse. The plain function
  // pointer takes lambdas without captures, so they receive the fixture as their argument. The
  // message may be just a part of what is reported.
  void expect_refused(void (*inject)(recode_failure&), const char* message,
                      bool signature = false) {
    build_store();
    inject(*this);
    // Taken after the damage, since the promise is that the recoding changes nothing, not that it
    // repairs what was broken before.
    const auto before = snapshot();
    recording_reporter rep;
    fake_domains domains;
    domains.signature = signature;
    EXPECT_FALSE(run(domains));
    EXPECT_TRUE(rep.saw_part(message)) << rep.all();
    EXPECT_EQ(snapshot(), before);  // every old file, and nothing else
    // The minimal list may be adopted only once the store has moved; a refused recoding must leave
    // the domain list in use alone.
    EXPECT_EQ(domains.minimal, 0);
  }
  // Shortens a file by n bytes from its end. n must not exceed the file's size, because the
  // subtraction is unsigned and would wrap to a huge length.
  void cut(const std::string& name, std::size_t n) {
    bytes b = get(path(name));
    b.resize(b.size() - n);
    put(path(name), b);
  }
};

TEST_F(recode_failure, the_private_name_file_does_not_unlock) {
  expect_refused([](recode_failure& t) { t.cut("ell_knamfile.knf_c3", 3); },
                 "error unlocking ell_knamfile,knf_c3\nsecret files must all be present\n"
                 "recoding rejected");
}

TEST_F(recode_failure, the_private_key_file_does_not_unlock) {
  expect_refused([](recode_failure& t) { t.cut("ell_Keyfile.kyf_c3", 5); },
                 "error unlocking ell_Keyfile");
}

TEST_F(recode_failure, the_private_key_file_is_missing) {
  expect_refused([](recode_failure& t) { fs::remove(t.path("ell_Keyfile.kyf_c3")); },
                 "error unlocking ell_Keyfile");
}

TEST_F(recode_failure, a_malformed_record_stops_it) {
  expect_refused(
      [](recode_failure& t) {
        // Three good records come first and the one with an id of 201 characters last, so the
        // failure occurs after keys have already been read.
        t.rewrite_locked("ell_Keyfile.kyf",
                         t.texts[1] + priv_key_record(record_form::appended,
                                                      wxString(std::string(201, 'x')), "N",
                                                      "p256r1", "abcd"));
      },
      "Error in private key conversion");
}

TEST_F(recode_failure, text_after_the_last_record_stops_it) {
  // All three records are complete here. What fails is the end of the list, which must be clean
  // and not merely free of further records.
  expect_refused([](recode_failure& t) { t.rewrite_locked("ell_Keyfile.kyf", t.texts[1] + " junk"); },
                 "Error in private key conversion");
}

TEST_F(recode_failure, a_d_that_does_not_read_stops_it) {
  expect_refused(
      [](recode_failure& t) {
        // "zz" holds no hexadecimal digit. The record parses well, so the refusal comes from
        // decoding d, a later step with its own message.
        t.rewrite_locked("ell_Keyfile.kyf",
                         priv_key_record(record_form::appended, "bad", "N", "p256r1", "zz") +
                             t.texts[1]);
      },
      "error reading d in recode Keyfile");
}

TEST_F(recode_failure, the_public_name_file_does_not_unlock) {
  expect_refused([](recode_failure& t) { t.cut("e_ell_knamfile.knf_c3", 1); },
                 "error unlocking e_ell_knamfile");
}

TEST_F(recode_failure, the_public_key_file_is_missing) {
  expect_refused([](recode_failure& t) { fs::remove(t.path("e_ell_Keyfile.kyf_cph")); },
                 "error unlocking e_ell_Keyfile");
}

// A damaged public key file asks the user; No refuses.
TEST_F(recode_failure, a_damaged_public_key_file_is_refused_on_no) {
  expect_refused(
      [](recode_failure& t) {
        bytes b = t.get(t.path("e_ell_Keyfile.kyf_cph"));
        // Flips one bit near the end and keeps the length, so the damage shows in the content and
        // not in the file's size.
        b[b.size() - 20] ^= 0x40;
        t.put(t.path("e_ell_Keyfile.kyf_cph"), b);
      },
      "error unlocking e_ell_Keyfile");
}

// The signature verdict is true so that a new MAC is due: with the default verdicts the list would
// be rejected, no MAC file would be replaced, and the rename that is meant to fail would not be
// tried.
TEST_F(recode_failure, a_replacement_that_cannot_be_renamed_puts_everything_back) {
  // The MAC file's name is taken by a folder: the last rename fails after
  // the four store files were replaced.
  expect_refused(
      [](recode_failure& t) {
        fs::remove(t.path("ellipse_list.els.mac"));
        fs::create_directory(t.path("ellipse_list.els.mac"));
      },
      "error replacing the key store files", true);
}

TEST_F(recode_failure, the_pool_fails_while_locking) {
  build_store();
  const auto before = snapshot();
  recording_reporter rep;
  fake_domains domains;
  // The pool is built by hand because run makes its own, which does not fail. The seed is the same
  // as there.
  seeded_tap pool(600);
  pool.fail_after = 700;
  login.login_key.copy(old_key, false);
  store_env env{wdir_, login, pool};
  EXPECT_FALSE(recode_keystore(env, new_key, old_key, domains));
  EXPECT_EQ(snapshot(), before);
}

// A full disk, simulated by a folder that takes no new files.
TEST_F(recode_failure, a_read_only_folder_changes_nothing) {
  build_store();
  const auto before = snapshot();
  recording_reporter rep;
  fake_domains domains;
  {
    // The inner block restores the folder's permissions before the snapshot is taken and the
    // fixture is torn down.
    read_only_folder ro(dir_);
    permission_checks_on checks;
    // Proves that the folder really refuses files. For a user who bypasses permission checks, the
    // recoding could succeed and the test would say nothing.
    ASSERT_FALSE(folder_takes_files());
    EXPECT_FALSE(run(domains));
  }
  EXPECT_EQ(snapshot(), before);
  EXPECT_TRUE(rep.saw_part("recoding rejected")) << rep.all();
}

// ---- The domain list -------------------------------------------------------------------

TEST_F(recode, a_list_the_signature_vouches_for_gets_a_new_mac) {
  build_store();
  // This MAC does not verify, so the old key can't vouch for the list and the signature is
  // consulted. As it is good, the user is not asked.
  put_text(path("ellipse_list.els.mac"), "MAC: 00 \nh_algo: sha4 \nc_algo: Gruvs_l3 \n");
  recording_reporter rep;
  fake_domains domains;
  domains.signature = true;
  ASSERT_TRUE(run(domains));
  EXPECT_EQ(domains.signature_checks, 1);
  EXPECT_EQ(domains.questions, 0);
  EXPECT_TRUE(check_mac_file(new_key, wpath("ellipse_list.els"), wpath("ellipse_list.els.mac"), true));
}

TEST_F(recode, the_list_question_decides_about_the_mac) {
  // One line of the decision table: the user's answer and the check's verdict, then whether the
  // MAC is renewed and how often the minimal list and the check are used. For {1, false}, the
  // check runs once, fails, and the minimal list is used once.
  struct row {
    int answer;
    bool check;  // the thorough check's verdict
    bool renewed;
    int minimal;
    int checks;
  };
  // The check's verdict is set against the outcome where it must not matter: answer 2 renews
  // although it is false, while 0 and -1 reject although it is true.
  for (const row& r : {row{2, false, true, 0, 0}, row{1, true, true, 0, 1},
                       row{1, false, false, 1, 1}, row{0, true, false, 1, 0},
                       row{-1, true, false, 1, 0}}) {
    SCOPED_TRACE(r.answer);
    SCOPED_TRACE(r.check);
    // Each row needs a fresh folder, as the row before has moved its store to the new key. Running
    // the fixture's own steps again gives one without a separate test per row.
    TearDown();
    SetUp();
    build_store();
    const std::string bad = "MAC: 00 \nh_algo: sha4 \nc_algo: Gruvs_l3 \n";
    put_text(path("ellipse_list.els.mac"), bad);
    recording_reporter rep;
    fake_domains domains;
    domains.answer = r.answer;
    domains.check = r.check;
    ASSERT_TRUE(run(domains));
    EXPECT_EQ(domains.questions, 1);
    EXPECT_EQ(domains.checks, r.checks);
    EXPECT_EQ(domains.minimal, r.minimal);
    EXPECT_EQ(check_mac_file(new_key, wpath("ellipse_list.els"), wpath("ellipse_list.els.mac"), true),
              r.renewed);
    // A rejected list keeps its old MAC file unchanged. It is not deleted, and it doesn't verify
    // under the new key.
    if (!r.renewed) {
      EXPECT_EQ(get_text(path("ellipse_list.els.mac")), bad);
    }
    EXPECT_FALSE(rep.saw("not implemented yet"));
    EXPECT_EQ(unlocked_text(store_file::priv_names, new_key), texts[0]);
  }
}

TEST_F(recode, a_missing_list_is_only_reported) {
  build_store();
  fs::remove(path("ellipse_list.els"));
  fs::remove(path("ellipse_list.els.mac"));
  recording_reporter rep;
  fake_domains domains;
  // The list is not part of the key store proper: without it the keys still move, and the run
  // counts as successful.
  ASSERT_TRUE(run(domains));
  EXPECT_TRUE(rep.saw("Ellipse list not found."));
  EXPECT_EQ(rep.seconds_of("Ellipse list not found."), 3);
  EXPECT_EQ(unlocked_text(store_file::pub_keys, new_key), texts[3]);
}

// The program's adapter: a rejected list leaves the current and the
// stretching domain, and only once the store has moved.
TEST_F(recode, the_program_list_falls_back_to_the_minimal_list_after_success) {
  ell_domain cur, stretch, extra1, extra2;
  dom_p256r1(cur);
  dom_stretch253(stretch);
  dom_brenic768(extra1);
  dom_stretch1024(extra2);
  dom_list portfolio;
  domlist_init(portfolio);
  // The current domain stands between two others, and the stretching domain is not in the list at
  // all. The fallback must therefore drop both extras and add the missing one, which takes the
  // count from 3 to 2.
  for (ell_domain* d : {&extra1, &cur, &extra2}) domlist_add(portfolio, d, 0);
  ell_pubkey maint;
  pubky_init_trivial(maint, stretch);
  int asked = 0;
  program_domain_list domains(portfolio, cur, stretch, maint, [&] {
    ++asked;
    return dom_mac_minilist;
  });
  EXPECT_FALSE(domains.signature_ok(wpath("ellipse_list.els")));  // no ".ecsm"

  build_store();
  put_text(path("ellipse_list.els.mac"), "MAC: 00 \nh_algo: sha4 \nc_algo: Gruvs_l3 \n");
  recording_reporter rep;
  // A recoding that fails changes no list.
  fs::rename(path("e_ell_Keyfile.kyf_cph"), path("aside"));
  EXPECT_FALSE(run_with(domains));
  EXPECT_EQ(portfolio.count, 3u);
  fs::rename(path("aside"), path("e_ell_Keyfile.kyf_cph"));
  ASSERT_TRUE(run_with(domains));
  EXPECT_EQ(asked, 1);
  ASSERT_EQ(portfolio.count, 2u);
  EXPECT_EQ(portfolio.items[0]->name, cur.name);
  EXPECT_EQ(portfolio.items[1]->name, stretch.name);
  domlist_free(portfolio);
  pubky_free(maint);
}

// The widest domain the domain list reader takes has a q of 498 digits: the
// longest d it gives is 249 bytes, stored as some 500 digits (more than the
// 400 older recodings read). The recoding reads it whole and moves it.
TEST_F(recode, the_longest_d_of_the_widest_domain_moves_to_the_new_key) {
  build_store();
  longnumber d;
  // 249 bytes give 498 hexadecimal digits before encoding, which puts the stored text above 400
  // and, as checked below, within the reader's limit for d.
  set_number(d, bytes(249, 0xfe));
  wxString h;
  ASSERT_TRUE(encode_stored_d(d, old_key, h));
  EXPECT_GT(h.length(), 400u);
  EXPECT_LE(h.length(), std::size_t(store_field_limit(store_field::d)));
  // The new key is entered in both private files, as build_store does for its own keys.
  // "widest_498" need not be a known domain, since the recoding carries the name along as text.
  rewrite_locked("ell_knamfile.knf",
                 texts[0] + priv_name_record(record_form::appended, "own_long", "Me"));
  rewrite_locked("ell_Keyfile.kyf", texts[1] + priv_key_record(record_form::appended, "own_long",
                                                               "Me", "widest_498", h));
  recording_reporter rep;
  fake_domains domains;
  ASSERT_TRUE(run(domains)) << rep.all();
  EXPECT_TRUE(rep.saw("Converted 4 private keys")) << rep.all();
  put_text(path("keys"), unlocked_text(store_file::priv_keys, new_key));
  std::vector<priv_record> recs;
  EXPECT_EQ(read_priv_records(wpath("keys"), priv_recode_list, recs), list_end::clean);
  ASSERT_EQ(recs.size(), 4u);
  longnumber back;
  ASSERT_TRUE(decode_stored_d(recs[3].d_hex, new_key, back));
  EXPECT_EQ(number_hex(back), number_hex(d));
}

// A stored d longer than the readers' width is a damaged record: nothing is
// recoded, the store stays under the old key.
TEST_F(recode_failure, a_d_longer_than_the_width_stops_it) {
  build_store();
  // The text is one character over the limit and made of valid hexadecimal digits, so its length
  // is the only thing wrong with it.
  rewrite_locked("ell_Keyfile.kyf",
                 texts[1] + priv_key_record(record_form::appended, "own_long", "Me", "p256r1",
                                            wxString(std::size_t(priv_recode_list.d + 1), 'a')));
  const auto before = snapshot();
  recording_reporter rep;
  fake_domains domains;
  EXPECT_FALSE(run(domains));
  EXPECT_TRUE(rep.saw(damaged_record_text("own_long", store_field::d, priv_recode_list.d)))
      << rep.all();
  EXPECT_EQ(snapshot(), before);
}

// The program's thorough check: a list whose domains all pass gets its MAC
// under the new key; one with an unsound domain is named and rejected.
TEST_F(recode, the_program_list_checks_every_domain_thoroughly) {
  // The sound list runs first, then the spoiled one, each with a new folder, new lists and a new
  // store.
  for (const bool spoil : {false, true}) {
    SCOPED_TRACE(spoil);
    TearDown();
    SetUp();
    build_store();
    ell_domain cur, stretch, big;
    dom_p256r1(cur);
    dom_stretch253(stretch);
    dom_stretch1024(big);
    dom_list file_list;
    domlist_init(file_list);
    for (ell_domain* d : {&cur, &stretch}) domlist_add(file_list, d, 0);
    if (spoil) {
      longnumber two(8);
      two.set_int(2);
      file_list.items[1]->q.addnum(two);  // q + 2: no longer the group order
    }
    // Written after the spoiling, so the file carries the wrong q. It replaces the placeholder
    // text of build_store, which is no real domain entry; the thorough check needs domains it can
    // read.
    ASSERT_EQ(domlist_write(file_list, wpath("ellipse_list.els")), 1);
    const std::string bad = "MAC: 00 \nh_algo: sha4 \nc_algo: Gruvs_l3 \n";
    put_text(path("ellipse_list.els.mac"), bad);
    dom_list portfolio;
    domlist_init(portfolio);
    // The list in use starts with a domain that is not in the file. This tells the outcomes apart:
    // it remains alone with count 1 if the file passes, and gives way to the current and
    // stretching domains, count 2, if it fails.
    domlist_add(portfolio, &big, 0);
    ell_pubkey maint;
    pubky_init_trivial(maint, stretch);
    testsupport::test_pool tp(9);
    program_domain_list domains(portfolio, cur, stretch, maint, [] { return dom_mac_check_all; },
                                tp.pool);
    recording_reporter rep;
    ASSERT_TRUE(run_with(domains));
    EXPECT_FALSE(rep.saw("not implemented yet"));
    EXPECT_EQ(check_mac_file(new_key, wpath("ellipse_list.els"), wpath("ellipse_list.els.mac"),
                             true),
              !spoil);
    if (spoil) {
      EXPECT_EQ(get_text(path("ellipse_list.els.mac")), bad);
      EXPECT_TRUE(rep.saw("These domains failed the check:\nstretchdom_253\nStarting on the "
                          "minimal domain list."));
      ASSERT_EQ(portfolio.count, 2u);
      EXPECT_EQ(portfolio.items[1]->name, stretch.name);
    } else {
      EXPECT_EQ(portfolio.count, 1u);
    }
    domlist_free(portfolio);
    domlist_free(file_list);
    pubky_free(maint);
  }
}

}  // namespace
