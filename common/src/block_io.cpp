/*
 * Opens and closes stdio streams with checks, and feeds their bytes through one movable window.
 * fill tops the window up, the caller looks at data() and avail(), and consume gives bytes up;
 * copy_rest is that loop with a write in the middle. A pointer from data() holds only until the
 * next fill, which may shift or reallocate the buffer.
 */
#include "block_io.h"

#include <sys/stat.h>

#include <algorithm>

namespace qk_io {

bool stdio_file::open(const wxString& path, const char* mode) {
  close();
  const wxCharBuffer name = path.fn_str();
  if (name.data() == nullptr || name.length() == 0) return false;
  f_ = std::fopen(name.data(), mode);
  return f_ != nullptr;
}

bool stdio_file::close() {
  if (f_ == nullptr) return true;
  const bool flushed = std::fflush(f_) == 0 && !std::ferror(f_);
  const bool closed = std::fclose(f_) == 0;
  f_ = nullptr;
  return flushed && closed;
}

bool stdio_file::is_regular() const {
  struct stat st;
  return f_ != nullptr && ::fstat(::fileno(f_), &st) == 0 && S_ISREG(st.st_mode);
}

block_reader::block_reader(std::FILE* f, std::size_t min_window, std::uint64_t max_bytes)
    : f_(f), buf_(std::max(io_block_bytes, 2 * min_window)), left_(max_bytes) {}

bool block_reader::fill(std::size_t want) {
  if (avail() >= want) return true;
  if (pos_ > 0) {
    std::memmove(buf_.data(), buf_.data() + pos_, avail());
    end_ -= pos_;
    pos_ = 0;
  }
  if (buf_.size() < want) buf_.resize(want);
  // A short fread means the end of the input or an error, and ferror tells which. Once left_ is 0,
  // room becomes 0 and the byte limit acts like an end of file, so fill still returns true and the
  // caller must look at avail().
  while (avail() < want && !eof_) {
    std::size_t room = buf_.size() - end_;
    if (left_ < room) room = std::size_t(left_);
    if (room == 0) {
      eof_ = true;
      break;
    }
    const std::size_t got = std::fread(buf_.data() + end_, 1, room, f_);
    end_ += got;
    left_ -= got;
    if (got < room) {
      if (std::ferror(f_)) return false;
      eof_ = true;
    }
  }
  return true;
}

copy_status copy_rest(block_reader& in, std::FILE* out) {
  for (;;) {
    if (!in.fill(1)) return copy_status::read_failed;
    const std::size_t a = in.avail();
    if (a == 0) return copy_status::done;
    if (!write_all(out, in.data(), a)) return copy_status::write_failed;
    in.consume(a);
  }
}

std::string marker_bytes(const wxString& marker) {
  const wxScopedCharBuffer utf8 = marker.utf8_str();
  std::string bytes(utf8.data(), utf8.length());
  if (bytes.size() > marker.length()) bytes.resize(marker.length());
  return bytes;
}

}  // namespace qk_io
