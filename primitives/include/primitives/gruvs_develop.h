// Gruvs one-way compressors and develop functions: key material in, new key
// material out, bit-exact (stored cipher files, hashes, key-store values and
// pool files depend on every byte).
//
// Contract for everything in this header:
// - In-place developments take (buf, len, rounds, ...): len bytes of buf are
//   replaced. The result is 1, or 0 after the function's own message (a
//   wrapper adds its own message too). Lengths below 2 fail at the first
//   step with that step's message ("error 2 in develop_b!" ...).
// - The *_malloc wrappers return a new buffer of outlen bytes from malloc
//   (the caller frees it with free), made from src repeated cyclically to
//   max(srclen, outlen) bytes, developed and cut; null after their message.
//   src is not changed.
// - Messages are shown only on the main thread: a call on a worker thread
//   shows nothing and its creator reports the 0 it gets back.
// - No state is kept; any number of calls may run at once on separate
//   buffers. A memblo handed in is work space for that one call.
#pragma once

#include <cstdint>
#include <wx/string.h>

struct memblo;

// ---- One-way compressors -------------------------------------------------
// XOR of two copies mixed along two different mixer sequences; rounds 0
// gives len zero bytes. src and dst may be the same buffer.
std::uint8_t bytmix_oneway(int len, const std::uint8_t* src, std::uint8_t* dst, int rounds);
// The first of those sequences alone.
std::uint8_t bytmix_rounds(int len, const std::uint8_t* src, std::uint8_t* dst, int rounds);
std::uint8_t* bytmixmalloc(int srclen, const std::uint8_t* src, int rounds, int outlen);
// Mixes max(len + extralen, minlen) bytes: src (plus the repeating key, added
// byte-wise mod 256; keylen 0 or key null for none), then extra, then the
// index bytes i mod 256; dst gets len bytes from offset extralen / 2.
std::uint8_t kbytmixx(int len, const std::uint8_t* src, std::uint8_t* dst, int extralen,
                      const std::uint8_t* extra, int rounds, int minlen, int keylen,
                      const std::uint8_t* key);
// bytmix_oneway of src XOR the key stretched to len bytes; keylen >= 1.
std::uint8_t kbytmixx_2(int len, const std::uint8_t* src, std::uint8_t* dst, int keylen,
                        const std::uint8_t* key, int rounds);

// ---- Develop functions a to e and x ------------------------------------------
std::uint8_t develop_a(std::uint8_t* buf, int len, int rounds);
std::uint8_t develop_b(std::uint8_t* buf, int len, int rounds);
std::uint8_t develop_c(std::uint8_t* buf, int len, int rounds);
std::uint8_t develop_d(std::uint8_t* buf, int len, int rounds);
std::uint8_t develop_e(std::uint8_t* buf, int len, int rounds);
std::uint8_t develop_e2(std::uint8_t* buf, int len, int rounds);
// paths 2..128; buf unchanged on failure.
std::uint8_t develop_x(std::uint8_t* buf, int len, int rounds, int paths);
std::uint8_t develop_x2(std::uint8_t* buf, int len, int rounds, int paths);
std::uint8_t* develop_b_malloc(int srclen, const std::uint8_t* src, int rounds, int outlen);
std::uint8_t* develop_x_malloc(int srclen, const std::uint8_t* src, int rounds, int paths,
                               int outlen);
// develop_b over the kbytmixx layout; buf gets len bytes from offset
// extralen / 2 of the developed work bytes.
std::uint8_t develop_b_check(int len, std::uint8_t* buf, int extralen, const std::uint8_t* extra,
                             int rounds, int minlen, int keylen, const std::uint8_t* key);
// buf := develop_a (b, c, d) of buf XOR the key stretched to len bytes;
// keylen >= 1; buf unchanged on failure.
std::uint8_t k_develop_a(std::uint8_t* buf, int len, const std::uint8_t* key, int keylen,
                         int rounds);
std::uint8_t k_develop_b(std::uint8_t* buf, int len, const std::uint8_t* key, int keylen,
                         int rounds);
std::uint8_t k_develop_c(std::uint8_t* buf, int len, const std::uint8_t* key, int keylen,
                         int rounds);
std::uint8_t k_develop_d(std::uint8_t* buf, int len, const std::uint8_t* key, int keylen,
                         int rounds);

// ---- Long-block develop functions ------------------------------------------------
std::uint8_t develop_l(std::uint8_t* buf, int len, int rounds, int width, std::uint8_t c1,
                       std::uint8_t c2);
