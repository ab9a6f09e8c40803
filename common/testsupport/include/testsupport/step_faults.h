// Drives store_io's fault seam in tests: counts the disk steps of a file
// change, fails one of them with an errno, or ends the process right before
// it (a crash at that instant), in a forked child so that one prepared
// folder serves every step of a sweep.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "common/store_io.h"

namespace testsupport {

// Exit status of a child that was ended at its chosen step.
constexpr int crashed_at_step = 77;

// While alive, every disk step is counted and logged; step `at` (1-based,
// counted from construction or reset()) can be made to fail or to end the
// process. Steps of a kind other than `only` are not counted when it is set.
class step_faults {
public:
  step_faults() {
    state() = settings();
    store_io::set_step_hook(&hook);
  }
  ~step_faults() {
    store_io::set_step_hook(nullptr);
    state() = settings();
  }
  step_faults(const step_faults&) = delete;
  step_faults& operator=(const step_faults&) = delete;

  // Step number `at` fails with `error` (0: none fails).
  void fail_at(int at, int error) {
    state().at = at;
    state().error = error;
    state().crash = false;
  }
  // Step number `at` ends the process with _exit(crashed_at_step).
  void crash_at(int at) {
    state().at = at;
    state().crash = true;
  }
  // Counts only steps of this kind.
  void only(store_io::step_kind kind) {
    state().filter = true;
    state().kind = kind;
  }
  void reset() {
    const bool filter = state().filter;
    const store_io::step_kind kind = state().kind;
    state() = settings();
    state().filter = filter;
    state().kind = kind;
  }
  int count() const { return state().count; }
  const std::vector<store_io::step_kind>& kinds() const { return state().kinds; }

private:
  struct settings {
    int at = 0;
    int error = 0;
    bool crash = false;
    bool filter = false;
    store_io::step_kind kind = store_io::step_kind::write;
    int count = 0;
    std::vector<store_io::step_kind> kinds;
  };
  static settings& state() {
    static settings s;
    return s;
  }
  // Steps may come from several threads at once (files locked side by
  // side): one at a time here.
  static std::mutex& guard() {
    static std::mutex m;
    return m;
  }
  static int hook(store_io::step_kind kind, const std::string&) {
    std::lock_guard<std::mutex> lock(guard());
    settings& s = state();
    if (s.filter && kind != s.kind) return 0;
    ++s.count;
    s.kinds.push_back(kind);
    if (s.count != s.at) return 0;
    if (s.crash) ::_exit(crashed_at_step);
    return s.error;
  }
};

// Runs `change` in a forked child that ends itself at disk step `at`.
// crashed_at_step when the child ended there; 0 when the change finished
// before reaching that step (`at` is past its last step); anything else
// (-1 for a child killed by a signal) is a fault of the child.
inline int crash_child_at(int at, const std::function<void()>& change) {
  std::fflush(nullptr);  // nothing buffered is written twice
  const pid_t pid = ::fork();
  if (pid == 0) {
    {
      step_faults faults;
      faults.crash_at(at);
      change();
    }
    ::_exit(0);
  }
  if (pid < 0) return -1;
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace testsupport
