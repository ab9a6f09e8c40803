#include "common/store_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fd_write.h"

namespace store_io {

namespace {

constexpr std::size_t copy_block_bytes = 1 << 16;
constexpr const char* random_tail = ".XXXXXX";
// Short, so that sockets of outside programs fit below their path limit.
constexpr const char* work_folder_name = "/.qkXXXXXX";

// mkstemp on folder/name + ".XXXXXX"; the created path, or empty.
std::string make_unique(const std::string& base) {
  std::vector<char> tpl(base.begin(), base.end());
  for (const char* p = random_tail; *p != '\0'; ++p) tpl.push_back(*p);
  tpl.push_back('\0');
  const int fd = ::mkostemp(tpl.data(), O_CLOEXEC);
  if (fd < 0) return std::string();
  ::close(fd);
  return std::string(tpl.data());
}

using qk_io::write_fd_all;

std::string folder_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Asks the fault seam before a disk step; false (errno set) when it
// answers with an error.
bool stepped(step_kind kind, const std::string& path) {
  const int e = step(kind, path);
  if (e == 0) return true;
  errno = e;
  return false;
}

// Closes a descriptor that was written: exactly once, whatever close()
// answers (the descriptor is gone even then), and a failure counts as a
// failed write.
bool close_once(int fd, const std::string& path) {
  const int e = step(step_kind::close, path);
  const bool closed = ::close(fd) == 0;
  if (e != 0) {
    errno = e;
    return false;
  }
  return closed;
}

// Removes every entry below the open folder (the descriptor is taken over);
// symbolic links are removed, never followed. False when something stays.
bool empty_folder(int fd) {
  DIR* d = ::fdopendir(fd);
  if (d == nullptr) {
    ::close(fd);
    return false;
  }
  bool ok = true;
  const int at = ::dirfd(d);
  while (const dirent* e = ::readdir(d)) {
    const char* name = e->d_name;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
    if (::unlinkat(at, name, 0) == 0 || errno == ENOENT) continue;
    if (errno != EISDIR && errno != EPERM) {
      ok = false;
      continue;
    }
    const int sub = ::openat(at, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (sub < 0 || !empty_folder(sub) || ::unlinkat(at, name, AT_REMOVEDIR) != 0) ok = false;
  }
  ::closedir(d);
  return ok;
}

bool remove_tree(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT;
  const bool emptied = empty_folder(fd);
  return (::rmdir(path.c_str()) == 0 || errno == ENOENT) && emptied;
}

}  // namespace

std::string local(const wxString& path) {
  if (path.empty()) return std::string();
  const wxCharBuffer b = path.fn_str();
  if (b.data() == nullptr || b.length() == 0) return std::string();
  return std::string(b.data(), b.length());
}

bool exists(const wxString& path) {
  const std::string p = local(path);
  struct stat st;
  return !p.empty() && ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool remove(const wxString& path) {
  const std::string p = local(path);
  if (p.empty()) return false;
  return ::unlink(p.c_str()) == 0 || errno == ENOENT;
}

bool remove_existing(const wxString& path) {
  const std::string p = local(path);
  return !p.empty() && ::unlink(p.c_str()) == 0;
}

bool reserve(const wxString& path) {
  const std::string p = local(path);
  if (p.empty()) return false;
  const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

bool copy(const wxString& from, const wxString& to, bool append) {
  const std::string src = local(from), dst = local(to);
  if (src.empty() || dst.empty()) return false;
  const int in = ::open(src.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  const int out = ::open(dst.c_str(),
                         O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | (append ? O_APPEND : O_TRUNC),
                         0600);
  if (out < 0) {
    ::close(in);
    return false;
  }
  std::vector<char> block(copy_block_bytes);
  bool ok = true;
  for (;;) {
    const ssize_t r = ::read(in, block.data(), block.size());
    if (r < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    if (r == 0) break;
    if (!stepped(step_kind::write, dst) || !write_fd_all(out, block.data(), std::size_t(r))) {
      ok = false;
      break;
    }
  }
  if (ok && (!stepped(step_kind::fsync, dst) || ::fsync(out) != 0)) ok = false;
  if (!close_once(out, dst)) ok = false;
  ::close(in);
  return ok;
}

bool write_bytes(const wxString& path, const void* data, std::size_t n, bool append) {
  const std::string p = local(path);
  if (p.empty()) return false;
  const int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | (append ? O_APPEND : O_TRUNC);
  const int fd = ::open(p.c_str(), flags, 0600);
  if (fd < 0) return false;
  bool ok = stepped(step_kind::write, p) && write_fd_all(fd, static_cast<const char*>(data), n);
  if (!close_once(fd, p)) ok = false;
  return ok;
}

bool sync(const wxString& path) {
  const std::string p = local(path);
  if (p.empty()) return false;
  const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = stepped(step_kind::fsync, p) && ::fsync(fd) == 0;
  const int e = errno;
  ::close(fd);
  errno = e;
  return ok;
}

bool sync_folder_of(const wxString& path) { return sync_folder_of(local(path)); }

bool sync_folder_of(const std::string& p) {
  if (p.empty()) return false;
  const std::string folder = folder_of(p);
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = stepped(step_kind::sync_folder, folder) && ::fsync(fd) == 0;
  const int e = errno;
  ::close(fd);
  errno = e;
  return ok;
}

bool rename(const wxString& from, const wxString& to) {
  const std::string a = local(from), b = local(to);
  if (a.empty() || b.empty()) return false;
  return stepped(step_kind::rename, a) && std::rename(a.c_str(), b.c_str()) == 0;
}

int rename_no_replace(const std::string& from, const std::string& to) {
  if (from.empty() || to.empty()) return ENOENT;
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return errno;
  if (::link(from.c_str(), to.c_str()) == 0) {
    if (::unlink(from.c_str()) == 0) return 0;
    const int e = errno;
    ::unlink(to.c_str());
    return e;
  }
  if (errno == EEXIST) return EEXIST;
  struct stat st;
  if (::lstat(to.c_str(), &st) == 0) return EEXIST;
  return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int rename_no_replace(const wxString& from, const wxString& to) {
  return rename_no_replace(local(from), local(to));
}

// ---- work_file --------------------------------------------------------------------

work_file::~work_file() { discard(); }

work_file::work_file(work_file&& o) noexcept : path_(std::move(o.path_)), extra_(std::move(o.extra_)) {
  o.path_.clear();
  o.extra_.clear();
}

work_file& work_file::operator=(work_file&& o) noexcept {
  if (this != &o) {
    discard();
    path_ = std::move(o.path_);
    extra_ = std::move(o.extra_);
    o.path_.clear();
    o.extra_.clear();
  }
  return *this;
}

bool work_file::create(const wxString& folder, const wxString& stem) {
  discard();
  const wxString first = folder + "/" + stem;
  if (reserve(first)) {
    path_ = first;
    return true;
  }
  const std::string base = local(first);
  if (base.empty()) return false;
  const std::string made = make_unique(base);
  if (made.empty()) return false;
  path_ = wxString(made.c_str(), *wxConvFileName);
  return true;
}

void work_file::discard() {
  for (const wxString& e : extra_) remove(e);
  extra_.clear();
  if (!path_.empty()) remove(path_);
  path_.clear();
}

// ---- staged_set -------------------------------------------------------------------

staged_set::~staged_set() {
  for (const item& i : items_)
    if (!i.done) remove(i.temp);
}

wxString staged_set::add(const wxString& target) {
  const std::string t = local(target);
  if (t.empty()) return wxString();
  const std::size_t slash = t.rfind('/');
  const std::string base = slash == std::string::npos
                               ? "." + t
                               : t.substr(0, slash + 1) + "." + t.substr(slash + 1);
  const std::string made = make_unique(base);
  if (made.empty()) return wxString();
  item i;
  i.temp = wxString(made.c_str(), *wxConvFileName);
  i.target = target;
  items_.push_back(i);
  return items_.back().temp;
}

bool staged_set::commit() {
  for (const item& i : items_)
    if (!i.done && !sync(i.temp)) return false;
  bool synced = true;
  for (item& i : items_) {
    if (i.done) continue;
    if (!rename(i.temp, i.target)) return false;
    i.done = true;
    if (!sync_folder_of(i.target)) synced = false;
  }
  return synced;
}

bool staged_set::replaced() const {
  for (const item& i : items_)
    if (!i.done) return false;
  return !items_.empty();
}

// ---- work_folder ------------------------------------------------------------------

work_folder::~work_folder() { discard(); }

work_folder::work_folder(work_folder&& o) noexcept : path_(std::move(o.path_)) { o.path_.clear(); }

work_folder& work_folder::operator=(work_folder&& o) noexcept {
  if (this != &o) {
    discard();
    path_ = std::move(o.path_);
    o.path_.clear();
  }
  return *this;
}

bool work_folder::create_beside(const wxString& target) {
  discard();
  const std::string t = local(target);
  if (t.empty()) return false;
  const std::string base = folder_of(t) + work_folder_name;
  std::vector<char> tpl(base.begin(), base.end());
  tpl.push_back('\0');
  if (::mkdtemp(tpl.data()) == nullptr) return false;
  path_ = wxString(tpl.data(), *wxConvFileName);
  if (local(path_) != tpl.data()) {
    ::rmdir(tpl.data());
    path_.clear();
    return false;
  }
  return true;
}

bool work_folder::discard() {
  if (path_.empty()) return true;
  const bool gone = remove_tree(local(path_));
  path_.clear();
  return gone;
}

namespace {
std::atomic<step_hook> g_step_hook{nullptr};
}  // namespace

void set_step_hook(step_hook hook) { g_step_hook.store(hook); }

int step(step_kind kind, const std::string& path) {
  step_hook h = g_step_hook.load();
  return h ? h(kind, path) : 0;
}

}  // namespace store_io
