/*
 * Writes a public key as a labelled text file. The values are converted to UTF-8 and checked, the
 * whole text is built in memory, and only then is a file staged and committed under the chosen
 * path. Each outcome has its own message and result value.
 */
#include "keys/pell_writer.h"

#include <string>

#include <wx/intl.h>

#include "common/report.h"
#include "common/store_io.h"
#include "ecc/key_records.h"

namespace pm = pell_text_msg;

namespace {

bool utf8_of(const wxString& s, std::string& out) {
  const wxScopedCharBuffer b = s.utf8_str();
  // A null buffer means the text could not be converted; it must not reach assign.
  if (b.data() == nullptr) return false;
  out.assign(b.data(), b.length());
  return true;
}

// White space would split the value into two tokens for a reader. Bytes are taken as unsigned, so
// those of multi-byte characters, 0x80 and up, pass.
bool readable_text(const std::string& v, std::size_t max) {
  if (v.empty() || v.size() > max) return false;
  for (unsigned char c : v)
    if (c == ' ' || (c >= '\t' && c <= '\r')) return false;
  return true;
}

bool readable_coordinate(const std::string& v, std::size_t max) {
  if (v.empty() || v.size() > max) return false;
  for (char c : v)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
      return false;
  return true;
}

}  // namespace

// An empty string signals refusal and cannot be mistaken for a result, since a valid text contains
// at least the labels.
std::string pell_text(const pell_values& v) {
  std::string id, holder, domain, x, y;
  if (!utf8_of(v.id, id) || !utf8_of(v.holder, holder) || !utf8_of(v.domain, domain) ||
      !utf8_of(v.x_hex, x) || !utf8_of(v.y_hex, y))
    return std::string();
  if (!readable_text(id, pell_text_max) || !readable_text(holder, pell_text_max) ||
      !readable_text(domain, pell_text_max) || !readable_coordinate(x, pell_coord_max) ||
      !readable_coordinate(y, pell_coord_max))
    return std::string();
  return "ID_of_key: " + id + " \n" + "Name_of_Keyholder: " + holder + " \n" +
         "EllipCurve_Domain_Name: " + domain + " \n" + "Ax: " + x + " \n" + "Ay: " + y + " \n";
}

// "key" becomes "key.pell" and "key.pell" stays. An empty path is kept empty so that write_pell
// still sees a cancelled choice. The comparison is case-sensitive: "key.PELL" gets a second
// extension.
wxString with_pell_extension(const wxString& path) {
  if (path.empty() || path.EndsWith(".pell")) return path;
  return path + ".pell";
}

pell_result write_pell(const wxString& path, const pell_values& values) {
  if (path.empty()) {
    throw_msg(wxGetTranslation(pm::cancelled), pm::cancelled_seconds);
    return pell_result::cancelled;
  }
  if (path.length() > pell_write_path_max) {
    throw_msg(wxGetTranslation(pm::too_long), pm::too_long_seconds);
    return pell_result::path_too_long;
  }
  // Built before anything is staged, so refused values leave no file behind.
  const std::string text = pell_text(values);
  if (text.empty()) {
    news_message(wxGetTranslation(pm::refused));
    return pell_result::refused;
  }
  store_io::staged_set staged;
  const wxString temp = staged.add(path);
  // The order matters: the commit is reached only when a staging name was obtained and all bytes
  // were written to it.
  if (temp.empty() || !store_io::write_bytes(temp, text.data(), text.size(), false) ||
      !staged.commit()) {
    news_message(wxGetTranslation(pm::open_head) + path + wxGetTranslation(pm::open_tail));
    return pell_result::not_written;
  }
  throw_msg(wxGetTranslation(pm::exported) + path, pm::exported_seconds);
  return pell_result::written;
}
