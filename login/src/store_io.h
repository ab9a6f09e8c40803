// File plumbing of the protected storage: paths in the local encoding,
// existence and removal, exclusive work files that remove themselves, block
// copies, and staged replacement (write under a temporary name, flush to
// disk, rename onto the target).
//
// Paths are wide texts; every routine converts them with the file-name
// converter (fn_str) and treats a path that cannot be converted as missing.
// Nothing here reports: callers know which message belongs to a failure.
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
// Flushes the folder that holds `path`, so that a rename in it is durable.
void sync_folder_of(const wxString& path);

// rename(2): `from` replaces `to` in one step.
bool rename(const wxString& from, const wxString& to);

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
  // target. False when a flush fails (nothing replaced) or a rename fails
  // (the targets renamed before it stay replaced; the rest stay as they
  // were).
  bool commit();
  bool empty() const { return items_.empty(); }

private:
  struct item {
    wxString temp;
    wxString target;
    bool done = false;
  };
  std::vector<item> items_;
};

}  // namespace store_io
