// The thread-runner port of the tools that run one worker beside their
// dialog (the signing dialog's precomputation, the verification worker).
//
// A tool's env holds a `thread_runner`: `start(body)` runs the body on a new
// joinable thread, `join()` waits until that body has returned (nothing when
// none was started, or it has been joined already). One body at a time: the
// caller joins before it starts the next. start's result tells the two ways
// a start fails apart, since the tools name them in their messages; after a
// failed start nothing runs and join() does nothing.
//
// Two runners:
// - joinable_thread_runner(): the program's, a real std::thread per start;
//   a runner object that dies with a thread still running joins it first.
// - recording_runner: for tests, synchronous: it runs the body inside
//   start() (or, with run_at_join, inside join(), so a test sees the state
//   while "the worker runs"), and records every start and join in order.
//   It can be told to refuse the next start in either way.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace signing {

enum class thread_start : std::uint8_t {
  started,
  not_created,  // the thread object could not be made
  not_run,      // the thread could not be started
};

struct thread_runner {
  std::function<thread_start(std::function<void()> body)> start;
  std::function<void()> join;
};

// Real threads. The returned runner's copies share one thread slot.
thread_runner joinable_thread_runner();

class recording_runner {
public:
  // What happened, in order: "start", "refused", "join", "join-idle" (a
  // join with nothing started since the last join).
  std::vector<std::string> events;
  int starts = 0;  // starts that ran (or will run) a body
  int joins = 0;   // joins that waited for a body
  // Run bodies inside join() instead of inside start().
  bool run_at_join = false;
  // The result of the next start (then back to started).
  thread_start next_start = thread_start::started;

  bool pending() const { return bool(pending_); }
  thread_runner port();

private:
  thread_start on_start(std::function<void()> body);
  void on_join();
  std::function<void()> pending_;
  bool started_ = false;
};

}  // namespace signing
