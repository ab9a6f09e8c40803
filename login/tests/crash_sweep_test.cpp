// Crash and fault sweeps over the changes of the data folder: from one
// prepared folder, a forked child runs the change and ends itself (_exit)
// at disk step N, for every N; then the next start (repair, the real login
// with the old and with the new passphrase) must find the store entirely
// old or entirely new, every own key decoding to its stored public point,
// no work file left, and a further store update working. A second sweep
// fails step N instead (EIO, ENOSPC): a failed change leaves every older
// file byte for byte.
#include <atomic>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <map>

#include "common/store_io.h"
#include "common/store_journal.h"
#include "ecc/domain_list.h"
#include "ecc/domlist_integrity.h"
#include "engine/mac_file.h"
#include "login/chang_pasphr_logic.h"
#include "login/store_repair.h"
#include "login/store_update.h"
#include "mylogin_test_util.h"

namespace {

using namespace login_test;
namespace H = hatching_text;

constexpr const char* old_pw = "alte Eiche";
constexpr const char* new_pw = "junge Birke am Bach";
constexpr int crash_code = 77;

// ---- The child's fault seam --------------------------------------------------------

// Atomic: the store's changed files are locked side by side, so steps come
// from several threads at once.
std::atomic<int> g_step{0};
std::atomic<int> g_at{0};
std::atomic<int> g_errno{0};

int sweep_hook(store_io::step_kind, const std::string&) {
  if (++g_step != g_at) return 0;
  if (g_errno != 0) return g_errno;
  _exit(crash_code);
}

struct child_run {
  bool crashed = false;
  bool ok = false;
  int steps = 0;  // disk steps the child came to
};

// `op` in a forked child whose disk step `at` (1-based; 0: none) ends the
// process, or fails with `err` when that is set.
child_run run_child(const std::function<bool()>& op, int at, int err) {
  int fds[2];
  if (::pipe(fds) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    g_step = 0;
    g_at = at;
    g_errno = err;
    store_io::set_step_hook(sweep_hook);
    const bool ok = op();
    store_io::set_step_hook(nullptr);
    const int n = g_step;
    if (::write(fds[1], &n, sizeof n) != sizeof n) _exit(3);
    _exit(ok ? 0 : 1);
  }
  ::close(fds[1]);
  child_run r;
  int n = 0;
  if (::read(fds[0], &n, sizeof n) == sizeof n) r.steps = n;
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  r.crashed = WIFEXITED(status) && WEXITSTATUS(status) == crash_code;
  r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return r;
}

using folder_files = std::map<std::string, std::string>;

struct sweep_counts {
  int steps = 0;
  int old_states = 0;
  int new_states = 0;
};

class CrashSweep : public login_case {
protected:
  // The sweeps flush hundreds of times; on a memory file system (real
  // files, the same calls) they stay fast on a busy disk.
  void SetUp() override {
    const char* old = std::getenv("TMPDIR");
    if (old != nullptr) old_tmpdir_ = old;
    had_tmpdir_ = old != nullptr;
    if (::access("/dev/shm", W_OK | X_OK) == 0) ::setenv("TMPDIR", "/dev/shm", 1);
    login_case::SetUp();
  }
  void TearDown() override {
    login_case::TearDown();
    if (had_tmpdir_)
      ::setenv("TMPDIR", old_tmpdir_.c_str(), 1);
    else
      ::unsetenv("TMPDIR");
  }
  std::string old_tmpdir_;
  bool had_tmpdir_ = false;

  // Every top-level file of the data folder with its bytes.
  folder_files files() const {
    folder_files out;
    for (const auto& e : fs::directory_iterator(dir_))
      if (e.is_regular_file() || e.is_symlink())
        out[e.path().filename().string()] = text(e.path().filename().string());
    return out;
  }
  // The data folder back to `f` (work folders included are dropped).
  void restore(const folder_files& f) {
    for (const auto& e : fs::directory_iterator(dir_)) {
      const std::string name = e.path().filename().string();
      if (e.is_directory() && name.rfind(".qk", 0) == 0)
        fs::remove_all(e.path());
      else if (!e.is_directory())
        fs::remove(e.path());
    }
    for (const auto& [name, bytes] : f) {
      std::ofstream out(dir_ / name, std::ios::binary);
      out.write(bytes.data(), std::streamsize(bytes.size()));
      out.close();
      fs::permissions(dir_ / name, fs::perms::owner_read | fs::perms::owner_write);
    }
  }
  ::testing::AssertionResult no_work_files() const {
    for (const auto& e : fs::directory_iterator(dir_)) {
      const std::string name = e.path().filename().string();
      if (store_io::is_work_name(name) || name == store_io::journal_name ||
          (e.is_directory() && name.rfind(".qk", 0) == 0))
        return ::testing::AssertionFailure() << "left: " << name;
    }
    return ::testing::AssertionSuccess();
  }

