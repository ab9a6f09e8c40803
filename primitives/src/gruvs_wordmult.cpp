// wordmult_x: the product mixer bytmult_x in words. Its steps are fixed
// here and by the vectors of its test; nothing in the program uses its
// output, so it has no fast forms. Words are read and written byte by byte
// (common/bytes.h), at any offset, so the bytes are the same everywhere.
#include <cstring>

#include "common/bytes.h"
#include "gruvs_util.h"
#include "primitives/gruvs_mixers.h"

namespace {

using u8 = std::uint8_t;
using u32 = std::uint32_t;

inline bool bit(u32 v, u32 b) { return ((v >> b) & 1u) != 0; }

constexpr u32 product_modulus = 65537;  // the word form of the byte mixers' 257

}  // namespace

std::uint8_t wordmult_x(int len, const std::uint8_t* src, std::uint8_t* dst, int rounds,
                        std::uint32_t parameter, int buffer_size, double factor) {
  // A length of 4 leaves no word modulus, as in the word mixers.
  if (len < 5) return 0;
  const u32 L = u32(len);
  const u32 padded = (L + 3) & ~3u;
  if (buffer_size < 0 || u32(buffer_size) < padded) return 0;
  if (rounds <= 0) {
    if (src != dst) std::memmove(dst, src, L);
    return 1;
  }
  const u32 M = u32(buffer_size) & ~3u;  // whole words only
  const u32 A = M - 4;                   // word modulus: every word lies inside the buffer
  gruvs::mix_buf work(std::size_t(M) * 2);
  if (!work.ok()) return 0;
  u8* W = work.data();
  u8* V = W + M;  // the walk's second buffer
  std::memcpy(W, src, L);
  std::memset(W + L, 0, M - L);
  auto D = [&](u32 o) { return load_le32(W + o); };
  auto set_D = [&](u32 o, u32 v) { store_le32(W + o, v); };

  const u32 a = parameter;
  const u32 steps = gruvs::walk_steps(len, factor);
  const u32 word_steps = steps / 4;
  const u32 byte_steps = steps / 2;
  u32 s = A / 2;  // carried across all rounds

  // The product step at word offset j (a multiple of 4).
  auto product_step = [&](u32 j) {
    const u32 b = D(j);
    s += D(b % A);
    const u32 T = s + a + j;
    const u32 k = T % A;
    if (bit(s, 2)) set_D(j, ~b);
    const u32 P = D(k) * D(j) + (T % product_modulus) + j;
    u32 w = (P + gruvs::ror32(P, 17)) ^ D(j);
    if (k & 1u) w = ~w;
    set_D(j, w);
    set_D(k, gruvs::ror32(D(k), j));  // read after D[j] was written
  };

  for (int r = 0; r < rounds; ++r) {
    // Downward sweep, then upward, as bytmult_x orders them.
    for (u32 j = A; j >= 4; j -= 4) product_step(j);
    for (u32 j = 0; j <= A; j += 4) product_step(j);

    // Product walk over words at any offset; results go to V.
    std::memcpy(V, W, M);
    u32 p = (A / 2) % A;
    for (u32 t = 0; t < word_steps; ++t) {
      const u32 u = D((t + p) % A);
      s += D(u % A);
      const u32 T = a + t + s;
      const u32 q = T % A;
      if (bit(s, 1)) {
        const u32 c = (4 * t) % A;
        set_D(c, ~D(c));
      }
      const u32 P = D(q) * D(p) + (T % product_modulus) + t;
      u32 w = (P + gruvs::ror32(P, 15)) ^ load_le32(V + p);
      if (t & 1u) w = ~w;
      store_le32(V + p, gruvs::ror32(w, p));
      p = q;
    }
    std::memcpy(W, V, M);

    // Byte walk over the first L bytes, continuing from the walk's place.
    p %= L;
    for (u32 i = 0; i < byte_steps; ++i) {
      const u32 v = a + i;
      const u8 g = W[p];
      const u32 sum = s + g;
      s += W[i % L] + a;
      const u32 q = sum % L;
      if (q != p) W[p] = u8(g + gruvs::ror8(W[q], p + q));
      W[p] = u8(W[p] + v);
      if (bit(i, 1)) W[q] = u8(~W[q]);
      p = (q + p + v) % L;
    }
  }
  std::memcpy(dst, W, L);
  return 1;
}
