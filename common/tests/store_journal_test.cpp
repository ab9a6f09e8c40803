// The journalled commit and the repair of a folder on real files: a change
// made whole, a journal found at the start completed, a journal cut off
// while it was written counted as none, leftovers of every work shape
// removed without touching the folder's other files, and a leftover never
// blocking the next change.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <map>
#include <string>

#include "common/store_io.h"
#include "common/store_journal.h"
#include "testsupport/folders.h"

namespace {

using namespace testsupport;

class store_journal_test : public folder_test {
protected:
  wxString w(const std::string& name) const { return wpath(name); }
  // A change of a.txt and b.txt (and a new c.txt) staged, not committed.
  void stage(store_io::journal& j, const std::string& tag) {
    for (const char* n : {"a.txt", "b.txt", "c.txt"}) {
      const wxString work = j.add(w(n));
      ASSERT_FALSE(work.empty());
      put_text(std::string(work.fn_str()), tag + n);
    }
  }
  void restore(const std::map<std::string, bytes>& before) {
    for (const std::string& name : listing()) std::remove(path(name).c_str());
    for (const auto& [name, b] : before) put(path(name), b);
  }
  void put_old() {
    put_text(path("a.txt"), "old a");
    put_text(path("b.txt"), "old b");
    put_text(path("keep.txt"), "the user's");
  }
};

// The crash seam: a forked child commits and ends itself (_exit) at disk
// step `at`, or, with `at` 0, counts the steps.
int stop_at = 0, seen = 0;
int stopping_hook(store_io::step_kind, const std::string&) {
  if (++seen == stop_at) _exit(77);
  return 0;
}
int stop_at_rename(store_io::step_kind k, const std::string&) {
  if (k == store_io::step_kind::rename) _exit(77);
  return 0;
}

// The steps a whole commit took (at 0), or whether the child was stopped.
template <class Fn>
int in_child(int at, store_io::step_hook hook, Fn stage_and_commit) {
  int fds[2];
  if (::pipe(fds) != 0) return -1;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    seen = 0;
    stop_at = at;
    store_io::set_step_hook(hook);
    stage_and_commit();
    const int n = seen;
    if (::write(fds[1], &n, sizeof n) != sizeof n) _exit(3);
    _exit(0);
  }
  ::close(fds[1]);
  int n = -1;
  if (::read(fds[0], &n, sizeof n) != sizeof n) n = -1;
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 77) return -77;
  return n;
}

TEST_F(store_journal_test, a_commit_replaces_every_target_and_leaves_nothing_else) {
  put_old();
  {
    store_io::journal j(wdir_);
    stage(j, "new ");
    ASSERT_TRUE(j.commit());
  }
  EXPECT_EQ(get_text(path("a.txt")), "new a.txt");
  EXPECT_EQ(get_text(path("b.txt")), "new b.txt");
  EXPECT_EQ(get_text(path("c.txt")), "new c.txt");
  EXPECT_EQ(listing(), (std::vector<std::string>{"a.txt", "b.txt", "c.txt", "keep.txt"}));
  EXPECT_EQ(store_io::repair_folder(wdir_), store_io::repair_result::clean);
}

TEST_F(store_journal_test, a_change_dropped_before_its_commit_changes_nothing) {
  put_old();
  const auto before = snapshot();
  {
    store_io::journal j(wdir_);
    stage(j, "new ");
  }
  EXPECT_EQ(snapshot(), before);
}

