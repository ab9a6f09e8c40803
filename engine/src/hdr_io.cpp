/*
 * Supplies the byte sources and sinks of the header streams, a plain copy loop and the life cycle
 * of a temporary file. The sources and sinks wrap the cipher input and output classes and add the
 * failure message. A temporary file goes through create, write, an optional rewind for reading,
 * close, and then move_to or remove. Its first write or flush error is remembered in failed_, and
 * its path_ stays set as long as this object must delete the file.
 */
#include "hdr_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <vector>

#include <wx/strconv.h>
#include "common/file_modes.h"

#include "common/store_io.h"

namespace {

constexpr std::size_t copy_block_bytes = std::size_t(1) << 16;
constexpr std::size_t temp_buffer_bytes = std::size_t(1) << 16;
constexpr int temp_name_attempts = 64;

}  // namespace

bool to_fs_path(const wxString& path, std::string& out) {
  out.clear();
  if (path.empty()) return false;
  const wxScopedCharBuffer b = path.fn_str();
  if (b.data() == nullptr || b.length() == 0) return false;
  out.assign(b.data(), b.length());
  return true;
}

std::string folder_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

void joined_source::begin() {
  len1_ = a_.length();
  len2_ = b_.length();
  pos_ = 0;
}

bool joined_source::read(std::uint8_t* out, std::size_t n) {
  std::size_t done = 0;
  if (pos_ < len1_) {
    // A request may span both files. With a first part of 100 bytes and reads of 64, the second
    // read takes 36 bytes here and the other 28 from b_ below.
    const std::size_t k = std::size_t(std::min<std::int64_t>(std::int64_t(n), len1_ - pos_));
    if (!a_.read_exact(out, k)) {
      report_read_failure();
      return false;
    }
    done = k;
    pos_ += std::int64_t(k);
  }
  if (done < n) {
    // The limit is the length taken in begin(), so a request beyond it fails even if the second
    // file has since grown.
    if (pos_ + std::int64_t(n - done) > len1_ + len2_ || !b_.read_exact(out + done, n - done)) {
      report_read_failure();
      return false;
    }
    pos_ += std::int64_t(n - done);
  }
  return true;
}

bool input_source::read(std::uint8_t* out, std::size_t n) {
  if (in_.read_exact(out, n)) return true;
  report_read_failure();
  return false;
}

bool staged_sink::write(const std::uint8_t* in, std::size_t n) {
  if (out_.write(in, n)) return true;
  report_write_failure();
  return false;
}

// Copies until read_some gives 0, the end of the input. Finishing the staged output is left to the
// caller.
bool copy_all(cipher_input& in, staged_output& out) {
  std::vector<std::uint8_t> buf(copy_block_bytes);
  for (;;) {
    const std::int64_t got = in.read_some(buf.data(), buf.size());
    if (got < 0) {
      report_read_failure();
      return false;
    }
    if (got == 0) return true;
    if (!out.write(buf.data(), std::size_t(got))) {
      report_write_failure();
      return false;
    }
  }
}

// ---- Temporary files -----------------------------------------------------------

hdr_temp_file::~hdr_temp_file() { remove(); }

bool hdr_temp_file::create(const std::string& folder) {
  remove();
  // Shared by all objects in the process, so two files created at the same clock reading still get
  // different names.
  static std::atomic<unsigned> serial{0};
  const auto now = std::uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
  for (int attempt = 0; attempt < temp_name_attempts; ++attempt) {
    const std::uint64_t mix =
        now * 0x9E3779B97F4A7C15ull + std::uint64_t(serial++) * 0xBF58476D1CE4E5B9ull;
    char name[64];
    std::snprintf(name, sizeof name, ".qk_hdr_%d_%016llx", int(::getpid()),
                  static_cast<unsigned long long>(mix));
    const std::string candidate = folder + name;
    const int fd =
        ::open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, creation_mode(candidate));
    if (fd < 0) {
      // O_EXCL makes open fail on a name already taken; only that error is worth another name.
      if (errno == EEXIST) continue;
      return false;
    }
    f_ = ::fdopen(fd, "w+b");
    if (f_ == nullptr) {
      ::close(fd);
      ::unlink(candidate.c_str());
      return false;
    }
    std::setvbuf(f_, nullptr, _IOFBF, temp_buffer_bytes);
    path_ = candidate;
    failed_ = false;
    return true;
  }
  return false;
}

bool hdr_temp_file::write(const std::uint8_t* in, std::size_t n) {
  if (f_ == nullptr || failed_) return false;
  // The error sticks: later writes, rewinding, closing and moving all fail, so a file with a gap
  // cannot be moved into place.
  if (n != 0 && std::fwrite(in, 1, n, f_) != n) failed_ = true;
  return !failed_;
}

bool hdr_temp_file::rewind_for_reading() {
  if (f_ == nullptr || failed_) return false;
  if (std::fflush(f_) != 0 || std::fseek(f_, 0, SEEK_SET) != 0) failed_ = true;
  return !failed_;
}

bool hdr_temp_file::close() {
  if (f_ == nullptr) return !failed_ && !path_.empty();
  if (std::fflush(f_) != 0 || std::ferror(f_)) failed_ = true;
  // On disk before a rename gives it its final name.
  if (!failed_ && ::fsync(::fileno(f_)) != 0) failed_ = true;
  if (!close_written(f_)) failed_ = true;
  return !failed_;
}

bool hdr_temp_file::move_to(const std::string& dest, bool replace) {
  // close() must have succeeded first, since buffered bytes might otherwise be missing under the
  // final name.
  if (f_ != nullptr || failed_ || path_.empty()) return false;
  const bool moved = replace ? std::rename(path_.c_str(), dest.c_str()) == 0
                             : store_io::rename_no_replace(path_, dest) == 0;
  if (!moved) return false;
  // Cleared before the folder is synced: the rename has happened, so even if the sync fails and
  // false is returned, the destructor must not look for the old name.
  path_.clear();
  return store_io::sync_folder_of(dest);
}

bool hdr_temp_file::remove() {
  if (f_ != nullptr) {
    std::fclose(f_);
    f_ = nullptr;
  }
  if (path_.empty()) return true;
  // A file already gone counts as removed. After any other error path_ is kept, so a later call or
  // the destructor tries again.
  if (::unlink(path_.c_str()) != 0 && errno != ENOENT) return false;
  path_.clear();
  return true;
}
