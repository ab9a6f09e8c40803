// Buffered binary input for the engine's file work: a C stream ("rb") with a
// large stream buffer, 64-bit lengths, reads that deliver all that was asked
// unless the file ends or fails. Files are never held whole.
//
// open(path)        -> true when the stream is open; the path goes through
//                      the toolkit's file-name conversion (as wxFileExists).
// length()          -> the file's length in bytes, -1 when not open.
// skip(n)           -> true when n bytes were read and dropped; false when
//                      the file ended (or failed) first.
// read(dst, n)      -> the bytes delivered; fewer than n only at the end of
//                      the file or on a read error (failed() tells which).
// The stream is closed by close() or the destructor. Shows nothing.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>

#include <wx/string.h>

namespace eng {

class file_in {
public:
  static constexpr std::size_t stream_buffer_bytes = std::size_t(256) << 10;

  file_in() = default;
  explicit file_in(const wxString& path) { open(path); }
  ~file_in() { close(); }
  file_in(const file_in&) = delete;
  file_in& operator=(const file_in&) = delete;

  bool open(const wxString& path);
  bool open_bytes(const char* path);
  bool is_open() const { return f_ != nullptr; }
  std::int64_t length() const;
  bool skip(std::uint64_t n);
  std::size_t read(void* dst, std::size_t n);
  bool failed() const { return f_ != nullptr && std::ferror(f_) != 0; }
  void close();

private:
  std::FILE* f_ = nullptr;
  std::unique_ptr<char[]> buffer_;
};

}  // namespace eng
