// "threefish": Threefish-1024 in counter mode over a whole file.
//
// Key material: develop_o_malloc(keylen, key, 2, 2, 144, 0); bytes 0..127
// the Threefish-1024 key, 128..143 the tweak (fixed for the file).
// Body of a plain file of L bytes: the IV block E(IV) (128 bytes; the plain
// IV when iv_mode <= 0), then plain byte j XOR byte (j mod 128) of
// E(IV + 1 + floor(j / 128)), the counter a 128-byte number, byte 0 lowest,
// running modulo 2^1024. IV: 128 pool bytes.
//
// Arguments: depth is ignored; half must be 128 ("blocklength error  in
// threefish call"); iv_mode is 2 from every caller; name must be
// "threefish" ("error 1 in threefish call"). Paths at most 398 bytes.
// encipher_threefish writes path + "_tf", encipher_threefish_to the caller's
// out_path (not empty).
// decipher_threefish names the plain file after the cipher path: "_tf" cut,
// or ".ciph" / "_ciph" cut, else "unknown filename marker! \n aborting (2)";
// decipher_threefish_to writes where its caller asks.
//
// Results: 1 when the output was written, 0 on every failure after the
// operation's own message where it has one; a failure leaves no output file
// and keeps an older file of that name.
#pragma once

#include <cstdint>
#include <wx/string.h>

#include "engine/pool_tap.h"

constexpr std::size_t threefish_file_path_max = 398;

int encipher_threefish(pool_tap& pool, const char* path, const std::uint8_t* key, int keylen,
                       int depth, int half, int iv_mode, const wxString& name, bool progress);
int encipher_threefish_to(pool_tap& pool, const char* path, const char* out_path,
                          const std::uint8_t* key, int keylen, int depth, int half, int iv_mode,
                          const wxString& name, bool progress);
int decipher_threefish(std::uint64_t offset, const char* path, const std::uint8_t* key,
                       int keylen, int depth, int half, int iv_mode, const wxString& name,
                       bool progress);
int decipher_threefish_to(std::uint64_t offset, const char* path, const char* out_path,
                          const std::uint8_t* key, int keylen, int depth, int half, int iv_mode,
                          const wxString& name, bool progress);
