// The Gruvs byte mixers: one-way stirring of a byte buffer, the lowest layer
// of the Gruvs cipher and hash family. Stored cipher files and hashes depend
// on every byte these produce.
//
// Common shape: (len, src, dst, rounds[, parameter, factor]). len and rounds
// are byte and round counts; src is read, dst receives len bytes; src and dst
// may be the same buffer. The result is 1, or 0 for a refused length (below 2;
// the word mixers: below 5, as a length of 4 leaves them no word modulus), in
// which case dst is untouched. rounds <= 0 copies src to dst and gives 1.
// add_chain and bytmix work in place on buf. Nothing here shows a message or
// keeps state; any number of calls may run at once on separate buffers.
//
// factor (byte form): 0..10 sets the walk to factor * len steps; 11..255
// act as 3. factor (double form): outside 0..10 acts as 3.0; the walk has
// trunc(len * factor) steps.
#pragma once

#include <cstdint>

int ispowof2(int len);

std::uint8_t add_chain(int len, std::uint8_t* buf, std::uint32_t c1, std::uint32_t c2);
std::uint8_t bytmix(int len, std::uint8_t* buf, int rounds);
std::uint8_t bytmix_copy(int len, const std::uint8_t* src, std::uint8_t* dst, int rounds);
std::uint8_t bytmix_copy_rot(int len, const std::uint8_t* src, std::uint8_t* dst, int rounds);
std::uint8_t bytadd_plain(int len, const std::uint8_t* src, std::uint8_t* dst, int rounds);
std::uint8_t bytadd(int len, const std::uint8_t* src, std::uint8_t* dst, int rounds,
                    std::uint32_t parameter, std::uint8_t factor);
std::uint8_t bytadd_x(int len, const std::uint8_t* src, std::uint8_t* dst, int rounds,
                      std::uint32_t parameter, double factor);
std::uint8_t bytmult_plain(int len, const std::uint8_t* src, std::uint8_t* dst, int rounds);
std::uint8_t bytmult(int len, const std::uint8_t* src, std::uint8_t* dst, int rounds,
                     std::uint32_t parameter, std::uint8_t factor);
std::uint8_t bytmult_x(int len, const std::uint8_t* src, std::uint8_t* dst, int rounds,
                       std::uint32_t parameter, double factor);
std::uint8_t bytperm(int len, const std::uint8_t* src, std::uint8_t* dst, int rounds);
std::uint8_t bytperm_rot(int len, const std::uint8_t* src, std::uint8_t* dst, int rounds);

// Long-block and word mixers (the flight developments use them).
std::uint8_t bytadd_lx(int len, const std::uint8_t* src, std::uint8_t* dst, int rounds,
                       std::uint32_t parameter, double factor);
std::uint8_t wordadd_x(int len, const std::uint8_t* src, std::uint8_t* dst, int rounds,
                       std::uint32_t parameter, double factor);
std::uint8_t wordadd_x2(int len, const std::uint8_t* src, std::uint8_t* dst, int rounds,
                        std::uint32_t parameter, double factor);
// The product mixer of bytmult_x in 32-bit words, over a work buffer of
// buffer_size bytes (rounded down to whole words; it must hold len rounded
// up to a multiple of 4, else 0): the len bytes of src, then zero bytes that
// take part in the mixing. Per round: the word product sweeps downward and
// upward, a product walk of trunc(len * factor) / 4 word steps into a
// second buffer, and a byte walk of trunc(len * factor) / 2 steps over the
// first len bytes. 0 for len below 5. Only its test uses it.
std::uint8_t wordmult_x(int len, const std::uint8_t* src, std::uint8_t* dst, int rounds,
                        std::uint32_t parameter, int buffer_size, double factor);

// Mixers over buf joined with extra bytes. The first two mix len + extralen
// bytes and give the len bytes from offset extralen / 2; add_chain_ext puts
// the first len bytes back into buf.
std::uint8_t bytmix_copy_rot_ext(int len, const std::uint8_t* src, std::uint8_t* dst,
                                 int extralen, const std::uint8_t* extra, int rounds);
std::uint8_t bytperm_rot_ext(int len, const std::uint8_t* src, std::uint8_t* dst, int extralen,
                             const std::uint8_t* extra, int rounds);
std::uint8_t add_chain_ext(int len, std::uint8_t* buf, int extralen, const std::uint8_t* extra,
                           std::uint32_t c1, std::uint32_t c2);

// Bit i of a byte string lives in byte i / 8, at bit position i % 8 counted
// from the least significant bit.
std::uint8_t bit_get(const std::uint8_t* s, std::uint32_t i);
void bit_flip(std::uint8_t* s, std::uint32_t i);
void bit_put(std::uint8_t* s, std::uint32_t i, bool set);
// For i = 1..m flips bit i when bits i and i - 1 were equal before the pass,
// then flips bit 0 when it equalled bit m (m = 0: when it was 1).
void bit_alternate(std::uint8_t* s, std::uint32_t m);
// The bit at position pos mod (8 * size) when count > 0, else 0.
std::uint8_t bits_read(const std::uint8_t* s, std::uint32_t size, std::uint32_t pos,
                       std::uint32_t count);
// Chi-square against the uniform distribution and entropy in bits per byte
// of a byte histogram; both 0 for an empty histogram. Returns 1.
std::uint8_t byte_entropy(const std::uint32_t* histogram, float* chi_square, float* entropy);
long double factorial(std::uint32_t m);
double logistic_step(double r, double x);
float logistic_rate();
