// A pool tap that hands out the listed bytes in order and then fails, for
// tests that fix every byte a writer draws.
#pragma once

#include <cstdint>
#include <deque>
#include <initializer_list>

#include "engine/pool_tap.h"

namespace testsupport {

class script_tap : public pool_tap {
public:
  explicit script_tap(std::initializer_list<int> b) : left(b.begin(), b.end()) {}
  bool next_byte(std::uint8_t& out) override {
    if (left.empty()) return false;
    out = std::uint8_t(left.front());
    left.pop_front();
    return true;
  }
  bool get_bytes(std::uint8_t* out, int count) override {
    for (int i = 0; i < count; ++i)
      if (!next_byte(out[i])) return false;
    return true;
  }
  std::deque<int> left;
};

}  // namespace testsupport
