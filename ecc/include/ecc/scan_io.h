// stdio access for the readers of the program's own text files (domain
// files and lists, key records, and every later reader of keys, signatures,
// timestamps and cipher headers): files opened by wide path, and scan fields
// whose buffers are sized from their widths.
//
// open_file: null when the path cannot be converted or the file not opened.
// field_scan(before, width, after).read(f): true when the one conversion was
// made; value() the bytes as read (undecoded), utf8() their UTF-8 decoding.
// match_label: see below. Nothing here reports; the reader knows the message.
//
// The readers rely on C formatted-input rules exactly (a blank skips any run
// of white space, literals match byte by byte and stop at the first byte
// that differs, "%Ns" reads at most N non-blank bytes and leaves the rest of
// a longer token in the input), so they scan with fscanf itself.
#pragma once

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <wx/string.h>

namespace ecc_io {

struct file_closer {
  void operator()(std::FILE* f) const {
    if (f != nullptr) std::fclose(f);
  }
};
using c_file = std::unique_ptr<std::FILE, file_closer>;

// The path in the local multibyte encoding; empty when it has none.
inline std::string local_path(const wxString& path) {
  const wxCharBuffer name = path.fn_str();
  if (name.data() == nullptr) return std::string();
  return std::string(name.data(), name.length());
}

// Null when the path cannot be converted or the file not opened.
inline c_file open_file(const wxString& path, const char* mode) {
  const std::string name = local_path(path);
  if (name.empty()) return c_file();
  return c_file(std::fopen(name.c_str(), mode));
}

// True when the file holds a zero byte (read in blocks). The scanner takes
// one into a token and the token then ends there, so a reader refuses such
// a file rather than read it cut short. False when it cannot be opened.
inline bool holds_zero_byte(const wxString& path) {
  c_file f = open_file(path, "rb");
  if (!f) return false;
  char block[4096];
  std::size_t n;
  while ((n = std::fread(block, 1, sizeof block, f.get())) > 0)
    if (std::memchr(block, 0, n) != nullptr) return true;
  return false;
}

// One string conversion of `width` bytes between two literal texts:
// before + "%<width>s" + after, read into a buffer of width + 1 bytes.
class field_scan {
public:
  field_scan(const char* before, int width, const char* after)
      : fmt_(std::string(before) + "%" + std::to_string(width) + "s" + after),
        buf_(std::size_t(width) + 1, '\0') {}

  // True when the conversion was made.
  bool read(std::FILE* f) {
    buf_[0] = '\0';
    return std::fscanf(f, fmt_.c_str(), buf_.data()) == 1;
  }
  const char* value() const { return buf_.data(); }
  bool is(const char* text) const { return std::string(buf_.data()) == text; }
  wxString utf8() const { return wxString::FromUTF8(buf_.data()); }

private:
  std::string fmt_;
  std::vector<char> buf_;
};

// A literal with no conversion, as fscanf matches it: true unless the input
// ended before the literal was matched (a byte that differs stops the match
// silently and stays unread).
// `label` holds no conversion.
inline bool match_label(std::FILE* f, const char* label) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-security"
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  return std::fscanf(f, label) != EOF;
#pragma GCC diagnostic pop
}

}  // namespace ecc_io
