#include "primitives/work_pool.h"

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <deque>
#include <system_error>
#include <thread>
#include <vector>

class work_pool {
public:
  // The pool of this process, started on first use. A child made by fork()
  // has none of its parent's workers, and the parent's queue and locks may
  // have been in any state at that instant: the child forgets that pool
  // (never touching or freeing it) and runs every task on the calling
  // thread from then on (see inline_only).
  static work_pool& get() {
    work_pool* p = current_.load(std::memory_order_acquire);
    if (p != nullptr) return *p;
    static const bool fork_hook = [] {
      pthread_atfork(nullptr, nullptr, [] {
        current_.store(nullptr);
        forked_.store(true);
      });
      return true;
    }();
    (void)fork_hook;
    auto* made = new work_pool;
    if (current_.compare_exchange_strong(p, made, std::memory_order_acq_rel)) {
      static reaper at_exit;
      at_exit.owner.store(getpid());
      return *made;
    }
    delete made;
    return *p;
  }

  std::size_t size() const { return workers_.size(); }

  // True in a child made by fork() of a process that had started its pool:
  // such a child starts no threads of its own (it is a short-lived worker
  // of its parent, about to exec or to exit).
  static bool inline_only() { return forked_.load(std::memory_order_relaxed); }

  void push(work_group* g, std::function<void()> task) {
    {
      std::lock_guard<std::mutex> lock(m_);
      queue_.push_back({g, std::move(task)});
    }
    wake_.notify_one();
  }

  // Takes a queued task of g (any group when g is null); false when none.
  bool take(work_group* g, std::function<void()>& task, work_group*& owner) {
    std::lock_guard<std::mutex> lock(m_);
    return take_locked(g, task, owner);
  }

private:
  struct item {
    work_group* group;
    std::function<void()> task;
  };

  work_pool() {
    unsigned n = std::thread::hardware_concurrency();
    if (n == 0) n = 1;
    workers_.reserve(n);
    // A worker the system refuses (no threads left) is simply not there:
    // every group's wait runs its queued tasks on the calling thread, so
    // fewer workers, or none, only make the work serial.
    for (unsigned i = 0; i < n; ++i) {
      try {
        workers_.emplace_back([this] { loop(); });
      } catch (const std::system_error&) {
        break;
      }
    }
  }
  ~work_pool() {
    {
      std::lock_guard<std::mutex> lock(m_);
      stop_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : workers_) t.join();
  }

  bool take_locked(work_group* g, std::function<void()>& task, work_group*& owner) {
    for (auto it = queue_.begin(); it != queue_.end(); ++it) {
      if (g != nullptr && it->group != g) continue;
      task = std::move(it->task);
      owner = it->group;
      queue_.erase(it);
      return true;
    }
    return false;
  }

  void loop() {
    for (;;) {
      std::function<void()> task;
      work_group* owner = nullptr;
      {
        std::unique_lock<std::mutex> lock(m_);
        wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
        if (!take_locked(nullptr, task, owner)) return;  // stopping, nothing left
      }
      task();
      task = nullptr;
      owner->finished();
    }
  }

  // Joins the workers when the process that started them exits normally.
  struct reaper {
    std::atomic<pid_t> owner{0};
    ~reaper() {
      work_pool* p = current_.load();
      if (p != nullptr && owner.load() == getpid()) {
        current_.store(nullptr);
        delete p;
      }
    }
  };

  static std::atomic<work_pool*> current_;
  static std::atomic<bool> forked_;

  std::mutex m_;
  std::condition_variable wake_;
  std::deque<item> queue_;
  bool stop_ = false;
  std::vector<std::thread> workers_;
};

std::atomic<work_pool*> work_pool::current_{nullptr};
std::atomic<bool> work_pool::forked_{false};

void work_group::submit(std::function<void()> task) {
  if (work_pool::inline_only()) {
    task();
    return;
  }
  {
    std::lock_guard<std::mutex> lock(m_);
    ++pending_;
  }
  work_pool::get().push(this, std::move(task));
}

void work_group::finished() {
  std::lock_guard<std::mutex> lock(m_);
  if (--pending_ == 0) done_.notify_all();
}

void work_group::wait() {
  {
    std::lock_guard<std::mutex> lock(m_);
    if (pending_ == 0) return;
  }
  work_pool& pool = work_pool::get();
  std::function<void()> task;
  work_group* owner = nullptr;
  while (pool.take(this, task, owner)) {
    task();
    task = nullptr;
    finished();
  }
  std::unique_lock<std::mutex> lock(m_);
  done_.wait(lock, [this] { return pending_ == 0; });
}

bool work_group::help_one() {
  if (work_pool::inline_only()) return false;  // nothing is ever queued there
  std::function<void()> task;
  work_group* owner = nullptr;
  if (!work_pool::get().take(this, task, owner)) return false;
  task();
  task = nullptr;
  finished();
  return true;
}

std::size_t work_pool_size() {
  if (work_pool::inline_only()) return 1;
  const std::size_t n = work_pool::get().size();
  return n > 0 ? n : 1;
}

void work_pool_for(std::size_t count, const std::function<void(std::size_t)>& body) {
  if (count == 0) return;
  work_group group;
  for (std::size_t i = 1; i < count; ++i) group.submit([&body, i] { body(i); });
  body(0);
  group.wait();
}
