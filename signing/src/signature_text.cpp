/*
 * Builds the text of a signature file and reads it back in the same order: domain, r, s, hash.
 * signature_text fills a string and touches no file. read_signature takes raw tokens from an open
 * file and notes the field that failed, and the methods of signature_read convert those tokens
 * when asked.
 */
#include "signing/signature_text.h"

#include "bignum/longnumber.h"
#include "common/text_utils.h"
#include "ecc/scan_io.h"

namespace signing {

namespace {

// The reading directives: label, token, a blank that skips white space.
constexpr const char kDomainDirective[] = "Domnam: ";
constexpr const char kRDirective[] = "r: ";
constexpr const char kSDirective[] = "s: ";
constexpr const char kHashDirective[] = "Hash: ";
constexpr const char kSkipBlank[] = " ";

// A token as from_hex reads it: its hex digits in place, every other byte
// (which from_hex skips) as a plain non-hex letter, so that no byte of the
// file reaches the toolkit's conversions.
wxString hex_digits(const std::string& token) {
  wxString out;
  out.reserve(token.size());
  // One byte gives one character, so the bytes "12" followed by 0xC3 become "12z".
  for (char c : token)
    out += hex_value(static_cast<unsigned char>(c)) >= 0 ? wxUniChar(c) : wxUniChar('z');
  return out;
}

bool hex_bytes(longnumber& n, std::string& out) {
  wxString hex;
  if (n.to_hex(hex, false) == 0) return false;
  out = hex.ToStdString();
  return true;
}

}  // namespace

bool signature_text(const wxString& domain_name, longnumber& r, longnumber& s,
                    const wxString& hash_name, std::string& out) {
  out.clear();
  std::string domain, hash, rh, sh;
  // All four parts are converted before the first is appended, so out stays empty on failure.
  if (!utf8_bytes(domain_name, domain) || !utf8_bytes(hash_name, hash) || !hex_bytes(r, rh) ||
      !hex_bytes(s, sh))
    return false;
  out.reserve(domain.size() + hash.size() + rh.size() + sh.size() + 32);
  out += kDomainLabel;
  out += domain;
  out += kRLabel;
  out += rh;
  out += kSLabel;
  out += sh;
  out += ' ';
  out += kHashLabel;
  out += hash;
  out += ' ';
  return true;
}

wxString signature_path(const wxString& document) { return document + kSignatureExtension; }

wxString signature_read::domain_name() const {
  wxString text;
  utf8_exact(domain_bytes, text);
  return text;
}

wxString signature_read::hash_name() const {
  wxString text;
  utf8_exact(hash_bytes, text);
  return text;
}

bool signature_read::numbers(longnumber& r, longnumber& s) const {
  // A failed hash field is let through: it is read last, so r and s are already there.
  if (failed == signature_field::domain || failed == signature_field::r ||
      failed == signature_field::s)
    return false;
  r.from_hex(hex_digits(r_hex));
  s.from_hex(hex_digits(s_hex));
  return true;
}

signature_read read_signature(std::FILE* f, const signature_widths& widths) {
  signature_read out;
  struct step {
    const char* label;
    int width;
    signature_field field;
    std::string* token;
  };
  // The steps must stand in file order, since the file is read once from front to back.
  const step steps[] = {
      {kDomainDirective, widths.domain, signature_field::domain, &out.domain_bytes},
      {kRDirective, widths.r, signature_field::r, &out.r_hex},
      {kSDirective, widths.s, signature_field::s, &out.s_hex},
      {kHashDirective, widths.hash, signature_field::hash, &out.hash_bytes},
  };
  for (const step& st : steps) {
    ecc_io::field_scan scan(st.label, st.width, kSkipBlank);
    // A null f fails at the first step, so failed is then the domain. Tokens read before a failure
    // stay in out.
    if (f == nullptr || !scan.read(f)) {
      out.failed = st.field;
      return out;
    }
    *st.token = scan.value();
  }
  return out;
}

}  // namespace signing
