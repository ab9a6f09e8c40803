// Staged files for every layer: paths in the local encoding, existence and
// removal, exclusive work files that remove themselves, block copies, staged
// replacement (write under a temporary name, flush to disk, rename onto the
// target), a rename that never replaces, and private work folders.
//
// Which to use for a new file: work files of the program's own stores are
// exclusive work_files in the data folder; outputs the program names itself
// go through a staged_set beside their target; outputs whose names an
// outside program or an engine routine derives go into a work_folder beside
// their target and are moved out from there. Nothing is ever written under a
// fixed name beside the user's files.
//
// Paths are wide texts; every routine converts them with the file-name
// converter (fn_str) and treats a path that cannot be converted as missing.
// Results are true/false (or 0/errno where the caller must tell why);
// nothing here reports: callers know which message belongs to a failure.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <wx/string.h>

namespace store_io {

// The path in the local multibyte encoding; empty when it cannot be
// converted.
std::string local(const wxString& path);

// A regular file of that name exists.
bool exists(const wxString& path);
// Removes the file; true when it is gone (also when it was not there).
bool remove(const wxString& path);
// Removes the file; true only when it existed and was removed.
bool remove_existing(const wxString& path);

// Creates `path` exclusively (O_EXCL, mode 0600, no symbolic link followed);
// false when it exists or cannot be created.
bool reserve(const wxString& path);

// Copies the bytes of `from` into the existing or new file `to` (truncated
// first, or appended to with `append`), in blocks; flushed to disk. False
// on any open, read or write error; `to` may then hold part of the bytes.
bool copy(const wxString& from, const wxString& to, bool append = false);

// Writes the bytes to the file (created with mode 0600 when missing;
// truncated first unless `append`). False on any error.
bool write_bytes(const wxString& path, const void* data, std::size_t n, bool append);

// Flushes the file's data to disk (fsync); false when it cannot.
bool sync(const wxString& path);
// Flushes the folder that holds `path`, so that a rename in it is durable;
// false (errno set) when the folder cannot be opened or flushed. The
// std::string form takes a path already in the local encoding.
bool sync_folder_of(const wxString& path);
bool sync_folder_of(const std::string& local_path);

// rename(2): `from` replaces `to` in one step.
bool rename(const wxString& from, const wxString& to);

// Moves `from` to `to` only when no entry of that name exists: atomically
// where the file system knows RENAME_NOREPLACE, else by a hard link (which
// refuses an existing name too) and unlinking `from`, and on file systems
// without links by a check and a plain rename. 0, or the errno of the
// failure (EEXIST for an existing name). The std::string form takes paths
// already in the local encoding.
int rename_no_replace(const std::string& from, const std::string& to);
int rename_no_replace(const wxString& from, const wxString& to);

// A work file in a folder: created exclusively as folder + "/" + stem, or,
// when that name is taken, as folder + "/" + stem + "." + six random
// characters. Removed when the object dies unless released. The names
// derived from it (path() + a marker) are the caller's to reserve.
class work_file {
public:
  work_file() = default;
  ~work_file();
  work_file(const work_file&) = delete;
  work_file& operator=(const work_file&) = delete;
  work_file(work_file&& o) noexcept;
  work_file& operator=(work_file&& o) noexcept;

  // False when no name could be created (folder missing, read-only, full).
  bool create(const wxString& folder, const wxString& stem);
  // The work-file shape of a data folder (store_journal.h): always a fresh
  // name folder + "/.qkw_" + stem + "." + six random characters, so that a
  // leftover never blocks a later change and the repair can find it.
  bool create_unique(const wxString& folder, const wxString& stem);
  bool ok() const { return !path_.empty(); }
  const wxString& path() const { return path_; }
  // Also remove this derived name when the object dies.
  void also_remove(const wxString& derived) { extra_.push_back(derived); }
  // Removes the file (and the derived names) now.
  void discard();
  // Forgets the file: it stays on disk.
  void release() {
    path_.clear();
    extra_.clear();
  }

private:
  wxString path_;
  std::vector<wxString> extra_;
};

// Several files replaced together: each new content is first written to a
// temporary file beside its target; commit() renames them onto their
// targets in the order added. Temporary files not committed are removed
// when the object dies.
class staged_set {
public:
  staged_set() = default;
  ~staged_set();
  staged_set(const staged_set&) = delete;
  staged_set& operator=(const staged_set&) = delete;

  // Creates the temporary file for `target` exclusively in the target's
  // folder and returns its path (empty on failure). The caller writes it.
  wxString add(const wxString& target);
  // Flushes every temporary file to disk, then renames each onto its
  // target, flushing the target's folder after each rename. False when a
  // flush fails (nothing replaced) or a rename fails (the targets renamed
  // before it stay replaced; the rest stay as they were), and false as well
  // when a folder cannot be flushed (every target is then replaced, but the
  // change may not survive a power loss).
  bool commit();
  bool empty() const { return items_.empty(); }
  // Every temporary file has been renamed onto its target (true as well
  // when commit() failed only at flushing a folder afterwards): undoing the
  // change is then no longer a matter of discarding files.
  bool replaced() const;

private:
  struct item {
    wxString temp;
    wxString target;
    bool done = false;
  };
  std::vector<item> items_;
};

// A private folder beside a target: made with mkdtemp in the target's folder
// under a short hidden name (".qk" + six random characters, so that outside
// programs with path limits can work in it), mode 0700. It is removed with
// everything in it (symbolic links are removed, never followed) when the
// object dies, unless released; files meant to stay are moved out first.
class work_folder {
public:
  work_folder() = default;
  ~work_folder();
  work_folder(const work_folder&) = delete;
  work_folder& operator=(const work_folder&) = delete;
  work_folder(work_folder&& o) noexcept;
  work_folder& operator=(work_folder&& o) noexcept;

  // False when the folder could not be made (target's folder missing,
  // read-only, full, or the path not convertible).
  bool create_beside(const wxString& target);
  bool ok() const { return !path_.empty(); }
  const wxString& path() const { return path_; }
  // The path of `name` inside the folder.
  wxString file(const wxString& name) const { return path_ + "/" + name; }
  // Removes the folder and its content now; true when it is gone.
  bool discard();
  // Forgets the folder: it stays on disk.
  void release() { path_.clear(); }

private:
  wxString path_;
};

// Fault seam for crash and failure sweeps in tests. Every step of a file
// change that touches the disk calls step() first with what it is about to
// do and the path it does it to (write_bytes, copy, sync, sync_folder_of,
// rename, staged_set::commit, and the closes of the files they wrote).
// Without a hook step() returns 0. A test's
// hook may end the process there (_exit, a crash at that instant) or return
// an errno, which the step then fails with as if the system had returned it.
enum class step_kind { write, fsync, close, rename, sync_folder, remove };
using step_hook = int (*)(step_kind kind, const std::string& path);
void set_step_hook(step_hook hook);
int step(step_kind kind, const std::string& path);

}  // namespace store_io
