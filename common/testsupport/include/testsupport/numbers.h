// Numbers of the tests as bytes, least significant first.
#pragma once

#include <cstdint>

#include "bignum/longnumber.h"
#include "testsupport/bytes.h"

namespace testsupport {

// The used bytes of a number.
inline bytes number_bytes(longnumber& x) {
  x.setsize(false);
  return bytes(x.buf, x.buf + x.used);
}

inline longnumber& set_number(longnumber& x, const bytes& b) {
  x.set_bytes(b.data(), std::int32_t(b.size()));
  return x;
}

}  // namespace testsupport
