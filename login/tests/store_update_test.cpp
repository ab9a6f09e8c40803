// The store update (several store files changed whole or not at all), the
// id checks' read-only access, and what the record finders say about a
// record they found but could not read.
#include <atomic>
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "bignum/longnumber.h"
#include "login/keystore.h"
#include "login/locked_cph.h"
#include "login/locked_file.h"
#include "login/store_update.h"
#include "store_test_util.h"

namespace {

using namespace store_test;

class store_update_test : public folder_test {
protected:
  void SetUp() override {
    folder_test::SetUp();
    make_key(login.login_key, 91);
  }
  void put_locked(store_file f, const std::string& text) {
    const wxString p = store_path(wdir_, f);
    put_text(p.ToStdString(), text);
    seeded_tap tap(77);
    if (f == store_file::pub_keys)
      ASSERT_TRUE(lock_file_cph(tap, wdir_, p, login.login_key, "W_ryo_9h", false));
    else
      ASSERT_TRUE(lock_file(tap, p, login.login_key, "Yeffg_7_1", false));
  }
  std::string plain_of(store_file f) {
    store_access a(env, f, store_access::mode::read_only);
    EXPECT_TRUE(a.unlocked());
    return get_text(a.path().ToStdString());
  }
  void put_pair() {
    put_locked(store_file::pub_names, pub_name_record("a", "A"));
    put_locked(store_file::pub_keys, pub_key_record("a", "A", "p256r1", "01", "02"));
  }
  std::vector<std::string> pair_listing() const {
    return {"e_ell_Keyfile.kyf_cph", "e_ell_knamfile.knf_c3"};
  }

