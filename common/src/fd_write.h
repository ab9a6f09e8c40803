// Internal: the whole-buffer write to a file descriptor that store_io and
// its journal use for every work file.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace qk_io {

// Writes all n bytes, retrying after a signal and after a short write;
// false (errno set) when the descriptor refused any of them.
inline bool write_fd_all(int fd, const char* p, std::size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += w;
    n -= std::size_t(w);
  }
  return true;
}

}  // namespace qk_io
