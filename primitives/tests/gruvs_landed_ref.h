// The byte mixers, bytmix_oneway and develop_ln2 as they were before their
// hot loops were reworked, kept verbatim (apart from the namespace and a
// vector for the work copy) as the reference the reworked routines must
// match byte for byte.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

namespace landed {

// Reduces an index for a power-of-two length: x & (n - 1) equals x % n, for example 300 & 255 =
// 44. For other lengths the mask would give wrong positions, so the choice between this and
// mod_div is made once per call and passed down as a template argument.
struct mod_pow2 {
  std::uint32_t mask;
  explicit mod_pow2(std::uint32_t n) : mask(n - 1) {}
  std::uint32_t operator()(std::uint32_t x) const { return x & mask; }
};
// The general reduction, with the same call form as mod_pow2. A divisor of 0 is undefined, which
// is why lengths below 2 are refused before one is built.
struct mod_div {
  std::uint32_t d;
  explicit mod_div(std::uint32_t n) : d(n) {}
  std::uint32_t operator()(std::uint32_t x) const { return x % d; }
};
// Only the low three bits of the amount count. For an amount of 0 the left shift becomes (8 - 0) &
// 7 = 0 and the byte comes back unchanged. ror8(0x01, 1) gives 0x80.
inline std::uint8_t ror8(std::uint8_t v, std::uint32_t s) {
  s &= 7;
  return std::uint8_t((unsigned(v) >> s) | (unsigned(v) << ((8 - s) & 7)));
}
// Gives 0xFF when bit b of v is set and 0x00 otherwise, by negating 0 or 1 and keeping the low
// byte. XOR with the result complements a byte under a condition without a branch.
inline std::uint8_t bit_mask(std::uint32_t v, std::uint32_t b) {
  return std::uint8_t(0u - ((v >> b) & 1u));
}
// Turns a fractional factor into a step count, rounding down: 257 * 2.5 = 642.5 gives 642. The
// condition is written as a negation so that NaN, which fails both comparisons, also falls back to
// 3.0.
inline std::uint32_t walk_steps(std::int32_t n, double factor) {
  if (!(factor >= 0.0 && factor <= 10.0)) factor = 3.0;
  const double prod = double(n) * factor;
  return std::uint32_t(static_cast<std::int64_t>(prod));
}
// Work buffer owned by a vector, so it is released on each return path. An empty one reports a
// null pointer, and ok() can be constant because a vector throws when it cannot allocate.
struct mix_buf {
  explicit mix_buf(std::size_t n) : v(n) {}
  std::uint8_t* data() { return v.empty() ? nullptr : v.data(); }
  bool ok() const { return true; }
  std::vector<std::uint8_t> v;
};

using u8 = std::uint8_t;
using u32 = std::uint32_t;
using u64 = std::uint64_t;

inline bool bit(u32 v, u32 b) { return ((v >> b) & 1u) != 0; }

// Rotate-add of position j with partner k and addend t.
inline void rot_add(u8* W, u32 j, u32 k, u32 t) {
  // When a position is its own partner, the rotated add is skipped and only t is added. With j = k
  // = 4 the rotation would be 0 and the byte would be doubled, which maps 0 and 128 to the same
  // value.
  if (k != j) W[j] = u8(W[j] + ror8(W[k], j + k));
  W[j] = u8(W[j] + t);
}

// One step of the rotation walks at position p, step i: when bit (i mod 8)
// of v = W[p] is set, e += v and W[p] = ror(v, c); otherwise c += v and
// W[p] = ror(v, e). The rotation always uses the accumulator that stays.
inline void rotate_step(u8* W, u32 p, u32 i, u8& c, u8& e) {
  // The old byte is read once because it feeds both the accumulator and the rotation. With v =
  // 0x05, i = 0, c = 3 and e = 2, bit 0 is set, so e becomes 7 and the position receives
  // ror8(0x05, 3) = 0xA0.
  const u8 v = W[p];
  const u8 m = bit_mask(v, i & 7);
  const u8 amount = u8((c & m) | (e & u8(~m)));
  e = u8(e + (v & m));
  c = u8(c + (v & u8(~m)));
  W[p] = ror8(v, amount);
}

// Copies src into dst for a copy mixer; false for a refused length.
inline bool start_copy(int len, const u8* src, u8* dst) {
  // The length is checked before the first write, so a refused call leaves dst as it was. memmove
  // allows the two ranges to overlap, and equal pointers need no copy.
  if (len < 2) return false;
  if (src != dst) std::memmove(dst, src, std::size_t(len));
  return true;
}

// The rotation walk of 2n steps from position p with accumulators c and e.
template <class Mod>
inline void rotation_walk(const Mod& mod, u8* W, u32 n, u32 p, u8 c, u8 e) {
  const u32 steps = 2 * n;
  for (u32 i = 0; i < steps; ++i) {
    // The next position is itself a byte of the buffer, so in buffers longer than 256 this walk
    // rotates only positions 0 to 255, though it reads its probes from all over the buffer.
    p = mod(W[mod(p + i)]);
    rotate_step(W, p, i, c, e);
  }
}

// Passes A and B of bytmix_copy; gives the final p and the last partner d.
template <class Mod>
inline void mix_copy_passes(const Mod& mod, u8* W, u32 n, u32& p_out, u32& d_out) {
  // Pass A goes upward and works on bytes already changed by earlier steps, so the loop order is
  // part of the result. The last position takes its neighbour from position 0 through mod.
  for (u32 j = 0; j < n; ++j) {
    const u32 b = W[j];
    const u32 k = mod(W[mod(u32(W[mod(j + 1)]) * b)]);
    rot_add(W, j, k, j + 63);
    if ((j & 1) == 0) W[k] = u8(~W[k]);
  }
  // Pass B follows a path instead of the index order. Adding d, p and t lets the path leave the
  // first 256 positions, and d must be read before rot_add changes W[p].
  u32 p = 0, d = 0;
  for (u32 t = 0; t < n; ++t) {
    d = mod(W[p]);
    rot_add(W, p, d, t + 63);
    if (t & 1) W[d] = u8(~W[d]);
    p = mod(d + p + t);
  }
  p_out = p;
  d_out = d;
}

// Both passes of bytperm on W with V as the walk's second buffer; gives the
// final position of the walk.
template <class Mod>
inline u32 perm_passes(const Mod& mod, u8* W, u8* V, u32 n) {
  for (u32 j = 0; j < n; ++j) {
    const u8 b = W[j];
    // The final + j spreads the partner over the whole buffer, since a byte alone reaches no
    // further than 255.
    const u32 k = mod(mod(W[mod(b)]) + j);
    W[j] = u8(b ^ bit_mask(k, 2));
    // The product uses W[j] after its conditional complement. If k equals j, both factors are the
    // new byte, so these statements cannot be reordered.
    const u32 P = u32(W[k]) * W[j] + j;
    const u8 w = u8(u8((P % 257) + j) ^ bit_mask(k, 0));
    W[j] = w;
    W[k] = ror8(W[k], j);
  }
  // The walk writes to V and reads from W. The copy gives positions that the walk does not visit
  // their first-pass value. Changes made to W during the walk affect only later reads, because V
  // overwrites W at the end.
  std::memcpy(V, W, n);
  u32 p = n / 2;
  for (u32 t = 0; t < n; ++t) {
    const u32 q = mod(mod(W[mod(W[mod(t + p)])]) + t);
    W[t] ^= bit_mask(q, 2);
    const u32 P = u32(W[q]) * W[p] + t;
    // R lies between 0 and 256. Adding R >> 8 turns 256 into 257, which is 1 as a byte, where the
    // plain cut would give the same 0 as R = 0.
    const u32 R = P % 257;
    const u8 w = u8(u8(t + R + (R >> 8)) ^ bit_mask(q, 0));
    V[p] = ror8(w, p);
    p = q;
  }
  std::memcpy(W, V, n);
  return p;
}

// Both accumulators start from the first two bytes, which requires a length of at least 2. The
// step count is 64 bits wide because length times rounds can exceed 32 bits, while the steps
// themselves use only the low half of the counter.
template <class Mod>
inline u8 bytmix_with(const Mod& mod, int len, u8* buf, int rounds) {
  if (len < 2) return 0;
  if (rounds <= 0) return 1;
  const u32 n = u32(len);
  const u64 steps = u64(n) * u64(rounds);
  u8 c = buf[0], e = buf[1];
  u32 p = 1;
  for (u64 ii = 0; ii < steps; ++ii) {
    const u32 i = u32(ii);
    p = mod(p + i);
    // The probe byte is read sign-extended to 32 bits.
    p = mod(std::uint32_t(std::int32_t(std::int8_t(buf[p]))));
    rotate_step(buf, p, i, c, e);
  }
  return 1;
}

// Zero or negative rounds leave a plain copy and still report success. The two values handed back
// by the passes are not needed here.
template <class Mod>
inline u8 bytmix_copy_with(const Mod& mod, int len, const u8* src, u8* dst, int rounds) {
  if (!start_copy(len, src, dst)) return 0;
  u32 p, d;
  for (int r = 0; r < rounds; ++r) mix_copy_passes(mod, dst, u32(len), p, d);
  return 1;
}

// Each round continues from where its copy passes ended: the last position starts the rotation
// walk, and p and p + d, cut to bytes, become its accumulators.
template <class Mod>
inline u8 bytmix_copy_rot_with(const Mod& mod, int len, const u8* src, u8* dst, int rounds) {
  if (!start_copy(len, src, dst)) return 0;
  const u32 n = u32(len);
  for (int r = 0; r < rounds; ++r) {
    u32 p, d;
    mix_copy_passes(mod, dst, n, p, d);
    rotation_walk(mod, dst, n, p, u8(p), u8(p + d));
  }
  return 1;
}

// The sum s runs on across rounds, while the walk restarts at the middle each time. Two rounds in
// one call can therefore differ from two calls of one round.
template <class Mod>
inline u8 bytadd_plain_with(const Mod& mod, int len, const u8* src, u8* dst, int rounds) {
  if (!start_copy(len, src, dst)) return 0;
  u8* W = dst;
  const u32 n = u32(len), h = n / 2;
  u32 s = 0;
  for (int r = 0; r < rounds; ++r) {
    for (u32 j = 0; j < n; ++j) {
      const u8 b = W[j];
      const u32 k = mod(u32(W[mod(j + 1)]) * W[mod(b)]);
      rot_add(W, j, k, j + 63);
      if (!bit(j, 1)) W[k] = u8(~W[k]);
    }
    u32 p = h;
    for (u32 t = 0; t < n; ++t) {
      const u8 c = W[p];
      const u32 d = mod(mod(c) + s);
      // The partner is taken with the old sum, and W[t] is added before rot_add, which may change
      // that very byte when p equals t.
      s += W[t];
      rot_add(W, p, d, t + 63);
      if (bit(t, 1)) W[d] = u8(~W[d]);
      p = mod(t + p + d);
    }
  }
  return 1;
}

template <class Mod>
inline u8 bytadd_with(const Mod& mod, int len, const u8* src, u8* dst, int rounds, u32 a, u64 steps) {
  if (!start_copy(len, src, dst)) return 0;
  u8* W = dst;
  const u32 n = u32(len), h = n / 2;
  u32 s = 0;
  auto sweep = [&](u32 j) {
    const u8 b = W[j];
    // The sum and the product below wrap at 32 bits before the reduction: a = 0xFFFFFFF0 plus a
    // byte of 0x20 gives 16. Wider arithmetic would pick other partners when the length is no
    // power of two.
    const u32 g = a + W[mod(b)];
    const u32 k = mod(u32(W[mod(j + 1)]) * g);
    rot_add(W, j, k, a + j);
    if (!bit(j, 1)) W[k] = u8(~W[k]);
  };
  for (int r = 0; r < rounds; ++r) {
    for (u32 j = 0; j < n; ++j) sweep(j);
    // The downward sweep ends at 1, because an unsigned counter tested against 0 would never stop.
    // Position 0 therefore gets only the upward step.
    for (u32 j = n - 1; j >= 1; --j) sweep(j);
    u32 p = h;
    for (u64 tt = 0; tt < steps; ++tt) {
      const u32 t = u32(tt);
      const u8 c = W[p];
      const u32 q = mod(mod(c) + s);
      // t is reduced because the walk can be up to ten times as long as the buffer.
      s += W[mod(t)] + a;
      rot_add(W, p, q, a + t);
      if (bit(t, 1)) W[q] = u8(~W[q]);
      p = mod(p + t + a + q);
    }
  }
  return 1;
}

template <class Mod>
inline u8 bytmult_plain_with(const Mod& mod, int len, const u8* src, u8* dst, int rounds) {
  if (!start_copy(len, src, dst)) return 0;
  if (rounds <= 0) return 1;
  u8* W = dst;
  const u32 n = u32(len), h = n / 2;
  mix_buf vbuf(n);
  u8* V = vbuf.data();
  if (V == nullptr) return 0;
  u32 s = h;
  for (int r = 0; r < rounds; ++r) {
    for (u32 j = 0; j < n; ++j) {
      const u8 b = W[j];
      s += W[mod(b)];
      const u32 k = mod(s + j);
      W[j] = u8(b ^ bit_mask(s, 2));
      const u32 P = u32(W[k]) * W[j] + j;
      // Adding P >> 8 folds the second byte of the product into the lowest one, which is all that
      // is kept.
      W[j] = u8(u8(P + (P >> 8)) ^ bit_mask(k, 0));
      W[k] = ror8(W[k], j);
    }
    std::memcpy(V, W, n);
    u32 p = h;
    for (u32 t = 0; t < n; ++t) {
      const u8 u = W[mod(p + t)];
      s += W[mod(u)];
      const u32 q = mod(s + t);
      W[t] ^= bit_mask(s, 1);
      const u32 P = u32(W[q]) * W[p] + t;
      const u8 w = u8(u8(P + (P >> 8)) ^ bit_mask(t, 0));
      V[p] = ror8(w, p);
      p = q;
    }
    std::memcpy(W, V, n);
  }
  return 1;
}

// The caller chooses which sweep comes first, and the results differ because each sweep reads what
// the other left. With zero steps only the sweeps run, and no second buffer is allocated.
template <class Mod>
inline u8 bytmult_with(const Mod& mod, int len, const u8* src, u8* dst, int rounds, u32 a, u64 steps,
                bool down_first) {
  if (!start_copy(len, src, dst)) return 0;
  if (rounds <= 0) return 1;
  u8* W = dst;
  const u32 n = u32(len), h = n / 2;
  mix_buf vbuf(steps > 0 ? n : 0);
  u8* V = vbuf.data();
  if (steps > 0 && V == nullptr) return 0;
  u32 s = h;
  auto step = [&](u32 j) {
    const u8 b = W[j];
    s += W[mod(b)];
    const u32 T = s + a + j;
    const u32 k = mod(T);
    W[j] = u8(b ^ bit_mask(s, 2));
    // Here the remainder of T modulo 257 enters the product sum, and the result is then XORed with
    // the current byte rather than replacing it.
    const u32 P = u32(W[k]) * W[j] + (T % 257) + j;
    W[j] = u8(u8(P) ^ W[j] ^ bit_mask(k, 0));
    W[k] = ror8(W[k], j);
  };
  for (int r = 0; r < rounds; ++r) {
    if (down_first) {
      for (u32 j = n - 1; j >= 1; --j) step(j);
      for (u32 j = 0; j < n; ++j) step(j);
    } else {
      for (u32 j = 0; j < n; ++j) step(j);
      for (u32 j = n - 1; j >= 1; --j) step(j);
    }
    if (steps == 0) continue;
    std::memcpy(V, W, n);
    u32 p = h;
    for (u64 tt = 0; tt < steps; ++tt) {
      const u32 t = u32(tt);
      const u8 u = W[mod(t + p)];
      s += W[mod(u)];
      const u32 T = a + t + s;
      const u32 q = mod(T);
      W[mod(t)] ^= bit_mask(s, 1);
      const u32 P = u32(W[q]) * W[p] + (T % 257) + t;
      // The old value is taken from V and not from W, so a position visited twice builds on its
      // earlier result.
      const u8 w = u8(u8(P) ^ V[p] ^ bit_mask(t, 0));
      V[p] = ror8(w, p);
      p = q;
    }
    std::memcpy(W, V, n);
  }
  return 1;
}

template <class Mod>
inline u8 bytperm_with(const Mod& mod, int len, const u8* src, u8* dst, int rounds) {
  if (!start_copy(len, src, dst)) return 0;
  if (rounds <= 0) return 1;
  const u32 n = u32(len);
  mix_buf vbuf(n);
  if (!vbuf.ok()) return 0;
  for (int r = 0; r < rounds; ++r) perm_passes(mod, dst, vbuf.data(), n);
  return 1;
}

// perm_passes returns the end of its walk, which becomes the start of the rotation walk, with p
// and 2p cut to bytes as accumulators.
template <class Mod>
inline u8 bytperm_rot_with(const Mod& mod, int len, const u8* src, u8* dst, int rounds) {
  if (!start_copy(len, src, dst)) return 0;
  if (rounds <= 0) return 1;
  const u32 n = u32(len);
  mix_buf vbuf(n);
  if (!vbuf.ok()) return 0;
  for (int r = 0; r < rounds; ++r) {
    const u32 p = perm_passes(mod, dst, vbuf.data(), n);
    rotation_walk(mod, dst, n, p, u8(p), u8(2 * p));
  }
  return 1;
}


// Halves the length until it is odd: 16 ends at 1 and gives 1, while 12 ends at 3 and gives 0. The
// guard in front also keeps 0 out of the loop, where it would never become odd.
inline int ispowof2(int len) {
  if (len <= 1 || (len & 1) != 0) return 0;
  while ((len & 1) == 0) len >>= 1;
  return len == 1 ? 1 : 0;
}

// Returns from the enclosing function on each path, and `call` must use the name `mod`, which is
// declared inside. The arguments of `call` are evaluated only after the length check.
#define LANDED_DISPATCH(len, call)                               \
  do {                                                          \
    if ((len) < 2) return 0;                                    \
    if (ispowof2(len)) {                                        \
      const mod_pow2 mod(static_cast<std::uint32_t>(len));      \
      return call;                                              \
    }                                                           \
    const mod_div mod(static_cast<std::uint32_t>(len));         \
    return call;                                                \
  } while (0)

// Factors from 11 up count as 3, so 257 bytes with factor 200 take 771 steps. The product is 64
// bits wide because ten times a large length does not fit in 32.
inline std::uint64_t byte_factor_steps(int len, std::uint8_t factor) {
  const std::uint32_t f = factor >= 11 ? 3u : factor;
  return std::uint64_t(f) * std::uint64_t(std::uint32_t(len));
}

// The upward pass carries each byte to the end, and the downward pass carries the result back to
// the front. With constants 1 and 1, the bytes 1, 2, 3 become 2, 5, 9 and then 18, 15, 9. Only the
// low byte of each constant counts.
inline std::uint8_t add_chain(int len, std::uint8_t* buf, std::uint32_t c1, std::uint32_t c2) {
  if (len < 2) return 0;
  const std::uint8_t k1 = std::uint8_t(c1), k2 = std::uint8_t(c2);
  buf[0] = std::uint8_t(buf[0] + k1);
  for (int i = 1; i < len; ++i) buf[i] = std::uint8_t(buf[i] + buf[i - 1] + k2);
  for (int i = len - 2; i >= 0; --i) buf[i] = std::uint8_t(buf[i] + buf[i + 1] + k2);
  return 1;
}
inline std::uint8_t bytmix(int len, std::uint8_t* buf, int rounds) {
  LANDED_DISPATCH(len, bytmix_with(mod, len, buf, rounds));
}
inline std::uint8_t bytmix_copy(int len, const std::uint8_t* src, std::uint8_t* dst, int rounds) {
  LANDED_DISPATCH(len, bytmix_copy_with(mod, len, src, dst, rounds));
}
inline std::uint8_t bytmix_copy_rot(int len, const std::uint8_t* src, std::uint8_t* dst,
                                    int rounds) {
  LANDED_DISPATCH(len, bytmix_copy_rot_with(mod, len, src, dst, rounds));
}
inline std::uint8_t bytadd_plain(int len, const std::uint8_t* src, std::uint8_t* dst, int rounds) {
  LANDED_DISPATCH(len, bytadd_plain_with(mod, len, src, dst, rounds));
}
inline std::uint8_t bytadd(int len, const std::uint8_t* src, std::uint8_t* dst, int rounds,
                           std::uint32_t parameter, std::uint8_t factor) {
  LANDED_DISPATCH(len, bytadd_with(mod, len, src, dst, rounds, parameter,
                                   byte_factor_steps(len, factor)));
}
inline std::uint8_t bytadd_x(int len, const std::uint8_t* src, std::uint8_t* dst, int rounds,
                             std::uint32_t parameter, double factor) {
  LANDED_DISPATCH(len, bytadd_with(mod, len, src, dst, rounds, parameter,
                                   walk_steps(len, factor)));
}
inline std::uint8_t bytmult_plain(int len, const std::uint8_t* src, std::uint8_t* dst,
                                  int rounds) {
  LANDED_DISPATCH(len, bytmult_plain_with(mod, len, src, dst, rounds));
}
inline std::uint8_t bytmult(int len, const std::uint8_t* src, std::uint8_t* dst, int rounds,
                            std::uint32_t parameter, std::uint8_t factor) {
  LANDED_DISPATCH(len, bytmult_with(mod, len, src, dst, rounds, parameter,
                                    byte_factor_steps(len, factor), false));
}
inline std::uint8_t bytmult_x(int len, const std::uint8_t* src, std::uint8_t* dst, int rounds,
                              std::uint32_t parameter, double factor) {
  LANDED_DISPATCH(len, bytmult_with(mod, len, src, dst, rounds, parameter,
                                    walk_steps(len, factor), true));
}
inline std::uint8_t bytperm(int len, const std::uint8_t* src, std::uint8_t* dst, int rounds) {
  LANDED_DISPATCH(len, bytperm_with(mod, len, src, dst, rounds));
}
inline std::uint8_t bytperm_rot(int len, const std::uint8_t* src, std::uint8_t* dst, int rounds) {
  LANDED_DISPATCH(len, bytperm_rot_with(mod, len, src, dst, rounds));
}
#undef LANDED_DISPATCH

// Mixes two copies of the input along different chains and XORs them. The second copy is taken
// before dst is written, since dst may be src. Without rounds both copies are equal, so dst
// becomes all zeros and the call reports success.
inline std::uint8_t bytmix_oneway(int len, const std::uint8_t* src, std::uint8_t* dst,
                                  int rounds) {
  const std::size_t n = len > 0 ? std::size_t(len) : 0;
  std::vector<std::uint8_t> t(src, src + n);
  std::uint8_t* T = t.data();
  if (src != dst) std::memmove(dst, src, n);
  if (rounds >= 1) {
    for (int r = 0; r < rounds; ++r) {
      if (!add_chain(len, dst, 127, 1)) return 0;
      if (!bytperm_rot(len, dst, dst, 1)) return 0;
      if (!bytmix_copy_rot(len, dst, dst, 1)) return 0;
    }
    // The second chain uses other constants and runs the two mixers in the opposite order, so the
    // two copies diverge.
    for (int r = 0; r < rounds; ++r) {
      if (!add_chain(len, T, 63, 7)) return 0;
      if (!bytmix_copy_rot(len, T, T, 1)) return 0;
      if (!bytperm_rot(len, T, T, 1)) return 0;
    }
  }
  for (std::size_t i = 0; i < n; ++i) dst[i] ^= T[i];
  return 1;
}

// Builds `width` blocks from the input, mixes each and XORs them together. buf is written only in
// the last step, so a mixer's refusal leaves it unchanged.
inline std::uint8_t develop_ln2(std::uint8_t* buf, int len, int rounds, std::uint32_t width,
                                std::uint8_t c1, std::uint8_t c2) {
  if (width == 0) return 0;
  const std::size_t n = len > 0 ? std::size_t(len) : 0;
  // The extra block at the end collects the XOR of the others.
  std::vector<std::uint8_t> blocks(n * (std::size_t(width) + 1));
  std::uint8_t* base = blocks.data();
  std::memcpy(base, buf, n);
  add_chain(len, base, c1, c2);
  // Each block starts from its predecessor after add_chain but before mixing. This loop must
  // therefore finish before the mixing loop begins.
  for (std::uint32_t i = 1; i < width; ++i) {
    std::uint8_t* blk = base + i * n;
    std::memcpy(blk, blk - n, n);
    add_chain(len, blk, c1 + i, c2 + i);
  }
  for (std::uint32_t i = 0; i < width; ++i) {
    std::uint8_t* blk = base + i * n;
    // Even blocks are multiplied and odd ones added. The + 6 is done in 32 bits, so c1 = 250 gives
    // 256 and not 0.
    const std::uint8_t r = (i % 2 == 0) ? bytmult(len, blk, blk, rounds, std::uint32_t(c1) + 6, 2)
                                        : bytadd(len, blk, blk, rounds, c1, 2);
    if (!r) return 0;
  }
  std::uint8_t* sum = base + width * n;
  std::memcpy(sum, base, n);
  for (std::uint32_t i = 1; i < width; ++i)
    for (std::size_t j = 0; j < n; ++j) sum[j] ^= base[i * n + j];
  std::memcpy(buf, sum, n);
  return 1;
}

}  // namespace landed
