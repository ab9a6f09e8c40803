/*
 * Reads inputs and writes outputs through buffered stdio, and keeps an unfinished output away from
 * its final name. A staged_output goes through open, any number of writes and one commit; the
 * first failure sticks, so a caller may check late and commit still refuses. Whatever is not
 * committed is deleted by discard, which the destructor calls. The progress gauge and the rule for
 * deriving a plain path stand on their own.
 */
#include "cipher_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

#include <wx/file.h>
#include <wx/intl.h>
#include "common/file_modes.h"
#include "common/store_io.h"

const char* const enciphering_title = "Enciphering Progress";
const char* const deciphering_title = "Deciphering Progress";

namespace {
// Reading and writing go through stdio with buffers of this size.
constexpr std::size_t stream_buffer_bytes = std::size_t(1) << 16;
// Bounds the search for an unused temporary name; after that many collisions open gives up.
constexpr int temp_name_attempts = 64;
}  // namespace

bool cipher_file_exists(const std::string& path) {
  return wxFile::Exists(wxString(path.c_str(), *wxConvFileName));
}

cipher_input::~cipher_input() {
  if (f_ != nullptr) std::fclose(f_);
}

bool cipher_input::open(const std::string& path) {
  // Call this once per object, since the handle is overwritten.
  f_ = std::fopen(path.c_str(), "rb");
  if (f_ == nullptr) return false;
  std::setvbuf(f_, nullptr, _IOFBF, stream_buffer_bytes);
  struct stat st;
  // Opening a directory for reading can succeed, and only a regular file has a size that length()
  // can report. The test uses the open handle, so it concerns the very file that will be read.
  if (::fstat(::fileno(f_), &st) != 0 || !S_ISREG(st.st_mode)) {
    std::fclose(f_);
    f_ = nullptr;
    return false;
  }
  length_ = std::int64_t(st.st_size);
  return true;
}

bool cipher_input::seek(std::int64_t offset) {
  return f_ != nullptr && ::fseeko(f_, off_t(offset), SEEK_SET) == 0;
}

// After a false return the buffer may be partly filled.
bool cipher_input::read_exact(std::uint8_t* out, std::size_t n) {
  return f_ != nullptr && std::fread(out, 1, n, f_) == n;
}

std::int64_t cipher_input::read_some(std::uint8_t* out, std::size_t n) {
  if (f_ == nullptr) return -1;
  const std::size_t got = std::fread(out, 1, n, f_);
  // A short count without an error flag is the end of the file, so 0 means nothing is left.
  if (got < n && std::ferror(f_)) return -1;
  return std::int64_t(got);
}

staged_output::~staged_output() { discard(); }

bool staged_output::open(const std::string& final_path) {
  // Drops an unfinished earlier output, so the object can be used again.
  discard();
  final_path_ = final_path;
  const std::size_t slash = final_path.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string(".")
                                                        : final_path.substr(0, slash + 1);
  // A short hidden name in the target folder: rename() then stays within one
  // file system, and a long output name cannot make the temporary name too
  // long for the folder.
  static std::atomic<unsigned> serial{0};
  const auto now = std::uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
  for (int attempt = 0; attempt < temp_name_attempts; ++attempt) {
    char name[64];
    // The serial number separates calls that fall on the same clock tick and gives each attempt a
    // new name. Overflow just wraps in unsigned arithmetic. The finished name has at most 37
    // characters and fits the buffer.
    const std::uint64_t mix = now * 0x9E3779B97F4A7C15ull + std::uint64_t(serial++) * 0xBF58476D1CE4E5B9ull;
    std::snprintf(name, sizeof name, ".qk_part_%d_%016llx", int(::getpid()),
                  static_cast<unsigned long long>(mix));
    std::string candidate = folder;
    if (!candidate.empty() && candidate.back() != '/') candidate += '/';
    candidate += name;
    // O_EXCL makes creation fail on an existing name, so another run's temporary file is never
    // opened or truncated.
    const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                          creation_mode(candidate));
    if (fd < 0) {
      // Only a name collision is worth another attempt; other errors would come back with the next
      // name.
      if (errno == EEXIST) continue;
      return false;
    }
    f_ = ::fdopen(fd, "wb");
    // A failed fdopen leaves the descriptor open, so it is closed by hand and the empty file
    // removed.
    if (f_ == nullptr) {
      ::close(fd);
      ::unlink(candidate.c_str());
      return false;
    }
    std::setvbuf(f_, nullptr, _IOFBF, stream_buffer_bytes);
    temp_path_ = candidate;
    failed_ = false;
    return true;
  }
  return false;
}

