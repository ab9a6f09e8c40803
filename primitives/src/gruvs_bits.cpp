// The mixers over a buffer joined with extra bytes, and the small bit and
// statistics routines of the mixer unit.
#include <cmath>
#include <cstring>

#include "gruvs_util.h"
#include "primitives/gruvs_mixers.h"

namespace {
// Joins len bytes of src and extralen bytes of extra into work.
bool join(gruvs::dev_buf& work, int len, const std::uint8_t* src, int extralen,
          const std::uint8_t* extra) {
  // The caller owns the buffer and has sized it as len + extralen, so all this has to catch is a
  // failed allocation.
  if (!work.ok()) return false;
  std::memcpy(work.data(), src, std::size_t(len));
  // With no extra bytes the copy is skipped, so extra may then be null.
  if (extralen > 0) std::memcpy(work.data() + len, extra, std::size_t(extralen));
  return true;
}
}  // namespace

// Mixes src together with the extra bytes and keeps the middle len bytes of the result. With len
// 16 and extralen 6 the joined length is 22 and dst gets bytes 3 to 18. Since the mixing runs in a
// separate buffer, dst may be src.
std::uint8_t bytmix_copy_rot_ext(int len, const std::uint8_t* src, std::uint8_t* dst,
                                 int extralen, const std::uint8_t* extra, int rounds) {
  if (len < 2 || extralen < 0) return 0;
  const int total = len + extralen;
  gruvs::dev_buf work{std::size_t(total)};
  if (!join(work, len, src, extralen, extra)) return 0;
  bytmix_copy_rot(total, work.data(), work.data(), rounds);
  std::memcpy(dst, work.data() + extralen / 2, std::size_t(len));
  return 1;
}

// Cuts out the same middle window as bytmix_copy_rot_ext, but passes on the status of the
// permutation.
std::uint8_t bytperm_rot_ext(int len, const std::uint8_t* src, std::uint8_t* dst, int extralen,
                             const std::uint8_t* extra, int rounds) {
  if (len < 2 || extralen < 0) return 0;
  const int total = len + extralen;
  gruvs::dev_buf work{std::size_t(total)};
  if (!join(work, len, src, extralen, extra)) return 0;
  const std::uint8_t r = bytperm_rot(total, work.data(), work.data(), rounds);
  std::memcpy(dst, work.data() + extralen / 2, std::size_t(len));
  return r;
}

// Unlike the two functions above, this keeps the first len bytes, and buf is left as it was when
// add_chain returns 0.
std::uint8_t add_chain_ext(int len, std::uint8_t* buf, int extralen, const std::uint8_t* extra,
                           std::uint32_t c1, std::uint32_t c2) {
  if (len < 0 || extralen < 0) return 0;
  const int total = len + extralen;
  gruvs::dev_buf work{std::size_t(total)};
  if (!join(work, len, buf, extralen, extra)) return 0;
  const std::uint8_t r = add_chain(total, work.data(), c1, c2);
  if (r) std::memcpy(buf, work.data(), std::size_t(len));
  return r;
}

// Bits count from the least significant end of each byte: i = 10 is bit 2 of byte 1.
std::uint8_t bit_get(const std::uint8_t* s, std::uint32_t i) {
  return std::uint8_t((s[i / 8] >> (i % 8)) & 1u);
}
void bit_flip(std::uint8_t* s, std::uint32_t i) { s[i / 8] ^= std::uint8_t(1u << (i % 8)); }
void bit_put(std::uint8_t* s, std::uint32_t i, bool set) {
  if (set)
    s[i / 8] |= std::uint8_t(1u << (i % 8));
  else
    s[i / 8] &= std::uint8_t(~(1u << (i % 8)));
}

// Bits 0 to m inclusive take part. Each bit becomes the complement of its old lower neighbour, and
// bit 0 the complement of the old bit m: 1,1,0,0 from bit 0 upwards becomes 1,0,0,1. A lone bit (m
// = 0) ends as 0.
void bit_alternate(std::uint8_t* s, std::uint32_t m) {
  // Bits are judged as they were before the pass: walking downwards, bit
  // i - 1 is still unchanged when bit i is decided.
  const std::uint8_t last = bit_get(s, m);
  for (std::uint32_t i = m; i >= 1; --i)
    if (bit_get(s, i) == bit_get(s, i - 1)) bit_flip(s, i);
  const std::uint8_t b0 = bit_get(s, 0);
  if (m == 0 ? b0 == 1 : b0 == last) bit_flip(s, 0);
}

std::uint8_t bits_read(const std::uint8_t* s, std::uint32_t size, std::uint32_t pos,
                       std::uint32_t count) {
  if (count == 0 || size == 0) return 0;
  // Positions wrap round the buffer: with size 4, pos 35 reads bit 3. The 64-bit product keeps
  // size * 8 from overflowing.
  return bit_get(s, std::uint32_t(std::uint64_t(pos) % (std::uint64_t(size) * 8)));
}

// Entropy is in bits per byte, from 0 to 8. Equal counts give chi-square 0 and entropy 8; 256
// bytes of one value give 65280 and 0. An empty histogram gives 0 for both.
std::uint8_t byte_entropy(const std::uint32_t* histogram, float* chi_square, float* entropy) {
  long double total = 0;
  for (int i = 0; i < 256; ++i) total += histogram[i];
  long double ent = 0, chi = 0;
  if (total > 0) {
    const long double expected = total / 256;
    for (int i = 0; i < 256; ++i) {
      const long double c = histogram[i];
      // A zero count has to skip the logarithm, yet it still adds its full expected value to
      // chi-square below.
      if (c > 0) {
        const long double pr = c / total;
        ent += -pr * std::log(pr) / std::log(2.0L);
      }
      chi += (c - expected) * (c - expected) / expected;
    }
  }
  *chi_square = float(chi);
  *entropy = float(ent);
  return 1;
}

long double factorial(std::uint32_t m) {
  long double f = 1;
  for (std::uint32_t i = 2; i <= m; ++i) f *= i;
  return f;
}

// For r from 0 to 4, an x in 0..1 stays in that range; r = 3 and x = 0.5 give 0.75.
double logistic_step(double r, double x) { return r * x * (1 - x); }

float logistic_rate() { return 3.0f; }
