// The lines of one output stream of a gpg child, as the runner stores them.
//
// feed(bytes, n, lines) appends to `lines` every line that the bytes
//   complete; finish(lines) appends the unterminated rest at the end of the
//   stream. A line ends at "\n", "\r" or "\r\n"; its end is not stored and
//   empty lines are never stored. Bytes are read as UTF-8 until the first
//   byte that is not valid UTF-8 (overlong forms, surrogates and values
//   above U+10FFFF included); from that byte on, for the rest of the
//   stream, they are read as ISO-8859-1.
//
// utf8_valid_prefix(bytes, n) -> how many leading bytes form valid UTF-8.
#pragma once

#include <cstddef>
#include <string>
#include <wx/arrstr.h>

std::size_t utf8_valid_prefix(const char* bytes, std::size_t n);

class output_lines {
public:
  void feed(const char* bytes, std::size_t n, wxArrayString& lines);
  void finish(wxArrayString& lines);
  bool latin1() const { return latin1_; }

private:
  void end_line(wxArrayString& lines);

  std::string partial_;
  bool latin1_ = false;
};
