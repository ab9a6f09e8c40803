// The gpg peer of the elliptic benchmarks: one throw-away GNUPGHOME for the
// run, with an ECC key ("future-default") made in batch without passphrase
// for the user id "bench <bench@quilmk.invalid>"; its agent is stopped and
// the folder removed at exit. When no key could be made, a line on stderr
// says so (the gpg rows then fail on their own).
//
// gpg_file_row(st, args, out, bytes, error): the row of one gpg command on
// the benchmark's file: gpg run with `args` in that home once per iteration
// (a failure ends the row with `error`), then `out` removed and `bytes`
// counted per iteration.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "../common/bench_gpg.h"
#include "testsupport/gnupg_home.h"

namespace bench_gpg {

constexpr const char* gpg_uid = "bench <bench@quilmk.invalid>";
constexpr const char* gpg_email = "bench@quilmk.invalid";

inline testsupport::gnupg_home& gpg_home() {
  static testsupport::gnupg_home home;
  static const bool keyed =
      home.ok() && run_gpg(home.path(), {"gpg", "--batch", "--passphrase", "", "--quick-gen-key",
                                         gpg_uid, "future-default", "default", "never"});
  if (!keyed) std::fprintf(stderr, "gpg: no throw-away key could be made\n");
  return home;
}

inline void gpg_file_row(benchmark::State& st, const std::vector<std::string>& args,
                         const std::string& out, std::size_t bytes, const char* error) {
  const std::string& home = gpg_home().path();
  for (auto _ : st) {
    if (!run_gpg(home, args)) {
      st.SkipWithError(error);
      return;
    }
  }
  std::error_code ec;
  std::filesystem::remove(out, ec);
  st.SetBytesProcessed(std::int64_t(st.iterations()) * std::int64_t(bytes));
}

}  // namespace bench_gpg