  // Every own key of the store decodes to its public point (under the
  // session's login key).
  ::testing::AssertionResult all_keys_decode() {
    rand_pool_tap tap(*pool);
    store_env env{secrets_dir, s->state, tap};
    std::vector<priv_record> records;
    {
      store_access a(env, store_file::priv_keys, store_access::mode::read_only, true);
      if (!a.unlocked()) return ::testing::AssertionFailure() << "private key file locked";
      if (read_priv_records(a.path(), priv_recode_list, records) != list_end::clean)
        return ::testing::AssertionFailure() << "private key file unreadable";
    }
    for (const priv_record& r : records) {
      ::testing::AssertionResult one = key_decodes(r.id);
      if (!one) return one << " (" << r.id << ")";
    }
    return ::testing::AssertionSuccess();
  }
  bool has_record(store_file f, const wxString& id) {
    return store_text(f).find(id.ToStdString()) != std::string::npos;
  }
  // A further store update of the logged-in session works and leaves no
  // work file.
  void further_update_works(const std::string& label) {
    EXPECT_EQ(s->store.append(store_file::pub_names, pub_name_record("further", "F")),
              login_store::append_result::ok)
        << label << rec.all();
    EXPECT_TRUE(no_work_files()) << label;
  }
  bool list_mac_holds() {
    const wxString list = secrets_dir + domlist_file_name;
    return check_mac_file(s->state.login_key, list, list + domlist_mac_suffix, true);
  }

  // The next start: the repair alone, then the state named; its message
  // must fit the state found.
  bool start_and_judge(const folder_files& before, const std::string& label) {
    restart();
    rec.clear();
    { mylogin_logic login(s->env); }  // the login settles the folder first
    EXPECT_TRUE(no_work_files()) << label;
    const bool is_old = files() == before;
    if (rec.saw(repair_completed)) EXPECT_FALSE(is_old) << label;
    if (rec.saw(repair_not_made)) EXPECT_TRUE(is_old) << label;
    EXPECT_FALSE(rec.saw(repair_failed)) << label;
    return is_old;
  }

  // Crash at every step, then every step failing (EIO and ENOSPC in turn).
  // Every child starts from the prepared folder and a session logged in
  // with the old passphrase.
  void back_to(const folder_files& before) {
    restore(before);
    restart();
    wxString pw = old_pw;
    mylogin_logic m(s->env);
    ASSERT_EQ(m.do_login(pw, false).end, std::optional<int>(1));
    rec.clear();
  }

  sweep_counts sweep(const std::function<bool()>& op,
                     const std::function<void(bool is_old, const std::string& label)>& verify) {
    sweep_counts c;
    const folder_files before = files();
    const child_run whole = run_child(op, 0, 0);
    EXPECT_TRUE(whole.ok) << "the change works without faults";
    c.steps = whole.steps;
    for (int n = 1; n <= c.steps; ++n) {
      const std::string label = "crash at step " + std::to_string(n);
      back_to(before);
      const child_run r = run_child(op, n, 0);
      EXPECT_TRUE(r.crashed) << label;
      const bool is_old = start_and_judge(before, label);
      ++(is_old ? c.old_states : c.new_states);
      verify(is_old, label);
    }
    for (int n = 1; n <= c.steps; ++n) {
      const std::string label = "failure at step " + std::to_string(n);
      back_to(before);
      const child_run r = run_child(op, n, n % 2 ? EIO : ENOSPC);
      if (!r.ok) {
        // The old files, which the crash sweep has already logged in on.
        EXPECT_EQ(files(), before) << label << ": every older file byte for byte";
        EXPECT_TRUE(no_work_files()) << label;
        EXPECT_TRUE(start_and_judge(before, label)) << label;
        continue;
      }
      EXPECT_FALSE(start_and_judge(before, label)) << label;
      verify(false, label);
    }
    restore(before);
    return c;
  }

  void report(const char* what, const sweep_counts& c) {
    std::printf("[ sweep    ] %s: %d steps (%d crashes left it old, %d new)\n", what, c.steps,
                c.old_states, c.new_states);
    EXPECT_GT(c.steps, 0);
    EXPECT_GT(c.old_states, 0) << what;
    EXPECT_GT(c.new_states, 0) << what;
  }