std::uint8_t develop_ln(std::uint8_t* buf, int len, int rounds, int width, std::uint8_t c1,
                        std::uint8_t c2);
// Work copies from blocks 0 and 1 of `blocks` when given (and long enough),
// else allocated.
std::uint8_t develop_l_mb(std::uint8_t* buf, int len, int rounds, memblo* blocks);
std::uint8_t develop_l_2(std::uint8_t* buf, int len, int rounds);
// key := the first keylen bytes of the development of key joined with up to
// 32000 - keylen bytes of second (key alone when secondlen <= 0). The key
// is written back also after a failed development.
std::uint8_t develop_l_pair(std::uint8_t* key, int keylen, const std::uint8_t* second,
                            int secondlen, int rounds, int width, std::uint8_t c1);
std::uint8_t develop_l_pair2(std::uint8_t* key, int keylen, const std::uint8_t* second,
                             int secondlen, int rounds, int width, std::uint8_t c1);
std::uint8_t develop_l_mb_pair(std::uint8_t* key, int keylen, const std::uint8_t* second,
                               int secondlen, int rounds);
std::uint8_t* develop_l_malloc(int srclen, const std::uint8_t* src, int rounds, int outlen);
// paths 2..128; selector (read as an unsigned byte) 0: additive paths,
// 1: multiplicative, anything else: both.
std::uint8_t develop_o(std::uint8_t* buf, int len, int rounds, int paths, std::int8_t selector);
std::uint8_t* develop_o_malloc(int srclen, const std::uint8_t* src, int rounds, int paths,
                               int outlen, std::int8_t selector);
std::uint8_t dev_longblock(std::uint8_t* buf, std::uint32_t len, std::uint8_t c);
std::uint8_t dev_flight(std::uint8_t* buf, int len, std::uint8_t c);
// Work over len rounded up to a multiple of 4 (zero bytes added); len >= 5.
std::uint8_t dev_flight_2(std::uint8_t* buf, std::uint32_t len, std::uint8_t c);
std::uint8_t dev_flight_3(std::uint8_t* buf, std::uint32_t len, std::uint8_t c, float factor);

// ---- ln2 development ------------------------------------------------------------
// width >= 1 chained variants, each mixed one-way, XORed. The _mt form gives
// the same bytes; from 16384 bytes on it mixes the variants on the worker
// pool (primitives/work_pool.h) and returns after all of them are done,
// below that on the calling thread. buf unchanged on failure.
std::uint8_t develop_ln2(std::uint8_t* buf, int len, int rounds, std::uint32_t width,
                         std::uint8_t c1, std::uint8_t c2);
std::uint8_t develop_ln2_mt(std::uint8_t* buf, int len, int rounds, std::uint32_t width,
                            std::uint8_t c1, std::uint8_t c2);
// As develop_l_pair over develop_ln2_mt(.., c1, 1); 0 for keylen <= 0 or
// secondlen < 0.
std::uint8_t codevelop_ln2(std::uint8_t* key, int keylen, const std::uint8_t* second,
                           int secondlen, int rounds, std::uint32_t width, std::uint8_t c1);
// Older threaded form of develop_l (its own bytes; not develop_l's); on the
// worker pool from 16384 bytes on, like develop_ln2_mt.
std::uint8_t develop_l_thr(std::uint8_t* buf, int len, int rounds, int width, std::uint8_t c1,
                           std::uint8_t c2);

// ---- Key development by algorithm code --------------------------------------------
// Work bytes: buf (XOR the repeating key when keylen > 0 and key is given)
// followed by the extralen extra bytes; developed by the function of number
// algo (0..16, compared unsigned); buf gets the len bytes from offset
// extralen / 2 (also after a failed development). Numbers 0-3 develop only
// the first len work bytes; 4-6 keep developed lengths a power of two where
// they can; 15, 16 ignore rounds; 10 and 14 use the worker pool for long
// blocks. blockset
// is used by number 6 only.
std::uint8_t k_develop_f4(int len, std::uint8_t* buf, int keylen, const std::uint8_t* key,
                          int extralen, const std::uint8_t* extra, int rounds, int algo,
                          memblo* blockset);

// ---- Test facility ---------------------------------------------------------------------
// Fills histogram[256] with the byte values that the named mixer chain
// ("bytadd_solo", "mult_add", "dev_e", ...) makes of the len-byte blocks of
// a counter counting from 0, until k * 256 bytes are counted; 1, or 0 after
// "unknown test in counter chain freq".
std::uint8_t counter_chain_freq(std::int32_t* histogram, int k, int len, const wxString& test,
                                int rounds);
