// "/settings.txt": the two working folders, the default key ids and the
// default cipher and hash, kept from one run to the next.
//
// The file is six records, each a label, the value and " \n":
//   " docpath: V \n\n cryptpath: V \n\n pubkey: V \n\n privkey: V \n"
//   "\n def_cip: NAME \n\n def_hash: NAME \n"
// An empty text is written as "empty". Values are UTF-8.
//
// write_settings(ctx)  writes secrets_dir + "/settings.txt" through a
//                      temporary file renamed into place, so a failed write
//                      leaves the old file whole; an unset or unknown cipher
//                      is written as "F_cnt_lc", an unset or unknown hash as
//                      "Gruvs_b". 1 written; 0 after a message.
// read_settings(ctx)   nothing (and no message) when the file is missing;
//                      otherwise fills the six values. A value is the rest of
//                      its line after the label's blank, without the one
//                      trailing blank (so paths with blanks survive, and
//                      files written by older versions read the same).
//                      Problems are reported by self-closing messages and
//                      never stop the caller; a label that is not where it
//                      belongs fails that record and every later one. A
//                      text value that does not read back to its own bytes
//                      keeps the value it had and its line: the next write
//                      gives that line back unless the value was changed;
//                      a value without a UTF-8 form fails the write (0).
//
// Fallback codes: the dialog preselects 4/4 for an invalid code, the writer
// writes 4/3, the reader gives 4/1 for an unknown name.
#pragma once

#include <string>

#include <wx/arrstr.h>
#include <wx/string.h>

#include "app/context.h"

namespace settings_codes {
inline constexpr int cipher_count = 9;
inline constexpr int hash_count = 6;
inline constexpr cip_code dialog_cipher_fallback = 4;  // "F_cnt_lc"
inline constexpr hash_code dialog_hash_fallback = 4;   // "Gruvs_c"
inline constexpr cip_code write_cipher_fallback = 4;   // "F_cnt_lc"
inline constexpr hash_code write_hash_fallback = 3;    // "Gruvs_b"
inline constexpr cip_code read_cipher_fallback = 4;    // "F_cnt_lc"
inline constexpr hash_code read_hash_fallback = 1;     // "JH"

// The names in code order, as the file and the dialog spell them.
extern const char* const cipher_names[cipher_count];
extern const char* const hash_names[hash_count];

wxArrayString cipher_choices();
wxArrayString hash_choices();
}  // namespace settings_codes

// The exact bytes the writer produces for the context's present values.
std::string settings_bytes(const program_context& ctx);

int write_settings(const program_context& ctx);
void read_settings(program_context& ctx);

wxString settings_path(const program_context& ctx);
