// Key-store records, the stored d, the readers and the key-id checks.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "bignum/longnumber.h"
#include "login/keystore.h"
#include "login/locked_cph.h"
#include "login/locked_file.h"
#include "store_test_util.h"
#include "testsupport/assert_watch.h"

namespace {

using namespace store_test;

// Fixture for the tests that need files in the store's folder. A test writes plain text through
// `put_text`, or a locked file through `put_locked`, and then runs the readers or checks over it.
// The `ASSERT_TRUE` calls in `put_locked` leave just that helper when they fail, so the test goes
// on and its own checks fail later.
class keystore : public folder_test {
protected:
  // Writes the plain file `f` and locks it as the store does.
  void put_locked(store_file f, const std::string& text, longnumber& key) {
    const wxString p = store_path(wdir_, f);
    put_text(p.ToStdString(), text);
    seeded_tap pool(1234);
    // The public key file has its own locking routine and string, and its locked name ends in
    // `_cph`. The other store files go through `lock_file` and end in `_c3`. A test that unlocks a
    // file itself must pass the same string that locked it.
    if (f == store_file::pub_keys)
      ASSERT_TRUE(lock_file_cph(pool, wdir_, p, key, "W_ryo_9h", false));
    else
      ASSERT_TRUE(lock_file(pool, p, key, "Yeffg_7_1", false));
  }
};

// The same d through every length class: short values, odd and even
// lengths, values whose scramble may end in zero bytes.
TEST_F(keystore, a_stored_d_decodes_to_its_value) {
  longnumber key, other;
  make_key(key, 51);
  make_key(other, 52);
  for (std::uint64_t s = 0; s < 60; ++s) {
    // Lengths run from 1 to 40 bytes and then start over: s = 0 gives 1, s = 39 gives 40, s = 40
    // gives 1 again. Sixty rounds thus cover every length once and 1 to 20 twice, with other bytes
    // the second time.
    const std::size_t len = 1 + std::size_t(s % 40);
    bytes db = seeded_bytes(len, 1000 + s);
    // A nonzero last byte keeps d from being zero, which matters most at length 1, where that byte
    // is the whole value.
    if (db.back() == 0) db.back() = 1;
    longnumber d;
    set_number(d, db);
    wxString hex;
    ASSERT_TRUE(encode_stored_d(d, key, hex));
    longnumber back;
    ASSERT_TRUE(decode_stored_d(hex, key, back));
    EXPECT_EQ(number_hex(back), number_hex(d)) << s;
    // Under another key the text decodes to something else.
    longnumber wrong;
    // Decoding succeeds under the wrong key as well. The stored text carries nothing that tells
    // the keys apart, so a true result says that the text was well formed, not that the key was
    // right.
    ASSERT_TRUE(decode_stored_d(hex, other, wrong));
    EXPECT_NE(number_hex(wrong), number_hex(d)) << s;
    // Moved to the other key it decodes there.
    wxString moved;
    // The old key comes before the new one. The moved text must decode under `other` alone,
    // without `key` being needed again.
    ASSERT_TRUE(recode_stored_d(hex, key, other, moved));
    longnumber there;
    ASSERT_TRUE(decode_stored_d(moved, other, there));
    EXPECT_EQ(number_hex(there), number_hex(d)) << s;
  }
  // A scrambled value whose top byte is zero: its text keeps the leading
  // zeros, and it decodes.
  bool met = false;
  // The seeds are tried until one gives a text that starts with a zero byte. If the leading byte
  // takes all values equally often, that is about 1 in 256, so 4000 tries should meet it some 15
  // times. The seeds start at 5000, apart from the 1000 to 1059 used above.
  for (std::uint64_t s = 0; s < 4000 && !met; ++s) {
    longnumber d;
    set_number(d, seeded_bytes(32, 5000 + s));
    wxString hex;
    ASSERT_TRUE(encode_stored_d(d, key, hex));
    if (!hex.StartsWith("00")) continue;
    met = true;
    longnumber back;
    ASSERT_TRUE(decode_stored_d(hex, key, back));
    EXPECT_EQ(number_hex(back), number_hex(d));
  }
  // Without this check the loop could end with no match and the test would pass with the
  // leading-zero case untried.
  EXPECT_TRUE(met);
  longnumber d;
  recording_reporter rep;
  // Text that is not hex digits is refused with false, unlike good hex under a wrong key, which
  // decodes to another number.
  EXPECT_FALSE(decode_stored_d("zz", key, d));
}

// The three forms of a private key record read back alike, by every reader.
TEST_F(keystore, the_three_private_record_forms_read_back_the_same) {
  longnumber key;
  make_key(key, 53);
  struct keyrec {
    const char* id;
    const char* name;
    const char* domain;
    std::uint64_t seed;
  };
  // The entries differ in what the record has to carry: blanks in id and name, plain short words,
  // and two-byte UTF-8 characters. The third id is 3 characters but 5 bytes long.
  const keyrec keys[] = {{"alice key", "Alice Liddell", "brainpoolP256r1", 1},
                         {"k2", "Bob", "p256r1", 2},
                         {"\xc3\xa9t\xc3\xa9", "Z\xc3\xbcrich", "stretchdom_253", 3}};
  std::vector<wxString> d_hex;
  std::vector<std::string> d_plain;
  for (const keyrec& k : keys) {
    longnumber d;
    set_number(d, seeded_bytes(32, k.seed));
    // Two hex texts are kept for each key: `d_plain` is the number itself, `d_hex` is its
    // scrambled form as the record holds it. The finders are checked against `d_hex`, the list
    // readers by decoding back to `d_plain`.
    d_plain.push_back(number_hex(d));
    wxString h;
    ASSERT_TRUE(encode_stored_d(d, key, h));
    d_hex.push_back(h);
  }
  for (record_form form : {record_form::appended, record_form::rewritten, record_form::recoded}) {
    SCOPED_TRACE(int(form));
    // The appended form is tried in a file that begins with two blanks, the other two in a file
    // that begins with the record itself. The readers must accept both beginnings.
    std::string text = form == record_form::appended ? "  " : "";
    for (std::size_t i = 0; i < 3; ++i)
      text += priv_key_record(form, wxString::FromUTF8(keys[i].id),
                              wxString::FromUTF8(keys[i].name), keys[i].domain, d_hex[i]);
    put_text(path("keys"), text);

    for (const priv_list_widths& w : {priv_delete_list, priv_recode_list}) {
      std::vector<priv_record> recs;
      EXPECT_EQ(read_priv_records(wpath("keys"), w, recs), list_end::clean);
      ASSERT_EQ(recs.size(), 3u);
      for (std::size_t i = 0; i < 3; ++i) {
        // Ids and names come back in their token form, not as they were given to the writer:
        // "alice key" is read as "alice_key". Code that compares against a record has to pass its
        // own text through `store_token` first.
        EXPECT_EQ(recs[i].id, store_token(wxString::FromUTF8(keys[i].id)));
        EXPECT_EQ(recs[i].name, store_token(wxString::FromUTF8(keys[i].name)));
        EXPECT_EQ(recs[i].domain, wxString(keys[i].domain));
        longnumber d;
        ASSERT_TRUE(decode_stored_d(recs[i].d_hex, key, d));
        EXPECT_EQ(number_hex(d), d_plain[i]);
      }
    }
    for (const priv_find_widths& w : {priv_chooser_find, priv_default_find, priv_decipher_find}) {
      for (std::size_t i = 0; i < 3; ++i) {
        priv_record r;
        // The finder gets the token form because that is what the file holds.
        ASSERT_EQ(find_priv_record(wpath("keys"), store_token(wxString::FromUTF8(keys[i].id)), w, r),
                  find_result::found);
        EXPECT_EQ(r.name, store_token(wxString::FromUTF8(keys[i].name)));
        EXPECT_EQ(r.domain, wxString(keys[i].domain));
        EXPECT_EQ(r.d_hex, d_hex[i]);
      }
      priv_record r;
      // An id that no record has gives `not_found` after the whole file was read, which is kept
      // apart from a file that cannot be opened.
      EXPECT_EQ(find_priv_record(wpath("keys"), "k3", w, r), find_result::not_found);
    }
  }
  // A space and a tab each become one underscore, so a value with blanks stays a single word in
  // the record and the length in characters does not change.
  EXPECT_EQ(store_token("a b\tc"), wxString("a_b_c"));
}

// Covers the public records: a plain round trip, then a finder among stray characters, a record
// cut short, a missing file, and the ways a list read can end early. The finder and the list
// reader treat stray text differently, which the cases below show side by side.
TEST_F(keystore, public_records_and_the_finders_step_over_what_they_must) {
  std::string text = pub_key_record("k1", "Al Bo", "p256r1", "0a", "0b") +
                     pub_key_record("k2", "Cy", "brainpoolP256r1", "1a", "1b");
  put_text(path("pub"), text);
  std::vector<pub_record> recs;
  EXPECT_EQ(read_pub_records(wpath("pub"), pub_editor_list, recs), list_end::clean);
  ASSERT_EQ(recs.size(), 2u);
  // `pub_key_record` was given "Al Bo", so the writer makes the token itself and its callers pass
  // the text as it is.
  EXPECT_EQ(recs[0].name, wxString("Al_Bo"));
  EXPECT_EQ(recs[1].x_hex, wxString("1a"));
  EXPECT_EQ(recs[1].y_hex, wxString("1b"));
  pub_record r;
  EXPECT_EQ(find_pub_record(wpath("pub"), "k2", pub_chooser_find, r), find_result::found);
  EXPECT_EQ(r.domain, wxString("brainpoolP256r1"));

  // Stray characters between records are skipped one by one.
  put_text(path("pub"), "##" + pub_key_record("k1", "A", "p256r1", "0a", "0b") + " xx " +
                            pub_key_record("k2", "B", "p256r1", "2a", "2b"));
  // The finder has to get over "##" before the first record and " xx " before the second one to
  // reach k2.
  EXPECT_EQ(find_pub_record(wpath("pub"), "k2", pub_default_find, r), find_result::found);
  EXPECT_EQ(r.x_hex, wxString("2a"));

  // The found record lost its point: a read error of that field.
  put_text(path("pub"), "id: k1  Name: A DomName: p256r1\nAx: 0a \n");
  // The id matches and Ax is present, but the file ends before the other coordinate. The result is
  // `field_missing` and not `not_found`, so a caller can tell a broken record from an absent one.
  EXPECT_EQ(find_pub_record(wpath("pub"), "k1", pub_default_find, r), find_result::field_missing);
  EXPECT_EQ(find_pub_record(wpath("none"), "k1", pub_default_find, r), find_result::no_file);

  // A token longer than the reader's width is a damaged record: the list
  // ends there, nothing of it taken.
  const std::string long_x(801, 'a');
  put_text(path("pub"), pub_key_record("k1", "A", "p256r1", long_x, "0b"));
  // Emptied so that the count checked below can come from this read alone.
  recs.clear();
  EXPECT_EQ(read_pub_records(wpath("pub"), pub_editor_list, recs), list_end::damaged);
  EXPECT_TRUE(recs.empty());
  put_text(path("pub"), pub_key_record("k1", "A", "p256r1", "0a", "0b") + "tail");
  recs.clear();
  // Where a finder skips stray text, the list reader reports it as `stray`. The record before
  // "tail" is still handed over, so a caller must look at the result and not just at the number of
  // records.
  EXPECT_EQ(read_pub_records(wpath("pub"), pub_editor_list, recs), list_end::stray);
  EXPECT_EQ(recs.size(), 1u);
}

// A row needs both an id and a name. The third record has an id and then nothing, so it is dropped
// without making the call fail.
TEST_F(keystore, name_listers_take_a_row_while_both_fields_read) {
  put_text(path("names"), priv_name_record(record_form::appended, "a", "A") +
                              priv_name_record(record_form::rewritten, "b", "B") +
                              "id: c  Name: ");
  std::vector<name_entry> rows;
  ASSERT_TRUE(list_name_records(wpath("names"), priv_chooser_list_width, rows));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1].id, wxString("b"));
  put_text(path("names"), blank_store_text);
  rows.clear();
  // A blank store is a valid, empty list: the call returns true with no rows. False is kept for a
  // file that is not there, as in the last check.
  ASSERT_TRUE(list_name_records(wpath("names"), pub_chooser_list_width, rows));
  EXPECT_TRUE(rows.empty());
  EXPECT_FALSE(list_name_records(wpath("none"), 400, rows));
}