  // The records of a copy of the own key pair under another id (the same
  // d and point): a second pair that decodes.
  std::vector<login_store::store_append> copy_pair(const wxString& id) {
    rand_pool_tap tap(*pool);
    store_env env{secrets_dir, s->state, tap};
    priv_record pr;
    pub_record pu;
    {
      store_access a(env, store_file::priv_keys, store_access::mode::read_only, true);
      EXPECT_EQ(find_priv_record(a.path(), key_id, priv_default_find, pr), find_result::found);
    }
    {
      store_access a(env, store_file::pub_keys, store_access::mode::read_only, true);
      EXPECT_EQ(find_pub_record(a.path(), key_id, pub_default_find, pu), find_result::found);
    }
    return {
        {store_file::priv_names, priv_name_record(record_form::appended, id, "Copy")},
        {store_file::priv_keys,
         priv_key_record(record_form::appended, id, "Copy", pr.domain, pr.d_hex)},
        {store_file::pub_names, pub_name_record(id, "Copy")},
        {store_file::pub_keys, pub_key_record(id, "Copy", pu.domain, pu.x_hex, pu.y_hex)},
    };
  }

  void log_in_now(const wxString& pw) { ASSERT_EQ(login_at_restart(pw), 1) << rec.all(); }
};

TEST_F(CrashSweep, ThePassphraseChange) {
  set_up_login(old_pw, wxString("Maria Stern"));
  log_in_now(old_pw);
  const folder_files before = files();
  const auto op = [this] {
    chang_pasphr_logic d(s->env, [] { return true; });
    if (!d.open()) return false;
    d.new_salt();
    wxString a = new_pw, b = new_pw, c = old_pw;
    return d.change(a, b, c, d.salt_field(), d.factor()).end == std::optional<int>(1);
  };
  const auto verify = [&](bool is_old, const std::string& label) {
    const char* works = is_old ? old_pw : new_pw;
    const char* fails = is_old ? new_pw : old_pw;
    EXPECT_EQ(login_at_restart(fails), -1) << label;
    EXPECT_EQ(login_at_restart(works), 1) << label;
    EXPECT_TRUE(all_keys_decode()) << label;
    EXPECT_TRUE(key_decodes(key_id)) << label;
    for (store_file f : {store_file::priv_names, store_file::pub_names})
      EXPECT_NE(store_text(f), "<locked>") << label;
    EXPECT_TRUE(list_mac_holds()) << label;
    if (!is_old) {
      const folder_files now = files();
      for (const char* name : {"salt.txt", "old_salts.txt", "paphr_hash.gruv",
                               "ell_knamfile.knf_c3", "ell_Keyfile.kyf_c3",
                               "e_ell_knamfile.knf_c3", "e_ell_Keyfile.kyf_cph",
                               "ellipse_list.els.mac"})
        EXPECT_NE(now.at(name), before.at(name)) << label << ": " << name;
    }
    further_update_works(label);
  };
  report("passphrase change", sweep(op, verify));
}

TEST_F(CrashSweep, AKeyPairAppend) {
  set_up_login(old_pw, wxString("Maria Stern"));
  log_in_now(old_pw);
  const wxString copy_id = "Copy-1";
  const auto records = copy_pair(copy_id);
  const auto op = [&] { return s->store.append_all(records) == login_store::append_result::ok; };
  const auto verify = [&](bool is_old, const std::string& label) {
    EXPECT_EQ(login_at_restart(old_pw), 1) << label;
    EXPECT_TRUE(key_decodes(key_id)) << label;
    EXPECT_EQ(bool(key_decodes(copy_id)), !is_old) << label;
    for (store_file f : {store_file::priv_names, store_file::priv_keys, store_file::pub_names,
                         store_file::pub_keys})
      EXPECT_EQ(has_record(f, copy_id), !is_old) << label << ": the pair whole or not at all";
    further_update_works(label);
  };
  report("key-pair append", sweep(op, verify));
}

TEST_F(CrashSweep, AKeyDelete) {
  set_up_login(old_pw, wxString("Maria Stern"));
  log_in_now(old_pw);
  const wxString copy_id = "Copy-1";
  const auto records = copy_pair(copy_id);
  ASSERT_EQ(s->store.append_all(records), login_store::append_result::ok);
  log_in_now(old_pw);
  // The delete of the own key: both private files without its records.
  const auto op = [&] {
    rand_pool_tap tap(*pool);
    store_env env{secrets_dir, s->state, tap};
    store_update u(env);
    for (int i = 0; i < 2; ++i) {
      const store_file f = i == 0 ? store_file::priv_names : store_file::priv_keys;
      if (!u.open(f)) return false;
      std::ifstream in(std::string(u.path(f).fn_str()), std::ios::binary);
      std::string plain((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      const std::string& record = records[std::size_t(i)].bytes;
      const std::size_t at = plain.find(record);
      if (at == std::string::npos) return false;
      plain.erase(at, record.size());
      if (!u.replace(f, plain)) return false;
    }
    return u.commit();
  };
  const auto verify = [&](bool is_old, const std::string& label) {
    EXPECT_EQ(login_at_restart(old_pw), 1) << label;
    EXPECT_TRUE(key_decodes(key_id)) << label;
    EXPECT_TRUE(all_keys_decode()) << label;
    EXPECT_EQ(has_record(store_file::priv_names, copy_id), is_old) << label;
    EXPECT_EQ(has_record(store_file::priv_keys, copy_id), is_old) << label;
    further_update_works(label);
  };
  report("key delete", sweep(op, verify));
}

TEST_F(CrashSweep, TheDomainListWithItsMac) {
  set_up_login(old_pw, wxString("Maria Stern"));
  log_in_now(old_pw);
  const folder_files before = files();
  const auto op = [this] {
    dom_list l;
    ell_domain a, b;
    dom_p256r1(a);
    dom_brenic768(b);
    domlist_add(l, &a, 0);
    domlist_add(l, &b, 0);
    return domlist_write_with_mac(l, secrets_dir + domlist_file_name, s->state.login_key);
  };
  const auto verify = [&](bool is_old, const std::string& label) {
    EXPECT_EQ(login_at_restart(old_pw), 1) << label;
    EXPECT_TRUE(list_mac_holds()) << label << ": the list and its MAC belong together";
    const folder_files now = files();
    EXPECT_EQ(now.at("ellipse_list.els") == before.at("ellipse_list.els"), is_old) << label;
    EXPECT_TRUE(key_decodes(key_id)) << label;
    further_update_works(label);
  };
  report("domain list with its MAC", sweep(op, verify));
}

TEST_F(CrashSweep, TheFirstRunSetUp) {
  // The set-up makes the salt, the blank store with the list and its MAC,
  // moves it to the new key with the check file, and stores the first pair.
  const auto op = [this] {
    hatching_logic h(s->env);
    rec.yes_no = {1};
    rec.inputs = {wxString("Al")};
    return hatch(h, old_pw).end == std::optional<int>(1);
  };
  sweep_counts c;
  const folder_files before = files();
  const child_run whole = run_child(op, 0, 0);
  ASSERT_TRUE(whole.ok);
  c.steps = whole.steps;
  for (int n = 1; n <= 2 * c.steps; ++n) {
    const bool crash = n <= c.steps;
    const int at = crash ? n : n - c.steps;
    const std::string label = (crash ? "crash at step " : "failure at step ") + std::to_string(at);
    restore(before);
    restart();
    const child_run r = run_child(op, at, crash ? 0 : (at % 2 ? EIO : ENOSPC));
    restart();
    rec.clear();
    s->store.repair();
    EXPECT_TRUE(no_work_files()) << label;
    EXPECT_FALSE(rec.saw(repair_failed)) << label;
    const bool set_up = exists("paphr_hash.gruv");
    if (!set_up) {
      // Entirely old: the next start runs the set-up again, and it
      // completes without a question about a damaged store.
      EXPECT_FALSE(r.ok) << label;
      ++c.old_states;
      restart();
      rec.clear();
      hatching_logic h(s->env);
      rec.yes_no = {0};
      EXPECT_EQ(hatch(h, old_pw).end, std::optional<int>(1)) << label << rec.all();
      EXPECT_FALSE(rec.saw(H::damaged)) << label;
    } else {
      ++c.new_states;
    }
    EXPECT_EQ(login_at_restart(new_pw), -1) << label;
    EXPECT_EQ(login_at_restart(old_pw), 1) << label << rec.all();
    EXPECT_TRUE(all_keys_decode()) << label;
    for (store_file f : {store_file::priv_names, store_file::pub_names})
      EXPECT_NE(store_text(f), "<locked>") << label;
    EXPECT_TRUE(list_mac_holds()) << label;
    // The first pair is in all four files or in none.
    const std::string names = store_text(store_file::priv_names);
    const bool pair = names.find("Al-") != std::string::npos;
    EXPECT_EQ(store_text(store_file::pub_names).find("Al-") != std::string::npos, pair) << label;
    EXPECT_EQ(store_text(store_file::priv_keys).find("Al-") != std::string::npos, pair) << label;
    EXPECT_EQ(store_text(store_file::pub_keys).find("Al-") != std::string::npos, pair) << label;
    further_update_works(label);
  }
  restore(before);
  report("first-run set-up", c);
}

}  // namespace
