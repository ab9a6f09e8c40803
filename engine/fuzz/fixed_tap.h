// A pool tap of fixed bytes for the fuzz targets' seed writers and for the
// readers that draw while they read (fuzz_support.h has the rest).
#pragma once

#include "engine/pool_tap.h"
#include "fuzz_support.h"

namespace fuzz {

// A pool tap whose bytes are the splitmix64 stream of a seed.
class fixed_tap : public pool_tap {
public:
  explicit fixed_tap(std::uint64_t seed) : seed_(seed) {}
  bool next_byte(std::uint8_t& out) override {
    if (pos_ == buf_.size()) {
      buf_ = seeded_bytes(4096, seed_ + ++refills_);
      pos_ = 0;
    }
    out = buf_[pos_++];
    return true;
  }
  bool get_bytes(std::uint8_t* out, int count) override {
    for (int i = 0; i < count; ++i) next_byte(out[i]);
    return true;
  }

private:
  std::uint64_t seed_;
  std::uint64_t refills_ = 0;
  bytes buf_;
  std::size_t pos_ = 0;
};

}  // namespace fuzz
