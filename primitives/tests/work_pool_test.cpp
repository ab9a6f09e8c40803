// The process's worker pool: every task of a group runs once before wait()
// returns, groups nest without deadlock (a task waits for a group of its
// own while every worker is busy), and a waiting caller runs its own queued
// tasks.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "primitives/work_pool.h"

TEST(WorkPool, EveryIndexRunsOnceAndTheCallerWaitsForAll) {
  ASSERT_GE(work_pool_size(), 1u);
  for (std::size_t count : {std::size_t(0), std::size_t(1), std::size_t(3), std::size_t(257)}) {
    std::vector<std::atomic<int>> runs(count);
    work_pool_for(count, [&](std::size_t i) { runs[i].fetch_add(1); });
    for (std::size_t i = 0; i < count; ++i) EXPECT_EQ(runs[i].load(), 1) << i;
  }
}

TEST(WorkPool, NestedGroupsFinishWhenEveryWorkerWaits) {
  // More outer tasks than workers, each waiting for inner tasks of its own.
  const std::size_t outer = 2 * work_pool_size() + 3;
  std::atomic<int> inner_runs{0};
  work_pool_for(outer, [&](std::size_t) {
    work_group inner;
    for (int k = 0; k < 5; ++k) inner.submit([&] { inner_runs.fetch_add(1); });
    inner.wait();
  });
  EXPECT_EQ(inner_runs.load(), int(outer) * 5);
}

TEST(WorkPool, GroupsOfSeveralThreadsRunSideBySide) {
  std::atomic<int> total{0};
  std::vector<std::thread> callers;
  for (int t = 0; t < 4; ++t)
    callers.emplace_back([&] {
      for (int round = 0; round < 20; ++round) {
        work_group g;
        for (int k = 0; k < 8; ++k) g.submit([&] { total.fetch_add(1); });
        if (round % 2 == 0) g.help_one();
        g.wait();
      }
    });
  for (std::thread& c : callers) c.join();
  EXPECT_EQ(total.load(), 4 * 20 * 8);
}