// Fields that are not UTF-8 reading back to their own bytes: a record
// rewritten from them would lose them, so the list readers stop there (as
// in a damaged record), a finder reports the field as unreadable, and the
// name lister leaves that row out.
TEST_F(keystore, fields_that_are_not_text_are_never_taken) {
  // The writers take texts: the bytes go in for a stand-in afterwards.
  const auto with = [](std::string text, const std::string& bytes) {
    // The 7 is the length of the placeholder, and the bytes put in its place may be of another
    // length. A text without the placeholder comes back unchanged.
    const std::size_t at = text.find("STANDIN");
    if (at != std::string::npos) text.replace(at, 7, bytes);
    return text;
  };
  testsupport::assert_watch w;
  // In the first string the lead byte F4 allows a second byte of at most 8F, so 9B puts it beyond
  // Unicode's range. In the second, E5 announces a three-byte character but a plain letter
  // follows. The literal is split because "a" is a hex digit and would otherwise be taken into the
  // escape.
  for (const std::string bad : {"\xf4\x9b\x9a\x99", "x\xe5" "a"}) {
    SCOPED_TRACE(bad);
    put_text(path("pub"), pub_key_record("k1", "A", "p256r1", "0a", "0b") +
                              with(pub_key_record("k2", "STANDIN", "p256r1", "1a", "1b"), bad) +
                              pub_key_record("k3", "C", "p256r1", "2a", "2b"));
    std::vector<pub_record> recs;
    // The list read stops at k2 and gives back k1 alone. The sound k3 behind it is not taken
    // either, and `partial` tells the caller that the list must not be used to rewrite the file.
    EXPECT_EQ(read_pub_records(wpath("pub"), pub_editor_list, recs), list_end::partial);
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(recs[0].id, wxString("k1"));
    pub_record r;
    EXPECT_EQ(find_pub_record(wpath("pub"), "k2", pub_default_find, r), find_result::field_missing);
    // A finder that wants k3 is not held up by the unreadable name in k2, since it has no need to
    // hand that field over.
    EXPECT_EQ(find_pub_record(wpath("pub"), "k3", pub_default_find, r), find_result::found);

    // Here the bad bytes sit in the domain field, so the check is not limited to ids and names.
    // The record is written out by hand, with the bytes already in place.
    put_text(path("priv"), "id: k1  Name: A DomainName: p256r1 d: 0a \n"
                           "id: k2  Name: B DomainName: " + bad + " d: 0b \n");
    std::vector<priv_record> privs;
    EXPECT_EQ(read_priv_records(wpath("priv"), priv_recode_list, privs), list_end::partial);
    EXPECT_EQ(privs.size(), 1u);

    put_text(path("names"), priv_name_record(record_form::appended, "a", "A") +
                                with(priv_name_record(record_form::appended, "STANDIN", "B"), bad) +
                                priv_name_record(record_form::appended, "c", "C"));
    std::vector<name_entry> rows;
    ASSERT_TRUE(list_name_records(wpath("names"), priv_chooser_list_width, rows));
    // Unlike the list readers of the key files, the name lister goes on after the bad row: a and c
    // are listed and the one between them is missing.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].id, wxString("a"));
    EXPECT_EQ(rows[1].id, wxString("c"));
  }
  EXPECT_EQ(w.count(), 0);
}

