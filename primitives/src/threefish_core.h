// Straight-line Threefish rounds, shared by the block cipher and the Skein
// compression. Everything is expanded at compile time: every MIX, every
// subkey word and every rotation is a separate statement with constant
// indexes, so the compiler keeps the block in registers and no key schedule
// is stored. The word permutation costs nothing: instead of moving words,
// each round mixes the physical words that hold the logical pairs after the
// permutations so far (the permutations have order 4, so the word placement
// repeats every four rounds).
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#define TF_INLINE inline __attribute__((always_inline))

namespace tf_core {

using u64 = std::uint64_t;

constexpr u64 c240 = 0x1BD11BDAA9FC1A22ull;

template <int Nw>
struct params;

template <>
struct params<4> {
  static constexpr int rounds = 72;
  static constexpr int rot[8][2] = {{14, 16}, {52, 57}, {23, 40}, {5, 37},
                                    {25, 33}, {46, 12}, {58, 22}, {32, 32}};
  static constexpr int perm[4] = {0, 3, 2, 1};
};

template <>
struct params<8> {
  static constexpr int rounds = 72;
  static constexpr int rot[8][4] = {{46, 36, 19, 37}, {33, 27, 14, 42}, {17, 49, 36, 39},
                                    {44, 9, 54, 56},  {39, 30, 34, 24}, {13, 50, 10, 17},
                                    {25, 29, 39, 43}, {8, 35, 56, 22}};
  static constexpr int perm[8] = {2, 1, 4, 7, 6, 5, 0, 3};
};

template <>
struct params<16> {
  static constexpr int rounds = 80;
  static constexpr int rot[8][8] = {
      {24, 13, 8, 47, 8, 17, 22, 37},  {38, 19, 10, 55, 49, 18, 23, 52},
      {33, 4, 51, 13, 34, 41, 59, 17}, {5, 20, 48, 41, 47, 28, 16, 25},
      {41, 9, 37, 31, 12, 47, 44, 30}, {16, 34, 56, 51, 4, 53, 42, 41},
      {31, 44, 47, 46, 19, 42, 44, 25}, {9, 48, 35, 52, 23, 31, 37, 20}};
  static constexpr int perm[16] = {0, 9, 2, 13, 6, 11, 4, 15, 10, 7, 12, 3, 14, 5, 8, 1};
};

// Physical word that holds logical word i before round d. Before round 0
// word i is in place; round d leaves logical word i where logical word
// perm[i] was.
template <int Nw>
constexpr int slot(int d, int i) {
  int p[Nw] = {};
  for (int k = 0; k < Nw; ++k) p[k] = k;
  for (int r = 0; r < d % 4; ++r) {
    int q[Nw] = {};
    for (int k = 0; k < Nw; ++k) q[k] = p[params<Nw>::perm[k]];
    for (int k = 0; k < Nw; ++k) p[k] = q[k];
  }
  return p[i];
}

template <int Nw>
constexpr bool perm_has_order_4() {
  for (int i = 0; i < Nw; ++i)
    if (slot<Nw>(4, i) != i) return false;
  int p[Nw] = {};
  for (int k = 0; k < Nw; ++k) p[k] = k;
  for (int r = 0; r < 4; ++r) {
    int q[Nw] = {};
    for (int k = 0; k < Nw; ++k) q[k] = p[params<Nw>::perm[k]];
    for (int k = 0; k < Nw; ++k) p[k] = q[k];
  }
  for (int k = 0; k < Nw; ++k)
    if (p[k] != k) return false;
  return true;
}
static_assert(perm_has_order_4<4>() && perm_has_order_4<8>() && perm_has_order_4<16>(),
              "the word placement must repeat every four rounds");

TF_INLINE u64 rotl(u64 x, int n) { return (x << n) | (x >> (64 - n)); }
TF_INLINE u64 rotr(u64 x, int n) { return (x >> n) | (x << (64 - n)); }

// Word I of subkey S: k[(S + I) mod (Nw + 1)], plus t[S mod 3] on word
// Nw-3, t[(S + 1) mod 3] on word Nw-2 and S on word Nw-1.
template <int Nw, int S, int I>
TF_INLINE u64 subkey_word(const u64* k, const u64* t) {
  constexpr int ki = (S + I) % (Nw + 1);
  if constexpr (I == Nw - 3) return k[ki] + t[S % 3];
  if constexpr (I == Nw - 2) return k[ki] + t[(S + 1) % 3];
  if constexpr (I == Nw - 1) return k[ki] + u64(S);
  return k[ki];
}

template <int Nw, int S, std::size_t... I>
TF_INLINE void add_subkey(u64* x, const u64* k, const u64* t, std::index_sequence<I...>) {
  ((x[slot<Nw>(4 * S, int(I))] += subkey_word<Nw, S, int(I)>(k, t)), ...);
}

template <int Nw, int S, std::size_t... I>
TF_INLINE void sub_subkey(u64* x, const u64* k, const u64* t, std::index_sequence<I...>) {
  ((x[slot<Nw>(4 * S, int(I))] -= subkey_word<Nw, S, int(I)>(k, t)), ...);
}

template <int Nw, int D, int J>
TF_INLINE void mix(u64* x) {
  constexpr int a = slot<Nw>(D, 2 * J);
  constexpr int b = slot<Nw>(D, 2 * J + 1);
  constexpr int r = params<Nw>::rot[D % 8][J];
  x[a] += x[b];
  x[b] = rotl(x[b], r) ^ x[a];
}

template <int Nw, int D, int J>
TF_INLINE void unmix(u64* x) {
  constexpr int a = slot<Nw>(D, 2 * J);
  constexpr int b = slot<Nw>(D, 2 * J + 1);
  constexpr int r = params<Nw>::rot[D % 8][J];
  x[b] = rotr(x[b] ^ x[a], r);
  x[a] -= x[b];
}

template <int Nw, int D, std::size_t... J>
TF_INLINE void enc_round(u64* x, const u64* k, const u64* t, std::index_sequence<J...>) {
  if constexpr (D % 4 == 0) add_subkey<Nw, D / 4>(x, k, t, std::make_index_sequence<Nw>());
  (mix<Nw, D, int(J)>(x), ...);
}

template <int Nw, int D, std::size_t... J>
TF_INLINE void dec_round(u64* x, const u64* k, const u64* t, std::index_sequence<J...>) {
  (unmix<Nw, D, int(J)>(x), ...);
  if constexpr (D % 4 == 0) sub_subkey<Nw, D / 4>(x, k, t, std::make_index_sequence<Nw>());
}

template <int Nw, std::size_t... D>
TF_INLINE void enc_rounds(u64* x, const u64* k, const u64* t, std::index_sequence<D...>) {
  (enc_round<Nw, int(D)>(x, k, t, std::make_index_sequence<Nw / 2>()), ...);
}

template <int Nw, std::size_t... D>
TF_INLINE void dec_rounds(u64* x, const u64* k, const u64* t, std::index_sequence<D...>) {
  constexpr int last = params<Nw>::rounds - 1;
  (dec_round<Nw, last - int(D)>(x, k, t, std::make_index_sequence<Nw / 2>()), ...);
}

// k: Nw key words and the parity word; t: t0, t1, t2. x is enciphered in
// place (the round count is a multiple of 4, so the words end in place).
template <int Nw>
TF_INLINE void encrypt(u64* x, const u64* k, const u64* t) {
  constexpr int nr = params<Nw>::rounds;
  static_assert(nr % 4 == 0, "");
  enc_rounds<Nw>(x, k, t, std::make_index_sequence<nr>());
  add_subkey<Nw, nr / 4>(x, k, t, std::make_index_sequence<Nw>());
}

template <int Nw>
TF_INLINE void decrypt(u64* x, const u64* k, const u64* t) {
  constexpr int nr = params<Nw>::rounds;
  sub_subkey<Nw, nr / 4>(x, k, t, std::make_index_sequence<Nw>());
  dec_rounds<Nw>(x, k, t, std::make_index_sequence<nr>());
}

}  // namespace tf_core
