/*
 * Turns a stepped counter into a byte stream: each mixed word is handed out in eight bytes, lowest
 * first, and a countdown can make draws fail on purpose.
 */
#include "testsupport/seeded_tap.h"

namespace testsupport {

bool seeded_tap::next_byte(std::uint8_t& out) {
  // At 2, two bytes come and each later call fails.
  if (fail_after == 0) return false;
  if (fail_after > 0) --fail_after;
  ++drawn;
  if (left_ == 0) {
    x_ += 0x9E3779B97F4A7C15ull;
    std::uint64_t z = x_;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    word_ = z ^ (z >> 31);
    left_ = 8;
  }
  out = std::uint8_t(word_);
  word_ >>= 8;
  --left_;
  return true;
}

bool seeded_tap::get_bytes(std::uint8_t* out, int count) {
  for (int i = 0; i < count; ++i)
    if (!next_byte(out[i])) return false;
  return true;
}

std::uint8_t seeded_tap::next() {
  std::uint8_t b = 0;
  next_byte(b);
  return b;
}

}  // namespace testsupport
