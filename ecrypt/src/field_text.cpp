/*
 * Cuts field text to its first line and takes the folder out of a path.
 */
#include "ecrypt/field_text.h"

wxString first_line(const wxString& text) { return text.BeforeFirst('\n'); }

wxString folder_part(const wxString& path, const wxString& bare) {
  const int slash = path.Find('/', true);
  if (slash == wxNOT_FOUND) return bare;
  // Left(0) would turn the root folder into an empty string.
  if (slash == 0) return "/";
  return path.Left(std::size_t(slash));
}
