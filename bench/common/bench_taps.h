// Pool stand-ins of the benchmarks: fixed streams, no secrecy (a benchmark
// measures time only).
//
// mt_tap(seed): the low bytes of the mt19937_64 stream of `seed`, one word
//   a byte.
// xorshift_tap: the low bytes of Marsaglia's xorshift64 (13, 7, 17) from
//   88172645463325252, one state a byte.
#pragma once

#include <cstdint>
#include <random>

#include "engine/pool_tap.h"

namespace bench_taps {

class mt_tap : public pool_tap {
public:
  explicit mt_tap(std::uint64_t seed) : rng_(seed) {}
  bool next_byte(std::uint8_t& out) override {
    out = std::uint8_t(rng_());
    return true;
  }
  bool get_bytes(std::uint8_t* out, int count) override {
    for (int i = 0; i < count; ++i) out[i] = std::uint8_t(rng_());
    return true;
  }

private:
  std::mt19937_64 rng_;
};

class xorshift_tap : public pool_tap {
public:
  bool next_byte(std::uint8_t& out) override {
    x_ ^= x_ << 13;
    x_ ^= x_ >> 7;
    x_ ^= x_ << 17;
    out = std::uint8_t(x_);
    return true;
  }
  bool get_bytes(std::uint8_t* out, int count) override {
    for (int i = 0; i < count; ++i) next_byte(out[i]);
    return true;
  }

private:
  std::uint64_t x_ = 88172645463325252ull;
};

}  // namespace bench_taps
