#include "common/store_journal.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fd_write.h"

namespace store_io {

const char* const work_prefix = ".qkw_";
const char* const journal_name = ".qk_journal";

namespace {

constexpr const char* journal_head = "qk-journal 1 ";
constexpr const char* mode_forward = "forward";
constexpr const char* mode_back = "back";
constexpr const char* no_backup = "-";
constexpr const char* random_part = "XXXXXX";
constexpr std::size_t random_chars = 6;
// A journal names a handful of files; anything longer is not one of ours.
constexpr std::size_t journal_max_bytes = 1 << 16;
constexpr std::size_t read_block_bytes = 4096;

// Work names of older versions of the program, which made them under fixed
// names; what they derived from them (a marker, a random tail) follows a
// '_' or a '.'.
constexpr const char* fixed_work_stems[] = {
    "ell_knamfile.knf_w", "ell_Keyfile.kyf_w", "ell_Keyfile.kyf_o", "e_ell_knamfile.knf_w",
    "e_ell_Keyfile.kyf_w", "ellipse_list.els_w", "prep_file.pre", "key_export", "import",
};
// The header work files of the header cipher (".qk_hdr_" <pid> "_" <serial>).
constexpr const char* header_work_prefix = ".qk_hdr_";
// The staged output of the file ciphers (".qk_part_" <pid> "_" <16 hex>),
// renamed onto its target once it is whole.
constexpr const char* cipher_part_prefix = ".qk_part_";
// Files of the data folder that older writers replaced through a temporary
// <name> "." <six random characters> beside them.
constexpr const char* replaced_by_temp[] = {"ellipse_list.els", "randpool.rnpl", "settings.txt"};
// Store files that a reader deciphers beside their locked form (the locked
// copy kept, the plain one removed when the reader is done). A plain file
// beside a locked form of it is such a reader's leftover; a plain file alone
// is a store kept unlocked, or the only copy, and stays.
constexpr const char* read_beside_locked[] = {"ell_knamfile.knf", "ell_Keyfile.kyf",
                                              "e_ell_knamfile.knf", "e_ell_Keyfile.kyf"};
constexpr const char* locked_forms[] = {"_c3", "_cph"};

bool starts_with(const std::string& s, const std::string& p) {
  return s.size() >= p.size() && s.compare(0, p.size(), p) == 0;
}

bool alnum(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool random_tail_at(const std::string& s, std::size_t from) {
  if (s.size() < from + random_chars) return false;
  for (std::size_t i = from; i < from + random_chars; ++i)
    if (!alnum(s[i])) return false;
  return true;
}

// A private work folder's name (work_folder: ".qk" and six characters).
bool is_work_folder_name(const std::string& name) {
  return name.size() == 3 + random_chars && starts_with(name, ".qk") && random_tail_at(name, 3);
}

std::uint64_t fnv1a(const std::string& s) {
  std::uint64_t h = 14695981039346656037ull;
  for (unsigned char c : s) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

using qk_io::write_fd_all;

// The path without repeated or trailing separators, so that a folder named
// "d/" or "d//" is the folder "d".
std::string clean(const std::string& path) {
  std::string out;
  for (char c : path)
    if (c != '/' || out.empty() || out.back() != '/') out += c;
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  return out;
}

std::string folder_part(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string name_part(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// ---- Disk steps, each behind the fault seam ---------------------------------------

int sync_dir(const std::string& dir) {
  if (const int e = step(step_kind::sync_folder, dir)) return e;
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  int e = ::fsync(fd) == 0 ? 0 : errno;
  if (::close(fd) != 0 && e == 0) e = errno;
  return e;
}

int sync_file(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return errno;
  int e = step(step_kind::fsync, path);
  if (e == 0 && ::fsync(fd) != 0) e = errno;
  const int c = step(step_kind::close, path);
  if (::close(fd) != 0 && e == 0) e = errno;
  return e != 0 ? e : c;
}

// The whole text into a new file (created exclusively), flushed and closed.
int write_new(const std::string& path, const std::string& text) {
  if (const int e = step(step_kind::write, path)) return e;
  const int fd =
      ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return errno;
  int e = write_fd_all(fd, text.data(), text.size()) ? 0 : errno;
  if (e == 0) e = step(step_kind::fsync, path);
  if (e == 0 && ::fsync(fd) != 0) e = errno;
  const int c = e == 0 ? step(step_kind::close, path) : 0;
  if (::close(fd) != 0 && e == 0) e = errno;
  if (e == 0) e = c;
  if (e != 0) ::unlink(path.c_str());
  return e;
}

int rename_step(const std::string& from, const std::string& to) {
  if (const int e = step(step_kind::rename, to)) return e;
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int remove_step(const std::string& path) {
  if (const int e = step(step_kind::remove, path)) return e;
  return ::unlink(path.c_str()) == 0 || errno == ENOENT ? 0 : errno;
}

bool present(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// mkstemp on dir/.qkw_<stem>.XXXXXX; the created name (no folder), or empty.
std::string make_work_name(const std::string& dir, const std::string& stem) {
  std::string tpl = dir + "/" + work_prefix + stem + "." + random_part;
  const int fd = ::mkostemp(&tpl[0], O_CLOEXEC);
  if (fd < 0) return std::string();
  ::close(fd);
  return name_part(tpl);
}

// A stem from a file name: no leading dots, so that work names stay of one
// shape.
std::string stem_of(const std::string& name) {
  std::size_t i = 0;
  while (i < name.size() && name[i] == '.') ++i;
  return name.substr(i);
}

// ---- The journal text ---------------------------------------------------------------

struct entry {
  std::string work, target, backup;
};

std::string render(bool forward, const std::vector<entry>& items) {
  std::string body = std::string(journal_head) + (forward ? mode_forward : mode_back) + "\n";
  for (const entry& e : items)
    body += e.work + "\t" + e.target + "\t" + (e.backup.empty() ? no_backup : e.backup) + "\n";
  char end[96];
  std::snprintf(end, sizeof end, "end %zu %zu %016llx\n", items.size(), body.size(),
                static_cast<unsigned long long>(fnv1a(body)));
  return body + end;
}

bool plain_name(const std::string& n) {
  return !n.empty() && n != "." && n != ".." && n.find('/') == std::string::npos &&
         n.find('\t') == std::string::npos && n.find('\n') == std::string::npos;
}

// The journal's entries when it reads whole; false for a cut or foreign one.
bool parse(const std::string& text, bool& forward, std::vector<entry>& items) {
  items.clear();
  if (text.empty() || text.back() != '\n') return false;
  const std::size_t last = text.rfind('\n', text.size() - 2);
  if (last == std::string::npos) return false;
  const std::string body = text.substr(0, last + 1);
  const std::string end = text.substr(last + 1);
  std::size_t count = 0, length = 0;
  unsigned long long sum = 0;
  char tail = 0;
  if (std::sscanf(end.c_str(), "end %zu %zu %16llx%c", &count, &length, &sum, &tail) != 4 ||
      tail != '\n' || length != body.size() || sum != fnv1a(body))
    return false;
  std::size_t pos = body.find('\n');
  const std::string head = body.substr(0, pos);
  if (head == std::string(journal_head) + mode_forward)
    forward = true;
  else if (head == std::string(journal_head) + mode_back)
    forward = false;
  else
    return false;
  ++pos;
  while (pos < body.size()) {
    const std::size_t nl = body.find('\n', pos);
    const std::string line = body.substr(pos, nl - pos);
    pos = nl + 1;
    const std::size_t t1 = line.find('\t');
    const std::size_t t2 = t1 == std::string::npos ? t1 : line.find('\t', t1 + 1);
    if (t2 == std::string::npos) return false;
    entry e{line.substr(0, t1), line.substr(t1 + 1, t2 - t1 - 1), line.substr(t2 + 1)};
    if (e.backup == no_backup) e.backup.clear();
    // Only work names are ever renamed or removed; a target is never one.
    if (!plain_name(e.work) || !plain_name(e.target) || !starts_with(e.work, work_prefix) ||
        is_work_name(e.target) || (!e.backup.empty() && (!plain_name(e.backup) ||
                                                         !starts_with(e.backup, work_prefix))))
      return false;
    items.push_back(e);
  }
  return items.size() == count;
}

bool read_journal(const std::string& path, std::string& text) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  text.clear();
  char block[read_block_bytes];
  bool ok = true;
  for (;;) {
    const ssize_t r = ::read(fd, block, sizeof block);
    if (r < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    if (r == 0) break;
    text.append(block, std::size_t(r));
    if (text.size() > journal_max_bytes) {
      ok = false;
      break;
    }
  }
  ::close(fd);
  return ok;
}

// ---- Completing and undoing -----------------------------------------------------------

// Every work file still there over its target; then the backups go.
bool apply_forward(const std::string& dir, const std::vector<entry>& items) {
  for (const entry& e : items)
    if (present(dir + "/" + e.work) && rename_step(dir + "/" + e.work, dir + "/" + e.target) != 0)
      return false;
  if (sync_dir(dir) != 0) return false;
  bool clean = true;
  for (const entry& e : items)
    if (!e.backup.empty()) clean = remove_step(dir + "/" + e.backup) == 0 && clean;
  return clean;
}

// Every backup still there back over its target; a target that had none is
// removed; the work files go.
bool apply_back(const std::string& dir, const std::vector<entry>& items) {
  for (const entry& e : items) {
    const std::string target = dir + "/" + e.target;
    if (!e.backup.empty()) {
      if (present(dir + "/" + e.backup) && rename_step(dir + "/" + e.backup, target) != 0)
        return false;
    } else if (!present(dir + "/" + e.work) && remove_step(target) != 0) {
      return false;
    }
  }
  if (sync_dir(dir) != 0) return false;
  // A backup renamed over the very file it links to stays (rename does
  // nothing between two links of one file): it goes here.
  bool clean = true;
  for (const entry& e : items) {
    clean = remove_step(dir + "/" + e.work) == 0 && clean;
    if (!e.backup.empty()) clean = remove_step(dir + "/" + e.backup) == 0 && clean;
  }
  return clean;
}

bool finish(const std::string& dir) {
  if (remove_step(dir + "/" + journal_name) != 0) return false;
  sync_dir(dir);
  return true;
}

bool remove_tree_at(int parent, const char* name) {
  const int fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  DIR* d = ::fdopendir(fd);
  if (d == nullptr) {
    ::close(fd);
    return false;
  }
  bool ok = true;
  while (const dirent* e = ::readdir(d)) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    if (::unlinkat(::dirfd(d), e->d_name, 0) == 0 || errno == ENOENT) continue;
    if (errno == EISDIR || errno == EPERM)
      ok = remove_tree_at(::dirfd(d), e->d_name) && ok;
    else
      ok = false;
  }
  ::closedir(d);
  return ::unlinkat(parent, name, AT_REMOVEDIR) == 0 && ok;
}

// Removes every work file and work folder of the folder; true when one was
// found.
bool sweep(const std::string& dir) {
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return false;
  std::vector<std::string> files, folders;
  while (const dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    struct stat st;
    if (::fstatat(::dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      if (is_work_folder_name(name)) folders.push_back(name);
    } else if (is_work_name(name)) {
      files.push_back(name);
    } else {
      for (const char* plain : read_beside_locked) {
        if (name != plain) continue;
        for (const char* form : locked_forms) {
          struct stat locked;
          if (::fstatat(::dirfd(d), (name + form).c_str(), &locked, AT_SYMLINK_NOFOLLOW) == 0 &&
              S_ISREG(locked.st_mode)) {
            files.push_back(name);
            break;
          }
        }
      }
    }
  }
  const int at = ::dirfd(d);
  for (const std::string& f : files) ::unlinkat(at, f.c_str(), 0);
  for (const std::string& f : folders) remove_tree_at(at, f.c_str());
  ::closedir(d);
  const bool found = !files.empty() || !folders.empty();
  if (found) sync_dir(dir);
  return found;
}

// A journal left in the folder completed (or undone) and removed.
// clean when there is none.
repair_result settle_journal(const std::string& dir) {
  const std::string path = dir + "/" + journal_name;
  if (!present(path)) return repair_result::clean;
  std::string text;
  bool forward = true;
  std::vector<entry> items;
  if (!read_journal(path, text) || !parse(text, forward, items)) {
    // Cut off while it was written: the change never began.
    return finish(dir) ? repair_result::not_made : repair_result::failed;
  }
  const bool applied = forward ? apply_forward(dir, items) : apply_back(dir, items);
  if (!applied || !finish(dir)) return repair_result::failed;
  return forward ? repair_result::completed : repair_result::not_made;
}

}  // namespace

bool is_work_name(const std::string& name) {
  if (starts_with(name, work_prefix) || starts_with(name, header_work_prefix) ||
      starts_with(name, cipher_part_prefix))
    return true;
  for (const char* file : replaced_by_temp) {
    const std::string f = file;
    if (name.size() == f.size() + 1 + random_chars && starts_with(name, f + ".") &&
        random_tail_at(name, f.size() + 1))
      return true;
  }
  for (const char* stem : fixed_work_stems) {
    const std::string s = stem;
    if (name == s || starts_with(name, s + "_") || starts_with(name, s + ".")) return true;
  }
  // A staged_set's temporary: "." <name> "." <six random characters>.
  return name.size() > 2 + random_chars && name[0] == '.' &&
         name[name.size() - random_chars - 1] == '.' &&
         random_tail_at(name, name.size() - random_chars);
}

bool work_file::create_unique(const wxString& folder, const wxString& stem) {
  discard();
  const std::string dir = local(folder), s = local(stem);
  if (dir.empty() || s.empty() || s.find('/') != std::string::npos) return false;
  const std::string made = make_work_name(dir, stem_of(s));
  if (made.empty()) return false;
  path_ = folder + "/" + wxString(made.c_str(), *wxConvFileName);
  return true;
}

// ---- journal -----------------------------------------------------------------------

journal::journal(const wxString& folder) : folder_(folder), dir_(clean(local(folder))) {}

journal::~journal() {
  if (committed_ || pending_) return;
  for (const item& i : items_) ::unlink((dir_ + "/" + i.work).c_str());
}

wxString journal::add(const wxString& target) {
  const std::string t = clean(local(target));
  if (dir_.empty() || t.empty() || folder_part(t) != dir_) return wxString();
  const std::string name = name_part(t);
  if (!plain_name(name) || is_work_name(name)) return wxString();
  const std::string made = make_work_name(dir_, stem_of(name));
  if (made.empty()) return wxString();
  items_.push_back({made, name, std::string()});
  return folder_ + "/" + wxString(made.c_str(), *wxConvFileName);
}

bool journal::adopt(const wxString& work, const wxString& target) {
  const std::string w = clean(local(work)), t = clean(local(target));
  if (dir_.empty() || w.empty() || t.empty() || folder_part(w) != dir_ || folder_part(t) != dir_)
    return false;
  const std::string wn = name_part(w), tn = name_part(t);
  if (!plain_name(wn) || !plain_name(tn) || !starts_with(wn, work_prefix) || is_work_name(tn))
    return false;
  items_.push_back({wn, tn, std::string()});
  return true;
}

void journal::drop_backups() {
  for (item& i : items_) {
    if (!i.backup.empty()) ::unlink((dir_ + "/" + i.backup).c_str());
    i.backup.clear();
  }
}

bool journal::commit() {
  pending_ = false;
  auto drop_extra = [this] {
    for (const wxString& e : extra_) remove_step(local(e));
  };
  if (items_.empty()) {
    drop_extra();
    return true;
  }
  // (a) The new bytes on disk.
  for (const item& i : items_)
    if (sync_file(dir_ + "/" + i.work) != 0) return false;
  // A journal of an earlier change of this run that could not be removed
  // is settled first: there is only ever one.
  const std::string jpath = dir_ + "/" + journal_name;
  if (present(jpath) && settle_journal(dir_) == repair_result::failed) return false;
  // The old bytes stay reachable until the change is made.
  for (item& i : items_) {
    const std::string target = dir_ + "/" + i.target;
    struct stat st;
    if (::lstat(target.c_str(), &st) != 0) {
      if (errno == ENOENT) continue;
      drop_backups();
      return false;
    }
    const std::string b = make_work_name(dir_, stem_of(i.target));
    const std::string bpath = dir_ + "/" + b;
    int e = b.empty() ? EIO : step(step_kind::write, bpath);
    if (e == 0) {
      ::unlink(bpath.c_str());
      if (::link(target.c_str(), bpath.c_str()) != 0) {
        // A file system without hard links: a copy, flushed.
        e = copy(wxString(target.c_str(), *wxConvFileName), wxString(bpath.c_str(), *wxConvFileName))
                ? 0
                : EIO;
      }
    }
    if (!b.empty()) i.backup = b;
    if (e != 0) {
      drop_backups();
      return false;
    }
  }
  // (b) The commit point.
  std::vector<entry> list;
  for (const item& i : items_) list.push_back({i.work, i.target, i.backup});
  if (write_new(jpath, render(true, list)) != 0) {
    drop_backups();
    return false;
  }
  if (sync_dir(dir_) != 0) {
    // The journal may or may not be on disk: it goes, and nothing changed.
    ::unlink(jpath.c_str());
    sync_dir(dir_);
    drop_backups();
    return false;
  }
  // (c) The renames.
  for (const item& i : items_)
    if (rename_step(dir_ + "/" + i.work, dir_ + "/" + i.target) != 0) return undo();
  if (sync_dir(dir_) != 0) return undo();
  committed_ = true;
  // (d) Clean up; a journal kept because something could not be removed is
  // completed (a no-op but for the removals) at the next start.
  bool clean = true;
  for (const item& i : items_)
    if (!i.backup.empty()) clean = remove_step(dir_ + "/" + i.backup) == 0 && clean;
  for (const wxString& e : extra_) clean = remove_step(local(e)) == 0 && clean;
  if (clean && remove_step(jpath) == 0) sync_dir(dir_);
  return true;
}

bool journal::undo() {
  std::vector<entry> list;
  for (const item& i : items_) list.push_back({i.work, i.target, i.backup});
  // The undo journal replaces the journal in one rename: a crash during the
  // undo is undone at the next start.
  const std::string jpath = dir_ + "/" + journal_name;
  work_file back;
  const bool turned = back.create_unique(folder_, wxS("journal")) &&
                      ::unlink(local(back.path()).c_str()) == 0 &&
                      write_new(local(back.path()), render(false, list)) == 0 &&
                      rename_step(local(back.path()), jpath) == 0 && sync_dir(dir_) == 0;
  if (!turned || !apply_back(dir_, list) || !finish(dir_)) {
    // Left for the next start, which settles whichever journal is on disk.
    pending_ = true;
    return false;
  }
  for (item& i : items_) i.backup.clear();
  return false;
}

namespace {

// The data folder of this process, held with a shared lock from its repair
// on: a second instance of the program finds it held and repairs nothing,
// so that it never takes the work files of a change still being made.
struct folder_hold {
  std::string dir;
  int fd = -1;
};
folder_hold g_hold;

// True when no other process holds the folder; the folder is then held.
bool hold_alone(const std::string& dir) {
  if (g_hold.fd >= 0 && g_hold.dir != dir) {
    ::close(g_hold.fd);
    g_hold = folder_hold();
  }
  if (g_hold.fd < 0) {
    g_hold.fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (g_hold.fd < 0) return true;  // nothing to hold: the repair finds nothing either
    g_hold.dir = dir;
  }
  if (::flock(g_hold.fd, LOCK_EX | LOCK_NB) != 0) {
    ::flock(g_hold.fd, LOCK_SH | LOCK_NB);
    return false;
  }
  return true;
}

void hold_shared() {
  if (g_hold.fd >= 0) ::flock(g_hold.fd, LOCK_SH);
}

}  // namespace

repair_result repair_folder(const wxString& folder) {
  const std::string dir = clean(local(folder));
  if (dir.empty()) return repair_result::clean;
  if (!hold_alone(dir)) return repair_result::clean;
  struct release {
    ~release() { hold_shared(); }
  } shared;
  const repair_result settled = settle_journal(dir);
  // The work files a journal still needs stay until it can be completed.
  if (settled == repair_result::failed) return settled;
  const bool swept = sweep(dir);
  if (settled == repair_result::clean && swept) return repair_result::not_made;
  return settled;
}

}  // namespace store_io