// check_key_id over a locked store: the result table, and every file locked
// again afterwards.
TEST_F(keystore, check_key_id_gives_the_table_of_results) {
  longnumber key;
  make_key(key, 54);
  put_locked(store_file::priv_names,
             "  " + priv_name_record(record_form::appended, "own", "Me") +
                 priv_name_record(record_form::appended, "only_priv", "Me"),
             key);
  // The last record has an id but no name. It is there to show that the id check counts such a
  // record, although the name listers drop it.
  put_locked(store_file::pub_names,
             pub_name_record("own", "Me") + pub_name_record("theirs", "You") +
                 "id: lastone  Name: ",
             key);
  const auto locked = snapshot();
  seeded_tap pool(3);
  login_state login;
  // The checks unlock the files with the login key, so it must be the key that `put_locked` used.
  login.login_key.copy(key, false);
  store_env env{wdir_, login, pool};
  recording_reporter rep;
  struct row {
    const char* id;
    int result;
  };
  // The result adds 1 for an id found among the private names and 2 for one found among the public
  // names, so "own" gives 1 + 2 = 3. "ow" and "own2" give 0 because whole ids are compared, not
  // beginnings. "lastone" gives 2 without having a name.
  for (const row& r : {row{"nobody", 0}, row{"only_priv", 1}, row{"theirs", 2}, row{"own", 3},
                       row{"lastone", 2}, row{"ow", 0}, row{"own2", 0}}) {
    wxString id(r.id);
    EXPECT_EQ(check_key_id(env, id, false), r.result) << r.id;
    // Checked after each call: the folder holds the two locked files and no plain copy, whatever
    // the result was.
    EXPECT_EQ(listing(), (std::vector<std::string>{"e_ell_knamfile.knf_c3", "ell_knamfile.knf_c3"}));
  }
  EXPECT_TRUE(rep.messages().empty()) << rep.all();
  wxString own("own");
  // With true as the last argument the same result also brings messages, one for each file that
  // has the id. With false, as above, nothing is reported.
  EXPECT_EQ(check_key_id(env, own, true), 3);
  EXPECT_TRUE(rep.saw("own\nname already in use for private key id!"));
  EXPECT_TRUE(rep.saw("own\nname already in use for public key id!\navoid conflict and try other name!"));
  wxString theirs("theirs"), mine("only_priv");
  // These two answer whether an id is still free in one of the files. "theirs" is taken among the
  // public names but free among the private ones, and "only_priv" is the other way round.
  EXPECT_FALSE(check_pub_key_id(env, theirs, false));
  EXPECT_TRUE(check_pub_key_id(env, mine, false));
  EXPECT_FALSE(check_priv_key_id(env, mine, false));
  EXPECT_TRUE(check_priv_key_id(env, theirs, false));

  // Ids are cut to 400 characters in the caller's text.
  wxString id400(std::string(400, 'i')), id401(std::string(401, 'i'));
  rep.clear();
  EXPECT_EQ(check_key_id(env, id400, false), 0);
  EXPECT_EQ(id400.length(), 400u);
  EXPECT_TRUE(rep.messages().empty());
  // The call shortens the string it was given, so the caller goes on with the shortened id. The
  // message appears even though the last argument is false, since the caller's text has been
  // changed.
  EXPECT_EQ(check_key_id(env, id401, false), 0);
  EXPECT_EQ(id401.length(), 400u);
  EXPECT_TRUE(rep.saw("Alert! suggested Key-ID excessively long\n truncating!"));

  // Nothing was re-enciphered wrongly: the files still unlock to their text.
  ASSERT_TRUE(unlock_file(store_path(wdir_, store_file::pub_names), key, "Yeffg_7_1", false, true));
  EXPECT_NE(get_text(store_path(wdir_, store_file::pub_names).ToStdString()).find("theirs"),
            std::string::npos);
  (void)locked;
}

