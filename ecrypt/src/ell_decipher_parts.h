// Internal to the elliptic decipherer, whose parts live in one source
// file each: the cipher header and the private key (ell_decipher_head.cpp),
// the block and counter/stream bodies with the inner head's name search
// (ell_decipher_body.cpp), the splitting of a restored compound
// (ell_decipher_compound.cpp) and the Do Decipher action, which takes a
// RARU cap off (ell_decipher_cap.cpp). What more than one part uses is
// declared here.
#pragma once

#include <wx/string.h>

namespace ell_decipher_parts {

namespace text {
constexpr const char* too_long =
    "Alert! Filename excessively long\n refused!\nmust check for malicious attack!";
constexpr const char* contradicting = "Contradicting IDs 8-O Try retreaving cipher claimed key?";
constexpr const char* claimed_missing =
    "Could not locate cipher claimed \nprivate key in repository.\ntrying with last mentioned "
    "one. Oh Oh!";
constexpr const char* stream_failed = "Could not decipher, aborting";
}  // namespace text

// The file to decipher is named and there.
bool cipher_file_present(const wxString& path);
// A path taken from the dialog: not too long, then present.
bool cipher_path_ok(const wxString& path);

}  // namespace ell_decipher_parts
