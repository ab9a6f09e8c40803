#include "common/file_truncate.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdio>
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
  if (offset < 0 || ::fseeko(in.get(), off_t(offset), SEEK_SET) != 0) {
    out.close();
    return copy_result::seek_failed;
  }
  block_reader r(in.get());
  const copy_status c = copy_rest(r, out.get());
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
  const bool keep_mode = ::fstat(::fileno(in.get()), &st) == 0 && S_ISREG(st.st_mode);
  const copy_result c = copy_from(in, out, offset);
  in.close();
  if (c != copy_result::ok) {
    // Renaming a short copy onto the file would lose its tail: keep the file.
    report_copy_failure(c, "truncate");
    return 0;
  }
  const std::string local = store_io::local(temp);
  if ((keep_mode && ::chmod(local.c_str(), st.st_mode & 07777) != 0) || !staged.commit()) {
    report_copy_failure(copy_result::write_failed, "truncate");
    return 0;
  }
  return 1;
}
