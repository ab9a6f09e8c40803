// The Gruvs byte mixers. Every x mod n goes through the reduction object
// `mod`, so one body serves the power-of-two form (AND mask) and the general
// form (precomputed reciprocal). The copy mixers copy src to dst first and
// then mix dst itself: a mixer cannot fail once the length has passed, so
// that gives the bytes of a private work copy without making one.
//
// The walks are chains of dependent loads, so their speed is the length of
// the chain: each routine takes its reduction by value into a local (a byte
// store through W could alias a reduction read through a reference, and the
// compiler would then reload its constants after every store), and reduces
// an operand whose range is known with mod.lt2 / mod.lt3 / mod.byte (compare
// and subtract, or nothing) instead of the full reciprocal. The passes are
// written as lanes with one step per call so that two independent
// computations (the two sequences of bytmix_oneway, two variants of
// develop_ln2) can run step by step in one loop, their chains side by side.
#include "primitives/gruvs_mixers.h"

#include <cstring>

#include "gruvs_mixers_impl.h"

namespace gruvs {
namespace {

using u8 = std::uint8_t;
using u32 = std::uint32_t;
using u64 = std::uint64_t;

inline bool bit(u32 v, u32 b) { return ((v >> b) & 1u) != 0; }

// Rotate-add of position j with partner k and addend t.
inline void rot_add(u8* W, u32 j, u32 k, u32 t) {
  if (k != j) W[j] = u8(W[j] + ror8(W[k], j + k));
  W[j] = u8(W[j] + t);
}

// One step of the rotation walks at position p, step i: when bit (i mod 8)
// of v = W[p] is set, e += v and W[p] = ror(v, c); otherwise c += v and
// W[p] = ror(v, e). The rotation always uses the accumulator that stays.
inline void rotate_step(u8* W, u32 p, u32 i, u8& c, u8& e) {
  const u8 v = W[p];
  const u8 m = bit_mask(v, i & 7);
  const u8 amount = u8((c & m) | (e & u8(~m)));
  e = u8(e + (v & m));
  c = u8(c + (v & u8(~m)));
  W[p] = ror8(v, amount);
}

// Copies src into dst for a copy mixer; false for a refused length.
inline bool start_copy(int len, const u8* src, u8* dst) {
  if (len < 2) return false;
  if (src != dst) std::memmove(dst, src, std::size_t(len));
  return true;
}

// A walk's step count t (32 bits, wrapping as the step variable of the walk
// does) with t mod n kept beside it by one compare per step.
struct step_count {
  u32 t = 0, tm = 0;
  void next(u32 n) {
    ++t;
    tm = (tm + 1 == n) ? 0 : tm + 1;
    if (t == 0) tm = 0;
  }
};

// The rotation walk of 2n steps from position p < n with accumulators c
// and e. Step i probes (p + i) mod n; the walks run as two halves of n steps
// so that the offset im = i mod n is known beside i and p + im stays below
// 2n: one compare and subtract on the chain instead of two.
template <class Mod>
struct walk_lane {
  Mod mod;
  u8* W;
  u32 p;
  u8 c, e;
  void step(u32 i, u32 im) {
    p = mod.byte(W[mod.lt2(p + im)]);
    rotate_step(W, p, i, c, e);
  }
};

template <class Mod>
void rotation_walk(const Mod mod, u8* W, u32 n, u32 p, u8 c, u8 e) {
  walk_lane<Mod> w{mod, W, p, c, e};
  for (u32 j = 0; j < n; ++j) w.step(j, j);
  for (u32 j = 0; j < n; ++j) w.step(n + j, j);
}

// The lanes come by value: a lane reached through a reference would have
// its position and accumulators stored and reloaded around every byte store
// (the store could alias them), putting a store-to-load round trip on the
// chain.
template <class Mod>
void rotation_walks(const Mod mod, u32 n, walk_lane<Mod> a, walk_lane<Mod> b) {
  for (u32 j = 0; j < n; ++j) {
    a.step(j, j);
    b.step(j, j);
  }
  for (u32 j = 0; j < n; ++j) {
    a.step(n + j, j);
    b.step(n + j, j);
  }
}

// Passes A and B of bytmix_copy; after them p is the final position and d
// the last partner.
template <class Mod>
struct copy_lane {
  Mod mod;
  u8* W;
  u32 p = 0, d = 0;
  void pass_a(u32 j) {
    const u32 b = W[j];
    const u32 k = mod.byte(W[mod(u32(W[mod.lt2(j + 1)]) * b)]);
    rot_add(W, j, k, j + 63);
    if ((j & 1) == 0) W[k] = u8(~W[k]);
  }
  void pass_b(u32 t) {
    d = mod.byte(W[p]);
    rot_add(W, p, d, t + 63);
    if (t & 1) W[d] = u8(~W[d]);
    p = mod.lt3(d + p + t);
  }
  void run(u32 n) {
    for (u32 j = 0; j < n; ++j) pass_a(j);
    p = d = 0;
    for (u32 t = 0; t < n; ++t) pass_b(t);
  }
  walk_lane<Mod> walk() const { return {mod, W, p, u8(p), u8(p + d)}; }
};

// Both passes of bytperm on W with V as the second buffer of pass B; p ends
// as the final position of the walk.
template <class Mod>
struct perm_lane {
  Mod mod;
  u8* W;
  u8* V;
  u32 p = 0;
  void pass_a(u32 j) {
    const u8 b = W[j];
    const u32 k = mod.lt2(mod.byte(W[mod.byte(b)]) + j);
    W[j] = u8(b ^ bit_mask(k, 2));
    const u32 P = u32(W[k]) * W[j] + j;
    const u8 w = u8(u8((P % 257) + j) ^ bit_mask(k, 0));
    W[j] = w;
    W[k] = ror8(W[k], j);
  }
  void pass_b(u32 t) {
    const u32 q = mod.lt2(mod.byte(W[mod.byte(W[mod.lt2(t + p)])]) + t);
    W[t] ^= bit_mask(q, 2);
    const u32 P = u32(W[q]) * W[p] + t;
    const u32 R = P % 257;
    const u8 w = u8(u8(t + R + (R >> 8)) ^ bit_mask(q, 0));
    V[p] = ror8(w, p);
    p = q;
  }
  void begin_b(u32 n) {
    std::memcpy(V, W, n);
    p = n / 2;
  }
  void end_b(u32 n) { std::memcpy(W, V, n); }
  void run(u32 n) {
    for (u32 j = 0; j < n; ++j) pass_a(j);
    begin_b(n);
    for (u32 t = 0; t < n; ++t) pass_b(t);
    end_b(n);
  }
  walk_lane<Mod> walk() const { return {mod, W, p, u8(p), u8(2 * p)}; }
};

// A bytperm round on one buffer beside a bytmix_copy round on another. The
// lanes are worked on as local copies (kept in registers) and handed back at
// the end, for the reason given at rotation_walks.
template <class Mod>
void perm_beside_copy(u32 n, perm_lane<Mod>& pm_out, copy_lane<Mod>& cp_out) {
  perm_lane<Mod> pm = pm_out;
  copy_lane<Mod> cp = cp_out;
  for (u32 j = 0; j < n; ++j) {
    pm.pass_a(j);
    cp.pass_a(j);
  }
  pm.begin_b(n);
  for (u32 t = 0; t < n; ++t) {
    pm.pass_b(t);
    cp.pass_b(t);
  }
  pm.end_b(n);
  pm_out = pm;
  cp_out = cp;
}

// bytadd's sweeps and summing walk; s carries over the rounds.
template <class Mod>
struct add_lane {
  Mod mod;
  u8* W;
  u32 a;
  u32 s = 0;
  u32 p = 0;
  step_count ct;
  void sweep(u32 j) {
    const u8 b = W[j];
    const u32 g = a + W[mod.byte(b)];
    const u32 k = mod(u32(W[mod.lt2(j + 1)]) * g);
    rot_add(W, j, k, a + j);
    if (!bit(j, 1)) W[k] = u8(~W[k]);
  }
  void begin_walk(u32 n) {
    p = n / 2;
    ct = step_count{};
  }
  void walk_step(u32 n) {
    const u32 t = ct.t;
    const u8 c = W[p];
    const u32 q = mod(mod.byte(c) + s);
    s += W[ct.tm] + a;
    rot_add(W, p, q, a + t);
    if (bit(t, 1)) W[q] = u8(~W[q]);
    p = mod(p + t + a + q);
    ct.next(n);
  }
};

// bytmult's sweeps and product walk; s carries over the rounds. The walk
// reduces t + p by one subtract while the sum cannot wrap at 2^32 (every
// real length), by the full reduction otherwise.
template <class Mod>
struct mult_lane {
  Mod mod;
  u8* W;
  u8* V;
  u32 a;
  u32 s;
  u32 p = 0;
  step_count ct;
  void step(u32 j) {
    const u8 b = W[j];
    s += W[mod.byte(b)];
    const u32 T = s + a + j;
    const u32 k = mod(T);
    W[j] = u8(b ^ bit_mask(s, 2));
    const u32 P = u32(W[k]) * W[j] + (T % 257) + j;
    W[j] = u8(u8(P) ^ W[j] ^ bit_mask(k, 0));
    W[k] = ror8(W[k], j);
  }
  void begin_walk(u32 n) {
    std::memcpy(V, W, n);
    p = n / 2;
    ct = step_count{};
  }
  template <bool Short>
  void walk_step(u32 n) {
    const u32 t = ct.t;
    const u8 u = Short ? W[mod.lt2(ct.tm + p)] : W[mod(t + p)];
    s += W[mod.byte(u)];
    const u32 T = a + t + s;
    const u32 q = mod(T);
    W[ct.tm] ^= bit_mask(s, 1);
    const u32 P = u32(W[q]) * W[p] + (T % 257) + t;
    const u8 w = u8(u8(P) ^ V[p] ^ bit_mask(t, 0));
    V[p] = ror8(w, p);
    p = q;
    ct.next(n);
  }
  void end_walk(u32 n) { std::memcpy(W, V, n); }
};

// True when t + p < 2^32 for every step t < steps and position p < n.
inline bool short_walk(u64 steps, u32 n) { return steps + u64(n) <= (u64(1) << 32); }

}  // namespace

template <class Mod>
u8 bytmix_with(const Mod& mod_in, int len, u8* buf, int rounds) {
  if (len < 2) return 0;
  if (rounds <= 0) return 1;
  const Mod mod = mod_in;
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

template <class Mod>
u8 bytmix_copy_with(const Mod& mod, int len, const u8* src, u8* dst, int rounds) {
  if (!start_copy(len, src, dst)) return 0;
  copy_lane<Mod> cp{mod, dst};
  for (int r = 0; r < rounds; ++r) cp.run(u32(len));
  return 1;
}

template <class Mod>
u8 bytmix_copy_rot_with(const Mod& mod, int len, const u8* src, u8* dst, int rounds) {
  if (!start_copy(len, src, dst)) return 0;
  const u32 n = u32(len);
  for (int r = 0; r < rounds; ++r) {
    copy_lane<Mod> cp{mod, dst};
    cp.run(n);
    rotation_walk(mod, dst, n, cp.p, u8(cp.p), u8(cp.p + cp.d));
  }
  return 1;
}

template <class Mod>
u8 bytadd_plain_with(const Mod& mod_in, int len, const u8* src, u8* dst, int rounds) {
  if (!start_copy(len, src, dst)) return 0;
  const Mod mod = mod_in;
  u8* W = dst;
  const u32 n = u32(len), h = n / 2;
  u32 s = 0;
  for (int r = 0; r < rounds; ++r) {
    for (u32 j = 0; j < n; ++j) {
      const u8 b = W[j];
      const u32 k = mod(u32(W[mod.lt2(j + 1)]) * W[mod.byte(b)]);
      rot_add(W, j, k, j + 63);
      if (!bit(j, 1)) W[k] = u8(~W[k]);
    }
    u32 p = h;
    for (u32 t = 0; t < n; ++t) {
      const u8 c = W[p];
      const u32 d = mod(mod.byte(c) + s);
      s += W[t];
      rot_add(W, p, d, t + 63);
      if (bit(t, 1)) W[d] = u8(~W[d]);
      p = mod.lt3(t + p + d);
    }
  }
  return 1;
}

template <class Mod>
u8 bytadd_with(const Mod& mod, int len, const u8* src, u8* dst, int rounds, u32 a, u64 steps) {
  if (!start_copy(len, src, dst)) return 0;
  const u32 n = u32(len);
  add_lane<Mod> ad{mod, dst, a, 0, 0, step_count{}};
  for (int r = 0; r < rounds; ++r) {
    for (u32 j = 0; j < n; ++j) ad.sweep(j);
    for (u32 j = n - 1; j >= 1; --j) ad.sweep(j);
    ad.begin_walk(n);
    for (u64 tt = 0; tt < steps; ++tt) ad.walk_step(n);
  }
  return 1;
}

template <class Mod>
u8 bytmult_plain_with(const Mod& mod_in, int len, const u8* src, u8* dst, int rounds) {
  if (!start_copy(len, src, dst)) return 0;
  if (rounds <= 0) return 1;
  const Mod mod = mod_in;
  u8* W = dst;
  const u32 n = u32(len), h = n / 2;
  mix_buf vbuf(n);
  u8* V = vbuf.data();
  if (V == nullptr) return 0;
  u32 s = h;
  for (int r = 0; r < rounds; ++r) {
    for (u32 j = 0; j < n; ++j) {
      const u8 b = W[j];
      s += W[mod.byte(b)];
      const u32 k = mod(s + j);
      W[j] = u8(b ^ bit_mask(s, 2));
      const u32 P = u32(W[k]) * W[j] + j;
      W[j] = u8(u8(P + (P >> 8)) ^ bit_mask(k, 0));
      W[k] = ror8(W[k], j);
    }
    std::memcpy(V, W, n);
    u32 p = h;
    for (u32 t = 0; t < n; ++t) {
      const u8 u = W[mod.lt2(p + t)];
      s += W[mod.byte(u)];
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

template <class Mod>
u8 bytmult_with(const Mod& mod, int len, const u8* src, u8* dst, int rounds, u32 a, u64 steps,
                bool down_first) {
  if (!start_copy(len, src, dst)) return 0;
  if (rounds <= 0) return 1;
  const u32 n = u32(len), h = n / 2;
  mix_buf vbuf(steps > 0 ? n : 0);
  u8* V = vbuf.data();
  if (steps > 0 && V == nullptr) return 0;
  mult_lane<Mod> ml{mod, dst, V, a, h, 0, step_count{}};
  const bool short_steps = short_walk(steps, n);
  for (int r = 0; r < rounds; ++r) {
    if (down_first) {
      for (u32 j = n - 1; j >= 1; --j) ml.step(j);
      for (u32 j = 0; j < n; ++j) ml.step(j);
    } else {
      for (u32 j = 0; j < n; ++j) ml.step(j);
      for (u32 j = n - 1; j >= 1; --j) ml.step(j);
    }
    if (steps == 0) continue;
    ml.begin_walk(n);
    if (short_steps) {
      for (u64 tt = 0; tt < steps; ++tt) ml.template walk_step<true>(n);
    } else {
      for (u64 tt = 0; tt < steps; ++tt) ml.template walk_step<false>(n);
    }
    ml.end_walk(n);
  }
  return 1;
}

template <class Mod>
u8 bytperm_with(const Mod& mod, int len, const u8* src, u8* dst, int rounds) {
  if (!start_copy(len, src, dst)) return 0;
  if (rounds <= 0) return 1;
  const u32 n = u32(len);
  mix_buf vbuf(n);
  if (!vbuf.ok()) return 0;
  perm_lane<Mod> pm{mod, dst, vbuf.data()};
  for (int r = 0; r < rounds; ++r) pm.run(n);
  return 1;
}

template <class Mod>
u8 bytperm_rot_with(const Mod& mod, int len, const u8* src, u8* dst, int rounds) {
  if (!start_copy(len, src, dst)) return 0;
  if (rounds <= 0) return 1;
  const u32 n = u32(len);
  mix_buf vbuf(n);
  if (!vbuf.ok()) return 0;
  perm_lane<Mod> pm{mod, dst, vbuf.data()};
  for (int r = 0; r < rounds; ++r) {
    pm.run(n);
    rotation_walk(mod, dst, n, pm.p, u8(pm.p), u8(2 * pm.p));
  }
  return 1;
}

// The rounds of bytmix_oneway's two sequences, each round of one beside the
// same round of the other. D: add_chain (127, 1), bytperm_rot,
// bytmix_copy_rot; T: add_chain (63, 7), bytmix_copy_rot, bytperm_rot.
template <class Mod>
u8 oneway_lanes_with(const Mod& mod, int len, u8* D, u8* T, int rounds) {
  const u32 n = u32(len);
  mix_buf vbuf(n);
  if (!vbuf.ok()) return 0;
  u8* V = vbuf.data();
  for (int r = 0; r < rounds; ++r) {
    add_chain(len, D, 127, 1);
    add_chain(len, T, 63, 7);
    perm_lane<Mod> pd{mod, D, V};
    copy_lane<Mod> ct{mod, T};
    perm_beside_copy(n, pd, ct);
    walk_lane<Mod> wd = pd.walk(), wt = ct.walk();
    rotation_walks(mod, n, wd, wt);
    copy_lane<Mod> cd{mod, D};
    perm_lane<Mod> pt{mod, T, V};
    perm_beside_copy(n, pt, cd);
    wd = cd.walk();
    wt = pt.walk();
    rotation_walks(mod, n, wd, wt);
  }
  return 1;
}

// bytmult (parameter am) on M beside bytadd (parameter aa) on A, both with
// the byte factor 2, the variant pair of develop_ln2.
template <class Mod>
u8 ln2_pair_with(const Mod& mod, int len, u8* M, u32 am, u8* A, u32 aa, int rounds) {
  if (len < 2) return 0;
  if (rounds <= 0) return 1;
  const u32 n = u32(len), h = n / 2;
  const u64 steps = 2 * u64(n);
  mix_buf vbuf(n);
  if (!vbuf.ok()) return 0;
  mult_lane<Mod> ml{mod, M, vbuf.data(), am, h, 0, step_count{}};
  add_lane<Mod> ad{mod, A, aa, 0, 0, step_count{}};
  const bool short_steps = short_walk(steps, n);
  for (int r = 0; r < rounds; ++r) {
    for (u32 j = 0; j < n; ++j) {
      ml.step(j);
      ad.sweep(j);
    }
    for (u32 j = n - 1; j >= 1; --j) {
      ml.step(j);
      ad.sweep(j);
    }
    ml.begin_walk(n);
    ad.begin_walk(n);
    if (short_steps) {
      for (u64 tt = 0; tt < steps; ++tt) {
        ml.template walk_step<true>(n);
        ad.walk_step(n);
      }
    } else {
      for (u64 tt = 0; tt < steps; ++tt) {
        ml.template walk_step<false>(n);
        ad.walk_step(n);
      }
    }
    ml.end_walk(n);
  }
  return 1;
}

#define GRUVS_INSTANTIATE(M)                                                               \
  template u8 bytmix_with<M>(const M&, int, u8*, int);                                     \
  template u8 bytmix_copy_with<M>(const M&, int, const u8*, u8*, int);                     \
  template u8 bytmix_copy_rot_with<M>(const M&, int, const u8*, u8*, int);                 \
  template u8 bytadd_plain_with<M>(const M&, int, const u8*, u8*, int);                    \
  template u8 bytadd_with<M>(const M&, int, const u8*, u8*, int, u32, u64);                \
  template u8 bytmult_plain_with<M>(const M&, int, const u8*, u8*, int);                   \
  template u8 bytmult_with<M>(const M&, int, const u8*, u8*, int, u32, u64, bool);         \
  template u8 bytperm_with<M>(const M&, int, const u8*, u8*, int);                         \
  template u8 bytperm_rot_with<M>(const M&, int, const u8*, u8*, int);                     \
  template u8 oneway_lanes_with<M>(const M&, int, u8*, u8*, int);                          \
  template u8 ln2_pair_with<M>(const M&, int, u8*, u32, u8*, u32, int);
GRUVS_INSTANTIATE(mod_pow2)
GRUVS_INSTANTIATE(mod_fast)
GRUVS_INSTANTIATE(mod_wide)
GRUVS_INSTANTIATE(mod_div)
#undef GRUVS_INSTANTIATE

}  // namespace gruvs

using gruvs::mod_fast;
using gruvs::mod_pow2;
using gruvs::mod_wide;

// Runs `call` with the reduction that fits the length: the AND mask for a
// power of two, the reciprocal otherwise (lengths below 2 are refused by the
// mixer itself, before any reduction).
#define GRUVS_DISPATCH(len, call)                      \
  do {                                                 \
    if ((len) < 2) return 0;                           \
    if (ispowof2(len)) {                               \
      const mod_pow2 mod(static_cast<std::uint32_t>(len)); \
      return call;                                     \
    }                                                  \
    const mod_fast mod(static_cast<std::uint32_t>(len)); \
    return call;                                       \
  } while (0)

// GRUVS_DISPATCH with the byte reduction of lengths from 128 on (a byte is
// then below 2n) for the mixers instantiated with mod_wide.
#define GRUVS_DISPATCH_WIDE(len, call)                     \
  do {                                                     \
    if ((len) < 2) return 0;                               \
    if (ispowof2(len)) {                                   \
      const mod_pow2 mod(static_cast<std::uint32_t>(len)); \
      return call;                                         \
    }                                                      \
    if ((len) >= 128) {                                    \
      const mod_wide mod(static_cast<std::uint32_t>(len)); \
      return call;                                         \
    }                                                      \
    const mod_fast mod(static_cast<std::uint32_t>(len));   \
    return call;                                           \
  } while (0)

namespace {
inline std::uint64_t byte_factor_steps(int len, std::uint8_t factor) {
  const std::uint32_t f = factor >= 11 ? 3u : factor;
  return std::uint64_t(f) * std::uint64_t(std::uint32_t(len));
}
}  // namespace

int ispowof2(int len) {
  if (len <= 1 || (len & 1) != 0) return 0;
  while ((len & 1) == 0) len >>= 1;
  return len == 1 ? 1 : 0;
}

std::uint8_t add_chain(int len, std::uint8_t* buf, std::uint32_t c1, std::uint32_t c2) {
  if (len < 2) return 0;
  const std::uint8_t k1 = std::uint8_t(c1), k2 = std::uint8_t(c2);
  buf[0] = std::uint8_t(buf[0] + k1);
  for (int i = 1; i < len; ++i) buf[i] = std::uint8_t(buf[i] + buf[i - 1] + k2);
  for (int i = len - 2; i >= 0; --i) buf[i] = std::uint8_t(buf[i] + buf[i + 1] + k2);
  return 1;
}

std::uint8_t bytmix(int len, std::uint8_t* buf, int rounds) {
  GRUVS_DISPATCH_WIDE(len, gruvs::bytmix_with(mod, len, buf, rounds));
}
std::uint8_t bytmix_copy(int len, const std::uint8_t* src, std::uint8_t* dst, int rounds) {
  GRUVS_DISPATCH_WIDE(len, gruvs::bytmix_copy_with(mod, len, src, dst, rounds));
}
std::uint8_t bytmix_copy_rot(int len, const std::uint8_t* src, std::uint8_t* dst, int rounds) {
  GRUVS_DISPATCH_WIDE(len, gruvs::bytmix_copy_rot_with(mod, len, src, dst, rounds));
}
std::uint8_t bytadd_plain(int len, const std::uint8_t* src, std::uint8_t* dst, int rounds) {
  GRUVS_DISPATCH_WIDE(len, gruvs::bytadd_plain_with(mod, len, src, dst, rounds));
}
std::uint8_t bytadd(int len, const std::uint8_t* src, std::uint8_t* dst, int rounds,
                    std::uint32_t parameter, std::uint8_t factor) {
  GRUVS_DISPATCH_WIDE(len, gruvs::bytadd_with(mod, len, src, dst, rounds, parameter,
                                         byte_factor_steps(len, factor)));
}
std::uint8_t bytadd_x(int len, const std::uint8_t* src, std::uint8_t* dst, int rounds,
                      std::uint32_t parameter, double factor) {
  GRUVS_DISPATCH_WIDE(len, gruvs::bytadd_with(mod, len, src, dst, rounds, parameter,
                                         gruvs::walk_steps(len, factor)));
}
std::uint8_t bytmult_plain(int len, const std::uint8_t* src, std::uint8_t* dst, int rounds) {
  GRUVS_DISPATCH_WIDE(len, gruvs::bytmult_plain_with(mod, len, src, dst, rounds));
}
std::uint8_t bytmult(int len, const std::uint8_t* src, std::uint8_t* dst, int rounds,
                     std::uint32_t parameter, std::uint8_t factor) {
  GRUVS_DISPATCH_WIDE(len, gruvs::bytmult_with(mod, len, src, dst, rounds, parameter,
                                          byte_factor_steps(len, factor), false));
}
std::uint8_t bytmult_x(int len, const std::uint8_t* src, std::uint8_t* dst, int rounds,
                       std::uint32_t parameter, double factor) {
  GRUVS_DISPATCH_WIDE(len, gruvs::bytmult_with(mod, len, src, dst, rounds, parameter,
                                          gruvs::walk_steps(len, factor), true));
}
std::uint8_t bytperm(int len, const std::uint8_t* src, std::uint8_t* dst, int rounds) {
  GRUVS_DISPATCH_WIDE(len, gruvs::bytperm_with(mod, len, src, dst, rounds));
}
std::uint8_t bytperm_rot(int len, const std::uint8_t* src, std::uint8_t* dst, int rounds) {
  GRUVS_DISPATCH_WIDE(len, gruvs::bytperm_rot_with(mod, len, src, dst, rounds));
}
std::uint8_t bytadd_lx(int len, const std::uint8_t* src, std::uint8_t* dst, int rounds,
                       std::uint32_t parameter, double factor) {
  GRUVS_DISPATCH(len, gruvs::bytadd_lx_with(mod, len, src, dst, rounds, parameter, factor));
}

namespace gruvs {

std::uint8_t oneway_lanes(int len, std::uint8_t* D, std::uint8_t* T, int rounds) {
  GRUVS_DISPATCH_WIDE(len, oneway_lanes_with(mod, len, D, T, rounds));
}

std::uint8_t ln2_pair(int len, std::uint8_t* M, std::uint32_t mult_parameter, std::uint8_t* A,
                      std::uint32_t add_parameter, int rounds) {
  GRUVS_DISPATCH_WIDE(len, ln2_pair_with(mod, len, M, mult_parameter, A, add_parameter, rounds));
}

}  // namespace gruvs
