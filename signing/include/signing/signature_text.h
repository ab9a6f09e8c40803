// The signature text: the four labelled fields of a detached signature, as
// the signing tools write them into a ".ecsg" file and the timestamp maker
// embeds them in a timestamp file, and their reader.
//
// Bytes, exactly (no header, no line feed at the end):
//   "Domnam: " domain
//   "\n r: "   hex(r)            (no blank after the digits)
//   "\n s: "   hex(s) " "
//   "\nHash: " hash name " "
// hex() is longnumber::to_hex(out, false): lowercase, top byte first, two
// digits per byte (so a top byte below 0x10 starts with "0"), zero as "0".
// Every fixed part is ASCII; the names are written as UTF-8, no BOM.
//
// Reading follows C formatted input exactly (fscanf itself, through
// ecc_io::field_scan): four directives "Domnam: %Ns ", "r: %Ns ", "s: %Ns ",
// "Hash: %Ns ", each a literal label matched from the first byte, one token
// of at most N non-blank bytes and a blank that skips any white space (so
// CR LF and extra blanks read the same). A directive that stores nothing
// (the end of the input included) is a read error of that field; the fields
// after it are not read. A token longer than N leaves its rest in the input,
// where the next label then fails. Anything after the hash name is ignored.
//
// Nothing here reports: the reader says which field failed and the caller
// knows its message.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include <wx/string.h>

class longnumber;

namespace signing {

// The labels of the written form.
inline constexpr const char kDomainLabel[] = "Domnam: ";
inline constexpr const char kRLabel[] = "\n r: ";
inline constexpr const char kSLabel[] = "\n s: ";
inline constexpr const char kHashLabel[] = "\nHash: ";
// The name of a document's signature file: the full path with this appended.
inline constexpr const char kSignatureExtension[] = ".ecsg";

// ---- Writing ---------------------------------------------------------------------

// The four pieces as UTF-8 bytes. False (and `out` empty) when a name has
// no UTF-8 form or a number is too long for the hex formatter. r and s are
// only formatted (to_hex may recount them).
bool signature_text(const wxString& domain_name, longnumber& r, longnumber& s,
                    const wxString& hash_name, std::string& out);

// The signature file of a document: path + ".ecsg" (a.b -> a.b.ecsg).
wxString signature_path(const wxString& document);

// ---- Reading ---------------------------------------------------------------------

// The widths of the four tokens, in bytes.
struct signature_widths {
  int domain;
  int r;
  int s;
  int hash;
};
// The signature verifier's: "Domnam: %50s " "r: %800s " "s: %800s " "Hash: %50s ".
inline constexpr signature_widths kVerifierWidths{50, 800, 800, 50};
// The timestamp checker's: "Domnam: %100s " "r: %500s " "s: %500s " "Hash: %50s ".
inline constexpr signature_widths kTimestampWidths{100, 500, 500, 50};

// Which directive failed; none when all four stored a token.
enum class signature_field : std::uint8_t { none, domain, r, s, hash };

struct signature_read {
  signature_field failed = signature_field::none;
  // The tokens as read (undecoded bytes), those before the failed field.
  std::string domain_bytes;
  std::string r_hex;
  std::string s_hex;
  std::string hash_bytes;

  bool ok() const { return failed == signature_field::none; }
  // The names decoded as UTF-8; empty when the bytes are not exact UTF-8
  // (text_utils utf8_exact), so no file content reaches the toolkit's
  // conversions unchecked.
  wxString domain_name() const;
  wxString hash_name() const;
  // r and s by longnumber::from_hex (non-hex characters skipped, an odd
  // digit count read as led by "0"). False when the read failed before s.
  bool numbers(longnumber& r, longnumber& s) const;
};

// Reads the four directives from the stream's current position.
signature_read read_signature(std::FILE* f, const signature_widths& widths);

}  // namespace signing
