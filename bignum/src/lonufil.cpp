// The number file "lonufil": the used bytes, least significant first, then
// four zero bytes; the file's length is its only framing.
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
  const size_t n = f.Write(buf, capacity);
  if (n != capacity) {
    say_for("lonufil write error\n for: ", path);
    f.Close();
    return 0;
  }
  return f.Close() ? 1 : 0;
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
  f.Close();
  counted = 0;
  setsize(false);
  grow(u8(lonufil_tail_bytes));
  return 1;
}
