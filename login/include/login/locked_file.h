// Locked files, plain form: a file P lives on disk only as the cipher file
// P + marker (marker by cipher name, "_c3" for "Yeffg_7_1", "_l" for
// "Gruvs_l"), holding nothing but the engine's cipher body. No header, no
// check value, no cipher name inside: the unlocker must know name and key.
//
// Names, markers and the (rounds, depth, half-block bytes) triples are the
// engine's locking table (engine/cipher_table.h, cipher_caller::locking);
// a name outside it gets (4, 2, 65) and is then refused by the engine.
//
// lock_file(pool, P, key, name, progress)
//   enciphers P into P + marker (replacing an older cipher file only when
//   the whole run succeeded) and removes P.
// unlock_file(P, key, name, progress, remove_cipher)
//   deciphers P + marker into P (replacing an existing P) and, with
//   remove_cipher, removes P + marker. An unknown name touches no file.
// unlock_read(P, key, name, progress) = unlock_file(..., false).
// relock_file(pool, P, key, name, progress)
//   when P + marker still exists (an unlock_read) removes P; otherwise
//   lock_file. An unknown name touches no file.
//
// The key: its used bytes, least significant first, after a forced recount
// (the number itself is not otherwise changed). The pool supplies the
// cipher's padding and IV bytes.
//
// Paths: P for locking, P + marker for unlocking, may have at most 800
// characters of the wide text; a longer path is refused with a message,
// never cut (a cut path would name another file).
//
// Results: true on success; false after a message (common/report.h) on
// every failure. On failure P and P + marker are as they were, except where
// a removal failed (then both may exist; the message says so).
#pragma once

#include <cstddef>
#include <cstdint>

#include <wx/string.h>

class longnumber;
class pool_tap;

constexpr std::size_t locked_path_max_chars = 800;

bool lock_file(pool_tap& pool, const wxString& path, longnumber& key, const wxString& cipher_name,
               bool show_progress);
// The same with the key's bytes as they are (no recount): lock routines
// that run side by side share one key this way.
bool lock_file(pool_tap& pool, const wxString& path, const std::uint8_t* key, int key_length,
               const wxString& cipher_name, bool show_progress);
bool unlock_file(const wxString& path, longnumber& key, const wxString& cipher_name,
                 bool show_progress, bool remove_cipher);
bool unlock_read(const wxString& path, longnumber& key, const wxString& cipher_name,
                 bool show_progress);
bool relock_file(pool_tap& pool, const wxString& path, longnumber& key,
                 const wxString& cipher_name, bool show_progress);

// The pool draws lock_file makes for a plain file of `size` bytes (see
// encipher_pool_draws, engine/cipher_dispatch.h); false when they are not
// known before the run.
bool lock_file_draws(const wxString& cipher_name, std::int64_t size, int& run_bytes,
                     std::int64_t& single_draws);

// The marker of a cipher name in the plain form, or null for a name outside
// the table.
const char* locked_marker(const wxString& cipher_name);

// Deciphers the plain-form cipher file at `cipher_path` into `plain_path`
// (any name; replaced only on success) with the locking triple of the name.
// Leaves the cipher file as it is. Used to unlock a copy without touching
// the store (the recoding). Same refusals and messages as unlock_file.
bool unlock_to(const wxString& cipher_path, const wxString& plain_path, longnumber& key,
               const wxString& cipher_name, bool show_progress);
