// Pool file helpers shared by the pool's sources and its tests.
#pragma once

#include <cstdint>

#include <wx/intl.h>
#include <wx/string.h>

#include "bignum/longnumber.h"

// The alert shown when the pool cannot develop (or remix) itself.
inline wxString pool_develop_alert() {
  return _("Alert! Error in PRNG development!\n stop crypto-ops immediately!\nrestart quilmk "
           "and \nmanually refresh PRNG! ");
}

namespace pool_file {

// Size of the file at path in bytes, or -1 when it is missing or not a file.
std::int64_t size_of(const wxString& path);

// Reads an enciphered state from the number file at path into x and gives
// the length it was stored with (the file's size less the four-byte tail),
// for lonu_decode: the reader recounts, and an enciphered state whose top
// bytes came out zero would otherwise decipher wrongly. 1, or 0 when the
// file could not be read in full.
int read_enciphered(longnumber& x, const wxString& path, std::uint32_t& stored_len);

// Writes x as a number file to path through a temporary file in the same
// folder, so that a failed write leaves the old file as it was. x is left
// with capacity used + 4, as by the number file's writer. 1 or 0 (reported).
int write_replacing(longnumber& x, const wxString& path);

}  // namespace pool_file
