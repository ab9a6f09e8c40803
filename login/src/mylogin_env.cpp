// Helpers shared by the login dialogs' logic.
#include "login/mylogin_env.h"

void wipe_text(wxString& text) {
  // The characters are overwritten where they lie before the text is
  // emptied, so the released buffer no longer holds them.
  for (wxString::iterator it = text.begin(); it != text.end(); ++it) *it = wxUniChar(' ');
  text.clear();
}

void copy_secret(longnumber& dst, longnumber& src) {
  if (!dst.is_secure()) dst.set_secure(true);
  dst.copy(src, false);
}

login_store::append_result login_store::append_all(const std::vector<store_append>& records) {
  for (const store_append& r : records) {
    const append_result a = append(r.file, r.bytes);
    if (a != append_result::ok) return a;
  }
  return append_result::ok;
}
