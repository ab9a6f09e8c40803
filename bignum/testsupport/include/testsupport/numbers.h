// Numbers of the tests as bytes, least significant first.
#pragma once

#include <cstdint>
#include <string>

#include <wx/string.h>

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

// Hex of a number, most significant digit first (longnumber::to_hex).
inline std::string number_hex(longnumber& x) {
  wxString h;
  x.to_hex(h, false);
  return h.ToStdString();
}

}  // namespace testsupport
