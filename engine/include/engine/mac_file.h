// ".mac" files: a keyed check value of a file, stored beside it with the
// names of the hash and the cipher that made it.
//
// The MAC of a file under a key for hash name h and cipher name c:
//   D = get_lonu_hash(file, offset 0, L = 256 when h is "Gruvs_o2" else 512,
//       reporting on), then D scrambled in place by lonu_encode(key, c);
//   recounted, capacity used + 4.
// The file: path + ".mac", UTF-8 text, nothing before or after:
//   "MAC: " <hex, top byte first, used bytes only> " \nh_algo: " h
//   " \nc_algo: " c " \n"
// Read back with " MAC: %4000s", " h_algo: %4000s", " c_algo: %4000s" (any
// whitespace before labels and values; labels exact and in this order), the
// stored MAC compared with a fresh one as numbers.
//
// make_mac(result, path, key, h, c)    -> true with the MAC in result.
// write_mac_file(key, path, h, c)      -> true when path + ".mac" was
//                                         replaced whole (a journalled change
//                                         of its folder); an existing ".mac"
//                                         file is kept on every failure.
// write_mac_file_to(key, path, out, h, c)
//                                      -> the same text written into the
//                                         file `out` (a work file the caller
//                                         commits), flushed and closed.
// check_mac_file(key, path, mac_path, quiet)
//                                      -> true only when the ".mac" file was
//                                         read and its value equals the MAC
//                                         made now with the names it holds.
// Every failure is reported (quiet silences check_mac_file's own six
// messages only) and gives false; nothing is thrown.
#pragma once

#include <wx/string.h>

class longnumber;

extern const char* const mac_file_suffix;  // ".mac"
constexpr int mac_token_max_chars = 4000;

bool make_mac(longnumber& result, const wxString& path, longnumber& key, const wxString& hash_name,
              const wxString& cipher_name);
bool write_mac_file(longnumber& key, const wxString& path, const wxString& hash_name,
                    const wxString& cipher_name);
bool write_mac_file_to(longnumber& key, const wxString& path, const wxString& out,
                       const wxString& hash_name, const wxString& cipher_name);
bool check_mac_file(longnumber& key, const wxString& path, const wxString& mac_path, bool quiet);
