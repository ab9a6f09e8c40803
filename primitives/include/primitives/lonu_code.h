// Storing keyed-encoded numbers with their working length.
//
// lonu_encode leaves a value of S bytes (its working length) whose top bytes
// may be zero. The readers of hexadecimal text and of the number file
// recount, so such a value comes back shorter; given the length it was
// stored with, lonu_decode restores S and decodes it correctly:
//
//   write:  text = lonu_coded_hex(x)            (2 * S digits, leading zeros kept)
//   read:   x.from_hex(text);
//           x.lonu_decode(key, name, lonu_coded_length(text));
//
// Older texts without the leading zeros decode as before (the length rule
// of lonu_decode alone). A number file written straight from the encoded
// value (write_lonufil keeps the recorded used length of a counted number)
// holds its S bytes and 4 zero bytes: pass the file size - 4 as the length.
// Anything that recounts the encoded value first (to_hex does) loses S.
#pragma once

#include <cstdint>
#include <wx/string.h>

class longnumber;

// Hexadecimal text of x's recorded used bytes (not recounted), top byte
// first, two lowercase digits per byte; "0" for a used length of 0.
wxString lonu_coded_hex(const longnumber& x);
// The byte length a hexadecimal text holds, as from_hex reads it: its hex
// digits / 2, rounded up.
std::uint32_t lonu_coded_length(const wxString& text);
