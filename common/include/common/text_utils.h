// Small text helpers and a primality test for machine integers. None of them
// shows a message.
//
// reverse_wxstring(text)              reverses `text` in place.
// split_string(text, fields, sep)     empties `fields`, appends every non-empty
//                                     run of characters other than `sep` in
//                                     order, returns their count.
// clean_blanks(text, result)          `result` := the first two characters of
//                                     each blank-separated word of `text`
//                                     ("John Doe" -> "JoDo"); only the blank
//                                     (32) separates words, and a one-letter
//                                     word brings the blank after it along.
// hex_value(digit)                    0..15 for '0'-'9', 'A'-'F', 'a'-'f'; -1
//                                     for every other byte.
// read_hex_bytes(file, buffer, count) reads up to `count` hexadecimal digit
//                                     pairs (white space between pairs is
//                                     allowed) from an open stdio file, stores
//                                     them least significant first (the file
//                                     lists the top byte first) and returns how
//                                     many it stored; stops at the first pair
//                                     that is not two hexadecimal digits (that
//                                     pair is consumed). count <= 0 reads
//                                     nothing and returns 0.
// is_small_prime(a)                   1 when a is prime, else 0; for a >= 2.
//
// Texts read from files go through these two, so that a text written back is
// the text read, and no file content reaches a toolkit assertion (the
// toolkit decodes some invalid UTF-8, such as F4 9B 9A 99, to characters
// beyond U+10FFFF, which it then cannot encode again):
// utf8_exact(bytes, count, text)      true and `text` := the `count` bytes
//                                     decoded as UTF-8 when that text encodes
//                                     back to exactly these bytes (an empty
//                                     run gives an empty text); false and an
//                                     empty `text` otherwise.
// utf8_bytes(text, bytes)             true and `bytes` := the UTF-8 form of
//                                     `text`; false and empty `bytes` when a
//                                     character has no UTF-8 form.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <wx/arrstr.h>
#include <wx/string.h>

void reverse_wxstring(wxString& text);
int split_string(const wxString& text, wxArrayString& fields, wxUniChar separator);
void clean_blanks(const wxString& text, wxString& result);
int hex_value(int digit);
int read_hex_bytes(std::FILE* file, std::uint8_t* buffer, int count);
int is_small_prime(std::int32_t a);
bool utf8_exact(const char* bytes, std::size_t count, wxString& text);
inline bool utf8_exact(const std::string& bytes, wxString& text) {
  return utf8_exact(bytes.data(), bytes.size(), text);
}
bool utf8_bytes(const wxString& text, std::string& bytes);
