// The test files of the file benchmarks and the peak memory around them.
//
// data_bytes(): the size of the benchmark's file, 64 MiB unless the
//   environment sets QK_BENCH_MIB=<n> (a whole number of MiB above 0).
// make_work_dir(prefix): a new folder <prefix>_XXXXXX (mkdtemp) in the
//   system's temporary folder; the empty path when it cannot be made.
// write_random(path, bytes, seed): the file of `bytes` bytes of the
//   mt19937_64 stream of `seed`, each word low byte first, written a MiB at a
//   time (so the peak memory shows the operation measured, not the set-up);
//   aborts when the file cannot be written.
// peak_rss_kib(): the peak resident memory of this process so far, in KiB.
// child_peak_kib(fn): fn() run once in a child process of its own; the
//   child's peak resident memory in KiB, -1 when fn() returned false or the
//   child failed.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace bench_files {

inline std::size_t data_bytes() {
  static const std::size_t n = [] {
    const char* e = std::getenv("QK_BENCH_MIB");
    const long mib = e != nullptr ? std::atol(e) : 64;
    return std::size_t(mib > 0 ? mib : 64) << 20;
  }();
  return n;
}

inline std::filesystem::path make_work_dir(const std::string& prefix) {
  std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "_XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr) return {};
  return pattern;
}

inline void write_random(const std::string& path, std::uint64_t bytes, std::uint64_t seed) {
  std::vector<std::uint8_t> buf(std::size_t(1) << 20);
  std::mt19937_64 rng(seed);
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) std::abort();
  for (std::uint64_t done = 0; done < bytes; done += buf.size()) {
    for (std::size_t i = 0; i < buf.size(); i += 8) {
      const std::uint64_t r = rng();
      for (int b = 0; b < 8; ++b) buf[i + b] = std::uint8_t(r >> (8 * b));
    }
    const std::size_t n = std::size_t(std::min<std::uint64_t>(buf.size(), bytes - done));
    if (std::fwrite(buf.data(), 1, n, f) != n) std::abort();
  }
  if (std::fclose(f) != 0) std::abort();
}

inline long peak_rss_kib() {
  rusage u{};
  ::getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

template <class Fn>
long child_peak_kib(Fn&& fn) {
  const pid_t pid = ::fork();
  if (pid < 0) return -1;
  if (pid == 0) ::_exit(fn() ? 0 : 1);
  int status = 0;
  rusage u{};
  if (::wait4(pid, &status, 0, &u) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return -1;
  return u.ru_maxrss;
}

}  // namespace bench_files