// Covers the cases where one name file cannot give an answer. A blank file counts as holding no
// ids, while a file that is missing or does not unlock gives -1, which a caller must not take for
// a free id.
TEST_F(keystore, check_key_id_with_blank_or_missing_name_files) {
  longnumber key;
  make_key(key, 55);
  put_locked(store_file::priv_names, priv_name_record(record_form::appended, "k", "K"), key);
  put_locked(store_file::pub_names, blank_store_text, key);
  seeded_tap pool(4);
  login_state login;
  login.login_key.copy(key, false);
  store_env env{wdir_, login, pool};
  recording_reporter rep;
  wxString k("k");
  EXPECT_EQ(check_key_id(env, k, false), 1);  // not 3: the public file is blank

  // A missing public name file: -1, and the private file locked again.
  fs::remove(path("e_ell_knamfile.knf_c3"));
  EXPECT_EQ(check_key_id(env, k, false), -1);
  EXPECT_TRUE(rep.saw("Could not find public key name file\naborting!"));
  // The private file was there and could be checked, the public one failed. Just the locked
  // private file remains, so the early way out leaves no plain copy behind.
  EXPECT_EQ(listing(), std::vector<std::string>{"ell_knamfile.knf_c3"});

  // A name file that does not unlock under the key: -1 and its locked copy
  // is left as it was (nothing stale is enciphered over it).
  longnumber wrong;
  make_key(wrong, 56);
  // A leftover plain file stands where the unlocked copy would go. If the failed unlock were
  // ignored, this text would be read as the name list and then locked over the real one.
  put_text(path("ell_knamfile.knf"), "stale plain text");
  const bytes before = get(path("ell_knamfile.knf_c3"));
  bytes cut = before;
  // The locked file loses its last 5 bytes, which is enough for the unlock to fail although the
  // login key is the right one.
  cut.resize(cut.size() - 5);
  put(path("ell_knamfile.knf_c3"), cut);
  rep.clear();
  EXPECT_EQ(check_key_id(env, k, false), -1);
  EXPECT_TRUE(rep.saw("Could not find private key name file\naborting!"));
  EXPECT_EQ(get(path("ell_knamfile.knf_c3")), cut);
  // The leftover file is not removed or overwritten either: after a failed unlock both files are
  // as they were.
  EXPECT_EQ(get_text(path("ell_knamfile.knf")), "stale plain text");
}

