// Buffered input and staged output of the RSA file cipher.
#include "rsa_staged_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "common/file_modes.h"
#include "common/store_io.h"

namespace rsa_io {

namespace {
// Attempts at finding a free temporary name before giving up.
constexpr int temp_name_attempts = 1000;
}  // namespace

// Callers need no check of their own: both open methods refuse an empty path.
std::string native_path(const wxString& path) {
  const wxCharBuffer b = path.fn_str();
  if (b.data() == nullptr) return {};
  return std::string(b.data());
}

bool in_file::open(const std::string& path) {
  close();
  if (path.empty()) return false;
  f_ = std::fopen(path.c_str(), "rb");
  if (f_ == nullptr) return false;
  struct stat st {};
  // Checked on the open stream rather than on the path, so the answer and the length belong to the
  // very file being read. Folders, pipes and devices are refused.
  if (fstat(fileno(f_), &st) != 0 || !S_ISREG(st.st_mode)) {
    close();
    return false;
  }
  length_ = std::int64_t(st.st_size);
  buffer_.reset(new char[stream_buffer_bytes]);
  // setvbuf has to come before the first read. The stream uses this memory until it is closed,
  // which is why close() frees the buffer only after fclose.
  std::setvbuf(f_, buffer_.get(), _IOFBF, stream_buffer_bytes);
  return true;
}

std::size_t in_file::read(void* dst, std::size_t n) {
  if (f_ == nullptr || n == 0) return 0;
  return std::fread(dst, 1, n, f_);
}

void in_file::close() {
  if (f_ != nullptr) std::fclose(f_);
  f_ = nullptr;
  length_ = -1;
  buffer_.reset();
}

bool staged_out::open(const std::string& target) {
  discard();
  if (target.empty()) return false;
  const std::string folder = parent_folder(target);
  // The temporary lies in the target's folder because rename cannot cross file systems. The
  // process id keeps concurrent processes apart, and the counter separates outputs within one
  // process.
  const std::string stem = folder + "/.qk_rsa_part_" + std::to_string(long(getpid())) + "_";
  for (int i = 0; i < temp_name_attempts; ++i) {
    const std::string temp = stem + std::to_string(i);
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, creation_mode(temp));
    if (fd < 0) {
      // Only a taken name is worth another try; any other error would repeat.
      if (errno == EEXIST) continue;
      return false;
    }
    f_ = fdopen(fd, "wb");
    if (f_ == nullptr) {
      ::close(fd);
      ::unlink(temp.c_str());
      return false;
    }
    target_ = target;
    temp_ = temp;
    buffer_.reset(new char[in_file::stream_buffer_bytes]);
    std::setvbuf(f_, buffer_.get(), _IOFBF, in_file::stream_buffer_bytes);
    return true;
  }
  return false;
}

bool staged_out::write(const void* p, std::size_t n) {
  if (f_ == nullptr) return false;
  return n == 0 || std::fwrite(p, 1, n, f_) == n;
}

bool staged_out::commit() {
  if (f_ == nullptr) return false;
  bool ok = std::fflush(f_) == 0 && fsync(fileno(f_)) == 0;
  // The close stands first in the condition so that it happens even when flushing failed.
  ok = close_written(f_) && ok;
  buffer_.reset();
  if (ok) ok = std::rename(temp_.c_str(), target_.c_str()) == 0;
  if (!ok) ::unlink(temp_.c_str());
  // If only this step fails the result is false although the target has already been replaced.
  if (ok) ok = store_io::sync_folder_of(target_);
  temp_.clear();
  target_.clear();
  return ok;
}

void staged_out::discard() {
  if (f_ != nullptr) std::fclose(f_);
  f_ = nullptr;
  buffer_.reset();
  // After a commit temp_ is empty, so the destructor has nothing left to remove.
  if (!temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
  target_.clear();
}

}  // namespace rsa_io
