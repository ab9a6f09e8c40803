// "chimera": the gruvfish cipher, a Threefish-1024 key stream and a Gruvs
// key stream XORed together over a whole file.
//
// Key material: the Threefish key and tweak exactly as "threefish" makes
// them (engine/threefish_file.h); the Gruvs key: develop_o_malloc(keylen,
// key, 3, 2, 512, 0).
// Body of a plain file of L bytes: the IV block, dofeistel(512, 512, IV, .,
// Gruvs key, 4, iv_mode, 0, none, "flightx") of 512 pool bytes (the plain IV
// when iv_mode <= 0); then per 512-byte piece k of the file (the last one
// partial): plain XOR T(k) XOR G(k), where T(k) is E(C1), E(C1 + 1),
// E(C1 + 2), E(C1 + 3) with C1 = IV[0..127] + 1 + 4k (modulo 2^1024), and
// G(k) is bytes 512..1023 of dev_flight_2(Gruvs key | C2, 1024, 1) with
// C2 = IV + 1 + k (512 bytes, modulo 2^4096). Counters: byte 0 lowest.
//
// Arguments: depth is ignored; half must be 512 ("blocklength error  in
// gruvfish call"); iv_mode is 2 from every caller (also the IV block's
// Feistel depth); name must be "chimera" ("error 1 in gruvfish call").
// Paths: at most 398 bytes to encipher, 401 to decipher.
// encipher_gruvfish writes path + "_ff", encipher_gruvfish_to the caller's
// out_path (not empty).
// decipher_gruvfishfish names the plain file after the cipher path: "_ff"
// cut, or ".ciph" / "_ciph" cut, else "unknown filename marker! \n aborting
// (2)"; decipher_gruvfish_to writes where its caller asks.
//
// Results: 1 when the output was written, 0 on every failure after the
// operation's own message where it has one; a failure leaves no output file
// and keeps an older file of that name.
#pragma once

#include <cstdint>
#include <wx/string.h>

#include "engine/pool_tap.h"

constexpr std::size_t gruvfish_encipher_path_max = 398;
constexpr std::size_t gruvfish_decipher_path_max = 401;

int encipher_gruvfish(pool_tap& pool, const char* path, const std::uint8_t* key, int keylen,
                      int depth, int half, int iv_mode, const wxString& name, bool progress);
int encipher_gruvfish_to(pool_tap& pool, const char* path, const char* out_path,
                         const std::uint8_t* key, int keylen, int depth, int half, int iv_mode,
                         const wxString& name, bool progress);
int decipher_gruvfishfish(std::uint64_t offset, const char* path, const std::uint8_t* key,
                          int keylen, int depth, int half, int iv_mode, const wxString& name,
                          bool progress);
int decipher_gruvfish_to(std::uint64_t offset, const char* path, const char* out_path,
                         const std::uint8_t* key, int keylen, int depth, int half, int iv_mode,
                         const wxString& name, bool progress);
