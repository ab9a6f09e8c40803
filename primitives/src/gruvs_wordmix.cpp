// The long-block mixer bytadd_lx and the word mixers wordadd_x, wordadd_x2.
// The word mixers read and write 32-bit little-endian words at any byte
// offset, overlapping their neighbours; the loads and stores go byte by byte
// (common/bytes.h) so the bytes are the same on every processor.
#include <cstring>

#include "common/bytes.h"
#include "gruvs_mixers_impl.h"
#include "primitives/gruvs_mixers.h"

namespace gruvs {
namespace {

using u8 = std::uint8_t;
using u32 = std::uint32_t;
using u64 = std::uint64_t;

inline bool bit(u32 v, u32 b) { return ((v >> b) & 1u) != 0; }

// Both byte loops of the mixer go through here. The count j + k is cut to its low three bits by
// ror8, so j = 3 and k = 6 rotate by 9 & 7 = 1. When k equals j the byte is not added to itself
// and only t goes in.
inline void rot_add(u8* W, u32 j, u32 k, u32 t) {
  if (k != j) W[j] = u8(W[j] + ror8(W[k], j + k));
  W[j] = u8(W[j] + t);
}

// The word buffer: D is a 32-bit word, H a 16-bit value, at a byte offset.
struct words {
  // Not owned: the pointer is into the work copy, which must outlive this view. An offset o needs
  // B[o + 3] to exist, so offsets up to A - 1 need A + 3 bytes.
  u8* B;
  u32 D(u32 o) const { return load_le32(B + o); }
  void set_D(u32 o, u32 v) const { store_le32(B + o, v); }
  u32 H(u32 o) const { return u32(B[o]) | u32(B[o + 1]) << 8; }
  void not_D(u32 o) const { set_D(o, ~D(o)); }
};

// Cutting to 16 bits before a reduction is part of the result: lo16(0x12345) is 0x2345, and the
// two values generally leave different remainders.
constexpr u32 lo16(u32 v) { return v & 0xFFFFu; }

}  // namespace

// Works in place in dst, so a later step reads bytes that earlier ones changed. Fewer than two
// bytes give 0 with dst untouched; rounds <= 0 leaves a plain copy and gives 1.
template <class Mod>
u8 bytadd_lx_with(const Mod& mod, int len, const u8* src, u8* dst, int rounds, u32 a,
                  double factor) {
  if (len < 2) return 0;
  if (src != dst) std::memmove(dst, src, std::size_t(len));
  u8* W = dst;
  const u32 n = u32(len), h = n / 2;
  const u32 steps = walk_steps(len, factor);
  u32 s = 0;
  auto sweep = [&](u32 j, u32 o1, u32 o2, u32 o3) {
    const u8 b = W[j];
    // A byte can exceed a short length, so it is reduced before it serves as an index: b = 200
    // with n = 10 reads W[0].
    const u32 g = a + W[mod(b)];
    u32 P = u32(W[mod(j + o1)]) * g + 1;
    P = P * W[mod(j + o2)] + 1;
    P = u32(W[mod(j + o3)]) * P + 1;
    const u32 k = mod(P);
    rot_add(W, j, k, a + j);
    // The complement comes after rot_add has read W[k]. It falls on j = 0, 1, 4, 5 and so on, and
    // when k equals j it flips the byte just written.
    if (!bit(j, 1)) W[k] = u8(~W[k]);
  };
  for (int r = 0; r < rounds; ++r) {
    for (u32 j = 0; j < n; ++j) sweep(j, 1, 3, 7);
    // Stops at 1: position 0 is stepped only by the upward sweep, and an unsigned j could not end
    // the loop by falling below zero.
    for (u32 j = n - 1; j >= 1; --j) sweep(j, 1, 2, 6);
    // The position restarts at the middle in each round, while the sum s runs on from the round
    // before.
    u32 p = h;
    for (u32 t = 0; t < steps; ++t) {
      const u8 c = W[p];
      const u32 g = c + s;
      // Updated after g has taken the old s, and before W[p] changes, which matters when mod(t) is
      // p.
      s += W[mod(t)] + a;
      u32 P = u32(W[mod(p + 2)]) * g + 1;
      P = P * W[mod(p + 5)] + 1;
      P = u32(W[mod(p + 7)]) * P + 1;
      const u32 k = mod(P);
      rot_add(W, p, k, a + t);
      if (bit(t, 1)) W[k] = u8(~W[k]);
      // The sum may wrap at 2^32 before it is reduced; all the reductions take the wrapped value,
      // so they agree.
      p = mod(p + t + a + k);
    }
  }
  return 1;
}

template <class ModA, class ModL>
u8 wordadd_with(const ModA& mod_a, const ModL& mod_l, int len, const u8* src, u8* dst,
                int rounds, u32 a, double factor, bool second_form) {
  // A length of 4 leaves no word modulus (A = 0): refused like shorter ones.
  if (len < 5) return 0;
  if (rounds <= 0) {
    if (src != dst) std::memmove(dst, src, std::size_t(len));
    return 1;
  }
  const u32 L = u32(len);
  const u32 A = word_modulus(L);
  // Reduced offsets reach A - 1 and a word there ends at A + 2, so A + 4 bytes hold every access.
  // L = 10 gives A = 8 and 12 bytes, two of them zero padding; L = 12 gives A = 8 and no padding.
  mix_buf work(A + 4);
  if (!work.ok()) return 0;
  std::memcpy(work.data(), src, L);
  std::memset(work.data() + L, 0, A + 4 - L);
  const words w{work.data()};
  u8* B = work.data();

  // Only the table offsets are reduced by A; j itself may reach L - 4. With L = 8 and A = 4, j = 4
  // takes its index from bytes 4 and 5 and its factor from B[5 mod 4] = B[1].
  auto word_step = [&](u32 j) -> u32 {  // g, P and k of a word step at j
    const u32 g = a + w.D(mod_a(w.H(j)));
    return g * B[mod_a(lo16(j) + 1)];
  };
  auto upward = [&] {
    for (u32 j = 0; j + 3 < L; j += 4) {
      const u32 P = word_step(j);
      const u32 k = mod_a(lo16(P));
      u32 dj = w.D(j);
      if (lo16(k) != lo16(j)) dj += ror32(w.D(k), k + j);
      w.set_D(j, dj);
      w.set_D(j, w.D(j) + a + j + P);
      // The words at j and k may overlap, so the complement must reread memory after the store at
      // j.
      w.not_D(k);
    }
  };
  auto last_word = [&] {
    const u32 i = L - 4;
    const u32 P = word_step(i);
    const u32 k = mod_a(lo16(P));
    u32 di = w.D(i);
    if (lo16(k) != lo16(i)) di += ror32(w.D(k), P + i);
    w.set_D(i, di);
    w.set_D(i, w.D(i) + a + i + P);
    if (!bit(i, 1)) w.not_D(k);
  };
  auto downward = [&] {
    if (!(L - 4 > 3)) return;
    // L - 4 and stop leave the same remainder by 4, so the equality test is met exactly: L = 14
    // visits 10 and 6. For L below 8 the start lies below stop and j would wrap, hence the guard
    // above.
    const u32 stop = (L % 4) + 4;
    for (u32 j = L - 4;; j -= 4) {
      const u32 P = word_step(j);
      const u32 k = mod_a(lo16(P));
      u32 dj = w.D(j);
      if (k != j) dj += ror32(w.D(k), P + j);
      w.set_D(j, dj);
      w.set_D(j, w.D(j) + a + j + P);
      if (!bit(j, 1)) w.not_D(k);
      if (j == stop) break;
    }
  };
  auto first_word = [&] {
    const u32 g = a + w.D(mod_a(w.H(0)));
    const u32 P = g * B[1];
    const u32 k = mod_a(lo16(P));
    u32 d0 = w.D(0);
    if (k != 0) d0 += ror32(w.D(k), P);
    w.set_D(0, d0);
    w.set_D(0, w.D(0) + P + a);
  };
  // Half the steps go to the word loop and half to the byte loop: len 10 with factor 3.0 gives 30
  // steps, 15 in each. Factor 0 skips the walk.
  const u32 m = walk_steps(len, factor) / 2;
  u32 s = 0;  // carried across all rounds
  auto final_walk = [&] {
    if (m == 0) return;
    u32 p = lo16(A / 2);
    for (u32 t = 0; t < m; ++t) {
      const u32 p16 = lo16(p);
      const u32 e = s + w.D(mod_a(w.H(p16)));
      const u32 q = mod_a(lo16(e));
      // t advances by one byte, so successive words summed here share three bytes.
      s += a + w.D(mod_a(t));
      u32 dp = w.D(p16);
      if (lo16(q) != p16) dp += ror32(w.D(q), e + t);
      w.set_D(p16, dp);
      w.set_D(p16, w.D(p16) + a + t + e);
      if (t % 4 != 0) w.not_D(q);
      p = mod_a(p16 + q + lo16(t) + lo16(a));
    }
    // Goes on from the p and s the word loop left, but now reduces by L, so the tail bytes past A
    // are reached too.
    for (u32 i = 0; i < m; ++i) {
      const u32 v = a + i;
      const u32 p16 = lo16(p);
      const u8 g = B[p16];
      const u32 u = s + mod_l(g);
      s += B[mod_l(i)] + a;
      const u32 q = mod_l(lo16(u));
      if (lo16(q) != p16) B[p16] = u8(g + ror8(B[q], p + q));
      B[p16] = u8(B[p16] + v);
      if (bit(i, 1)) B[q] = u8(~B[q]);
      p = mod_l(lo16(q) + p16 + v);
    }
  };

  // Done once, before the first round. For L = 10 it folds bytes 0 to 3 into bytes 8 to 11, so the
  // padding stops being zero and takes part in later reads.
  if (second_form) w.set_D(A, w.D(A) ^ w.D(0));
  for (int r = 0; r < rounds; ++r) {
    if (second_form) {
      downward();
      first_word();
      upward();
      last_word();
    } else {
      upward();
      last_word();
      downward();
      first_word();
    }
    final_walk();
  }
  // The padding is dropped here. As dst is written only now, src and dst may overlap.
  std::memcpy(dst, work.data(), L);
  return 1;
}

#define GRUVS_INSTANTIATE(M)                                                            \
  template u8 bytadd_lx_with<M>(const M&, int, const u8*, u8*, int, u32, double);
GRUVS_INSTANTIATE(mod_pow2)
GRUVS_INSTANTIATE(mod_fast)
GRUVS_INSTANTIATE(mod_div)
#undef GRUVS_INSTANTIATE
template u8 wordadd_with<mod_pow2, mod_pow2>(const mod_pow2&, const mod_pow2&, int, const u8*,
                                             u8*, int, u32, double, bool);
template u8 wordadd_with<mod_pow2, mod_fast>(const mod_pow2&, const mod_fast&, int, const u8*,
                                             u8*, int, u32, double, bool);
template u8 wordadd_with<mod_fast, mod_pow2>(const mod_fast&, const mod_pow2&, int, const u8*,
                                             u8*, int, u32, double, bool);
template u8 wordadd_with<mod_fast, mod_fast>(const mod_fast&, const mod_fast&, int, const u8*,
                                             u8*, int, u32, double, bool);
// The division form is paired only with itself; the four pairs above are those the dispatcher
// picks from.
template u8 wordadd_with<mod_div, mod_div>(const mod_div&, const mod_div&, int, const u8*, u8*,
                                           int, u32, double, bool);

}  // namespace gruvs

