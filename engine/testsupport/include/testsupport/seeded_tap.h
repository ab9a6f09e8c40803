// A pool tap whose bytes are fixed by a seed (the splitmix64 stream, eight
// bytes per output word, low byte first), that counts its draws and can be
// made to fail after a number of them.
#pragma once

#include <cstdint>

#include "engine/pool_tap.h"

namespace testsupport {

class seeded_tap : public pool_tap {
public:
  explicit seeded_tap(std::uint64_t seed) : x_(seed) {}
  bool next_byte(std::uint8_t& out) override;
  bool get_bytes(std::uint8_t* out, int count) override;
  // The next byte (0 once the tap fails).
  std::uint8_t next();

  // Draws left before the pool fails (negative: never).
  std::int64_t fail_after = -1;
  std::uint64_t drawn = 0;

private:
  std::uint64_t x_;
  std::uint64_t word_ = 0;
  int left_ = 0;
};

}  // namespace testsupport
