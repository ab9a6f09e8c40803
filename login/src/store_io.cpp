/*
 * Wraps the POSIX file calls the store needs behind wxString paths and plain true or false
 * results. work_file owns a scratch file and deletes it when it goes out of scope. staged_set
 * replaces files by writing beside them: add() hands out a temporary path, the caller fills it,
 * and commit() syncs and renames it over its target. Temporary files not renamed by then are
 * removed by the destructor.
 */
#include "store_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace store_io {

namespace {

constexpr std::size_t copy_block_bytes = 1 << 16;
constexpr const char* random_tail = ".XXXXXX";

// mkstemp on folder/name + ".XXXXXX"; the created path, or empty.
std::string make_unique(const std::string& base) {
  // mkostemp writes the chosen name into its argument, so it needs a writable, terminated buffer.
  // The descriptor is closed, but the file stays and keeps the name taken.
  std::vector<char> tpl(base.begin(), base.end());
  for (const char* p = random_tail; *p != '\0'; ++p) tpl.push_back(*p);
  tpl.push_back('\0');
  const int fd = ::mkostemp(tpl.data(), O_CLOEXEC);
  if (fd < 0) return std::string();
  ::close(fd);
  return std::string(tpl.data());
}

bool write_all(int fd, const char* p, std::size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(fd, p, n);
    // An interrupted write is repeated. A short write only moves p on, so the loop ends when all n
    // bytes are out or a real error occurs.
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += w;
    n -= std::size_t(w);
  }
  return true;
}

std::string folder_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  // "/a/b" gives "/a", "/b" gives "/", and a bare "b" gives the current folder.
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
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
  // Only regular files count, so a folder of that name is reported as absent. stat() follows
  // symbolic links.
  return !p.empty() && ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool remove(const wxString& path) {
  const std::string p = local(path);
  if (p.empty()) return false;
  // A file already gone counts as removed; remove_existing() reports that case as a failure.
  return ::unlink(p.c_str()) == 0 || errno == ENOENT;
}

bool remove_existing(const wxString& path) {
  const std::string p = local(path);
  return !p.empty() && ::unlink(p.c_str()) == 0;
}

bool reserve(const wxString& path) {
  const std::string p = local(path);
  if (p.empty()) return false;
  // O_EXCL makes the test and the creation one step: of two callers wanting the same name, only
  // one succeeds. Mode 0600 keeps the file to its owner.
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
    if (!write_all(out, block.data(), std::size_t(r))) {
      ok = false;
      break;
    }
  }
  // The data is forced to disk before success is reported. close() is checked too, since some file
  // systems report a failed write only there.
  if (ok && ::fsync(out) != 0) ok = false;
  if (::close(out) != 0) ok = false;
  ::close(in);
  return ok;
}

// Unlike copy(), this does not sync; staged_set::commit() syncs its files before renaming them.
bool write_bytes(const wxString& path, const void* data, std::size_t n, bool append) {
  const std::string p = local(path);
  if (p.empty()) return false;
  const int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | (append ? O_APPEND : O_TRUNC);
  const int fd = ::open(p.c_str(), flags, 0600);
  if (fd < 0) return false;
  bool ok = write_all(fd, static_cast<const char*>(data), n);
  if (::close(fd) != 0) ok = false;
  return ok;
}

bool sync(const wxString& path) {
  const std::string p = local(path);
  if (p.empty()) return false;
  const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

// A rename is an entry in the folder, so the folder itself must be synced for it to survive a
// crash. This is best effort: failures are not reported.
void sync_folder_of(const wxString& path) {
  const std::string p = local(path);
  if (p.empty()) return;
  const int fd = ::open(folder_of(p).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

bool rename(const wxString& from, const wxString& to) {
  const std::string a = local(from), b = local(to);
  return !a.empty() && !b.empty() && std::rename(a.c_str(), b.c_str()) == 0;
}

// ---- work_file --------------------------------------------------------------------

work_file::~work_file() { discard(); }

work_file::work_file(work_file&& o) noexcept : path_(std::move(o.path_)), extra_(std::move(o.extra_)) {
  o.path_.clear();
  o.extra_.clear();
}

work_file& work_file::operator=(work_file&& o) noexcept {
  if (this != &o) {
    // The file owned so far is deleted first, as its path is about to be overwritten. The source
    // is then emptied so that its destructor does not delete the file now owned here.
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
  // The plain name is tried first. If it is taken, make_unique() adds a random tail to it, so
  // callers must ask path() for the name in use.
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
  // "/d/salt.txt" becomes "/d/.salt.txt" plus a random tail. Staying in the target's folder keeps
  // both names on one file system, without which rename() fails.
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
  // All files are synced before the first rename, so a sync failure here leaves every target still
  // pending untouched.
  for (const item& i : items_)
    if (!i.done && !sync(i.temp)) return false;
  for (item& i : items_) {
    if (i.done) continue;
    if (!rename(i.temp, i.target)) return false;
    // Marked at once, so that a repeated commit() skips this item and the destructor leaves it
    // alone.
    i.done = true;
    sync_folder_of(i.target);
  }
  return true;
}

}  // namespace store_io
