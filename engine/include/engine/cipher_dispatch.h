// Whole-file encipherment and decipherment by cipher name (names, markers
// and parameter triples: engine/cipher_table.h). The F_cnt names go to the
// counter-mode engine (engine/stream_cnt.h), "flight", "flightx",
// "threefish" and "chimera" to the stream engines (engine/stream_flight.h,
// engine/threefish_file.h, engine/gruvfish_file.h), every other name to the
// block engine (Gruvs Feistel ciphers and "aes" in CBC).
//
// encipher_by_algo(pool, path, key, keylen, rounds, depth, half, chaining,
//                  name, progress)
//   writes the cipher file path + marker next to the plain file at `path`.
// encipher_by_algo_to(pool, path, out_path, key, ...)
//   the same bytes into `out_path` instead (not empty, not the input; as a
//   rule a name inside a private work folder, common/store_io.h). The
//   derived-name form is this one with path + marker.
// decipher_by_algo(path, key, keylen, rounds, depth, half, chaining, name,
//                  progress)
//   deciphers the cipher file at `path` into the plain path beside it: the
//   block names cut their marker's length (2 for "Gruvs_l", else 3), the
//   stream names go by the path's ending (engine/stream_flight.h).
// decipher_by_algo2(offset, path, out_path, key, keylen, rounds, depth, half,
//                   chaining, name, progress)
//   deciphers the body that begins `offset` bytes into the file at `path`
//   (a file with a text header in front) into `out_path`, for every name.
//
// Arguments: paths are narrow, zero-terminated byte strings; key/keylen the
// key bytes (as a rule the used bytes of a longnumber); rounds is used as a
// signed 8-bit value (Feistel rounds, 1..127; the stream names ignore it);
// depth and half as the table says (the stream engines take them as
// key-stream rounds and block length, with the IV mode 2); chaining 1 asks
// for CBC, any other value for independent blocks (block names only);
// progress moves the progress gauge (the dialog exists for every run).
// The pool supplies the padding and IV bytes of the cipher file; a failed
// draw fails the run.
//
// Result: true when the whole file was processed; false on every failure,
// after the operation's own message where there is one. A false result
// leaves no output file and leaves any older file of the output name as it
// was; the input is never changed. An output file of the same name is
// replaced on success.
#pragma once

#include <cstdint>
#include <wx/string.h>

#include "engine/pool_tap.h"

// Longest plain path that encipher_by_algo takes for a block name.
constexpr std::size_t block_cipher_path_max = 398;

// The program's pool (the application context owns it) supplies the bytes.
bool encipher_by_algo(rand_pool& pool, const char* path, const std::uint8_t* key, int keylen,
                      int rounds, int depth, int half, int chaining, const wxString& name,
                      bool progress);
// The same with the bytes from any tap (tests fix them this way).
bool encipher_by_algo(pool_tap& pool, const char* path, const std::uint8_t* key, int keylen,
                      int rounds, int depth, int half, int chaining, const wxString& name,
                      bool progress);
bool encipher_by_algo_to(rand_pool& pool, const char* path, const char* out_path,
                         const std::uint8_t* key, int keylen, int rounds, int depth, int half,
                         int chaining, const wxString& name, bool progress);
bool encipher_by_algo_to(pool_tap& pool, const char* path, const char* out_path,
                         const std::uint8_t* key, int keylen, int rounds, int depth, int half,
                         int chaining, const wxString& name, bool progress);
// The pool draws encipher_by_algo makes for a plain file of `size` bytes
// with the name's half-block bytes `half`, in their order: first one
// get_bytes of `run_bytes` bytes when that is not 0 (the IV of the counter
// names), then `single_draws` next_byte draws (the padding of the block
// names). A caller that draws them ahead (in that order, with the same
// calls) and hands them back through a tap of its own gets the same cipher
// file. False for a name whose draws are not known before the run.
bool encipher_pool_draws(const wxString& name, int half, std::int64_t size, int& run_bytes,
                         std::int64_t& single_draws);
bool decipher_by_algo(const char* path, const std::uint8_t* key, int keylen, int rounds,
                      int depth, int half, int chaining, const wxString& name, bool progress);
bool decipher_by_algo2(std::uint64_t offset, const char* path, const char* out_path,
                       const std::uint8_t* key, int keylen, int rounds, int depth, int half,
                       int chaining, const wxString& name, bool progress);