  recording_reporter rep;
  login_state login;
  seeded_tap pool{5};
  store_env env{wdir_, login, pool};
};

TEST_F(store_update_test, both_files_gain_their_record_and_are_locked_again) {
  put_pair();
  store_update u(env);
  ASSERT_TRUE(u.open(store_file::pub_names));
  ASSERT_TRUE(u.open(store_file::pub_keys));
  ASSERT_TRUE(u.append(store_file::pub_names, pub_name_record("b", "B")));
  ASSERT_TRUE(u.append(store_file::pub_keys, pub_key_record("b", "B", "p256r1", "03", "04")));
  ASSERT_TRUE(u.commit()) << rep.all();
  EXPECT_EQ(listing(), pair_listing());
  EXPECT_EQ(plain_of(store_file::pub_names), pub_name_record("a", "A") + pub_name_record("b", "B"));
  EXPECT_EQ(plain_of(store_file::pub_keys), pub_key_record("a", "A", "p256r1", "01", "02") +
                                                pub_key_record("b", "B", "p256r1", "03", "04"));
  store_update r(env);
  ASSERT_TRUE(r.open(store_file::pub_names));
  ASSERT_TRUE(r.replace(store_file::pub_names, "  "));
  ASSERT_TRUE(r.commit());
  EXPECT_EQ(plain_of(store_file::pub_names), "  ");
}

// Each forced failure leaves both locked forms byte for byte and no plain or
// work file, and says so.
enum class fault { tampered_mac, read_only_folder, second_rename };

class store_update_faults : public store_update_test,
                            public ::testing::WithParamInterface<fault> {};

// The second rename of the commit fails as a full or failing disk would.
// Atomic: the changed files are locked side by side, and their staged
// outputs' renames count too.
std::atomic<int> renames_seen{0};
int fail_second_rename(store_io::step_kind kind, const std::string&) {
  if (kind != store_io::step_kind::rename) return 0;
  return ++renames_seen == 2 ? EIO : 0;
}

TEST_P(store_update_faults, leave_the_pair_as_it_was) {
  put_pair();
  if (GetParam() == fault::tampered_mac) {
    bytes b = get(path("e_ell_Keyfile.kyf_cph"));
    b.back() ^= 1;
    put(path("e_ell_Keyfile.kyf_cph"), b);
  }
  const auto before = snapshot();
  {
    std::unique_ptr<read_only_folder> ro;
    permission_checks_on checks;
    if (GetParam() == fault::read_only_folder) ro = std::make_unique<read_only_folder>(dir_);
    renames_seen = 0;
    if (GetParam() == fault::second_rename) store_io::set_step_hook(fail_second_rename);
    store_update u(env);
    bool ok = u.open(store_file::pub_names) && u.open(store_file::pub_keys) &&
              u.append(store_file::pub_names, pub_name_record("b", "B")) &&
              u.append(store_file::pub_keys, pub_key_record("b", "B", "p256r1", "03", "04")) &&
              u.commit();
    store_io::set_step_hook(nullptr);
    EXPECT_FALSE(ok);
  }
  EXPECT_FALSE(rep.messages().empty());
  EXPECT_EQ(snapshot(), before) << rep.all();
}

INSTANTIATE_TEST_SUITE_P(all, store_update_faults,
                         ::testing::Values(fault::tampered_mac, fault::read_only_folder,
                                           fault::second_rename));

TEST_F(store_update_test, the_id_checks_keep_the_locked_name_files_as_they_are) {
  put_locked(store_file::pub_names, pub_name_record("a", "A"));
  put_locked(store_file::priv_names, "  ");
  const auto before = snapshot();
  wxString used = "a", free_id = "z";
  EXPECT_FALSE(check_pub_key_id(env, used, false));
  EXPECT_TRUE(check_pub_key_id(env, free_id, false));
  EXPECT_EQ(check_key_id(env, used, false), 2);
  EXPECT_EQ(snapshot(), before);
}

// The id check through an update deciphers the name files once: the change
// that follows writes to the very copies it read (a locked file changed on
// disk meanwhile is not read again), and a commit of other files leaves a
// copy only read out and open.
TEST_F(store_update_test, the_id_check_through_an_update_shares_its_name_copies) {
  put_locked(store_file::priv_names, "  ");
  put_locked(store_file::priv_keys, "  ");
  put_locked(store_file::pub_names, pub_name_record("a", "A"));
  put_locked(store_file::pub_keys, pub_key_record("a", "A", "p256r1", "01", "02"));
  store_update u(env);
  wxString used = "a", free_id = "z";
  EXPECT_EQ(check_key_id(u, used, false), 2);
  EXPECT_EQ(check_key_id(u, free_id, false), 0);
  const bytes pub_names_before = get(path("e_ell_knamfile.knf_c3"));
  ASSERT_TRUE(u.open(store_file::priv_keys));
  ASSERT_TRUE(u.append(store_file::priv_names, priv_name_record(record_form::appended, "z", "Z")));
  ASSERT_TRUE(u.append(store_file::priv_keys,
                       priv_key_record(record_form::appended, "z", "Z", "p256r1", "0a")));
  ASSERT_TRUE(u.commit()) << rep.all();
  EXPECT_EQ(get(path("e_ell_knamfile.knf_c3")), pub_names_before);
  EXPECT_EQ(plain_of(store_file::priv_names),
            "  " + priv_name_record(record_form::appended, "z", "Z"));
  EXPECT_FALSE(u.path(store_file::pub_names).empty());
  // The name file changed behind the update's back: its copy holds the text read.
  put_locked(store_file::pub_names, pub_name_record("other", "O"));
  ASSERT_TRUE(u.open(store_file::pub_names));
  ASSERT_TRUE(u.open(store_file::pub_keys));
  ASSERT_TRUE(u.append(store_file::pub_names, pub_name_record("z", "Z")));
  ASSERT_TRUE(u.append(store_file::pub_keys, pub_key_record("z", "Z", "p256r1", "03", "04")));
  ASSERT_TRUE(u.commit()) << rep.all();
  EXPECT_EQ(plain_of(store_file::pub_names),
            pub_name_record("a", "A") + pub_name_record("z", "Z"));
  EXPECT_EQ(listing(), (std::vector<std::string>{"e_ell_Keyfile.kyf_cph", "e_ell_knamfile.knf_c3",
                                                 "ell_Keyfile.kyf_c3", "ell_knamfile.knf_c3"}));
}

// The texts of all four files for the lock tests: sizes across several
// blocks and a few Kbytes, each file its own.
std::string filler_text(std::size_t size, char first) {
  std::string t;
  for (std::size_t i = 0; t.size() < size; ++i) t += char(first + char(i % 23));
  return t;
}

const store_file all_four[] = {store_file::priv_names, store_file::priv_keys,
                               store_file::pub_names, store_file::pub_keys};

// The commit locks its files side by side; the bytes are those of locking
// them one after another in the store's order with the same pool.
TEST_F(store_update_test, the_files_locked_side_by_side_hold_the_bytes_of_the_serial_order) {
  const std::size_t sizes[] = {700, 21013, 1, 9000};
  for (store_file f : all_four) put_locked(f, "  ");
  store_update u(env);
  for (std::size_t i = 0; i < 4; ++i) {
    ASSERT_TRUE(u.open(all_four[i]));
    ASSERT_TRUE(u.replace(all_four[i], filler_text(sizes[i], char('a' + i))));
  }
  ASSERT_TRUE(u.commit()) << rep.all();
  std::vector<bytes> side_by_side;
  for (store_file f : all_four)
    side_by_side.push_back(get(std::string(store_locked_path(wdir_, f).utf8_str())));

  seeded_tap serial{5};
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const std::string plain = path("serial_" + std::to_string(i));
    put_text(plain, filler_text(sizes[i], char('a' + i)));
    const wxString p = wxString::FromUTF8(plain);
    if (all_four[i] == store_file::pub_keys) {
      ASSERT_TRUE(lock_file_cph(serial, wdir_, p, login.login_key, "W_ryo_9h", false));
      EXPECT_EQ(get(plain + "_cph"), side_by_side[i]);
    } else {
      ASSERT_TRUE(lock_file(serial, p, login.login_key, "Yeffg_7_1", false));
      EXPECT_EQ(get(plain + "_c3"), side_by_side[i]);
    }
  }
  EXPECT_EQ(pool.drawn, serial.drawn);
}

