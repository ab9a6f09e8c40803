// The private-key export file, as written and as read.
//
// ".ciph" kind: a text head, the mark, then the locked body:
//   "salt: %s \n"      the salt, lowercase hexadecimal, top byte first
//   "algo: %s \n"      the body's cipher name
//   "stretch: %i %s \n" the stretch factor and the stretching domain's name
//   "end_header_info::"
//   the body file locked (lock_file) with that cipher under the export key
// Bare kind: the locked body alone.
// The body before locking: "id: %s \n", "fullnam: %s \n", "domnam: %s \n",
// "d: %s " (d lonu-encoded under the export key with the body's cipher name,
// hexadecimal with its working length; no final line feed).
//
// The readers scan as the importers always have: the head with
// "salt: %400s ", "algo: %400s ", "stretch: %i ", "%400s "; the body with
// "id: %400s", "fullnam: %400s", "domnam: %400s", "d: %<d_width>s" (a d token
// longer than d_width counts as not read, not as its first digits). A zero byte
// would cut a token short: a body holding one reads as holding no field, a
// head with one among the bytes its fields were read from as unreadable. A
// token whose bytes are no exact UTF-8 text counts as not read. They report
// nothing: the caller knows the message.
#pragma once

#include <string>

#include <wx/string.h>

#include "bignum/longnumber.h"

namespace export_file {

inline constexpr const char* mark = "end_header_info::";
inline constexpr int field_width = 400;
// The exporter writes 50; a larger factor read from a file would hold the
// import in the stretching for as long as the file asks.
inline constexpr int stretch_max = 800;

struct header {
  longnumber salt{8, false};
  wxString cipher;  // the body's cipher name
  int stretch = 0;  // 1 to stretch_max when read
  wxString domain;  // the stretching domain's name
};

// Where reading the head stopped: ok, or the first field not read (a
// stretch factor below 1 counts as not read: it would stretch nothing; one
// above stretch_max too).
enum class header_end { ok, no_file, salt, algo, stretch, domain };

header_end read_header(const wxString& path, header& out);

// The body's four tokens as read (bytes, undecoded).
struct body {
  std::string id, name, domain, d_hex;
};

// Each field is tried even when an earlier one was not read; `got` tells
// which were. False when the file could not be opened.
struct body_got {
  bool id = false, name = false, domain = false, d = false;
  bool all() const { return id && name && domain && d; }
};
bool read_body(const wxString& path, int d_width, body& out, body_got& got);

// The head as the exporter writes it (the mark not included).
std::string header_text(const wxString& salt_hex, const wxString& cipher, int stretch,
                        const wxString& domain);

// The body as the exporter writes it; d_hex is the encoded d's text.
std::string body_text(const wxString& id, const wxString& holder, const wxString& domain,
                      const wxString& d_hex);

}  // namespace export_file
