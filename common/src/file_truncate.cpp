/*
 * Removes the front of files and copies byte ranges, in a few ways that differ in what they leave
 * after a failure. read_truncate writes the kept part to another file, and truncate_file replaces
 * the file through a staged copy; both share copy_from and report to the user. copy_range and
 * drop_front work on descriptors, show no message and answer with a bool.
 */
#include "common/file_truncate.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>
#include <wx/intl.h>
#include <wx/log.h>

#include "block_io.h"
#include "common/report.h"
#include "common/store_io.h"

using namespace qk_io;

namespace {

constexpr int error_seconds = 3;

enum class copy_result { ok, seek_failed, read_failed, write_failed };

// Copies `in` from `offset` to its end into `out` and closes `out`.
copy_result copy_from(stdio_file& in, stdio_file& out, std::int64_t offset) {
  // Seeking beyond the end of a regular file succeeds, so such an offset gives an empty output and
  // counts as ok. The seek must come before the block_reader is made, because the reader takes the
  // stream from where it stands.
  if (offset < 0 || ::fseeko(in.get(), off_t(offset), SEEK_SET) != 0) {
    out.close();
    return copy_result::seek_failed;
  }
  block_reader r(in.get());
  const copy_status c = copy_rest(r, out.get());
  // Closed before the status is judged, because the last buffered bytes are written here and a
  // failure at this point also makes the copy incomplete.
  const bool closed = out.close();
  if (c == copy_status::read_failed) return copy_result::read_failed;
  if (c == copy_status::write_failed || !closed) return copy_result::write_failed;
  return copy_result::ok;
}

// Removes a partial output, but never a device or anything else that is not
// a plain file (a target may be /dev/null or the like).
void remove_partial(const wxString& name, bool regular) {
  if (regular) std::remove(name.fn_str());
}

void report_copy_failure(copy_result c, const wxString& what) {
  switch (c) {
    case copy_result::seek_failed:
      throw_msg(wxString::Format(_("Error\ncould not position file to %s!\nDo Nothing."), what),
                error_seconds);
      break;
    case copy_result::read_failed:
      throw_msg(wxString::Format(_("Error\ncould not read file to %s!\nDo Nothing."), what),
                error_seconds);
      break;
    case copy_result::write_failed:
      throw_msg(_("Error\ncould not write truncated file!\nDo Nothing."), error_seconds);
      break;
    case copy_result::ok:
      break;
  }
}

}  // namespace

// Keeps the bytes from offset on: a file of 10 bytes with offset 4 gives a target of 6. The target
// is emptied on opening, so its earlier content is gone even when the copy then fails.
int read_truncate(const wxString& source, const wxString& target, std::int64_t offset) {
  stdio_file in;
  if (!in.open(source, "rb")) {
    throw_msg(_("Error\ncould not open file to read_truncate!\nDo Nothing."), error_seconds);
    return 0;
  }
  stdio_file out;
  if (!out.open(target, "wb")) {
    throw_msg(_("Error\ncould not open file to truncate-write!\nDo Nothing."), error_seconds);
    return 0;
  }
  // Asked while the stream is open, since copy_from closes it and is_regular would then answer
  // false.
  const bool regular = out.is_regular();
  const copy_result c = copy_from(in, out, offset);
  if (c != copy_result::ok) {
    remove_partial(target, regular);
    report_copy_failure(c, "read_truncate");
    return 0;
  }
  return 1;
}

int truncate_file(const wxString& path, std::int64_t offset) {
  stdio_file in;
  if (!in.open(path, "rb")) {
    throw_msg(_("Error\ncould not open file to truncate!\nDo Nothing."), error_seconds);
    return 0;
  }
  // The shorter copy is staged under a name of its own beside the file and
  // renamed over it once on disk: the file is the old one or the new one,
  // whole, whatever fails or however the run ends.
  store_io::staged_set staged;
  const wxString temp = staged.add(path);
  stdio_file out;
  if (temp.empty() || !out.open(temp, "wb")) {
    throw_msg(_("Error\ncould not open file to truncate-write!\nDo Nothing."), error_seconds);
    return 0;
  }
  struct stat st;
  // st is used further down only when keep_mode is true, so a failed fstat never supplies a mode.
  const bool keep_mode = ::fstat(::fileno(in.get()), &st) == 0 && S_ISREG(st.st_mode);
  const copy_result c = copy_from(in, out, offset);
  in.close();
  if (c != copy_result::ok) {
    // Renaming a short copy onto the file would lose its tail: keep the file.
    report_copy_failure(c, "truncate");
    return 0;
  }
  const std::string local = store_io::local(temp);
  // The mode is set before the commit, so the file does not appear under its real name with the
  // staged copy's permissions. If chmod fails, the commit is not tried and the old file stays.
  if ((keep_mode && ::chmod(local.c_str(), st.st_mode & 07777) != 0) || !staged.commit()) {
    report_copy_failure(copy_result::write_failed, "truncate");
    return 0;
  }
  return 1;
}

