// Fixtures of the login-dialog tests: a fresh data folder per test, a pool
// primed from a file in it, the recording reporter (answering the questions
// from its queues), a pinned clock, and "program starts"
// (sessions): a login state with the placeholder key, the real file store,
// and a wrapper that can make any store step fail.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bignum/longnumber.h"
#include "common/report.h"
#include "ecc/builtin_domains.h"
#include "ecc/ell_mult.h"
#include "ecc/kyprep.h"
#include "engine/file_hash.h"
#include "engine/pool_tap.h"
#include "login/hatching_logic.h"
#include "login/keystore.h"
#include "login/login_state.h"
#include "login/mylogin_file_store.h"
#include "login/mylogin_logic.h"
#include "login/salt_files.h"
#include "testsupport/bytes.h"
#include "testsupport/folders.h"
#include "testsupport/numbers.h"
#include "testsupport/primed_pool.h"
#include "testsupport/recording_reporter.h"
#include "testsupport/test_pool.h"

namespace login_test {

using namespace testsupport;

// The domain list is not looked at: the tests' data folders hold none.
struct no_domain_list : recode_domain_list {
  bool signature_ok(const wxString&) override { return false; }
  int ask_accept() override { return 0; }
  bool passes_check(const wxString&) override { return false; }
  void use_minimal_list() override {}
};

// The real store, with a switch per step that makes it fail there (the
// failure is what the real step would leave: nothing changed).
class faulty_store : public login_store {
public:
  explicit faulty_store(login_store& real) : real_(real) {}

  int recode_calls = 0;
  int fail_recode_at = 0;  // the n-th recode fails (1-based; 0: none)
  bool fail_write_check = false;
  bool fail_write_salt = false;
  bool fail_stage = false;
  bool fail_commit = false;
  std::optional<int> key_id_answer;
  std::optional<store_file> fail_append_of;
  append_result fail_append_with = append_result::open_failed;

  salt_read read_salt() override { return real_.read_salt(); }
  bool write_salt(const wxString& h, std::int32_t f) override {
    return !fail_write_salt && real_.write_salt(h, f);
  }
  bool check_file_exists() override { return real_.check_file_exists(); }
  bool read_check(longnumber& r) override { return real_.read_check(r); }
  bool check_value(longnumber& k) override { return real_.check_value(k); }
  bool write_check(longnumber& k) override { return !fail_write_check && real_.write_check(k); }
  std::unique_ptr<staged_change> stage_change(const wxString* salt_hex, std::int32_t factor,
                                              longnumber& key) override {
    if (fail_stage) return nullptr;
    auto inner = real_.stage_change(salt_hex, factor, key);
    if (!inner || !fail_commit) return inner;
    // Held, so that the recode joined to it is dropped with it too.
    struct refusing : staged_change {
      explicit refusing(std::unique_ptr<staged_change> i) : inner(std::move(i)) {}
      bool commit() override { return false; }  // the staged files are dropped
      std::unique_ptr<staged_change> inner;
    };
    return std::make_unique<refusing>(std::move(inner));
  }
  bool recode(longnumber& n, longnumber& o) override {
    ++recode_calls;
    if (recode_calls == fail_recode_at) return false;
    return real_.recode(n, o);
  }
  bool exists(const wxString& name) override { return real_.exists(name); }
  bool write_plain(const wxString& name, const std::string& b) override {
    return real_.write_plain(name, b);
  }
  bool lock_plain(const wxString& name, longnumber& key) override {
    return real_.lock_plain(name, key);
  }
  bool lock_plain_cph(const wxString& name, longnumber& key) override {
    return real_.lock_plain_cph(name, key);
  }
  bool write_builtin_domain_list(longnumber& key) override {
    return real_.write_builtin_domain_list(key);
  }
  blank_result write_blank_store(const std::string& content, bool with_list,
                                 longnumber& key) override {
    return real_.write_blank_store(content, with_list, key);
  }
  void repair() override { real_.repair(); }
  int check_key_id(wxString& id) override {
    if (key_id_answer) return *key_id_answer;
    return real_.check_key_id(id);
  }
  append_result append(store_file f, const std::string& b) override {
    if (fail_append_of && *fail_append_of == f) return fail_append_with;
    return real_.append(f, b);
  }
  append_result append_all(const std::vector<store_append>& records) override {
    for (const store_append& r : records)
      if (fail_append_of && *fail_append_of == r.file) return fail_append_with;
    return real_.append_all(records);
  }

private:
  login_store& real_;
};

// One start of the program: the login state as the start-up leaves it
// before the login (placeholder key), the file store and the fault wrapper.
struct session {
  session(const wxString& dir, rand_pool& pool, const ell_domain& stretch, login_clock clock)
      : files(dir, state, pool, domains),
        store(files),
        env{state, dir, stretch, pool, store, std::move(clock)} {
    set_placeholder_login_key(state);
  }
  login_state state;
  no_domain_list domains;
  file_login_store files;
  faulty_store store;
  login_env env;
};

class login_case : public folder_test {
protected:
  static constexpr std::int64_t start_time = 1700000000;

