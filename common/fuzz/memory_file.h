// Pieces of the fuzz targets that hand the input to a reader taking a path:
// the bytes as an anonymous in-memory file named by its /proc path, and a
// reporter that swallows the reader's messages.
#pragma once

#include <sys/mman.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>

#include <wx/string.h>

#include "common/report.h"

namespace fuzz {

// Answers every message with OK and shows nothing.
class quiet_reporter : public headless_reporter {
public:
  int news(const wxString&) override { return 1; }
  int thrown(const wxString&, int) override { return 1; }
};

// An anonymous file holding the bytes, named by its /proc path; `name` only
// labels the descriptor. A file that cannot be made or filled aborts.
struct memory_file {
  memory_file(const char* name, const void* data, std::size_t size) {
    fd = ::memfd_create(name, 0);
    if (fd < 0) std::abort();
    if (size != 0 && ::write(fd, data, size) != ssize_t(size)) std::abort();
    path = wxString::Format("/proc/self/fd/%d", fd);
  }
  ~memory_file() { ::close(fd); }
  memory_file(const memory_file&) = delete;
  memory_file& operator=(const memory_file&) = delete;
  int fd;
  wxString path;
};

}  // namespace fuzz
