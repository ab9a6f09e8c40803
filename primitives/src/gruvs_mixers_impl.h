// The mixers with the reduction x mod n chosen by the caller. The public
// mixers pick mod_pow2 for power-of-two lengths and mod_fast otherwise; the
// tests run the same code with every reduction and compare the bytes.
// Instantiated in the .cpp files for mod_pow2, mod_fast and mod_div.
#pragma once

#include <cstdint>

#include "gruvs_util.h"

namespace gruvs {

template <class Mod>
std::uint8_t bytmix_with(const Mod& mod, int len, std::uint8_t* buf, int rounds);
template <class Mod>
std::uint8_t bytmix_copy_with(const Mod& mod, int len, const std::uint8_t* src,
                              std::uint8_t* dst, int rounds);
template <class Mod>
std::uint8_t bytmix_copy_rot_with(const Mod& mod, int len, const std::uint8_t* src,
                                  std::uint8_t* dst, int rounds);
template <class Mod>
std::uint8_t bytadd_plain_with(const Mod& mod, int len, const std::uint8_t* src,
                               std::uint8_t* dst, int rounds);
// steps: length of the summing walk (factor * len, or trunc(len * x)).
template <class Mod>
std::uint8_t bytadd_with(const Mod& mod, int len, const std::uint8_t* src, std::uint8_t* dst,
                         int rounds, std::uint32_t parameter, std::uint64_t steps);
template <class Mod>
std::uint8_t bytmult_plain_with(const Mod& mod, int len, const std::uint8_t* src,
                                std::uint8_t* dst, int rounds);
// down_first: the sweeps of bytmult_x (downward before upward).
template <class Mod>
std::uint8_t bytmult_with(const Mod& mod, int len, const std::uint8_t* src, std::uint8_t* dst,
                          int rounds, std::uint32_t parameter, std::uint64_t steps,
                          bool down_first);
template <class Mod>
std::uint8_t bytperm_with(const Mod& mod, int len, const std::uint8_t* src, std::uint8_t* dst,
                          int rounds);
template <class Mod>
std::uint8_t bytperm_rot_with(const Mod& mod, int len, const std::uint8_t* src,
                              std::uint8_t* dst, int rounds);
template <class Mod>
std::uint8_t bytadd_lx_with(const Mod& mod, int len, const std::uint8_t* src,
                            std::uint8_t* dst, int rounds, std::uint32_t parameter,
                            double factor);
// The rounds of bytmix_oneway's two sequences on D and T side by side (len
// >= 2 bytes each, rounds >= 1); 0 only when the work copy is refused.
template <class Mod>
std::uint8_t oneway_lanes_with(const Mod& mod, int len, std::uint8_t* D, std::uint8_t* T,
                               int rounds);
std::uint8_t oneway_lanes(int len, std::uint8_t* D, std::uint8_t* T, int rounds);
// bytmult(len, M, M, rounds, mult_parameter, 2) beside bytadd(len, A, A,
// rounds, add_parameter, 2), M and A separate buffers; 0 for len < 2.
template <class Mod>
std::uint8_t ln2_pair_with(const Mod& mod, int len, std::uint8_t* M, std::uint32_t mult_parameter,
                           std::uint8_t* A, std::uint32_t add_parameter, int rounds);
std::uint8_t ln2_pair(int len, std::uint8_t* M, std::uint32_t mult_parameter, std::uint8_t* A,
                      std::uint32_t add_parameter, int rounds);

// mod_a reduces by the word modulus A, mod_l by the length L.
template <class ModA, class ModL>
std::uint8_t wordadd_with(const ModA& mod_a, const ModL& mod_l, int len,
                          const std::uint8_t* src, std::uint8_t* dst, int rounds,
                          std::uint32_t parameter, double factor, bool second_form);

// The word modulus of a length L >= 5: L - 4 for a multiple of 4, else L
// rounded down to a multiple of 4.
inline std::uint32_t word_modulus(std::uint32_t L) { return (L % 4 == 0) ? L - 4 : L & ~3u; }

}  // namespace gruvs
