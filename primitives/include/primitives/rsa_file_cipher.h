// The legacy RSA-wrapped block file cipher and its "_rsa" files.
//
// rsa_encipher_file(path, key, frounds, rounds, half, pool) -> 1 or 0
//   Enciphers the file at `path` into path + "_rsa". A file key of
//   key.blosiz bytes is drawn from `pool`, wrapped with the public exponent
//   (state 2: powmod modulo n; state 3: Chinese-remainder power over p, q)
//   and stored in the header; the file is enciphered in Feistel blocks of
//   2 * half bytes ("Yeffg_7_1", the file key as extra bytes, `frounds`
//   Feistel rounds (not 0), `rounds` develop rounds).
// rsa_decipher_file(path, key, frounds, rounds, half) -> 1 or 0
//   Deciphers the "_rsa" file at `path` into the path with its last three
//   characters replaced by "p" (report_rsa -> report_p). `frounds` is the
//   negated round count of the encipherment; `rounds` and `half` are those
//   used to encipher. Needs state 2 or 3.
//
// The file, every count in bytes:
//   "rsa: %d :"      k, the byte count of the wrapped key
//   k bytes          the wrapped key, least significant byte first
//   blocks * 2*half  cipher blocks, each enciphered alone (no chaining)
// blocks = ceil((size + 50) / (2*half)) for a plain file of `size` bytes.
// The plain stream cut into those blocks is: "siz:%ld " with size, filler
// bytes from the pool up to stream offset 2*half*blocks - size, then the file
// bytes, so that the last file byte ends the last block exactly.
//
// Refusals (result 0, nothing written): half of 25 or less; an encipherment
// path longer than 198 characters; a record of state 0 or 1; a blosiz of 0
// or not below the modulus' byte length (such a key could not be unwrapped);
// frounds 0; a file that cannot be opened. Every failure is reported through
// common/report.h, except that a failing Feistel block prints "Error in
// dofeistel" on standard output; it fails the whole operation.
//
// The output is written to a temporary file beside it and renamed over the
// output name only when complete: a failure leaves no output behind and an
// existing output file as it was. The decipherment checks the header against
// the file's real length, the wrapped key against the modulus and the size
// text against the block count before anything is written, so a truncated
// file, a damaged header, or a file whose first block does not decipher to a
// size text that fits (a foreign file, the wrong key, a changed wrapped key
// or first block, in all likelihood) fails with a message. The format has no
// MAC: a changed byte in any later block is not detected and deciphers to
// changed output, reported as success. Whoever needs to know that the
// content is intact checks a MAC or signature over the file beside it.
#pragma once

#include <cstdint>

#include <wx/string.h>

#include "primitives/rand_pool.h"
#include "primitives/rsa_key.h"

constexpr const char* rsa_file_suffix = "_rsa";
constexpr const char* rsa_file_cipher_name = "Yeffg_7_1";
constexpr int rsa_file_min_half_exclusive = 25;   // half must exceed this
constexpr std::size_t rsa_file_max_path_chars = 198;
constexpr std::uint64_t rsa_file_size_room = 50;  // room for the size text and filler

int rsa_encipher_file(const wxString& path, rsa_keyset& key, std::int8_t frounds, int rounds,
                      int half, rand_pool& pool);
int rsa_decipher_file(const wxString& path, rsa_keyset& key, std::int8_t frounds, int rounds,
                      int half);
