// The process's one pool of worker threads for computations that split into
// independent parts (the ln2 variants of long blocks, the blocks of a CBC
// decipherment, the key-stream blocks of counter mode). It holds
// std::thread::hardware_concurrency() workers (at least one; fewer when the
// system refuses threads, the work then runs on its callers), started on its
// first use and joined when the process exits; idle workers sleep on a
// condition variable.
//
// A work_group is one caller's set of tasks. submit() queues a task; wait()
// returns once every task submitted to the group has run, and while it
// waits the calling thread runs the group's queued tasks itself, so a task
// may start and wait for a group of its own, and a group makes progress even
// when every worker is busy elsewhere. Tasks must not throw. The destructor
// waits.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>

class work_group {
public:
  work_group() = default;
  ~work_group() { wait(); }
  work_group(const work_group&) = delete;
  work_group& operator=(const work_group&) = delete;

  void submit(std::function<void()> task);
  void wait();
  // Runs one queued task of the group on the calling thread; false when
  // none is queued (all taken by workers, or none submitted).
  bool help_one();

private:
  friend class work_pool;
  void finished();

  std::mutex m_;
  std::condition_variable done_;
  std::size_t pending_ = 0;
};

// Workers of the pool (starts it).
std::size_t work_pool_size();

// Runs body(0) .. body(count - 1) on the pool and the calling thread and
// returns when all have run.
void work_pool_for(std::size_t count, const std::function<void(std::size_t)>& body);