  void SetUp() override {
    folder_test::SetUp();
    secrets_dir = wdir_;
    pool_dir = secrets_dir + "/pool_env";  // the pool writes no file: logged_in stays 0
    was_on_ = msg_dialog_on;
    msg_dialog_on = true;
    set_reporter(&rec);
    dom_stretch253(stretch_dom);
    const std::string seed = (dir_ / "seed.bin").string();
    pool = primed_from_file(pool_env_, seed, lcg_bytes(5000, 12345), start_time);
    fs::remove(seed);
    restart();
    rec.clear();
  }
  void TearDown() override {
    s.reset();
    pool.reset();
    set_reporter(nullptr);
    msg_dialog_on = was_on_;
    folder_test::TearDown();
  }

  // A new start of the program on the same data folder.
  void restart() {
    s.reset();
    s = std::make_unique<session>(secrets_dir, *pool, stretch_dom, [this] { return now; });
  }

  bool exists(const std::string& name) const { return fs::exists(dir_ / name); }
  std::string text(const std::string& name) const {
    std::ifstream in(path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // Every file of the folder with its bytes.
  std::vector<std::pair<std::string, std::string>> snapshot() const {
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto& e : fs::directory_iterator(dir_))
      files.push_back({e.path().filename().string(), text(e.path().filename().string())});
    std::sort(files.begin(), files.end());
    return files;
  }

  // The first-run set-up's action with both entries `pw`.
  action_result hatch(hatching_logic& h, const wxString& pw) {
    wxString a = pw, b = pw;
    return h.hatch_and_imprint(a, b);
  }
  // The login's action.
  action_result log_in(mylogin_logic& m, const wxString& pw, bool legacy = false) {
    wxString a = pw;
    return m.do_login(a, legacy);
  }
  // A whole login at a new start: 1 when the passphrase was taken.
  int login_at_restart(const wxString& pw, bool legacy = false) {
    restart();
    mylogin_logic m(s->env);
    return log_in(m, pw, legacy).end.value_or(-1);
  }

  // The first start of a fresh data folder: the set-up makes the blank
  // store and sets the passphrase (and, when holder is given, makes the
  // first key pair). Then the program is started again.
  void set_up_login(const wxString& pw, std::optional<wxString> holder = std::nullopt) {
    {
      hatching_logic second(s->env);
      rec.yes_no = {holder ? 1 : 0};
      if (holder) rec.inputs = {*holder};
      ASSERT_EQ(hatch(second, pw).end, std::optional<int>(1)) << rec.all();
      key_id = second.stored_id();
    }
    restart();
    rec.clear();
  }

  // The plain text of a store file under the session's login key (the
  // locked copy stays as it was).
  std::string store_text(store_file f) {
    rand_pool_tap tap(*pool);
    store_env env{secrets_dir, s->state, tap};
    store_access access(env, f, store_access::mode::read_only, true);
    if (!access.unlocked()) return "<locked>";
    std::ifstream in(std::string(access.path().fn_str()), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  // The own key `id` decodes under the session's login key to a d whose
  // d·G on brenic_768_1 is the stored public point.
  ::testing::AssertionResult key_decodes(const wxString& id) {
    rand_pool_tap tap(*pool);
    store_env env{secrets_dir, s->state, tap};
    priv_record pr;
    pub_record pu;
    {
      store_access a(env, store_file::priv_keys, store_access::mode::read_only, true);
      if (!a.unlocked()) return ::testing::AssertionFailure() << "private key file locked";
      if (find_priv_record(a.path(), id, priv_default_find, pr) != find_result::found)
        return ::testing::AssertionFailure() << "no private record";
    }
    {
      store_access a(env, store_file::pub_keys, store_access::mode::read_only, true);
      if (!a.unlocked()) return ::testing::AssertionFailure() << "public key file locked";
      if (find_pub_record(a.path(), id, pub_default_find, pu) != find_result::found)
        return ::testing::AssertionFailure() << "no public record";
    }
    longnumber d(8, true);
    if (!decode_stored_d(pr.d_hex, s->state.login_key, d))
      return ::testing::AssertionFailure() << "d does not decode";
    ell_domain dom;
    dom_brenic768(dom);
    ellpoint Q;
    ellpt_copy(Q, dom.G);
    ell_mult(Q, d, dom, 1);
    if (number_hex(Q.x) != pu.x_hex.ToStdString() || number_hex(Q.y) != pu.y_hex.ToStdString())
      return ::testing::AssertionFailure() << "d·G is not the stored point";
    if (pr.domain != "brenic_768_1" || pu.domain != "brenic_768_1")
      return ::testing::AssertionFailure() << "domain " << pr.domain << " " << pu.domain;
    return ::testing::AssertionSuccess();
  }

  // The key kyprep derives with the salt and factor of "/salt.txt".
  void derive(longnumber& out, const wxString& pw, bool legacy = false) {
    longnumber salt(8);
    std::int32_t factor = 1;
    ASSERT_TRUE(read_salt_file(secrets_dir, salt, factor, false).salt_ok());
    ASSERT_EQ(kyprep(out, pw, &salt, &stretch_dom, factor, s->state.login_key_len,
                     legacy ? 1 : 0),
              1);
  }

  wxString secrets_dir;
  wxString pool_dir;
  std::int64_t now = start_time;
  recording_reporter rec;
  ell_domain stretch_dom;
  longnumber pool_key{8, true};
  std::uint8_t pool_logged_in = 0;
  longnumber pool_scratch{8};
  pool_env pool_env_{pool_dir, pool_key, pool_logged_in, pool_scratch};
  std::unique_ptr<rand_pool> pool;
  std::unique_ptr<session> s;
  wxString key_id;
  bool was_on_ = false;
};

}  // namespace login_test
