// Locked files, authenticated form: a file P lives on disk as P + "_cph",
//
//   "algo: " name " \n"
//   "MAC: " hash "  " mac " \n"          (two blanks between the values)
//   "nonce: " nonce " \n"
//   "end_header_info::"                   (17 bytes, no line end)
//   body                                  (the engine's cipher body)
//
// mac and nonce in lowercase hexadecimal, top byte first, two digits per
// used byte. The reader finds the end mark only when it begins within the
// first 2000 bytes, and checks the MAC over the body before it deciphers.
//
// Names (writer: sixteen; reader: the same but "flight" and "flightx"),
// with the triples of the engine's store_writer column, which differ from
// the plain form for ten names, and the MAC hash name per cipher:
// see cph_mac_hash(). "Gruvs_4", "Gruvs_5", "Gruvs_x2", "Gruvs_x5",
// "threefish" and "chimera" are refused by both.
//
// Key material, from key bytes b[0..n) with their zero top bytes dropped:
//   K = b + 4 zero bytes, zero-padded to at least 64 bytes (engine key);
//   N = 48 bytes from the pool, as a number (the nonce);
//   M = b + 4 zero bytes, co-developed with N's significant bytes
//       (codevelop_ln2 2, 3, 1), zero top bytes dropped, + 4 zero bytes,
//       zero-padded to the cipher's half-block bytes (the MAC key);
//   mac = get_lonu_mac(body, M, hash, half-block bytes) cut to its 48 least
//       significant bytes; compared as numbers.
//
// encipher_headed(pool, secrets_dir, path, out_path, key, len, name, verbose)
//   -> 0, or -1 after its message. Writes out_path only when complete (a
//   temporary file renamed onto it), so an older out_path survives every
//   failure. Its work files (a copy of the plain file, the intermediate
//   cipher and the header file "prep_file.pre") are created exclusively in
//   the data folder and removed before it returns.
// decipher_headed(cipher_path, plain_path, key, len, verbose, refuse)
//   -> 0 deciphered; -1 missing file, unusable header or refused name;
//   -2 MAC mismatch refused (with `refuse` no question is asked; otherwise
//   the user is asked and No refuses); -3 the engine failed. plain_path is
//   replaced only on success.
// lock_file_cph / relock_file_cph / unlock_file_cph / unlock_read_cph: the
//   file operations (true on success), as the plain form's: lock writes
//   P + "_cph" and removes P; relock only removes P when P + "_cph" is still
//   there; unlock deciphers P + "_cph" into P and removes the cipher on
//   request. When P + "_cph" is missing, unlock converts a store of the
//   older version: it unlocks the plain-form P + "_c3" ("Yeffg_7_1") and
//   removes it; the next lock writes P + "_cph".
//
// Every failure is reported where it happens (common/report.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include <wx/string.h>

class longnumber;
class pool_tap;

extern const char* const cph_suffix;       // "_cph"
extern const char* const cph_end_mark;     // "end_header_info::"
extern const char* const cph_header_file;  // "prep_file.pre" (in the data folder)
extern const char* const cph_legacy_cipher;  // "Yeffg_7_1"

constexpr std::size_t cph_end_mark_bytes = 17;
constexpr std::uint64_t cph_mark_window = 2000;   // the mark begins in these bytes
constexpr std::size_t cph_path_max_chars = 1000;
constexpr int cph_nonce_bytes = 48;
constexpr std::uint32_t cph_mac_bytes = 48;
constexpr int cph_min_key_bytes = 64;  // the login key's length
// Widths of the header scan.
constexpr int cph_name_width = 400;
constexpr int cph_label_width = 10;
constexpr int cph_value_width = 2000;

// The MAC hash name the writer uses with a cipher name, or null when the
// name cannot be written (for_reading: when it cannot be read).
const char* cph_mac_hash(const wxString& cipher_name, bool for_reading);

int encipher_headed(pool_tap& pool, const wxString& secrets_dir, const wxString& path,
                    const wxString& out_path, const std::uint8_t* key, int key_length,
                    const wxString& cipher_name, bool verbose);
int decipher_headed(const wxString& cipher_path, const wxString& plain_path,
                    const std::uint8_t* key, int key_length, bool verbose, bool refuse_unverified);

bool lock_file_cph(pool_tap& pool, const wxString& secrets_dir, const wxString& path,
                   longnumber& key, const wxString& cipher_name, bool verbose);
// The same with the key's bytes as they are (no recount).
bool lock_file_cph(pool_tap& pool, const wxString& secrets_dir, const wxString& path,
                   const std::uint8_t* key, int key_length, const wxString& cipher_name,
                   bool verbose);
// The pool draws lock_file_cph makes for a plain file of `size` bytes, in
// their order: one get_bytes of `run_bytes` (when not 0), then
// `single_draws` next_byte draws (the engine's, then the nonce's). False
// when they are not known before the run.
bool lock_file_cph_draws(const wxString& cipher_name, std::int64_t size, int& run_bytes,
                         std::int64_t& single_draws);
bool relock_file_cph(pool_tap& pool, const wxString& secrets_dir, const wxString& path,
                     longnumber& key, const wxString& cipher_name, bool verbose);
bool unlock_file_cph(const wxString& path, longnumber& key, bool verbose, bool refuse_unverified,
                     bool remove_cipher);
bool unlock_read_cph(const wxString& path, longnumber& key, bool verbose, bool refuse_unverified);