bool staged_output::write(const std::uint8_t* data, std::size_t n) {
  // True only says that stdio took the bytes; a full disk may not show before commit.
  if (f_ == nullptr || failed_) return false;
  if (n != 0 && std::fwrite(data, 1, n, f_) != n) failed_ = true;
  return !failed_;
}

bool staged_output::commit() {
  if (f_ == nullptr) return false;
  // Flushing comes first because fsync sees only what has left the stdio buffer.
  if (std::fflush(f_) != 0 || std::ferror(f_)) failed_ = true;
  // On disk before it takes the final name: a power loss must not leave a
  // file of that name without its content.
  if (!failed_ && (store_io::step(store_io::step_kind::fsync, temp_path_) != 0 ||
                   ::fsync(::fileno(f_)) != 0))
    failed_ = true;
  // Closing is attempted even after a failure, and its own error still prevents the rename.
  if (store_io::step(store_io::step_kind::close, temp_path_) != 0) failed_ = true;
  if (!close_written(f_)) failed_ = true;
  // The rename replaces an older file in one step, so readers find either the old content or the
  // complete new one.
  if (!failed_ && store_io::step(store_io::step_kind::rename, temp_path_) == 0 &&
      std::rename(temp_path_.c_str(), final_path_.c_str()) == 0) {
    temp_path_.clear();
    // The new name itself lasts through a power loss only once the folder is synced, so that
    // result decides.
    return store_io::sync_folder_of(final_path_);
  }
  ::unlink(temp_path_.c_str());
  temp_path_.clear();
  return false;
}

// Both members are emptied, so a repeated call does nothing.
void staged_output::discard() {
  if (f_ != nullptr) {
    std::fclose(f_);
    f_ = nullptr;
  }
  if (!temp_path_.empty()) {
    ::unlink(temp_path_.c_str());
    temp_path_.clear();
  }
}

cipher_progress::cipher_progress(const wxString& title, bool enabled)
    : dialog_(open_progress(title, _("Computer is working hard :-)"), 100)), enabled_(enabled) {}

void cipher_progress::step(std::int64_t i) {
  // The caller, before(), guarantees last_ >= 1. With last_ = 3 the steps give 0, 33, 66 and 100;
  // with last_ = 1000 the gauge first moves at step 10.
  const std::int64_t q = i * 100 / last_;
  if (q <= shown_ || dialog_ == nullptr) return;
  shown_ = int(q > 100 ? 100 : q);
  // A stop answer ends the gauge updates only; the cipher run itself goes on.
  going_ = dialog_->update(shown_);
}

void report_read_failure() { news_message(_("Error reading the input file!\nAborting.")); }
void report_write_failure() { news_message(_("Error writing the output file!\nAborting.")); }

bool plain_path_by_marker(const std::string& in_path, const std::string* out_path,
                          const char* marker, std::string& plain) {
  if (out_path != nullptr) {
    plain = *out_path;
    return !plain.empty();
  }
  const std::size_t len = in_path.size();
  auto ends = [&](const char* e) {
    // The path must be longer than the ending, so a name made of the marker alone does not match.
    const std::size_t el = std::strlen(e);
    return len > el && in_path.compare(len - el, el, e) == 0;
  };
  if (ends(marker)) {
    plain = in_path.substr(0, len - std::strlen(marker));
  } else if (ends(".ciph") || ends("_ciph")) {
    // Both endings have five characters: "a.txt.ciph" becomes "a.txt".
    plain = in_path.substr(0, len - 5);
  } else {
    news_message(_("unknown filename marker! \n aborting (2)"));
    return false;
  }
  return !plain.empty();
}
