// File-name encipherment: renaming a file to the scrambled form of its name
// and back.
#include "engine/filename_cipher.h"

#include <cerrno>
#include <cstring>
#include <string>

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/intl.h>

#include "common/report.h"
#include "common/store_io.h"
#include "common/text_utils.h"
#include "primitives/lonu_code.h"

namespace {

std::string native(const wxString& path) {
  const wxCharBuffer b = path.fn_str();
  return b.data() != nullptr ? std::string(b.data()) : std::string();
}

// The checked rename with its reports; true when the file has its new name.
bool move_file(const wxString& from, const wxString& to) {
  const std::string f = native(from), t = native(to);
  if (f.empty() || t.empty()) {
    news_message(_("Renaming failed:\n") + from);
    return false;
  }
  const int e = store_io::rename_no_replace(f, t);
  if (e == 0) return true;
  if (e == EEXIST) {
    news_message(_("A file of that name exists already:\n") + to + _("\nNothing renamed."));
  } else {
    news_message(_("Renaming failed:\n") + from + "\n" + wxString(std::strerror(e)));
  }
  return false;
}

// Folder part, separator and name; a path without a folder stays relative.
wxString join(const wxString& folder, const wxString& name) {
  if (folder.empty()) return name;
  return folder + wxFileName::GetPathSeparator(wxPATH_NATIVE) + name;
}

bool usable_key(longnumber& key) {
  key.setsize(false);
  if (key.used > 0) return true;
  news_message(_("Key for the file name cipher is zero!\nNothing renamed."));
  return false;
}

bool source_exists(const wxString& path) {
  if (wxFileExists(path)) return true;
  news_message(_("File to rename not found!\n") + path);
  return false;
}

bool usable_name(const wxString& name) {
  return !name.empty() && name != "." && name != ".." && name.Find('/') == wxNOT_FOUND;
}

}  // namespace

int ciph_filename(const wxString& path, longnumber& key, wxString* new_path) {
  if (!source_exists(path) || !usable_key(key)) return 0;
  wxString folder, name, ext;
  bool has_ext = false;
  wxFileName::SplitPath(path, nullptr, &folder, &name, &ext, &has_ext, wxPATH_NATIVE);
  const wxString full_name = has_ext ? name + "." + ext : name;

  longnumber x(8);
  if (!x.set_utf8(full_name)) {
    news_message(_("File name cannot be enciphered:\n") + path);
    return 0;
  }
  if (x.lonu_encode(key, filename_cipher_mixer) != 1) return 0;
  // All of the working length: a recount would drop top zero bytes, and a
  // name shortened that way could come back wrong.
  const wxString target = join(folder, lonu_coded_hex(x));
  if (!move_file(path, target)) return 0;
  if (new_path != nullptr) *new_path = target;
  return 1;
}

int deciph_filename(const wxString& path, longnumber& key) {
  if (!source_exists(path) || !usable_key(key)) return 0;
  wxString folder, name;
  wxFileName::SplitPath(path, &folder, &name, nullptr, wxPATH_NATIVE);

  longnumber x(8);
  if (!x.from_hex(name)) return 0;
  // The name's digit count carries the working length, top zero bytes
  // included.
  if (x.lonu_decode(key, filename_cipher_mixer, lonu_coded_length(name)) != 1) return 0;
  x.counted = 0;
  x.setsize(true);

  std::uint32_t n = 0;
  while (n < x.used && x.buf[n] != 0) ++n;
  const char* bytes = reinterpret_cast<const char*>(x.buf);
  // Bytes that are not UTF-8 reading back to themselves (the toolkit takes
  // some of them for characters it cannot write again) are shown and used
  // one character per byte.
  wxString restored;
  if (!utf8_exact(bytes, n, restored)) {
    for (std::uint32_t i = 0; i < n; ++i) restored += wxUniChar(unsigned(x.buf[i]));
  }
  news_message(restored);
  if (!usable_name(restored)) {
    news_message(_("Deciphered name is no usable file name!\nNothing renamed."));
    return 0;
  }
  return move_file(path, join(folder, restored)) ? 1 : 0;
}

int test_filename_ciph(const wxString& secrets_dir) {
  const wxString path = secrets_dir + filename_test_file;
  longnumber key(8);
  key.set_int(filename_test_key);
  if (!wxFileExists(path)) {
    news_message(_("File not found cannot test"));
    return 0;
  }
  wxString enciphered;
  if (ciph_filename(path, key, &enciphered)) deciph_filename(enciphered, key);
  if (!wxFileExists(path)) {
    news_message(_("Could not find backconvert"));
    return 0;
  }
  return 1;
}
