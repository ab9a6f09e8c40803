/*
 * Builds the text and key material of an elliptic cipher file: the outer header, the inner head in
 * front of the plaintext, and the file key. header_refusal holds back fields that the reading side
 * could not parse again, so it belongs before any header is written. The inner head is made of
 * random bytes, a cleaned file name and a random run of blanks, each kept free of a premature "X:"
 * mark where it could arise. agree_file_key and file_key_for are the two ends of one key agreement
 * and must stay in step: both take the x coordinate of the same point as key.
 */
#include "ecrypt/ecipher_format.h"

#include <cmath>
#include <cstring>

#include <wx/filename.h>

#include "ecc/ell_mult.h"
#include "ecc/random_range.h"
#include "engine/hdr_stream.h"

namespace {

std::string utf8(const wxString& s) {
  const wxScopedCharBuffer b = s.utf8_str();
  return std::string(b.data(), b.length());
}

std::string hex_of(longnumber& n) {
  wxString h;
  n.to_hex(h, false);
  return std::string(h.ToStdString());
}

bool has_space(const std::string& s) {
  for (unsigned char c : s)
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f') return true;
  return false;
}

bool non_ascii(const std::string& s) {
  for (unsigned char c : s)
    if (c > 127) return true;
  return false;
}

// The reader takes each value up to the next white space and finds the header's end at the first
// "X:", so either one inside a value would cut it short. The size is compared in UTF-8 bytes, not
// characters. An empty result means that the value is acceptable.
wxString field_refusal(const std::string& v, const wxString& label, std::size_t max) {
  if (v.empty()) return label + wxString(" is empty; the file could not be read back.");
  if (has_space(v)) return label + wxString(" holds white space; the file could not be read back.");
  if (v.find("X:") != std::string::npos)
    return label + wxString(" holds \"X:\"; the file could not be read back.");
  if (v.size() > max)
    return label + wxString::Format(" is longer than %u bytes; the file could not be read back.",
                                    unsigned(max));
  return wxString();
}

// x's significant bytes, least significant first.
bool key_bytes(longnumber& x, secure_bytes& key) {
  x.setsize(true);
  // A zero coordinate has no significant bytes and is refused, so an empty key is never handed
  // out.
  if (x.used == 0) return false;
  secure_bytes k(x.used);
  // The buffer's size is checked before the copy, and key is replaced only once the bytes are
  // complete.
  if (k.size() != x.used) return false;
  std::memcpy(k.data(), x.buf, x.used);
  key = std::move(k);
  return true;
}

}  // namespace

std::string ecipher_header(const wxString& kid, const wxString& domnam, longnumber& Bx,
                           longnumber& By, const wxString& algo) {
  std::string h = "kid: ";
  h += utf8(kid);
  h += " domnam: ";
  h += utf8(domnam);
  h += "\n Bx: ";
  h += hex_of(Bx);
  h += "\n By: ";
  h += hex_of(By);
  h += " algo: ";
  h += utf8(algo);
  h += " X:";
  return h;
}

bool is_stream_base_cipher(const wxString& algo) {
  static const char* const names[] = {"W_ryo_9h", "F_cnt_1c", "F_cnt_1d", "flight",
                                      "flightx",  "threefish", "chimera"};
  for (const char* n : names)
    if (algo == n) return true;
  return false;
}

wxString header_refusal(const wxString& kid, const wxString& domnam, const std::string& header,
                        bool capped, bool stream_cipher) {
  const std::string id = utf8(kid), dom = utf8(domnam);
  wxString why = field_refusal(id, "The key id", ecipher_kid_max);
  if (why.empty()) why = field_refusal(dom, "The domain name", ecipher_domnam_max);
  if (!why.empty()) return why;
  const std::size_t end = header.find("X:");
  if (end == std::string::npos) return "The cipher header has no end mark.";
  // A capped file needs ASCII fields and a header that fits capped_header_max with its mark
  // included: a mark found at 100 makes 102 bytes. Without a cap, only stream ciphers have a
  // limit, because stream_body searches for the mark within elliptic_header_seek_limit while
  // do_decipher searches without one.
  if (capped) {
    if (non_ascii(id)) return "The key id holds a non-ASCII character; a capped file could not be read back.";
    if (non_ascii(dom))
      return "The domain name holds a non-ASCII character; a capped file could not be read back.";
    if (end + 2 > capped_header_max)
      return wxString::Format("The cipher header is longer than %u bytes; a capped file could not be read back.",
                              unsigned(capped_header_max));
  } else if (stream_cipher && end >= elliptic_header_seek_limit) {
    return wxString::Format("The cipher header's end mark lies past byte %u; the file could not be read back.",
                            unsigned(elliptic_header_seek_limit));
  }
  return wxString();
}

