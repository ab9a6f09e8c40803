// Keyed file hashes (MACs) of a file, or of its bytes from an offset to its
// end, under a key number, by hash name.
//
// get_lonu_mac(result, path, key, L, name, reporting, offset)
//   "skein"     Skein-1024-1024 MAC keyed with the key's used bytes (tested
//               first; an empty file gives the MAC of empty data and true).
//   "Yeffg_7_1", "Gruvs_3"
//               the 128-byte digest of the file, scrambled by lonu_encode
//               under the developed key with the hash name as mixer.
//   "sha2", "sha4"
//               HMAC-SHA-256 / -512, key = the developed key's whole buffer,
//               message = the 32 / 64-byte SHA digest of the file.
//   "JH"        JHMAC-512 keyed with the developed key's used bytes.
//   the Gruvs block names (and every other name, as "Gruvs_lc")
//               the block hash of get_lonu_hash with the raw key's whole
//               buffer mixed into the first block and the developed key's
//               whole buffer into the last work block; "Gruvs_c", "Gruvs_d",
//               "Gruvs_b" take the chain block. L bytes.
//   The developed key: longnumber::copy of the key into a fresh 8-byte
//   number, its used bytes developed in place by develop_ln2(2, 3, 4, 1).
//   The key is not changed (it may be recounted). Output byte 0 is the least
//   significant byte of the result.
//   False for a missing file, a file not longer than the offset (the result is
//   then the empty-file dummy, except for "skein"), and for every failure: a
//   short read, a failed develop, scramble or co-development step, and every
//   worker code but success. Nothing is thrown.
//
// Paths: "sha2", "sha4", "JH" and "skein" refuse a path of more than 800
// characters; the Gruvs names take any path. Reports go through the
// reporting seam (no window off the main thread).
#pragma once

#include <cstdint>

#include <wx/string.h>

class longnumber;

bool get_lonu_mac(longnumber& result, const wxString& path, longnumber& key, std::uint32_t L,
                  const wxString& name, bool reporting, std::int32_t offset);

// HMAC-SHA-256 (bits 256) or HMAC-SHA-512 (any other) of the file's SHA
// digest from the offset, key = `key`'s whole buffer (all capacity bytes).
bool sha_hmac_file(longnumber& result, const wxString& path, longnumber& key, int bits,
                   bool reporting, std::int32_t offset);

// JHMAC: outer = develop_l_malloc(key's used bytes, 3, n), inner =
// develop_l_malloc(outer, 3, n), out = JH(inner || file from the offset),
// then codevelop_ln2(out, outer, 3, 3, 1); n = bits / 8 (256 or 512).
bool get_lonu_mac_jh(longnumber& result, longnumber& key, const wxString& path, int bits,
                     bool reporting, std::int32_t offset);
// Worker: 0 success, 1 not opened, 2 ended within the offset / read error /
// bits not 256 or 512, 3 key blocks not made, 4 the closing co-development
// failed. Its messages are always shown (through the seam).
int jhmac_file(longnumber& key, int bits, const char* path, std::uint8_t* out,
               std::int32_t offset, std::uint32_t chunk);

// Skein-1024 MAC with a 1024-bit output under key_len key bytes.
bool get_lonu_mac_skein(longnumber& result, const wxString& path, std::uint32_t key_len,
                        const std::uint8_t* key, bool reporting, std::int32_t offset);
// Worker: 0 success, 1 not opened or context refused, 2 ended within the
// offset / MAC set-up refused / read error, 3 a full chunk refused, 4 the last
// chunk refused, 5 finalisation refused.
int skein_mac_file(const char* path, std::uint8_t* out, std::uint32_t key_len,
                   const std::uint8_t* key, std::int32_t offset, std::uint32_t chunk);
