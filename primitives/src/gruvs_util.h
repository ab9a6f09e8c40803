// Internal helpers of the Gruvs mixers and develop functions: the reductions
// x mod n used on every step, byte and word rotations, the work buffers and
// the thread-aware message helpers. Not part of the public face; the tests
// include it to compare the fast and the general reductions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <wx/string.h>

#include "common/secure_mem.h"

namespace gruvs {

// x mod n for a power-of-two n: 2^32 is a multiple of n, so the low bits of
// the 32-bit value give the same remainder as the division.
struct mod_pow2 {
  std::uint32_t mask;
  explicit mod_pow2(std::uint32_t n) : mask(n - 1) {}
  std::uint32_t operator()(std::uint32_t x) const { return x & mask; }
  // Reductions of operands known to be below 2n, below 3n, or a byte.
  std::uint32_t lt2(std::uint32_t x) const { return x & mask; }
  std::uint32_t lt3(std::uint32_t x) const { return x & mask; }
  std::uint32_t byte(std::uint32_t x) const { return x & mask; }
};

// x mod n for any n >= 1 by a precomputed reciprocal (multiply-high); exact
// for every 32-bit x and n.
struct mod_fast {
  std::uint64_t m;
  std::uint32_t d;
  explicit mod_fast(std::uint32_t n) : m(UINT64_C(0xFFFFFFFFFFFFFFFF) / n + 1), d(n) {}
  std::uint32_t operator()(std::uint32_t x) const {
    const std::uint64_t low = m * x;
    return std::uint32_t((static_cast<unsigned __int128>(low) * d) >> 64);
  }
  // A compare and subtract per multiple of n the operand may exceed: cheaper
  // than the two multiplications where the range is known.
  std::uint32_t lt2(std::uint32_t x) const { return x >= d ? x - d : x; }
  std::uint32_t lt3(std::uint32_t x) const { return lt2(lt2(x)); }
  std::uint32_t byte(std::uint32_t x) const { return (*this)(x); }
};

// mod_fast for n >= 128, where every byte is below 2n.
struct mod_wide : mod_fast {
  explicit mod_wide(std::uint32_t n) : mod_fast(n) {}
  std::uint32_t byte(std::uint32_t x) const { return lt2(x); }
};

// The hardware division; the reference the two forms above are tested against.
struct mod_div {
  std::uint32_t d;
  explicit mod_div(std::uint32_t n) : d(n) {}
  std::uint32_t operator()(std::uint32_t x) const { return x % d; }
  // The full division even where the range is known, so that a wrong range
  // claim in a mixer shows against this reference.
  std::uint32_t lt2(std::uint32_t x) const { return x % d; }
  std::uint32_t lt3(std::uint32_t x) const { return x % d; }
  std::uint32_t byte(std::uint32_t x) const { return x % d; }
};

// Rotations written without a branch on a zero count (the counts are data
// and a mispredicted branch costs more than the shift).
inline std::uint8_t ror8(std::uint8_t v, std::uint32_t s) {
  s &= 7;
  return std::uint8_t((unsigned(v) >> s) | (unsigned(v) << ((8 - s) & 7)));
}
inline std::uint32_t ror32(std::uint32_t v, std::uint32_t s) {
  s &= 31;
  return (v >> s) | (v << ((32 - s) & 31));
}
// 0xFF when bit b of v is set, else 0: complements chosen by data bits are
// XORs with this mask rather than branches.
inline std::uint8_t bit_mask(std::uint32_t v, std::uint32_t b) {
  return std::uint8_t(0u - ((v >> b) & 1u));
}

// Steps of a walk whose length is a floating factor times n: factors below 0,
// above 10 (or not a number) act as 3.0; the double product is truncated to
// 64 bits and its low 32 bits are the count.
inline std::uint32_t walk_steps(std::int32_t n, double factor) {
  if (!(factor >= 0.0 && factor <= 10.0)) factor = 3.0;
  const double prod = double(n) * factor;
  return std::uint32_t(static_cast<std::int64_t>(prod));
}

// A work copy of n bytes: inline storage for the common short blocks, the
// heap above that. The bytes are wiped when the copy dies (they hold key
// material). data() is null only when the heap is exhausted.
template <std::size_t Inline>
class work_buf {
public:
  explicit work_buf(std::size_t n) : n_(n) {
    if (n <= Inline) {
      p_ = local_;
    } else {
      p_ = static_cast<std::uint8_t*>(std::malloc(n));
    }
  }
  ~work_buf() {
    if (p_ != nullptr) secure_wipe(p_, n_);
    if (p_ != local_) std::free(p_);
  }
  work_buf(const work_buf&) = delete;
  work_buf& operator=(const work_buf&) = delete;
  std::uint8_t* data() { return p_; }
  bool ok() const { return p_ != nullptr; }

private:
  std::size_t n_;
  std::uint8_t* p_;
  std::uint8_t local_[Inline];
};

// Inline sizes: the mixers hold up to two copies, the develop functions up
// to four; longer blocks go to the heap, where one allocation per call is
// small beside the mixing.
constexpr std::size_t mixer_inline = 4096;
constexpr std::size_t develop_inline = 2048;
using mix_buf = work_buf<mixer_inline>;
using dev_buf = work_buf<develop_inline>;

inline void xor_into(std::uint8_t* dst, const std::uint8_t* src, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) dst[i] ^= src[i];
}

// Messages of the primitives: shown only on the main thread; a worker thread
// stays silent and its creator reports from the result.
void news(const wxString& text);
void thrown(const wxString& text, int seconds);

}  // namespace gruvs
