// What the engine's RSA and file-name tests share beyond the common test
// helpers (the primed pool, the small key pair, folders, files and the
// recording reporter): the small pair as machine words and a plain modular
// power to check it with.
#pragma once

#include <cstdint>

#include "testsupport/bytes.h"
#include "testsupport/files.h"
#include "testsupport/folders.h"
#include "testsupport/numbers.h"
#include "testsupport/recording_reporter.h"
#include "testsupport/test_pool.h"

namespace rsa_engine_test {

using namespace testsupport;

constexpr std::uint64_t n64 = 18446743979220271189ull;
constexpr std::uint64_t e64 = 65537;
constexpr std::uint64_t d64 = 9331878932546167513ull;

inline std::uint64_t powmod64(std::uint64_t x, std::uint64_t e, std::uint64_t m) {
  std::uint64_t r = 1 % m;
  x %= m;
  while (e) {
    if (e & 1) r = std::uint64_t((unsigned __int128)r * x % m);
    x = std::uint64_t((unsigned __int128)x * x % m);
    e >>= 1;
  }
  return r;
}

}  // namespace rsa_engine_test
