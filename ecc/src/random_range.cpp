#include "ecc/random_range.h"

namespace {

// A draw that keeps failing the range test this often means a broken pool
// (at the bound's own width each try passes with probability above 1/2).
constexpr int max_tries = 256;

}  // namespace

bool draw_in_range(longnumber& k, longnumber& bound, pool_tap& tap, std::uint32_t width_bits) {
  k.setzero();
  bound.setsize(false);
  if (bound.used == 0) return false;
  const std::uint32_t bound_bits = std::uint32_t(bound.topbit) + 1;
  if (width_bits == 0) width_bits = bound_bits;
  if (width_bits < bound_bits) return false;
  const std::uint32_t n = (width_bits + 7) / 8;
  if (k.capacity != n + 2 && !k.resize(n + 2, false)) return false;
  // The top byte keeps only the bits of the width.
  const int top_bits = int(width_bits) - 8 * int(n - 1);
  const std::uint8_t top_mask = std::uint8_t((1u << top_bits) - 1u);
  for (int i = 0; i < max_tries; ++i) {
    if (!tap.get_bytes(k.buf, int(n))) break;
    k.buf[n - 1] &= top_mask;
    k.counted = 0;
    k.setsize(true);
    if (k.used == 0) continue;
    if (k.compare(bound) <= 0) return true;
  }
  k.setzero();
  return false;
}

bool draw_in_range(longnumber& k, longnumber& bound, rand_pool& pool, std::uint32_t width_bits) {
  rand_pool_tap tap(pool);
  return draw_in_range(k, bound, tap, width_bits);
}

bool draw_key_scalar(const scalar_fill& fill, longnumber& q, longnumber& d) {
  q.setsize(false);
  if (!fill || q.used == 0 || !fill(&d, int(q.used) + key_scalar_extra_bytes)) {
    d.setzero();
    return false;
  }
  d.lonu_scramble(key_scalar_rounds, 0);
  d.lonumod(q);
  d.setsize(true);
  if (d.used == 0) {
    d.setzero();
    return false;
  }
  return true;
}