// Copies bytes from up to, but not including, to_end: 40 and 60 give bytes 40 to 59. An end beyond
// the file is cut to its size, and an empty range succeeds with an empty target.
bool copy_range(const wxString& source, std::uint64_t from, std::uint64_t to_end,
                const wxString& target) {
  const std::string s = store_io::local(source), d = store_io::local(target);
  if (s.empty() || d.empty()) return false;
  const int in = ::open(s.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  // Without O_CREAT the target must already exist, and O_NOFOLLOW refuses one whose last name is a
  // symbolic link.
  const int out = ::open(d.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOFOLLOW);
  if (out < 0) {
    ::close(in);
    return false;
  }
  struct stat st;
  bool ok = ::fstat(in, &st) == 0;
  std::uint64_t end = ok ? std::uint64_t(st.st_size) : 0;
  if (to_end != copy_range_to_end && to_end < end) end = to_end;
  std::uint64_t pos = from;
  std::vector<char> buf(end > pos ? std::size_t(std::min<std::uint64_t>(end - pos, 1u << 20)) : 1);
  while (ok && pos < end) {
    const std::size_t want = std::size_t(std::min<std::uint64_t>(end - pos, buf.size()));
    const ssize_t r = ::pread(in, buf.data(), want, off_t(pos));
    if (r < 0 && errno == EINTR) continue;
    // A read of 0 bytes before end means the file became shorter after fstat; that counts as
    // failure, as the range can no longer be delivered.
    if (r <= 0) {
      ok = false;
      break;
    }
    ssize_t done = 0;
    while (ok && done < r) {
      const ssize_t w = ::write(out, buf.data() + done, std::size_t(r - done));
      if (w < 0 && errno == EINTR) continue;
      ok = w > 0;
      if (ok) done += w;
    }
    pos += std::uint64_t(r);
  }
  ok = (::close(out) == 0) && ok;
  ::close(in);
  return ok;
}

// Shifts the content down inside the same file and cuts off the rest: with 10 bytes and from 3,
// bytes 3 to 9 move to 0 to 6 and the size becomes 7. A from beyond the size fails before anything
// is changed, but a later failure can leave the content partly shifted, so the file must not be
// used after false.
bool drop_front(const wxString& path, std::uint64_t from) {
  const std::string p = store_io::local(path);
  if (p.empty()) return false;
  const int fd = ::open(p.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  struct stat st;
  bool ok = ::fstat(fd, &st) == 0 && std::uint64_t(st.st_size) >= from;
  const std::uint64_t size = ok ? std::uint64_t(st.st_size) : 0;
  std::vector<char> buf;
  if (ok && from > 0 && size > from) buf.resize(std::size_t(std::min<std::uint64_t>(size - from, 1u << 22)));
  std::uint64_t done = 0;
  while (ok && from > 0 && from + done < size) {
    // Reading runs from bytes ahead of writing, and a block is in memory before its place is
    // taken, so unread bytes are not overwritten even when the two ranges overlap. pread and
    // pwrite carry their own offsets and can share the descriptor.
    const ssize_t r = ::pread(fd, buf.data(), buf.size(), off_t(from + done));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) {
      ok = false;
      break;
    }
    ssize_t w_done = 0;
    while (ok && w_done < r) {
      const ssize_t w = ::pwrite(fd, buf.data() + w_done, std::size_t(r - w_done),
                                 off_t(done + std::uint64_t(w_done)));
      if (w < 0 && errno == EINTR) continue;
      ok = w > 0;
      if (ok) w_done += w;
    }
    done += std::uint64_t(r);
  }
  // Cut only after the whole move succeeded; before that the end of the file still holds bytes to
  // be moved.
  if (ok && from > 0) ok = ::ftruncate(fd, off_t(size - from)) == 0;
  ok = ok && ::fsync(fd) == 0;  // on disk before it is renamed into place
  ok = (::close(fd) == 0) && ok;
  return ok;
}
