// The formatted-input steps of the record readers (key store, and every
// later reader of the program's labelled text records), on real fscanf:
// each step is " label %Ws" (a blank skips any white space, the label
// matches exactly, the token has at most W bytes and the rest of a longer
// token stays in the input). Buffers are sized from the width.
//
// A reader opens its file by wide path (store_io::local; a path that cannot
// be converted, or a file that cannot be opened, gives a reader that is not
// open and whose steps all end the input). Results per step: 1 read, 0 no
// match, -1 end of input; the reader reports nothing, the caller knows the
// message. Tokens are bytes as read: decoding is the caller's.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include <wx/string.h>

namespace record_scan {

// A file opened for reading as text, closed on destruction.
class reader {
public:
  explicit reader(const wxString& path);
  ~reader();
  reader(const reader&) = delete;
  reader& operator=(const reader&) = delete;

  bool is_open() const { return f_ != nullptr; }
  // One step. 1: token read into *out; 0: the label (or the token) did not
  // match; -1: the input ended first. width 0 steps over a token of any
  // length without keeping it (out may be null).
  int field(const char* label, int width, std::string* out);
  // One step that takes one byte more than the width: too_long when the
  // token is longer than `width` (*out then holds the first width + 1
  // bytes and the rest stays in the input), else as field(). The store's
  // readers count such a token as damage instead of taking its start.
  static constexpr int too_long = 2;
  int field_whole(const char* label, int width, std::string* out);
  // Skips white space; true when the file ends there.
  bool only_space_left();
  // Skips one character; false at the end of the file.
  bool skip_char();

private:
  std::FILE* f_ = nullptr;
  // The token buffer of the steps, kept at the widest width asked so far
  // (a step over a whole file would otherwise allocate and clear the
  // file's size for every field); wiped on destruction.
  std::vector<char> token_;
};

}  // namespace record_scan
