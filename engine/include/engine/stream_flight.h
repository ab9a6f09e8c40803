// Stream-cipher selection and the flight counter mode.
//
// encipher_stream: "threefish" and "chimera" go to their engines
// (engine/threefish_file.h, engine/gruvfish_file.h) with the arguments
// unchanged; "flight" (algo_code 15, marker "_fl") and "flightx" (16, "_fx")
// are enciphered here: the counter-mode body of engine/stream_cnt.h with
// that primary, every block on the calling thread. Any other name: "unknown
// algorithm! \n aborting (0)". encipher_stream writes path + marker,
// encipher_stream_to the caller's out_path (not empty).
//
// decipher_stream_by_marker: a "threefish", "flight" or "flightx" body into
// the plain path named after the cipher path's ending: "_1c", "_1d", "_1b",
// "_tf", "_fl", "_fx", "_ff" cut 3 characters, ".ciph" / "_ciph" cut 5, any
// other ending gets a warning and loses 3 characters. decipher_stream_to
// writes where its caller asks.
//
// decipher_cnt_by_marker: an F_cnt body (decipher_cnt_mt) into the plain
// path named after the ending: "_1c", "_1d", "_1b", "_fl", "_fx" cut 3,
// ".ciph" / "_ciph" cut 5, any other ending: "weird cipher extension!\n" and
// the cipher path with ".plain" appended.
//
// Arguments as in engine/stream_cnt.h: a the key-stream rounds (unused by
// the flight codes), n the block length, b the IV depth (2 from every
// caller). Paths at most 398 bytes (flight and decipher_stream_by_marker) or
// 598 (decipher_cnt_by_marker). A plain path that the cut would leave empty
// is refused. Results as in engine/stream_cnt.h.
#pragma once

#include <cstdint>
#include <string>
#include <wx/string.h>

#include "engine/pool_tap.h"

class kdev_runner;

constexpr std::size_t flight_cipher_path_max = 398;

int encipher_stream(pool_tap& pool, const char* path, const std::uint8_t* key, int keylen,
                    int a, int n, int b, const wxString& name, bool progress);
int encipher_stream_to(pool_tap& pool, const char* path, const char* out_path,
                       const std::uint8_t* key, int keylen, int a, int n, int b,
                       const wxString& name, bool progress);
int decipher_stream_by_marker(std::uint64_t offset, const char* path, const std::uint8_t* key,
                              int keylen, int a, int n, int b, const wxString& name,
                              bool progress);
int decipher_stream_to(std::uint64_t offset, const char* path, const char* out_path,
                       const std::uint8_t* key, int keylen, int a, int n, int b,
                       const wxString& name, bool progress);
int decipher_cnt_by_marker(std::uint64_t offset, const char* path, const std::uint8_t* key,
                           int keylen, int a, int n, int b, const wxString& name, bool progress,
                           kdev_runner* runner = nullptr);

// The plain path of a cipher path by its ending, as the two marker-driven
// decipherments form it; false (with `plain` empty) when the cut would leave
// nothing. `warned` tells that the ending was none of the known ones.
bool stream_plain_path(const std::string& cipher, std::string& plain, bool& warned);
bool cnt_plain_path(const std::string& cipher, std::string& plain, bool& warned);
