// Uniform random numbers in [1, bound] from the program's random bytes, for
// every elliptic routine that needs a secret scalar (the signature's
// ephemeral key, the ephemeral key of the elliptic encipherment).
//
// draw_in_range(k, bound, tap, width_bits)
//   k := uniform in [1, bound], by rejection. Each try takes
//   ceil(width_bits / 8) bytes in one get_bytes run from the tap (byte 0 the
//   lowest, as longnumber stores them), keeps the low width_bits bits, and
//   is kept when 1 <= k <= bound. width_bits 0 means bound's bit length (the
//   usual choice); a wider draw (the signature draws [1, q-2] at q's width)
//   keeps a caller's established stream of draws. At most 256 tries.
//   k is left with the draw's byte count + 2 of capacity; its secure flag is
//   kept (give a secure number for a secret). bound is recounted, not
//   changed. False, with k zero, when bound < 1, width_bits is below bound's
//   bit length, the tap fails (it has reported why) or every try missed.
// The rand_pool form draws through rand_pool_tap (engine/pool_tap.h), so
// both forms give the same k from the same bytes.
#pragma once

#include <cstdint>
#include <functional>

#include "bignum/longnumber.h"
#include "engine/pool_tap.h"

struct rand_pool;

bool draw_in_range(longnumber& k, longnumber& bound, pool_tap& tap, std::uint32_t width_bits = 0);
bool draw_in_range(longnumber& k, longnumber& bound, rand_pool& pool,
                   std::uint32_t width_bits = 0);

// The secret scalar of a new key pair (the first-run pair, the key pair
// editor's "Make New Key"): fill(d, n) draws n bytes into d, n being q's
// significant bytes + key_scalar_extra_bytes (rand_pool::fill_lonu's
// contract: d resized to n bytes, 1 on success); the bytes are scrambled
// in place (lonu_scramble, key_scalar_rounds rounds, no warning) and
// reduced modulo q. The extra bytes make the reduction's bias negligible.
// False, with d zero, when the draw failed (the pool has said why) or gave
// a d that is 0 modulo q: a key from zero bytes would be no key at all.
// d keeps its secure flag (give a secure number).
using scalar_fill = std::function<int(longnumber* d, int n)>;
constexpr int key_scalar_extra_bytes = 3;
constexpr int key_scalar_rounds = 2;
bool draw_key_scalar(const scalar_fill& fill, longnumber& q, longnumber& d);
