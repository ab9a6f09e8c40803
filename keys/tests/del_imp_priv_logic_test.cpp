// The private-key list editor's logic on small locked private stores: the
// delete picks the selected row's key, carries every other record through
// byte for byte, and leaves both files as they were on every failure; the
// idle timer.
#include <atomic>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "common/store_journal.h"
#include "keys/del_imp_priv_logic.h"
#include "login/store_repair.h"
#include "own_store_util.h"
#include "testsupport/numbers.h"

namespace {

using namespace keys_test;
using namespace own_store;
namespace pt = priv_editor_text;

class priv_editor : public own_store_case {
protected:
  void SetUp() override {
    own_store_case::SetUp();
    rep.answer = 1;  // the delete's question: Ok unless a test says otherwise
  }
  std::unique_ptr<del_imp_priv_logic> opened() {
    auto l = std::make_unique<del_imp_priv_logic>(env, [this] { return armed; });
    EXPECT_TRUE(l->open());
    return l;
  }
  void expect_store(const std::vector<own_key>& keys) {
    EXPECT_EQ(plain_of(store_file::priv_names), names_of(keys, record_form::rewritten));
    EXPECT_EQ(plain_of(store_file::priv_keys), keys_of(keys, record_form::rewritten));
    EXPECT_EQ(listing(), store_listing());
  }
  bool armed = true;
};

// The child's fault seam: disk step `at` ends the process, or fails with
// `err` when that is set.
// Atomic: the two changed files are locked side by side, so steps come from
// two threads at once.
std::atomic<int> g_step{0}, g_at{0}, g_err{0};
int sweep_hook(store_io::step_kind, const std::string&) {
  if (++g_step != g_at) return 0;
  if (g_err != 0) return g_err;
  _exit(77);
}

// The delete in a forked child; the steps it took (-77: stopped there).
template <class Fn>
int delete_in_child(int at, int err, Fn del) {
  int fds[2];
  if (::pipe(fds) != 0) return -1;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    g_step = 0;
    g_at = at;
    g_err = err;
    store_io::set_step_hook(sweep_hook);
    del();
    const int n = g_step;
    if (::write(fds[1], &n, sizeof n) != sizeof n) _exit(3);
    _exit(0);
  }
  ::close(fds[1]);
  int n = -1;
  if (::read(fds[0], &n, sizeof n) != sizeof n) n = -1;
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 77 ? -77 : n;
}

// A crash or a failing disk at every step of a delete: the next start's
// repair leaves both private files entirely old (byte for byte) or
// entirely new, no work file, and a further delete works.
TEST_F(priv_editor, a_delete_stopped_or_failing_at_any_step_leaves_the_store_old_or_new) {
  const std::vector<own_key> three = {own("a", "Ann A", 1), own("b", "Bo", 2), own("c", "Cy", 3)};
  const auto del = [this] {
    del_imp_priv_logic l(env, [] { return true; });
    if (l.open()) l.on_delete(1);
  };
  put_own(three, three);
  const auto before = snapshot();
  const int steps = delete_in_child(0, 0, del);
  ASSERT_GT(steps, 5);
  int old_states = 0, new_states = 0;
  for (int n = 1; n <= 2 * steps; ++n) {
    const bool crash = n <= steps;
    const int at = crash ? n : n - steps;
    put_own(three, three);
    ASSERT_EQ(snapshot(), before);
    const int r = delete_in_child(at, crash ? 0 : (at % 2 ? EIO : ENOSPC), del);
    if (crash) EXPECT_EQ(r, -77) << "step " << at;
    repair_store(wdir_);
    for (const std::string& name : listing())
      EXPECT_FALSE(store_io::is_work_name(name) || name == store_io::journal_name)
          << "step " << at << ": " << name;
    if (snapshot() == before) {
      ++old_states;
    } else {
      ++new_states;
      expect_store({three[0], three[2]});
    }
    EXPECT_EQ(opened()->on_delete(0), 1) << "step " << at << rep.all();
  }
  std::printf("[ sweep    ] private key delete: %d steps (%d old, %d new)\n", steps, old_states,
              new_states);
  EXPECT_GT(old_states, 0);
  EXPECT_GT(new_states, 0);
}

TEST_F(priv_editor, deleting_the_second_of_three_keeps_the_first_and_third_rewritten) {
  const std::vector<own_key> three = {own("a", "Ann A", 1), own("b", "Bo", 2), own("c", "Cy", 3)};
  put_own(three, three);
  auto l = opened();
  ASSERT_EQ(l->rows().size(), 3u);
  EXPECT_EQ(l->rows()[0], wxString("a  Ann_A"));
  EXPECT_EQ(l->on_delete(1), del_imp_priv_logic::changed_code) << rep.all();
  expect_store({three[0], three[2]});
  EXPECT_EQ(opened()->rows().size(), 2u);

  // The only key left gone: both files empty and locked.
  put_own({three[1]}, {three[1]});
  EXPECT_EQ(opened()->on_delete(0), 1);
  expect_store({});
  EXPECT_TRUE(opened()->rows().empty());
}

