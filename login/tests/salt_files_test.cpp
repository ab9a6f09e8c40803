// "/salt.txt", "/old_salts.txt" and "/paphr_hash.gruv".
#include <gtest/gtest.h>

#include <string>

#include "bignum/longnumber.h"
#include "login/salt_files.h"
#include "store_test_util.h"
#include "testsupport/assert_watch.h"
#include "testsupport/step_faults.h"

namespace {

using namespace store_test;

class salt_files : public folder_test {};

TEST_F(salt_files, a_64_digit_salt_and_factor_400_round_trip) {
  longnumber salt;
  set_number(salt, seeded_bytes(32, 81));
  ASSERT_EQ(salt.used, 32u);
  wxString hex;
  salt.to_hex(hex, false);
  ASSERT_EQ(hex.length(), 64u);
  ASSERT_TRUE(write_salt_files(wdir_, hex, 400));
  const std::string h = hex.ToStdString();
  EXPECT_EQ(get_text(path("salt.txt")), " salt:" + h + " \n stretchfactor: 400 \n");
  EXPECT_EQ(get_text(path("old_salts.txt")), "\n salt:" + h + " \n");
  EXPECT_EQ(listing(), (std::vector<std::string>{"old_salts.txt", "salt.txt"}));

  longnumber back;
  std::int32_t factor = 0;
  recording_reporter rep;
  const salt_read r = read_salt_file(wdir_, back, factor, true);
  EXPECT_TRUE(r.salt_ok());
  EXPECT_EQ(r.factor, factor_state::ok);
  EXPECT_EQ(factor, 400);
  EXPECT_EQ(back.compare(salt), 0);
  EXPECT_EQ(r.salt_text, hex);
  EXPECT_TRUE(rep.messages().empty());

  // A change of the factor only: the salt again, and again in the history.
  ASSERT_TRUE(write_salt_files(wdir_, hex, 7));
  EXPECT_EQ(get_text(path("salt.txt")), " salt:" + h + " \n stretchfactor: 7 \n");
  EXPECT_EQ(get_text(path("old_salts.txt")), "\n salt:" + h + " \n\n salt:" + h + " \n");
}

// The factor is read with %i; outside 1..400 or missing it is 1 with a
// warning.
TEST_F(salt_files, the_factor_follows_the_formatted_input_rules) {
  struct row {
    const char* line;
    int factor;
    factor_state state;
    const char* warning;
  };
  const char* unreasonable = "warning,\nunreasonable Stretchfactor declared!\nassuming 1";
  const char* unspecified = "warning,\nStretchfactor not specified!\nassuming 1";
  const row rows[] = {
      {" stretchfactor: 0x10 \n", 16, factor_state::ok, nullptr},
      {" stretchfactor: 010 \n", 8, factor_state::ok, nullptr},
      {" stretchfactor: 400 \n", 400, factor_state::ok, nullptr},
      {" stretchfactor: 1 \n", 1, factor_state::ok, nullptr},
      {" stretchfactor: 401 \n", 1, factor_state::out_of_range, unreasonable},
      {" stretchfactor: 0 \n", 1, factor_state::out_of_range, unreasonable},
      {" stretchfactor: -3 \n", 1, factor_state::out_of_range, unreasonable},
      {"", 1, factor_state::missing, unspecified},
      {" stretchfactor: many \n", 1, factor_state::missing, unspecified},
      {" stretchfactor:12", 12, factor_state::ok, nullptr},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.line);
    put_text(path("salt.txt"), std::string(" salt:0a1b2c \n") + r.line);
    longnumber salt;
    std::int32_t factor = 0;
    recording_reporter rep;
    const salt_read got = read_salt_file(wdir_, salt, factor, true);
    EXPECT_TRUE(got.salt_ok());
    EXPECT_EQ(factor, r.factor);
    EXPECT_EQ(got.factor, r.state);
    if (r.warning != nullptr) {
      EXPECT_TRUE(rep.saw(r.warning)) << rep.all();
      EXPECT_EQ(rep.seconds_of(r.warning), 3);
    } else {
      EXPECT_TRUE(rep.messages().empty()) << rep.all();
    }
  }
}

