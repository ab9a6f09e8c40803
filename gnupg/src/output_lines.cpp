/*
 * Cuts a byte stream into text lines, whatever the sizes of the pieces fed. Bytes gather in
 * partial_ and are decoded only at a line end, so a character split between two feeds stays whole;
 * finish must follow the last feed to deliver an unterminated line.
 */
#include "gnupg/output_lines.h"

#include <wx/strconv.h>

namespace {
inline bool is_continuation(unsigned char c) { return (c & 0xC0) == 0x80; }
}  // namespace

std::size_t utf8_valid_prefix(const char* bytes, std::size_t n) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes);
  std::size_t i = 0;
  while (i < n) {
    const unsigned char c = p[i];
    std::size_t len = 0;
    unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    if (c < 0x80) {
      len = 1;
    } else if (c >= 0xC2 && c <= 0xDF) {
      len = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
      len = 3;
      if (c == 0xE0) lo = 0xA0;  // overlong
      if (c == 0xED) hi = 0x9F;  // surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
      len = 4;
      if (c == 0xF0) lo = 0x90;  // overlong
      if (c == 0xF4) hi = 0x8F;  // above U+10FFFF
    } else {
      return i;
    }
    // A character cut off at the end is not counted: E2 82 alone gives 0.
    if (i + len > n) return i;
    if (len > 1 && (p[i + 1] < lo || p[i + 1] > hi)) return i;
    for (std::size_t k = 2; k < len; ++k)
      if (!is_continuation(p[i + k])) return i;
    i += len;
  }
  return n;
}

void output_lines::end_line(wxArrayString& lines) {
  if (partial_.empty()) return;
  wxString line;
  std::size_t valid = latin1_ ? 0 : utf8_valid_prefix(partial_.data(), partial_.size());
  if (!latin1_) line = wxString::FromUTF8(partial_.data(), valid);
  if (valid < partial_.size()) {
    // Stays set, so later lines are read wholly as Latin-1. In this line the valid start is kept:
    // "Jos" and E9 give "José".
    latin1_ = true;
    line += wxString(partial_.data() + valid, wxConvISO8859_1, partial_.size() - valid);
  }
  partial_.clear();
  // A NUL byte decodes to a character wx keeps; the line is still stored.
  if (!line.empty()) lines.Add(line);
}

void output_lines::feed(const char* bytes, std::size_t n, wxArrayString& lines) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < n; ++i) {
    // CR LF ends two lines, the second empty, and end_line drops it.
    if (bytes[i] == '\n' || bytes[i] == '\r') {
      partial_.append(bytes + start, i - start);
      end_line(lines);
      start = i + 1;
    }
  }
  partial_.append(bytes + start, n - start);
}

void output_lines::finish(wxArrayString& lines) { end_line(lines); }