TEST_F(priv_editor, delete_asks_first_and_no_leaves_the_store_byte_identical) {
  const std::vector<own_key> three = {own("a", "Ann A", 1), own("b", "Bo", 2), own("c", "Cy", 3)};
  put_own(three, three);
  const auto before = snapshot();
  auto l = opened();
  rep.clear();
  rep.yes_no = {0};
  EXPECT_EQ(l->on_delete(0), std::nullopt);
  EXPECT_EQ(rep.questions(),
            std::vector<wxString>{"Delete the private key a of Ann_A? It cannot be undone."});
  EXPECT_TRUE(rep.messages().empty()) << rep.all();
  EXPECT_EQ(snapshot(), before);
  EXPECT_FALSE(l->nostop());
  // Ok deletes the row's key.
  rep.clear();
  rep.yes_no = {1};
  EXPECT_EQ(l->on_delete(0), 1) << rep.all();
  EXPECT_EQ(rep.questions().size(), 1u);
  expect_store({three[1], three[2]});
  // Nothing selected: no question.
  rep.clear();
  EXPECT_EQ(opened()->on_delete(5), std::nullopt);
  EXPECT_TRUE(rep.questions().empty());
}

TEST_F(priv_editor, files_that_disagree_lose_only_the_selected_rows_key) {
  const own_key a = own("a", "A", 1), b = own("b", "B", 2), c = own("c", "C", 3);
  // Row 1 names b, record 1 of the key file is c: b is removed, and the
  // name file is rebuilt from the key file.
  put_own({a, b, c}, {a, c, b});
  EXPECT_EQ(opened()->on_delete(1), 1) << rep.all();
  expect_store({a, c});

  // The position's record when its id matches: of two records "a" the
  // second goes.
  const own_key a2 = own("a", "Second", 4);
  put_own({a, a2}, {a, a2});
  EXPECT_EQ(opened()->on_delete(1), 1);
  expect_store({a});

  // An id the key file lacks: nothing written.
  put_own({a, b}, {a, c});
  const auto before = snapshot();
  EXPECT_EQ(opened()->on_delete(1), std::nullopt);
  EXPECT_TRUE(rep.saw(pt::not_found)) << rep.all();
  EXPECT_EQ(rep.kind_of(pt::not_found), "news");
  EXPECT_EQ(snapshot(), before);
}

TEST_F(priv_editor, long_and_zero_led_stored_d_texts_survive_byte_for_byte) {
  own_key wide = own("wide", "W", 5, 300);
  ASSERT_GE(wide.d_text.size(), 600u);
  own_key zero_led;
  for (std::uint64_t seed = 100; seed < 20000 && zero_led.id.empty(); ++seed) {
    own_key k = own("zero", "Z", seed);
    if (k.d_text.compare(0, 2, "00") == 0) zero_led = k;
  }
  ASSERT_FALSE(zero_led.id.empty());
  const own_key gone = own("gone", "G", 6);
  put_own({wide, gone, zero_led}, {wide, gone, zero_led});
  EXPECT_EQ(opened()->on_delete(1), 1) << rep.all();
  expect_store({wide, zero_led});

  std::vector<del_imp_priv_logic::raw_record> recs;
  store_env store{wdir_, login, pool};
  {
    store_access a(store, store_file::priv_keys, store_access::mode::read_only);
    ASSERT_EQ(del_imp_priv_logic::read_records(a.path(), recs),
              del_imp_priv_logic::read_end::clean);
  }
  ASSERT_EQ(recs.size(), 2u);
  const own_key* kept[] = {&wide, &zero_led};
  for (std::size_t i = 0; i < 2; ++i) {
    longnumber want, got;
    EXPECT_EQ(recs[i].d_hex, kept[i]->d_text);
    ASSERT_TRUE(decode_stored_d(wxString(kept[i]->d_text), login.login_key, want));
    ASSERT_TRUE(decode_stored_d(wxString(recs[i].d_hex), login.login_key, got));
    EXPECT_EQ(hex_of(got), hex_of(want));
  }
}

TEST_F(priv_editor, tokens_that_are_no_plain_text_are_carried_through_whole) {
  const own_key a = own("a", "A", 1);
  // An ideographic space inside a holder and a byte that is no UTF-8.
  const std::string odd_name = "Ho\xe3\x80\x80ld", odd_id = "i\xff" "d";
  const std::string odd_key = "\n id: " + odd_id + "  Name: " + odd_name + " DomainName: " +
                              a.domain + "\n d: " + a.d_text + "  \n";
  put_store({});
  put_locked(store_file::priv_names, names_of({a}, record_form::appended) + "\n id: " + odd_id +
                                         "  Name: " + odd_name + "  ");
  put_locked(store_file::priv_keys, keys_of({a}, record_form::appended) + odd_key);
  EXPECT_EQ(opened()->on_delete(0), 1) << rep.all();
  EXPECT_EQ(plain_of(store_file::priv_keys), "id: " + odd_id + "  Name: " + odd_name +
                                                 " DomainName: " + a.domain + "\nd: " +
                                                 a.d_text + "  \n \n");
  EXPECT_EQ(plain_of(store_file::priv_names), "id: " + odd_id + "  Name: " + odd_name + "  \n");
}

