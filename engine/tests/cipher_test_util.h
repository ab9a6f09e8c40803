// What the file-cipher tests share beyond the common test helpers: the
// fixed key of the tests.
#pragma once

#include "testsupport/bytes.h"
#include "testsupport/files.h"
#include "testsupport/folders.h"
#include "testsupport/recording_reporter.h"
#include "testsupport/seeded_tap.h"

namespace cipher_test {

using namespace testsupport;

// The fixed key of the tests: 64 bytes, as the login key has.
inline const bytes& test_key() {
  static const bytes k = seeded_bytes(64, 0x6b6579);
  return k;
}

}  // namespace cipher_test
