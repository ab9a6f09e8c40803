// The gpg peer of the elliptic benchmarks: one throw-away GNUPGHOME for the
// run, with an ECC key ("future-default") made in batch without passphrase
// for the user id "bench <bench@quilmk.invalid>"; its agent is stopped and
// the folder removed at exit. When no key could be made, a line on stderr
// says so (the gpg rows then fail on their own).
#pragma once

#include <cstdio>
#include <string>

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

}  // namespace bench_gpg