bool draw_inner_random(pool_tap& tap, std::uint8_t out[30]) {
  const int n = hdr_random_prefix_bytes;
  for (int i = 0; i < n; ++i)
    if (!tap.next_byte(out[i])) return false;
  int i = 0;
  // Removes every "X:" from the random bytes, since the reader would take it for the end of the
  // inner head. If bytes 4 and 5 are "X:", both are redrawn and the scan steps back to 3, because
  // an 'X' there may now be followed by a new ':'. An 'X' in the last byte is harmless: inner_head
  // puts a blank after it.
  while (i < n - 1) {
    if (out[i] == 'X' && out[i + 1] == ':') {
      do {
        if (!tap.next_byte(out[i]) || !tap.next_byte(out[i + 1])) return false;
      } while (out[i] == 'X' && out[i + 1] == ':');
      if (i > 0) --i;
      continue;
    }
    ++i;
  }
  return true;
}

// Keeps only the last path component and makes it readable as one word without an end mark: "/a/my
// X:b.txt" becomes "my_X_b.txt". An empty extension also drops the dot.
wxString inner_head_name(const wxString& path) {
  wxString folder, name, ext;
  bool has_ext = false;
  wxFileName::SplitPath(path, nullptr, &folder, &name, &ext, &has_ext, wxPATH_NATIVE);
  name.Replace(" ", "_");
  name.Replace("X:", "X_");
  ext.Replace("X:", "X_");
  if (ext.empty()) return name;
  return name + "." + ext;
}

// The number of blanks grows with the square root of the length, scaled by r16, and r8 is added on
// top. If the quotient is 150 and r8 is 5, the root is cut to 12 and the result is 17; with a
// length of zero it is just r8.
std::uint64_t filler_blanks(unsigned r16, std::uint64_t length, unsigned r8) {
  const double v = double(r16) * double(length) / ecipher_filler_divisor;
  return std::uint64_t(std::sqrt(v)) + r8;
}

bool draw_filler(pool_tap& tap, std::uint64_t length, std::uint64_t& z) {
  std::uint8_t b1 = 0, b2 = 0, r8 = 0;
  if (!tap.next_byte(b1) || !tap.next_byte(b2) || !tap.next_byte(r8)) return false;
  // b1 is the high byte: 1 and 2 give 258. z is left untouched when a draw fails.
  z = filler_blanks(256u * b1 + b2, length, r8);
  return true;
}

std::string inner_head(const std::uint8_t random[30], const wxString& name, std::uint64_t z) {
  std::string h(reinterpret_cast<const char*>(random), hdr_random_prefix_bytes);
  h += " fnam: ";
  h += utf8(name);
  h.append(std::size_t(z), ' ');
  // The blank in front of the mark ends the name even when z is 0.
  h += " X:";
  return h;
}

// Draws a secret k, publishes B = k·Q and keeps x(k·G) as the file key. Since Q is d·G, the holder
// of d gets k·G back as d^-1·B, which is what file_key_for computes.
bool agree_file_key(const ell_domain& dom, const ellpoint& Q, pool_tap& tap, ellpoint& B,
                    secure_bytes& key) {
  longnumber q(dom.q.capacity + 2);
  q.copy(const_cast<longnumber&>(dom.q), false);
  // The bound for the draw is q - 1, taken on a local copy so that the domain's own q stays as it
  // is.
  if (!q.decrement()) return false;
  longnumber k(q.capacity + 2, true);
  if (!draw_in_range(k, q, tap)) return false;
  longnumber kc(k.capacity + 2, true);
  // Each multiplication gets its own copy of the scalar, and both copies are cleared once the
  // points are computed.
  kc.copy(k, false);
  // k·G is the file key: its coordinates are secrets too.
  ellpoint P;
  P.x.set_secure(true);
  P.y.set_secure(true);
  if (!ellpt_copy(B, Q) || !ellpt_copy(P, dom.G)) return false;
  ell_mult(B, kc, dom, 1);
  ell_mult(P, k, dom, 1);
  k.setzero();
  kc.setzero();
  const bool ok = B.inf == 0 && P.inf == 0 && key_bytes(P.x, key);
  P.x.setzero();
  P.y.setzero();
  return ok;
}

bool file_key_for(const ell_domain& dom, longnumber& d, const ellpoint& B, secure_bytes& key) {
  longnumber q(dom.q.capacity + 2);
  q.copy(const_cast<longnumber&>(dom.q), false);
  longnumber inv(q.capacity + 4, true);
  // The inverse is taken modulo the group order: with q = 7 and d = 3 it is 5, because 15 mod 7 is
  // 1. A d without an inverse makes the call fail.
  if (!d.mod_inverse(inv, q)) return false;
  ellpoint P;
  P.x.set_secure(true);
  P.y.set_secure(true);
  if (!ellpt_copy(P, B)) return false;
  ell_mult(P, inv, dom, 1);
  inv.setzero();
  const bool ok = P.inf == 0 && key_bytes(P.x, key);
  P.x.setzero();
  P.y.setzero();
  return ok;
}
