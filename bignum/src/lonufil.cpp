// The number file "lonufil": the used bytes, least significant first, then
// four zero bytes; the file's length is its only framing.
#include <sys/stat.h>
#include <unistd.h>

#include <wx/ffile.h>
#include <wx/log.h>

#include "common/file_modes.h"
#include "lonu_internal.h"

using namespace lonu;

int longnumber::write_lonufil(const wxString& path) {
  wxLogNull quiet;  // failures are reported below in the program's own words
  wxFFile f(open_for_writing(path, "wb"));
  setsize(false);
  grow(u8(lonufil_tail_bytes));
  if (!f.IsOpened()) {
    say_for("lonufil \n not opened for writing error\n for: ", path);
    return 0;
  }
  struct stat st;
  const bool regular = ::fstat(::fileno(f.fp()), &st) == 0 && S_ISREG(st.st_mode);
  // Small files fail only at the close on a full disk: the close decides.
  const bool written = f.Write(buf, capacity) == capacity;
  if (!close_written(f) || !written) {
    // A partial number must not stay as if it were one (a device stays).
    if (regular) ::unlink(path.fn_str());
    say_for("lonufil write error\n for: ", path);
    return 0;
  }
  return 1;
}

int longnumber::read_lonufil(const wxString& path) {
  wxLogNull quiet;
  wxFFile f(path, "rb");
  if (!f.IsOpened()) {
    say_for("lonufil \n not opened for reading error\n for: ", path);
    return 0;
  }
  const wxFileOffset len = f.Length();
  if (len > wxFileOffset(lonufil_max_bytes)) {
    say("Error loading Longnumber from File\n number too long(>60 kbyte)!");
    return 0;
  }
  // The writer never produces an empty file: refuse it, value unchanged.
  if (len <= 0) {
    say_for("lonufil read error\n for: ", path);
    return 0;
  }
  if (!resize(u32(len), false)) return 0;
  const size_t n = f.Read(buf, size_t(len));
  if (n != size_t(len)) {
    say_for("lonufil read error\n for: ", path);
    counted = 0;
    return 0;
  }
  counted = 0;
  setsize(false);
  grow(u8(lonufil_tail_bytes));
  return 1;
}