TEST_F(priv_editor, a_broken_record_stops_the_delete_with_its_fields_message) {
  const own_key a = own("a", "A", 1), b = own("b", "B", 2);
  const std::string good = keys_of({a}, record_form::appended);
  const struct {
    std::string tail;
    const char* message;
  } cases[] = {
      {"\n id: b  Nme: B DomainName: x\n d: 12 ", pt::name_error},
      {"\n id: b  Name: B Domain: x\n d: 12 ", pt::domain_error},
      {"\n id: b  Name: B DomainName: x\n e: 12 ", pt::d_error},
      {"\n id: b  Name: B DomainName: x\n d: zz ", pt::bad_d},
      {std::string("\n id: b  Name: B\0b DomainName: x\n d: 12 ", 40), pt::zero_byte},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    put_store({});
    put_locked(store_file::priv_names, names_of({a, b}, record_form::appended));
    put_locked(store_file::priv_keys, good + c.tail);
    const auto before = snapshot();
    rep.clear();
    EXPECT_EQ(opened()->on_delete(0), std::nullopt);
    EXPECT_TRUE(rep.saw(c.message)) << rep.all();
    EXPECT_EQ(snapshot(), before);
  }

  // Text that is no record is stepped over a character at a time.
  put_store({});
  put_locked(store_file::priv_names, names_of({a, b}, record_form::appended));
  put_locked(store_file::priv_keys, "junk" + keys_of({a, b}, record_form::appended));
  EXPECT_EQ(opened()->on_delete(0), 1) << rep.all();
  expect_store({b});
}

TEST_F(priv_editor, nothing_selected_and_a_refused_guard_change_nothing) {
  const own_key a = own("a", "A", 1);
  put_own({a}, {a});
  const auto before = snapshot();
  auto l = opened();
  EXPECT_EQ(l->on_delete(-1), std::nullopt);
  EXPECT_EQ(l->on_delete(1), std::nullopt);
  EXPECT_EQ(rep.kind_of(pt::nothing_selected), "thrown 2");
  armed = false;
  EXPECT_EQ(l->on_delete(0), del_imp_priv_logic::cancel_code);
  EXPECT_EQ(l->on_import([] { return true; }), del_imp_priv_logic::cancel_code);
  del_imp_priv_logic refused(env, [this] { return armed; });
  EXPECT_FALSE(refused.open());
  EXPECT_TRUE(refused.rows().empty());
  EXPECT_EQ(l->on_exit(), del_imp_priv_logic::left_code);
  EXPECT_EQ(snapshot(), before);
}

class priv_editor_faults : public priv_editor, public ::testing::WithParamInterface<fault> {};

TEST_P(priv_editor_faults, a_failed_delete_leaves_both_files_byte_identical) {
  const std::vector<own_key> two = {own("a", "A", 1), own("b", "B", 2)};
  put_own(two, two);
  if (GetParam() == fault::tampered_mac) tamper("ell_Keyfile.kyf_c3");
  const auto before = snapshot();
  auto l = opened();
  rep.clear();
  std::optional<int> end;
  {
    fault_scope scope(GetParam(), dir_);
    end = l->on_delete(0);
  }
  EXPECT_EQ(end, std::nullopt);
  EXPECT_FALSE(rep.messages().empty());
  EXPECT_EQ(snapshot(), before) << rep.all();
}

INSTANTIATE_TEST_SUITE_P(all, priv_editor_faults,
                         ::testing::Values(fault::tampered_mac, fault::read_only_folder,
                                           fault::second_rename));

TEST_F(priv_editor, the_idle_timer_wipes_at_the_21st_tick_unless_the_import_runs) {
  put_own({}, {});
  privky_from_int(cur_privkey, 9, cur, "own", "Own");
  auto l = opened();
  for (int i = 0; i < 20; ++i) EXPECT_EQ(l->on_timer(), std::nullopt);
  EXPECT_EQ(l->on_timer(), del_imp_priv_logic::left_code);
  EXPECT_EQ(login.logged_in, 0);
  longnumber filler;
  filler.from_hex(privky_filler_hex);
  EXPECT_EQ(hex_of(login.login_key), hex_of(filler));
  EXPECT_EQ(cur_privkey.id, wxString(privky_dummy_id));
  EXPECT_EQ(del_imp_priv_logic::timer_ms, 6000);

  // Ticks while the import asks its question end nothing; the first tick
  // after an import that stored nothing does.
  login.logged_in = 1;
  auto m = opened();
  std::vector<std::optional<int>> during;
  EXPECT_EQ(m->on_import([&] {
    for (int i = 0; i < 30; ++i) during.push_back(m->on_timer());
    return false;
  }),
            std::nullopt);
  for (const auto& d : during) EXPECT_EQ(d, std::nullopt);
  EXPECT_FALSE(m->nostop());
  EXPECT_EQ(m->on_timer(), del_imp_priv_logic::left_code);
  EXPECT_EQ(opened()->on_import([] { return true; }), del_imp_priv_logic::changed_code);
}

}  // namespace
