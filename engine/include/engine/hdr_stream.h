// First-level header streams: the body of an elliptic cipher file.
//
// The elliptic encipherment writes the cipher file's plain-text header
// (ending in " X:") and a first-level header file (30 pool bytes, " fnam: ",
// the plain file's name, blanks, " X:"; its first "X:" is its end), then
// calls encipher_hdr_by_algo, which appends to the cipher file the body that
// the file cipher `name` writes for one file (engine/cipher_dispatch.h),
// computed over P = header file | plain file:
//
//   counter mode (F_cnt_1c, F_cnt_1d, W_ryo_9h, flight, flightx)
//                  U + L bytes: IV block, P XOR key stream
//   "threefish"    128 + L bytes      "chimera"   512 + L bytes
//   block names    n 2U bytes (16-byte blocks for "aes"), n = ceil((L+50)/2U)
//
// where L = h + f, the lengths of the two files taken when the run starts.
// F_cnt_1d develops here with its single-thread code 13, which gives the
// bytes of code 10 that its file cipher and reader use.
//
// encipher_hdr_by_algo(pool, cipher_path, header_path, plain_path, key,
//                      keylen, rounds, depth, half, chaining, name, progress)
//   F_cnt names -> encipher_cnt_hdr_mt, flight / flightx / threefish /
//   chimera -> encipher_hdr (each with depth, half and the IV depth 2),
//   every other name -> the block branch (rounds as a signed 8-bit value,
//   1..127; chaining 1 is CBC; half below 26 fails silently, except "aes",
//   which always works on 16-byte blocks).
// encipher_cnt_hdr_mt / encipher_hdr(pool, cipher_path, header_path,
//   plain_path, key, keylen, depth, half, iv_depth, name, progress)
//   depth: rounds of each key-stream development; half: block length U
//   (even, at least 2; 128 for "threefish", 512 for "chimera"); iv_depth > 0
//   enciphers the IV block at that Feistel depth. runner: as in
//   engine/stream_cnt.h (null: four persistent workers for the run).
//
// Files: the cipher file must exist; header and plain file are only read.
// The stream is written, after a copy of the cipher file's bytes, into a
// temporary file beside it that replaces the cipher file only once the
// whole stream is there: a failure leaves the cipher file exactly as it
// was and no file behind. Files are streamed in blocks; sizes are 64-bit.
//
// Results: true / 1 when the whole stream was appended; false / 0 on every
// failure, after the operation's own message where it has one. Runs on the
// calling (GUI) thread, which is the only one drawing from the pool; the
// progress dialog exists for the whole run.
#pragma once

#include <cstdint>
#include <wx/string.h>

#include "engine/cipher_table.h"
#include "engine/pool_tap.h"

struct rand_pool;
class kdev_runner;

// The end mark of the elliptic header and of the first-level header, and
// the window in which the elliptic decipherment seeks it.
constexpr const char* hdr_end_mark = "X:";
constexpr std::uint64_t elliptic_header_seek_limit = 1000;
// The first-level header: random bytes in front of " fnam: " and the name.
constexpr int hdr_random_prefix_bytes = 30;
constexpr int hdr_stored_name_max = 400;
// Feistel depth of the IV block of every header stream.
constexpr int hdr_iv_depth = 2;
// The single-thread code of F_cnt_1d's key stream (same bytes as its 10).
constexpr algo_code fcnt_1d_single_thread_code = 13;

bool encipher_hdr_by_algo(pool_tap& pool, const wxString& cipher_path,
                          const wxString& header_path, const wxString& plain_path,
                          const std::uint8_t* key, int keylen, int rounds, int depth, int half,
                          int chaining, const wxString& name, bool progress);
// The same with the program's pool.
bool encipher_hdr_by_algo(rand_pool& pool, const wxString& cipher_path,
                          const wxString& header_path, const wxString& plain_path,
                          const std::uint8_t* key, int keylen, int rounds, int depth, int half,
                          int chaining, const wxString& name, bool progress);

int encipher_cnt_hdr_mt(pool_tap& pool, const wxString& cipher_path, const wxString& header_path,
                        const wxString& plain_path, const std::uint8_t* key, int keylen,
                        int depth, int half, int iv_depth, const wxString& name, bool progress,
                        kdev_runner* runner = nullptr);
int encipher_hdr(pool_tap& pool, const wxString& cipher_path, const wxString& header_path,
                 const wxString& plain_path, const std::uint8_t* key, int keylen, int depth,
                 int half, int iv_depth, const wxString& name, bool progress);

// The triple (rounds, depth, half) the elliptic encipherment and
// decipherment pass with each base cipher name; false for a name they do
// not offer ("Yeffg_7_1", "Gruvs_3" and unknown names).
bool elliptic_hdr_triple(const wxString& name, cipher_triple& out);