// Stopped at every step in turn: the repair leaves either every old file or
// every new one, and no work file.
TEST_F(store_journal_test, a_commit_stopped_at_any_step_is_settled_by_the_repair) {
  put_old();
  const auto before = snapshot();
  const auto commit = [this] {
    store_io::journal j(wdir_);
    stage(j, "new ");
    j.commit();
  };
  const int steps = in_child(0, stopping_hook, commit);
  ASSERT_GT(steps, 10);
  restore(before);
  int completed = 0, dropped = 0;
  for (int n = 1; n <= steps; ++n) {
    restore(before);
    EXPECT_EQ(in_child(n, stopping_hook, commit), -77) << "step " << n;
    const store_io::repair_result r = store_io::repair_folder(wdir_);
    if (get_text(path("a.txt")) == "old a") {
      EXPECT_EQ(snapshot(), before) << "step " << n;
      EXPECT_NE(r, store_io::repair_result::completed) << "step " << n;
      ++dropped;
    } else {
      EXPECT_EQ(get_text(path("b.txt")), "new b.txt") << "step " << n;
      EXPECT_EQ(get_text(path("c.txt")), "new c.txt") << "step " << n;
      EXPECT_EQ(get_text(path("keep.txt")), "the user's") << "step " << n;
      EXPECT_EQ(listing(), (std::vector<std::string>{"a.txt", "b.txt", "c.txt", "keep.txt"}))
          << "step " << n;
      EXPECT_NE(r, store_io::repair_result::not_made) << "step " << n;
      ++completed;
    }
    EXPECT_EQ(store_io::repair_folder(wdir_), store_io::repair_result::clean) << "step " << n;
  }
  EXPECT_GT(completed, 0);
  EXPECT_GT(dropped, 0);
}

// A failing rename or flush at any step: the commit says so and every old
// file stays byte for byte.
int fail_at = 0, fail_seen = 0, fail_errno = EIO;
int failing_hook(store_io::step_kind, const std::string&) {
  return ++fail_seen == fail_at ? fail_errno : 0;
}

TEST_F(store_journal_test, a_failed_step_leaves_every_old_file_or_completes) {
  put_old();
  const auto before = snapshot();
  for (fail_at = 1;; ++fail_at) {
    restore(before);
    fail_seen = 0;
    fail_errno = fail_at % 2 ? EIO : ENOSPC;
    bool ok;
    {
      store_io::set_step_hook(failing_hook);
      store_io::journal j(wdir_);
      stage(j, "new ");
      ok = j.commit();
      store_io::set_step_hook(nullptr);
    }
    if (fail_seen < fail_at) break;  // every step has failed once
    if (!ok) {
      EXPECT_EQ(snapshot(), before) << "step " << fail_at;
    } else {
      EXPECT_EQ(get_text(path("a.txt")), "new a.txt") << "step " << fail_at;
      store_io::repair_folder(wdir_);
      EXPECT_EQ(listing(), (std::vector<std::string>{"a.txt", "b.txt", "c.txt", "keep.txt"}));
    }
  }
  EXPECT_GT(fail_at, 10);
}

TEST_F(store_journal_test, a_journal_cut_off_while_written_counts_as_none) {
  put_old();
  // A journal as a crash right after the commit point leaves it.
  EXPECT_EQ(in_child(0, stop_at_rename,
                     [this] {
                       store_io::journal j(wdir_);
                       stage(j, "new ");
                       j.commit();
                     }),
            -77);
  const std::string journal_text = get_text(path(store_io::journal_name));
  ASSERT_FALSE(journal_text.empty());
  // Cut: the last bytes (its end mark) never reached the disk.
  put_text(path(store_io::journal_name), journal_text.substr(0, journal_text.size() - 5));
  EXPECT_EQ(store_io::repair_folder(wdir_), store_io::repair_result::not_made);
  EXPECT_EQ(get_text(path("a.txt")), "old a");
  EXPECT_EQ(get_text(path("b.txt")), "old b");
  EXPECT_EQ(listing(), (std::vector<std::string>{"a.txt", "b.txt", "keep.txt"}));
}

