// Fixtures of the protected-storage tests beyond the common test helpers
// (folders, the seeded tap, the recording reporter, the read-only guards):
// keys made from seeds.
#pragma once

#include <cstdint>

#include "bignum/longnumber.h"
#include "testsupport/bytes.h"
#include "testsupport/files.h"
#include "testsupport/folders.h"
#include "testsupport/numbers.h"
#include "testsupport/recording_reporter.h"
#include "testsupport/seeded_tap.h"

namespace store_test {

using namespace testsupport;

// A 64-byte key with a non-zero top byte.
inline void make_key(longnumber& k, std::uint64_t seed) {
  bytes b = seeded_bytes(64, seed);
  if (b[63] == 0) b[63] = 0x5a;
  set_number(k, b);
}

}  // namespace store_test