// A `store_access` unlocks its file when it is made and locks it again at the latest when it goes
// out of scope. The inner blocks are there to end its life before the folder is looked at.
TEST_F(keystore, store_access_relocks_on_every_way_out) {
  longnumber key;
  make_key(key, 57);
  put_locked(store_file::pub_keys, pub_key_record("a", "A", "p256r1", "01", "02"), key);
  put_locked(store_file::priv_keys, "  ", key);
  seeded_tap pool(5);
  login_state login;
  login.login_key.copy(key, false);
  store_env env{wdir_, login, pool};
  {
    store_access a(env, store_file::pub_keys, store_access::mode::read_only);
    ASSERT_TRUE(a.unlocked());
    pub_record r;
    EXPECT_EQ(find_pub_record(a.path(), "a", pub_chooser_find, r), find_result::found);
  }
  // No call to `relock` was made in the block above, so the locking seen here was done by the
  // destructor.
  EXPECT_EQ(listing(), (std::vector<std::string>{"e_ell_Keyfile.kyf_cph", "ell_Keyfile.kyf_c3"}));
  {
    store_access a(env, store_file::priv_keys, store_access::mode::rewrite);
    ASSERT_TRUE(a.unlocked());
    // In rewrite mode the locked copy is gone while the file is open. What stands at `path()` is
    // then what gets locked again, so the new content must be complete before the object ends.
    EXPECT_FALSE(exists(path("ell_Keyfile.kyf_c3")));
    put_text(a.path().ToStdString(), "  " + priv_key_record(record_form::appended, "n", "N",
                                                             "p256r1", "abcd"));
    // An explicit `relock` lets the caller learn whether locking worked, which a destructor cannot
    // report. The destructor still runs afterwards, and the listing below shows that it does no
    // harm to the file already locked.
    EXPECT_TRUE(a.relock());
  }
  EXPECT_EQ(listing(), (std::vector<std::string>{"e_ell_Keyfile.kyf_cph", "ell_Keyfile.kyf_c3"}));
  ASSERT_TRUE(unlock_file(store_path(wdir_, store_file::priv_keys), key, "Yeffg_7_1", false, true));
  std::vector<priv_record> recs;
  EXPECT_EQ(read_priv_records(store_path(wdir_, store_file::priv_keys), priv_delete_list, recs),
            list_end::clean);
  ASSERT_EQ(recs.size(), 1u);
  EXPECT_EQ(recs[0].d_hex, wxString("abcd"));
}

