/*
 * Opens files for writing with permissions that depend on where they lie: at or below the private
 * folder they get the private mode, elsewhere the usual one. set_private_folder stores the
 * resolved folder under a lock, creation_mode compares a file's resolved parent with it, and
 * open_for_writing applies the answer. Until a folder is set, the usual mode applies.
 */
#include "common/file_modes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include <wx/ffile.h>

namespace {

std::mutex folder_lock;
std::string private_folder;  // resolved, without a trailing '/'

std::string local_name(const wxString& path) {
  const wxCharBuffer b = path.fn_str();
  return b.data() ? std::string(b.data()) : std::string();
}

// The folder's resolved name, or empty when it does not exist.
std::string resolved(const std::string& folder) {
  char buf[PATH_MAX];
  // realpath removes links and ".." so that two spellings of one folder compare equal; it needs an
  // existing folder, which is why callers pass the parent and not the file still to be created.
  if (::realpath(folder.empty() ? "." : folder.c_str(), buf) == nullptr) return {};
  return buf;
}

}  // namespace

std::string parent_folder(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

void set_private_folder(const wxString& folder) {
  const std::string name = local_name(folder);
  std::string r = name.empty() ? std::string() : resolved(name);
  std::lock_guard<std::mutex> hold(folder_lock);
  private_folder = r;
}

mode_t creation_mode(const std::string& local_path) {
  std::string mine;
  {
    std::lock_guard<std::mutex> hold(folder_lock);
    mine = private_folder;
  }
  if (mine.empty()) return usual_file_mode;
  const std::string folder = resolved(parent_folder(local_path));
  if (folder.empty()) return usual_file_mode;
  // The character after the prefix must be '/': with "/home/data" set, "/home/data/x" is inside
  // but "/home/database" is not. The root is its own case because its name already ends in the
  // slash.
  const bool inside = folder == mine || (folder.size() > mine.size() &&
                                         folder.compare(0, mine.size(), mine) == 0 &&
                                         (mine == "/" || folder[mine.size()] == '/'));
  return inside ? private_file_mode : usual_file_mode;
}

mode_t creation_mode(const wxString& path) { return creation_mode(local_name(path)); }

std::FILE* open_for_writing(const std::string& local_path, const char* mode) {
  if (local_path.empty() || mode == nullptr) return nullptr;
  const bool append = mode[0] == 'a';
  if (!append && mode[0] != 'w') return nullptr;
  const mode_t perms = creation_mode(local_path);
  const int fd = ::open(local_path.c_str(),
                        O_WRONLY | O_CREAT | O_CLOEXEC | (append ? O_APPEND : O_TRUNC), perms);
  if (fd < 0) return nullptr;
  // An older file rewritten in the data folder becomes private as well.
  if (perms == private_file_mode) {
    // The mode given to open counts only when the file is created, so an existing one needs
    // fchmod; devices and pipes are left alone.
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 077) != 0)
      ::fchmod(fd, private_file_mode);
  }
  std::FILE* f = ::fdopen(fd, append ? "ab" : "wb");
  if (f == nullptr) ::close(fd);
  return f;
}

std::FILE* open_for_writing(const wxString& path, const char* mode) {
  return open_for_writing(local_name(path), mode);
}

bool close_written(std::FILE*& f) {
  if (f == nullptr) return false;
  std::FILE* const g = f;
  // Cleared before closing, since the stream is gone even when fclose fails and must not be closed
  // twice.
  f = nullptr;
  const bool flushed = std::fflush(g) == 0 && std::ferror(g) == 0;
  return (std::fclose(g) == 0) && flushed;
}

bool close_written(wxFFile& f) {
  std::FILE* g = f.fp();
  // Detach makes the wxFFile give up the stream, so its destructor does not close it again.
  f.Detach();
  return close_written(g);
}
