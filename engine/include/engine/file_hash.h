// File hashes: a whole file (from a start offset) hashed into a longnumber.
//
// Digest numbers. Digest bytes d[0..m-1], in the order the algorithm writes
// them (the published bytes of SHA-256, SHA-512, JH and Skein; the final work
// block in buffer order for the Gruvs hashes), are held with d[0] as the
// least significant byte; zero bytes at the top are not counted in `used`.
// So to_hex(out, true) of "sha2" / "sha4" is the published hex digest.
//
// Results. bool / int routines return true (1) when the number holds the
// digest and false (0) otherwise; a failure never leaves a digest of wrong
// data: a short read or a failing one-way step is a failure. On failure the
// number is left unchanged, except that an empty file (not longer than the
// start offset) gives the empty-file dummy (`empty_file_dummy`, set as UTF-8,
// first character least significant) and false through get_lonu_hash and the
// Gruvs drivers. The standard digest routines called directly give the digest
// of empty data and 1 for an empty file.
//
// Paths. The standard digest routines refuse a path of more than
// `max_digest_path_chars` characters (with the "Alert!" message when show is
// set); the caller's string is never changed. The Gruvs names take any path.
//
// Reports. `reporting` / `show` decides the reports so marked; a few are shown
// whatever the flag. Everything goes through the reporting seam: on a worker
// thread no window opens whatever the flags say (the text goes to standard
// error), and the result tells the creator what happened. Nothing is thrown.
//
// Offsets are counts of leading bytes left out (callers pass 0 unless stated).
// Lengths of files and counts of blocks are 64-bit.
#pragma once

#include <cstdint>

#include <wx/string.h>

class longnumber;

// The 107-character text that stands for the hash of an empty file.
extern const char* const empty_file_dummy;

constexpr int max_digest_path_chars = 800;

// ---- By name ---------------------------------------------------------------
// get_lonu_hash(result, path, L, name, reporting, offset)
//   "Yeffg_7_1", "Gruvs_3" (128 bytes), "sha2" (SHA-256), "sha4" (SHA-512),
//   "JH" (JH-512), and the Gruvs block hashes of L bytes "Gruvs_x2",
//   "Gruvs_x5", "Gruvs_o2", "Gruvs_o5", "Gruvs_l", "Gruvs_lx", "Gruvs_lx3",
//   "Gruvs_lc", "Gruvs_ld", "Gruvs_lb", "Gruvs_c", "Gruvs_d", "Gruvs_b"; any
//   other name (compared exactly, case counting) is hashed as "Gruvs_lc".
//   L (>= 1) matters to the block hashes only. The delegated names are run
//   with their own reporting on. False for a missing file, an empty file (the
//   dummy), an L of 0, and every failure.
bool get_lonu_hash(longnumber& result, const wxString& path, std::uint32_t L,
                   const wxString& name, bool reporting, std::int32_t offset);

// The number of a Gruvs block-hash name (2 .. 14), or 0 for a name that is not
// one of the thirteen.
int gruvs_block_hash_number(const wxString& name);

// ---- Fixed Gruvs drivers ----------------------------------------------------
// (result, path, L, reporting, offset). Callers pass L = 128 to the first two
// and 256 to the last two.
bool hash_file_yeffg_7_1(longnumber& result, const wxString& path, std::uint32_t L,
                         bool reporting, std::int32_t offset);
bool hash_file_gruvs_3(longnumber& result, const wxString& path, std::uint32_t L,
                       bool reporting, std::int32_t offset);
bool hash_file_gruvs_4(longnumber& result, const wxString& path, std::uint32_t L,
                       bool reporting, std::int32_t offset);
bool hash_file_gruvs_5(longnumber& result, const wxString& path, std::uint32_t L,
                       bool reporting, std::int32_t offset);
// Whole file, no empty-file dummy (false for an empty file), result set with
// set_bytes alone (capacity L). Its reports are always shown.
bool hash_doc_gruvs(const wxString& path, longnumber& result, std::uint32_t L);
// Whole file, L = 65; out = the digest as decimal text, prefixed "s_65: " when
// prefix is 1; an empty file sets out to the dummy text and gives false.
bool hash_file_s65(wxString& out, const wxString& path, int prefix, bool reporting);

// ---- Standard digests ----------------------------------------------------------
// jh_hash_file: JH-256 or JH-512 (bits 256 / 512; other lengths fail with
// "wrong rh-hashlength!"). sha_hash_file: bits 256 SHA-256, any other length
// SHA-512 cut to bits / 8 bytes (8 <= bits <= 512, else refused).
// get_lonu_hash_skein: Skein-1024-1024 (128 bytes); an empty file (or one not
// longer than the offset) gives the digest of empty data and 1, with a warning.
// The number's capacity is set first (33 bytes for 256 bits, 65 otherwise, 129
// for Skein) and kept on failure.
int jh_hash_file(longnumber& result, const wxString& path, int bits, bool show,
                 std::int32_t offset);
int sha_hash_file(longnumber& result, const wxString& path, int bits, bool show,
                  std::int32_t offset);
int get_lonu_hash_skein(longnumber& result, const wxString& path, bool show, std::int32_t offset);

// Workers of the three, on raw digest buffers. Codes:
//   jh_hash_file_raw: 0 digest written (bits / 8 bytes); 1 not opened; 2 the
//     file ended within the offset, a read error, or bits not 256 / 512.
//     Its messages are shown only when show is set.
//   sha2_file_offs (32 bytes; variant 1: SHA-224, 28 bytes) and
//   sha4_file_offs (64 bytes; variant 1: SHA-384, 48 bytes): 0 written;
//     1 not opened; 2 negative offset, file ended within the offset, read or
//     digest error. Show nothing.
//   skein_hash_file (128 bytes): 0 written; 3 digest of empty data written;
//     1 not opened; 2 ended within the offset or a read error; 5 missing.
// block_size / read_size are the logical block of the Part (4000); the file
// is read in larger pieces.
int jh_hash_file_raw(int bits, const char* path, std::uint8_t* digest, std::int32_t offset,
                     int block_size, bool show = false);
int sha2_file_offs(const char* path, std::uint8_t* digest, int variant, std::int32_t offset);
int sha4_file_offs(const char* path, std::uint8_t* digest, int variant, std::int32_t offset);
int skein_hash_file(const wxString& path, std::uint8_t* digest, std::int32_t offset,
                    int read_size, bool show);