// Every reader of the store's width table, each field it reads: a token of
// its width is read whole, one byte more is a damaged record (reported,
// nothing of it taken), and at the store's limit every reader reads every
// field whole.
TEST_F(keystore, every_reader_reads_its_width_whole_and_one_byte_more_as_damage) {
  // `other` stands for any outcome that is neither clean nor properly reported, such as a cut
  // value or a damaged record without a message. No case expects it, so it always fails the check.
  enum class got { whole, damaged, other };
  // The record of interest has the field under test at `v`; a second,
  // plain record follows.
  struct files {
    std::string names, priv, pub;
  };
  // Builds all three files with `v` in field `f` of the first record and short plain values
  // elsewhere. A field that a file does not have leaves that file plain.
  const auto make = [](store_field f, const std::string& v) {
    const auto pick = [&](store_field g, const char* plain) {
      return wxString::FromUTF8(g == f ? v : std::string(plain));
    };
    const wxString id = pick(store_field::id, "k1");
    files out;
    out.names = priv_name_record(record_form::appended, id, pick(store_field::holder, "A")) +
                priv_name_record(record_form::appended, "k2", "B");
    out.priv = priv_key_record(record_form::appended, id, pick(store_field::holder, "A"),
                               pick(store_field::domain, "p256r1"), pick(store_field::d, "0a")) +
               priv_key_record(record_form::appended, "k2", "B", "p256r1", "0b");
    out.pub = pub_key_record(id, pick(store_field::holder, "A"), pick(store_field::domain, "p256r1"),
                             pick(store_field::x, "01"), pick(store_field::y, "02")) +
              pub_key_record("k2", "B", "p256r1", "03", "04");
    return out;
  };
  recording_reporter rep;
  // Looks through everything reported since the last `clear`, so the reporter must be cleared
  // before each run or an older message would count.
  const auto damage_seen = [&] { return rep.all().find("damaged key record") != std::string::npos; };
  const auto field_of_priv = [](const priv_record& r, store_field f) {
    // Any field not named here falls through to `d_hex`, and in the public version below to
    // `y_hex`. Callers must therefore pass just the fields that the record type has, which the
    // width check in the main loop sees to.
    return f == store_field::id ? r.id : f == store_field::holder ? r.name
           : f == store_field::domain                            ? r.domain
                                                                 : r.d_hex;
  };
  const auto field_of_pub = [](const pub_record& r, store_field f) {
    return f == store_field::id       ? r.id
           : f == store_field::holder ? r.name
           : f == store_field::domain ? r.domain
           : f == store_field::x      ? r.x_hex
                                      : r.y_hex;
  };
  using reader_fn = std::function<got(const files&, store_field, const std::string&)>;
  const auto lister = [&](int width) -> reader_fn {
    // The width is captured by value because the returned function outlives this call. The rest is
    // captured by reference and lives until the test ends. The finder makers below copy their
    // widths and flag for the same reason.
    return [&, width](const files& t, store_field f, const std::string& v) {
      put_text(path("names"), t.names);
      std::vector<name_entry> rows;
      EXPECT_TRUE(list_name_records(wpath("names"), width, rows));
      // The length is taken in UTF-8 bytes, as the widths are, and compared with what was written,
      // so a value cut at the width does not pass as whole. The second row must be there too,
      // which shows that the reader stayed in step after the long field.
      if (rows.size() == 2u && (f == store_field::id ? rows[0].id : rows[0].name).utf8_str().length() == v.size())
        return got::whole;
      return rows.empty() && damage_seen() ? got::damaged : got::other;
    };
  };
  const auto priv_finder = [&](const priv_find_widths& w, bool passed) -> reader_fn {
    return [&, w, passed](const files& t, store_field f, const std::string& v) {
      put_text(path("priv"), t.priv);
      priv_record r;
      // With `passed` set, k2 is wanted and the long field lies in a record that the finder must
      // step over. Otherwise the first record itself is wanted, and its id is `v` when the id is
      // the field under test.
      const wxString wanted = passed ? wxString("k2")
                              : f == store_field::id ? wxString::FromUTF8(v) : wxString("k1");
      const find_result res = find_priv_record(wpath("priv"), wanted, w, r);
      if (res == find_result::found)
        return passed || field_of_priv(r, f).utf8_str().length() == v.size() ? got::whole
                                                                            : got::other;
      return res == find_result::damaged && damage_seen() ? got::damaged : got::other;
    };
  };
  const auto pub_finder = [&](const pub_find_widths& w, bool passed) -> reader_fn {
    return [&, w, passed](const files& t, store_field f, const std::string& v) {
      put_text(path("pub"), t.pub);
      pub_record r;
      const wxString wanted = passed ? wxString("k2")
                              : f == store_field::id ? wxString::FromUTF8(v) : wxString("k1");
      const find_result res = find_pub_record(wpath("pub"), wanted, w, r);
      if (res == find_result::found)
        return passed || field_of_pub(r, f).utf8_str().length() == v.size() ? got::whole
                                                                           : got::other;
      return res == find_result::damaged && damage_seen() ? got::damaged : got::other;
    };
  };
  longnumber key;
  make_key(key, 58);
  seeded_tap pool(6);
  login_state login;
  login.login_key.copy(key, false);
  store_env env{wdir_, login, pool};
  std::map<std::string, reader_fn> readers = {
      {"key-id checks",
       [&](const files& t, store_field f, const std::string& v) {
         // The ids are put among the private names and the public file is blank, so a good read
         // gives exactly 1. A damaged record makes the check give up with -1 rather than report
         // the id as free.
         put_locked(store_file::priv_names, t.names, key);
         put_locked(store_file::pub_names, "  ", key);
         // The id itself, or the record after the long holder, is found.
         wxString id = f == store_field::id ? wxString::FromUTF8(v) : wxString("k2");
         const int r = check_key_id(env, id, false);
         if (r == 1) return got::whole;
         return r == -1 && damage_seen() ? got::damaged : got::other;
       }},
      {"private-key chooser, list", lister(priv_chooser_list_width)},
      {"private-key manager, list", lister(priv_manager_list_width)},
      {"public-key chooser, list", lister(pub_chooser_list_width)},
      {"public-key list editor, list", lister(pub_editor_list_width)},
      {"private-key chooser, load", priv_finder(priv_chooser_find, false)},
      {"private-key chooser, records passed", priv_finder(priv_chooser_find, true)},
      {"default private-key loader", priv_finder(priv_default_find, false)},
      {"default private-key loader, records passed", priv_finder(priv_default_find, true)},
      {"deciphering dialog's loader", priv_finder(priv_decipher_find, false)},
      {"recoding",
       [&](const files& t, store_field f, const std::string& v) {
         put_text(path("priv"), t.priv);
         std::vector<priv_record> recs;
         const list_end e = read_priv_records(wpath("priv"), priv_recode_list, recs);
         if (e == list_end::clean && recs.size() == 2u &&
             field_of_priv(recs[0], f).utf8_str().length() == v.size())
           return got::whole;
         return e == list_end::damaged && recs.empty() && damage_seen() ? got::damaged : got::other;
       }},
      {"default public-key loader", pub_finder(pub_default_find, false)},
      {"default public-key loader, records passed", pub_finder(pub_default_find, true)},
      {"public-key chooser, load", pub_finder(pub_chooser_find, false)},
      {"public-key chooser, records passed", pub_finder(pub_chooser_find, true)},
      {"public-key list editor, whole list",
       [&](const files& t, store_field f, const std::string& v) {
         put_text(path("pub"), t.pub);
         std::vector<pub_record> recs;
         const list_end e = read_pub_records(wpath("pub"), pub_editor_list, recs);
         if (e == list_end::clean && recs.size() == 2u &&
             field_of_pub(recs[0], f).utf8_str().length() == v.size())
           return got::whole;
         return e == list_end::damaged && recs.empty() && damage_seen() ? got::damaged : got::other;
       }},
  };
  const store_field all[] = {store_field::id, store_field::holder, store_field::domain,
                             store_field::x,  store_field::y,      store_field::d};
  int tested = 0;
  for (const store_reader_widths& reader : store_readers) {
    const auto it = readers.find(reader.reader);
    // The deciphering dialog's look-up lives above this layer (its own test).
    if (it == readers.end()) continue;
    for (store_field f : all) {
      const int width = field_width(reader.w, f);
      // A width of 0 marks a field that this reader does not read.
      if (width == 0) continue;
      // Three lengths for each field: the width itself, one byte more, and the store's limit. The
      // last one is read whole only if the limit is no greater than the reader's width, so raising
      // a limit without widening every reader fails here.
      for (const auto& c : {std::make_pair(width, got::whole), std::make_pair(width + 1, got::damaged),
                            std::make_pair(store_field_limit(f), got::whole)}) {
        SCOPED_TRACE(std::string(reader.reader) + ": " + store_field_name(f) + " of " +
                     std::to_string(c.first));
        // Hex digits fit every field.
        const std::string v(std::size_t(c.first), 'a');
        rep.clear();
        // Compared as numbers so that a failure prints 0 for whole, 1 for damaged and 2 for other.
        EXPECT_EQ(int(it->second(make(f, v), f, v)), int(c.second)) << rep.all();
        ++tested;
      }
    }
  }
  // Three lengths for each pair of reader and field, so at least 40 pairs, or 120 runs, must have
  // taken place.
  EXPECT_GE(tested, 3 * 40);
}

