// Helpers shared by the login dialogs' logic.
#include "login/mylogin_env.h"

const char* store_file_name(store_file f) {
  switch (f) {
    case store_file::priv_names: return "/ell_knamfile.knf";
    case store_file::priv_keys: return "/ell_Keyfile.kyf";
    case store_file::pub_names: return "/e_ell_knamfile.knf";
    case store_file::pub_keys: return "/e_ell_Keyfile.kyf";
  }
  return "";
}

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
