// gpg as the peer of a benchmark: one run of the real program as a child
// process, GNUPGHOME set to a throw-away folder of the caller's.
//
// run_gpg(home, args) runs args[0] (looked up on PATH) with the argument
// vector args, its stdin, stdout and stderr on /dev/null; true when it exited
// with status 0.
// run_gpg(home, args, line) gives the child `line` and a line end on a pipe as
// its stdin instead (a passphrase for --passphrase-fd 0).
//
// register_gpg_rows(peer): the gpg rows of the 16 and 64 MiB files, named
// as in gpg_row_names ("gpg/<n>MiB" at gpg's defaults, "gpg/<n>MiB/no-compress"
// with --compress-algo none), each peer(state, bytes, compress) in
// milliseconds of real time over 2 iterations.
#pragma once

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace bench_gpg {

inline bool run_gpg(const std::string& home, const std::vector<std::string>& args,
                    const char* stdin_line = nullptr) {
  int fds[2] = {-1, -1};
  if (stdin_line != nullptr && ::pipe(fds) != 0) return false;
  const pid_t pid = ::fork();
  if (pid < 0) return false;
  if (pid == 0) {
    const int null = ::open("/dev/null", O_RDWR);
    if (stdin_line != nullptr) {
      ::dup2(fds[0], 0);
      ::close(fds[0]);
      ::close(fds[1]);
    } else {
      ::dup2(null, 0);
    }
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::setenv("GNUPGHOME", home.c_str(), 1);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  bool written = true;
  if (stdin_line != nullptr) {
    ::close(fds[0]);
    const std::string line = std::string(stdin_line) + "\n";
    written = ::write(fds[1], line.data(), line.size()) == ssize_t(line.size());
    ::close(fds[1]);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return written && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

constexpr const char* gpg_row_names[] = {"gpg/16MiB", "gpg/16MiB/no-compress", "gpg/64MiB",
                                         "gpg/64MiB/no-compress"};

inline void register_gpg_rows(void (*peer)(benchmark::State&, std::uint64_t, bool)) {
  for (std::uint64_t mib : {16, 64}) {
    const std::string n = "gpg/" + std::to_string(mib) + "MiB";
    benchmark::RegisterBenchmark(n.c_str(), peer, mib << 20, true)
        ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
    benchmark::RegisterBenchmark((n + "/no-compress").c_str(), peer, mib << 20, false)
        ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
  }
}

}  // namespace bench_gpg