// The writers' check: every field at its limit fits, one byte over is
// refused with the message naming the field and its limit; ids and holders
// count as store_token writes them, in UTF-8 bytes.
TEST_F(keystore, store_values_fit_up_to_each_fields_limit) {
  recording_reporter rep;
  const store_field all[] = {store_field::id, store_field::holder, store_field::domain,
                             store_field::x,  store_field::y,      store_field::d};
  for (store_field f : all) {
    const int limit = store_field_limit(f);
    SCOPED_TRACE(store_field_name(f));
    rep.clear();
    EXPECT_TRUE(store_values_fit({{f, wxString(std::size_t(limit), 'a')}}));
    EXPECT_TRUE(rep.messages().empty()) << rep.all();
    // A good id stands before the long value, so the check has to go through the whole list: one
    // field that does not fit refuses all of them.
    EXPECT_FALSE(store_values_fit({{store_field::id, "ok"}, {f, wxString(std::size_t(limit) + 1, 'a')}}));
    EXPECT_TRUE(rep.saw(wxString::Format(
        "%s too long for the key store: at most %d bytes\nnothing stored!", store_field_name(f),
        limit)))
        << rep.all();
  }
  // Two-byte characters: 100 fit an id, 101 do not.
  const wxString ae = wxString::FromUTF8("\xc3\xa4");
  wxString hundred;
  for (int i = 0; i < 100; ++i) hundred += ae;
  // 100 characters of 2 bytes make 200 bytes and fit, one more makes 202 and does not. A count of
  // characters would have put 101 far below the limit.
  EXPECT_TRUE(store_values_fit({{store_field::id, hundred}}));
  EXPECT_FALSE(store_values_fit({{store_field::id, hundred + ae}}));
  // The blank is counted as the underscore that replaces it, so "a b" takes 3 bytes.
  EXPECT_EQ(store_field_bytes(store_field::holder, "a b"), 3u);
}

}  // namespace
