/*
 * Wraps a C stream for sequential reading; opening closes an earlier stream first, and without an
 * open stream the reading calls return false, 0 or -1.
 */
#include "file_in.h"

#include <sys/stat.h>

#include <algorithm>
#include <new>

namespace eng {

bool file_in::open(const wxString& path) {
  const wxCharBuffer name = path.fn_str();
  if (name.data() == nullptr || name.length() == 0) {
    close();
    return false;
  }
  return open_bytes(name.data());
}

bool file_in::open_bytes(const char* path) {
  close();
  if (path == nullptr || *path == 0) return false;
  f_ = std::fopen(path, "rb");
  if (f_ == nullptr) return false;
  // A failed allocation is tolerated: the stream then keeps the C library's own buffering.
  buffer_.reset(new (std::nothrow) char[stream_buffer_bytes]);
  if (buffer_) std::setvbuf(f_, buffer_.get(), _IOFBF, stream_buffer_bytes);
  return true;
}

std::int64_t file_in::length() const {
  if (f_ == nullptr) return -1;
  struct stat st;
  if (::fstat(fileno(f_), &st) != 0) return -1;
  return std::int64_t(st.st_size);
}

bool file_in::skip(std::uint64_t n) {
  if (f_ == nullptr) return false;
  char scratch[4096];
  while (n > 0) {
    const std::size_t want = std::size_t(std::min<std::uint64_t>(n, sizeof scratch));
    if (std::fread(scratch, 1, want, f_) != want) return false;
    n -= want;
  }
  return true;
}

std::size_t file_in::read(void* dst, std::size_t n) {
  if (f_ == nullptr || n == 0) return 0;
  return std::fread(dst, 1, n, f_);
}

void file_in::close() {
  // The stream must be closed before buffer_ is released, because it uses that memory until fclose
  // returns.
  if (f_ != nullptr) std::fclose(f_);
  f_ = nullptr;
  buffer_.reset();
}

}  // namespace eng