TEST_F(salt_files, salts_that_do_not_read) {
  longnumber salt;
  set_number(salt, seeded_bytes(8, 3));
  std::int32_t factor = 0;
  recording_reporter rep;
  // No file.
  EXPECT_EQ(read_salt_file(wdir_, salt, factor, true).salt, salt_state::no_file);
  EXPECT_TRUE(rep.saw_part("Fatal Error NO SALT found in Login 8-O"));
  EXPECT_EQ(factor, 1);
  // No salt line: the line message, then the salt does not load.
  rep.clear();
  put_text(path("salt.txt"), " stretchfactor: 5 \n");
  salt_read r = read_salt_file(wdir_, salt, factor, true);
  EXPECT_EQ(r.salt, salt_state::no_salt_line);
  ASSERT_GE(rep.messages().size(), 2u);
  EXPECT_EQ(rep.messages()[0], wxString("error,\nsalt number could not be read !?"));
  EXPECT_EQ(rep.seconds_of("error,\nsalt number could not be read !?"), 10);
  EXPECT_TRUE(rep.saw("Fatal Error!\nLoading Salt failed!!\nNo access without correct salt!"));
  // A salt text without a hexadecimal digit.
  rep.clear();
  put_text(path("salt.txt"), " salt:xyz \n stretchfactor: 5 \n");
  r = read_salt_file(wdir_, salt, factor, true);
  EXPECT_EQ(r.salt, salt_state::no_number);
  EXPECT_EQ(factor, 5);
  EXPECT_TRUE(rep.saw("Fatal Error!\nLoading Salt failed!!\nNo access without correct salt!"));
  // A salt of more than 50 bytes does not read back: its rest stands where
  // the factor is expected.
  rep.clear();
  put_text(path("salt.txt"), " salt:" + std::string(102, 'a') + " \n stretchfactor: 9 \n");
  r = read_salt_file(wdir_, salt, factor, false);
  EXPECT_TRUE(r.salt_ok());
  EXPECT_EQ(r.salt_text.length(), 100u);
  EXPECT_EQ(r.factor, factor_state::missing);
  EXPECT_EQ(factor, 1);
  EXPECT_TRUE(rep.messages().empty());
}

// A salt text that is not UTF-8 giving back its own bytes is no salt: its
// digits are not loaded, and the text (shown by the login dialog) is empty.
TEST_F(salt_files, a_salt_text_that_is_not_text_does_not_load) {
  testsupport::assert_watch w;
  for (const std::string bad : {"ab\xf4\x9b\x9a\x99", "ab\xe5" "a", "\xc0\xaf" "12"}) {
    SCOPED_TRACE(bad);
    longnumber salt;
    std::int32_t factor = 0;
    recording_reporter rep;
    put_text(path("salt.txt"), " salt:" + bad + " \n stretchfactor: 5 \n");
    const salt_read r = read_salt_file(wdir_, salt, factor, true);
    EXPECT_EQ(r.salt, salt_state::no_number);
    EXPECT_TRUE(r.salt_text.empty());
    EXPECT_EQ(factor, 5);
    EXPECT_TRUE(rep.saw("Fatal Error!\nLoading Salt failed!!\nNo access without correct salt!"));
  }
  EXPECT_EQ(w.count(), 0);
}

// What would not read back is not written, and nothing is replaced.
TEST_F(salt_files, a_salt_file_that_would_not_read_back_is_not_written) {
  ASSERT_TRUE(write_salt_files(wdir_, "0a0b", 20));
  const auto before = snapshot();
  recording_reporter rep;
  EXPECT_FALSE(write_salt_files(wdir_, wxString(std::string(101, 'a')), 20));
  EXPECT_FALSE(write_salt_files(wdir_, "0a 0b", 20));
  EXPECT_FALSE(write_salt_files(wdir_, "", 20));
  EXPECT_FALSE(write_salt_files(wdir_, "0a0b", 401));
  EXPECT_FALSE(write_salt_files(wdir_, "0a0b", 0));
  EXPECT_EQ(rep.messages().size(), 5u);
  EXPECT_EQ(snapshot(), before);
  EXPECT_TRUE(write_salt_files(wdir_, wxString(std::string(100, 'a')), 20));
}

TEST_F(salt_files, a_write_failure_replaces_nothing) {
  ASSERT_TRUE(write_salt_files(wdir_, "0a0b", 20));
  longnumber key;
  make_key(key, 82);
  ASSERT_TRUE(write_check_file(wdir_, key));
  const auto before = snapshot();
  recording_reporter rep;
  longnumber other;
  make_key(other, 83);
  {
    read_only_folder ro(dir_);
    permission_checks_on checks;
    ASSERT_FALSE(folder_takes_files());
    EXPECT_FALSE(write_salt_files(wdir_, "0c0d", 30));
    EXPECT_FALSE(write_check_file(wdir_, other));
  }
  EXPECT_EQ(snapshot(), before);
  EXPECT_EQ(check_passphrase(wdir_, key), check_result::match);
}

