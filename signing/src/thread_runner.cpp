/*
 * Provides a start and a join callable in two forms: one runs the body on a real std::thread, the
 * other logs each call and runs the body on the caller's own thread. In both, start tells by a
 * thread_start value whether the body was taken on, and join waits for or runs what is still
 * outstanding.
 */
#include "signing/thread_runner.h"

#include <system_error>
#include <thread>

namespace signing {

namespace {

// The one thread of a real runner, shared by the runner's copies.
struct thread_slot {
  std::thread worker;
  ~thread_slot() {
    if (worker.joinable()) worker.join();
  }
};

}  // namespace

thread_runner joinable_thread_runner() {
  auto slot = std::make_shared<thread_slot>();
  thread_runner r;
  r.start = [slot](std::function<void()> body) {
    // Assigning to a joinable std::thread would terminate the program, so a second start waits for
    // the first body to end.
    if (slot->worker.joinable()) slot->worker.join();
    if (!body) return thread_start::not_created;
    try {
      slot->worker = std::thread(std::move(body));
    } catch (const std::system_error&) {
      return thread_start::not_run;
    } catch (const std::bad_alloc&) {
      return thread_start::not_created;
    }
    return thread_start::started;
  };
  r.join = [slot] {
    if (slot->worker.joinable()) slot->worker.join();
  };
  return r;
}

thread_runner recording_runner::port() {
  thread_runner r;
  // The callables hold this, so the recorder must outlive the runner and its copies.
  r.start = [this](std::function<void()> body) { return on_start(std::move(body)); };
  r.join = [this] { on_join(); };
  return r;
}

thread_start recording_runner::on_start(std::function<void()> body) {
  const thread_start result = next_start;
  // A refusal lasts for one call: with next_start at not_run, the first start returns not_run and
  // the second started.
  next_start = thread_start::started;
  if (result != thread_start::started) {
    events.push_back("refused");
    return result;
  }
  events.push_back("start");
  ++starts;
  started_ = true;
  if (run_at_join)
    pending_ = std::move(body);
  else if (body)
    body();
  return result;
}

void recording_runner::on_join() {
  if (!started_) {
    events.push_back("join-idle");
    return;
  }
  events.push_back("join");
  ++joins;
  started_ = false;
  if (pending_) {
    std::function<void()> body = std::move(pending_);
    // A moved-from std::function has an unspecified state; clearing it before the call keeps a
    // later join from running the body again.
    pending_ = nullptr;
    body();
  }
}

}  // namespace signing
