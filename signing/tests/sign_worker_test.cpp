// The signing dialog's logic with the real precomputation thread: no two
// users of the pool at a time (the pool's guard counts every refused draw),
// and the record handed over only after the join. Clean under
// ThreadSanitizer (the threads build of scripts/test.sh).
#include <gtest/gtest.h>

#include "sign_test_util.h"

using namespace sign_test;

namespace {

class SignWorker : public sign_case {
protected:
  void SetUp() override {
    sign_case::SetUp();
    real_threads = true;
  }
  // A step that draws from the pool on this thread, as a new login or a
  // relocked store does.
  void draw_here() {
    std::uint8_t b[64];
    EXPECT_EQ(pool->get_bytes(int(sizeof b), b), 1);
  }
};

TEST_F(SignWorker, SigningRightAfterOpeningUsesTheWorkersKey) {
  sign_ellip_logic dlg(env());
  ASSERT_TRUE(dlg.open());
  ASSERT_EQ(dlg.worker_running, 1);
  const wxString d = doc("a.txt");
  dlg.on_sign_file(d, 0, false);
  EXPECT_TRUE(verifies(d, "alice"));
  EXPECT_FALSE(log.saw(sign_text::no_worker));
  EXPECT_FALSE(log.saw(sign_text::used_twice));
  // A new worker runs for the next signature.
  EXPECT_EQ(dlg.worker_running, 1);
  log.yes_no.push_back(1);
  dlg.on_sign_file(d, 1, false);
  EXPECT_TRUE(verifies(d, "alice"));
  EXPECT_EQ(pool->refused_draws(), 0u);
}

TEST_F(SignWorker, GuardThatLogsInAgainWhileTheWorkerRanDrawsAlone) {
  sign_ellip_logic dlg(env());
  ASSERT_TRUE(dlg.open());
  on_guard = [this] { draw_here(); };
  const wxString d = doc("a.txt");
  dlg.on_sign_file(d, 0, true);
  dlg.on_sign_files(0, true);
  chosen_files.Add(d);
  dlg.on_sign_files(0, false);
  EXPECT_TRUE(verifies(d, "alice"));
  EXPECT_EQ(pool->refused_draws(), 0u);
}

TEST_F(SignWorker, KeyChangesDrawAloneAndRestartOnTheNewDomain) {
  sign_ellip_logic dlg(env());
  ASSERT_TRUE(dlg.open());
  on_guard = [this] { draw_here(); };
  on_choose_key = [this] {
    draw_here();
    load("carol");
  };
  dlg.on_select_key();
  EXPECT_EQ(dlg.worker_running, 1);
  const wxString d = doc("a.txt");
  dlg.on_sign_file(d, 0, false);
  EXPECT_TRUE(verifies(d, "carol"));
  on_choose_key = [this] {
    draw_here();
    load("bob");
  };
  dlg.on_select_key();
  log.yes_no.push_back(1);
  dlg.on_sign_file(d, 3, false);
  EXPECT_TRUE(verifies(d, "bob"));
  EXPECT_EQ(pool->refused_draws(), 0u);
}

TEST_F(SignWorker, RandomBatchFinishesTheWorkerAndStartsNone) {
  sign_ellip_logic dlg(env());
  ASSERT_TRUE(dlg.open());
  chosen_files.Add(doc("a.txt"));
  chosen_files.Add(doc("b.txt", 500, 9));
  dlg.on_sign_files(0, false);
  EXPECT_EQ(dlg.worker_running, 0);
  EXPECT_TRUE(verifies(chosen_files[0], "alice"));
  EXPECT_TRUE(verifies(chosen_files[1], "alice"));
  EXPECT_EQ(pool->refused_draws(), 0u);
}

TEST_F(SignWorker, TimerAndEndJoinTheWorker) {
  {
    sign_ellip_logic dlg(env());
    ASSERT_TRUE(dlg.open());
    for (int i = 0; i < 30; ++i) dlg.on_tick();
    EXPECT_EQ(dlg.on_tick(), std::optional<int>(0));
    EXPECT_EQ(dlg.worker_running, 0);
  }
  load("alice");
  {
    sign_ellip_logic dlg(env());
    ASSERT_TRUE(dlg.open());
    EXPECT_EQ(dlg.worker_running, 1);
  }
  EXPECT_TRUE(log.saw(sign_text::obsolete_worker));
  EXPECT_EQ(pool->refused_draws(), 0u);
}

}  // namespace