TEST_F(store_journal_test, leftovers_of_every_work_shape_go_and_nothing_else) {
  const std::vector<std::string> kept = {"ell_knamfile.knf_c3", "ell_Keyfile.kyf_c3",
                                         "e_ell_Keyfile.kyf_cph", "ellipse_list.els",
                                         "ellipse_list.els.mac", "salt.txt", "old_salts.txt",
                                         "paphr_hash.gruv", "randpool.rnpl", "settings.txt"};
  for (const std::string& n : kept) put_text(path(n), n);
  // Plain work copies and locked work files of older versions under their
  // fixed names, the export's body, work files of the current shape, a
  // staged temporary and a work folder.
  const std::vector<std::string> left = {
      "ell_knamfile.knf_w",  "ell_knamfile.knf_w_c3", "ell_Keyfile.kyf_o", "prep_file.pre_plain",
      "key_export",          "key_export_o5",         ".qkw_ell_Keyfile.kyf.Ab12Cd",
      ".qkw_ell_Keyfile.kyf.Ab12Cd_c3", ".salt.txt.x1Y2z3", ".qk_hdr_412_00ff00ff00ff00ff",
      ".qk_part_412_1cb32e7904b9beb8",
      "ellipse_list.els.Q1w2E3"};
  for (const std::string& n : left) put_text(path(n), "secret");
  put_text(path(".qkAb12Cd/inner"), "secret");
  // A reader's plain copy beside the locked file it was read from goes; a
  // plain store file with no locked form beside it stays.
  put_text(path("ell_knamfile.knf"), "secret");
  put_text(path("e_ell_knamfile.knf"), "kept");
  for (const std::string& n : left) EXPECT_TRUE(store_io::is_work_name(n)) << n;
  for (const std::string& n : kept) EXPECT_FALSE(store_io::is_work_name(n)) << n;
  EXPECT_EQ(store_io::repair_folder(wdir_), store_io::repair_result::not_made);
  std::vector<std::string> sorted = kept;
  sorted.push_back("e_ell_knamfile.knf");
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(listing(), sorted);
}

TEST_F(store_journal_test, a_folder_another_instance_holds_is_left_alone) {
  int ready[2], done[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(done), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    // The other instance: it repaired the folder at its start and now
    // holds it while a change of its own is under way.
    store_io::repair_folder(wdir_);
    char c = 1;
    if (::write(ready[1], &c, 1) != 1) _exit(3);
    if (::read(done[0], &c, 1) != 1) _exit(3);
    _exit(0);
  }
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  put_text(path(".qkw_ell_knamfile.knf_w.Ab12Cd"), "its work file");
  // This process starts as a second instance: its repair leaves the
  // other's work file alone.
  EXPECT_EQ(store_io::repair_folder(wdir_), store_io::repair_result::clean);
  EXPECT_TRUE(exists(path(".qkw_ell_knamfile.knf_w.Ab12Cd")));
  c = 1;
  EXPECT_EQ(::write(done[1], &c, 1), 1);
  int status = 0;
  ::waitpid(pid, &status, 0);
  for (int fdn : {ready[0], ready[1], done[0], done[1]}) ::close(fdn);
  // Once the other instance has ended, the next start cleans up.
  EXPECT_EQ(store_io::repair_folder(wdir_), store_io::repair_result::not_made);
  EXPECT_FALSE(exists(path(".qkw_ell_knamfile.knf_w.Ab12Cd")));
}

TEST_F(store_journal_test, unique_work_names_are_never_blocked_by_a_leftover) {
  store_io::work_file a, b;
  ASSERT_TRUE(a.create_unique(wdir_, "ell_knamfile.knf_w"));
  put_text(std::string(a.path().fn_str()) + "_c3", "leftover");
  ASSERT_TRUE(b.create_unique(wdir_, "ell_knamfile.knf_w"));
  EXPECT_NE(a.path(), b.path());
  EXPECT_TRUE(store_io::reserve(b.path() + "_c3"));
  const std::string name = std::string(b.path().fn_str()).substr(dir_.string().size() + 1);
  EXPECT_EQ(name.rfind(store_io::work_prefix, 0), 0u) << name;
  EXPECT_TRUE(store_io::is_work_name(name));
}

}  // namespace