// The pool failing inside a later file's draws: the commit fails as the
// serial order would, with the locking messages, and leaves the store as
// it was and no work file.
TEST_F(store_update_test, a_pool_failing_in_a_later_file_leaves_the_store_as_it_was) {
  for (store_file f : all_four) put_locked(f, "  ");
  const auto before = snapshot();
  for (std::int64_t fail_after : {std::int64_t(0), std::int64_t(40), std::int64_t(150),
                                  std::int64_t(700)}) {
    SCOPED_TRACE(fail_after);
    rep.clear();
    seeded_tap failing{5};
    failing.fail_after = fail_after;
    store_env e{wdir_, login, failing};
    {
      store_update u(e);
      for (std::size_t i = 0; i < 4; ++i) {
        ASSERT_TRUE(u.open(all_four[i]));
        ASSERT_TRUE(u.replace(all_four[i], filler_text(300 * (i + 1), char('a' + i))));
      }
      EXPECT_FALSE(u.commit());
    }
    EXPECT_TRUE(rep.saw(store_lock_failed)) << rep.all();
    EXPECT_EQ(snapshot(), before);
  }
}

// Finders: the field that was not read, the retried holder and domain
// labels, and records of other ids stepped over field by field.
struct missing_case {
  const char* text;
  bool retry;
  find_result result;
  record_field missing;
};

TEST_F(store_update_test, the_public_finder_names_the_field_it_could_not_read) {
  const missing_case cases[] = {
      {"id: k  Name: N DomName: d\nAx: 1 \n Ay: 2 \n", true, find_result::found, record_field::none},
      {"id: k  ## Name: N #DomName: d\nAx: 1 \n Ay: 2 \n", true, find_result::found,
       record_field::none},
      {"id: k  ## Name: N #DomName: d\nAx: 1 \n Ay: 2 \n", false, find_result::field_missing,
       record_field::name},
      {"id: k  Name: N ", true, find_result::field_missing, record_field::domain},
      {"id: k  Name: N DomName: d\n", true, find_result::field_missing, record_field::x},
      {"id: k  Name: N DomName: d\n # Ax: 1 \n Ay: 2", true, find_result::field_missing,
       record_field::x},
      {"id: k  Name: N DomName: d\nAx: 1 \n", true, find_result::field_missing, record_field::y},
      // "Name:" is found inside "DomName:", as the C rules find it.
      {"id: k  DomName: d\n", true, find_result::field_missing, record_field::domain},
      {"id: k  DomName: d\n", false, find_result::field_missing, record_field::name},
      // A record of another id missing its holder: its other fields are
      // still stepped over, so a label inside its values is not taken for
      // the start of a record.
      {"id: j DomName: x Ax: id: k Name: Z DomName: d Ax: 9 Ay: 9 id: k Name: N DomName: d Ax: 1 "
       "Ay: 2",
       false,
       find_result::found, record_field::none},
      {"id: K Name: N DomName: d Ax: 1 Ay: 2", true, find_result::not_found, record_field::none},
  };
  for (const missing_case& c : cases) {
    SCOPED_TRACE(c.text);
    put_text(path("pub"), c.text);
    pub_find_widths w = pub_default_find;
    w.retry = c.retry;
    pub_record r;
    record_field m = record_field::d;
    EXPECT_EQ(find_pub_record(wpath("pub"), "k", w, r, &m), c.result);
    EXPECT_EQ(m, c.missing);
    if (c.result == find_result::found) {
      EXPECT_EQ(r.x_hex, wxString("1"));
      EXPECT_EQ(r.y_hex, wxString("2"));
    }
  }
  put_text(path("priv"), "id: k Name: N # DomainName: d d: \n");
  priv_record p;
  record_field m = record_field::none;
  EXPECT_EQ(find_priv_record(wpath("priv"), "k", priv_default_find, p, &m),
            find_result::field_missing);
  EXPECT_EQ(m, record_field::d);
}

}  // namespace