namespace {
std::uint8_t wordadd_dispatch(int len, const std::uint8_t* src, std::uint8_t* dst, int rounds,
                              std::uint32_t parameter, double factor, bool second_form) {
  using gruvs::mod_fast;
  using gruvs::mod_pow2;
  // Must come before the reductions are built: a length of 4 gives A = 0, and mod_fast divides by
  // its modulus.
  if (len < 5) return 0;
  const std::uint32_t L = std::uint32_t(len), A = gruvs::word_modulus(L);
  // The two moduli are judged separately: L = 16 has A = 12, while L = 12 has A = 8. Both are
  // powers of two only for L = 8.
  const bool pa = ispowof2(int(A)) != 0, pl = ispowof2(len) != 0;
  if (pa && pl)
    return gruvs::wordadd_with(mod_pow2(A), mod_pow2(L), len, src, dst, rounds, parameter,
                               factor, second_form);
  if (pa)
    return gruvs::wordadd_with(mod_pow2(A), mod_fast(L), len, src, dst, rounds, parameter,
                               factor, second_form);
  if (pl)
    return gruvs::wordadd_with(mod_fast(A), mod_pow2(L), len, src, dst, rounds, parameter,
                               factor, second_form);
  return gruvs::wordadd_with(mod_fast(A), mod_fast(L), len, src, dst, rounds, parameter,
                             factor, second_form);
}
}  // namespace

std::uint8_t wordadd_x(int len, const std::uint8_t* src, std::uint8_t* dst, int rounds,
                       std::uint32_t parameter, double factor) {
  return wordadd_dispatch(len, src, dst, rounds, parameter, factor, false);
}
std::uint8_t wordadd_x2(int len, const std::uint8_t* src, std::uint8_t* dst, int rounds,
                        std::uint32_t parameter, double factor) {
  return wordadd_dispatch(len, src, dst, rounds, parameter, factor, true);
}