// A full disk meets the small check file only at its close; that close and
// every later step of the commit failing is a failed write: nothing is
// replaced, nothing staged stays, the old passphrase still matches.
TEST_F(salt_files, a_failed_close_or_commit_step_of_the_check_file_replaces_nothing) {
  longnumber key, other;
  make_key(key, 87);
  make_key(other, 88);
  ASSERT_TRUE(write_check_file(wdir_, key));
  const auto before = snapshot();
  recording_reporter rep;
  {
    file_size_cap cap(16);
    ASSERT_TRUE(cap.ok());
    EXPECT_FALSE(write_check_file(wdir_, other));
  }
  EXPECT_EQ(snapshot(), before);
  EXPECT_TRUE(rep.saw_part("lonufil write error")) << rep.all();
  for (store_io::step_kind kind : {store_io::step_kind::fsync, store_io::step_kind::rename}) {
    step_faults faults;
    faults.only(kind);
    faults.fail_at(1, EIO);
    EXPECT_FALSE(write_check_file(wdir_, other));
    EXPECT_EQ(snapshot(), before);
  }
  EXPECT_EQ(check_passphrase(wdir_, key), check_result::match);
}

// Staged files change nothing until committed, and leave nothing behind.
TEST_F(salt_files, an_update_that_is_not_committed_changes_nothing) {
  longnumber key, next;
  make_key(key, 84);
  make_key(next, 85);
  ASSERT_TRUE(write_salt_files(wdir_, "0a0b", 20));
  ASSERT_TRUE(write_check_file(wdir_, key));
  const auto before = snapshot();
  {
    login_file_update u;
    ASSERT_TRUE(stage_salt_files(u, wdir_, "0c0d", 30));
    ASSERT_TRUE(stage_check_file(u, wdir_, next));
  }
  EXPECT_EQ(snapshot(), before);
  {
    login_file_update u;
    ASSERT_TRUE(stage_salt_files(u, wdir_, "0c0d", 30));
    ASSERT_TRUE(stage_check_file(u, wdir_, next));
    ASSERT_TRUE(u.commit());
  }
  EXPECT_EQ(listing(), (std::vector<std::string>{"old_salts.txt", "paphr_hash.gruv", "salt.txt"}));
  EXPECT_EQ(check_passphrase(wdir_, next), check_result::match);
  EXPECT_EQ(check_passphrase(wdir_, key), check_result::mismatch);
  EXPECT_EQ(get_text(path("salt.txt")), " salt:0c0d \n stretchfactor: 30 \n");
}

TEST_F(salt_files, the_check_file_holds_the_check_value) {
  longnumber key;
  make_key(key, 86);
  ASSERT_TRUE(write_check_file(wdir_, key));
  // The check value: computed on a copy, the key unchanged.
  longnumber c;
  c.copy(key, false);
  ASSERT_TRUE(passphrase_check_value(c));
  ASSERT_EQ(c.used, 32u);  // this key's value has a non-zero top byte
  EXPECT_EQ(c.capacity, 36u);
  const bytes file = get(path("paphr_hash.gruv"));
  ASSERT_EQ(file.size(), 36u);
  EXPECT_EQ(bytes(file.begin(), file.begin() + 32), bytes(c.buf, c.buf + 32));
  EXPECT_EQ(bytes(file.begin() + 32, file.end()), bytes(4, 0));
  EXPECT_EQ(key.used, 64u);

  EXPECT_EQ(check_passphrase(wdir_, key), check_result::match);
  longnumber wrong;
  make_key(wrong, 87);
  EXPECT_EQ(check_passphrase(wdir_, wrong), check_result::mismatch);
  // Four more zero bytes still match.
  bytes longer = file;
  longer.resize(40, 0);
  put(path("paphr_hash.gruv"), longer);
  EXPECT_EQ(check_passphrase(wdir_, key), check_result::match);
  // Missing, empty, too long.
  recording_reporter rep;
  fs::remove(path("paphr_hash.gruv"));
  EXPECT_EQ(check_passphrase(wdir_, key), check_result::no_file);
  put(path("paphr_hash.gruv"), bytes(60001, 1));
  EXPECT_EQ(check_passphrase(wdir_, key), check_result::unreadable);
}

// A key whose check value has a zero top byte: the file is shorter.
TEST_F(salt_files, a_check_value_with_a_zero_top_byte_makes_a_shorter_file) {
  for (std::uint64_t s = 0; s < 3000; ++s) {
    longnumber key;
    make_key(key, 10000 + s);
    longnumber c;
    c.copy(key, false);
    ASSERT_TRUE(passphrase_check_value(c));
    if (c.used == 32) continue;
    ASSERT_TRUE(write_check_file(wdir_, key));
    EXPECT_EQ(get(path("paphr_hash.gruv")).size(), std::size_t(c.used) + 4);
    EXPECT_EQ(check_passphrase(wdir_, key), check_result::match);
    return;
  }
  FAIL() << "no key with a short check value found";
}

}  // namespace
