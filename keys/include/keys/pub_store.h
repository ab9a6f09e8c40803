// Changes of the public pair ("/e_ell_knamfile.knf" and "/e_ell_Keyfile.kyf")
// through the store update (login/store_update.h): both files are
// deciphered into work copies first, both are written, and both locked
// copies are replaced only when both new ones are complete. On any failure
// (reported where it happens) both locked copies stay byte for byte and no
// plain file is left.
//
// append_pub_key(env, id, holder, domain, x_hex, y_hex): one record appended
//   to each file (pub_name_record, pub_key_record; ids and holders with
//   white space as "_"); a field over its limit refused before anything is
//   opened.
// pub_rewrite: read() opens both work copies and reads the key list from
//   the key file (setkylist; false after "error, could not read keylist");
//   store() writes both work copies from the list (store_kylist) and
//   commits. Nothing is changed unless store() returns true.
#pragma once

#include <wx/string.h>

#include "keys/keys_env.h"
#include "keys/pub_keylist.h"
#include "login/store_update.h"

bool append_pub_key(keys_env& env, const wxString& id, const wxString& holder,
                    const wxString& domain, const wxString& x_hex, const wxString& y_hex);
// The same through an operation's update (work copies it holds are used as
// they are; it commits the public pair).
bool append_pub_key(keys_env& env, store_update& update, const wxString& id,
                    const wxString& holder, const wxString& domain, const wxString& x_hex,
                    const wxString& y_hex);
// True when every field fits the store's limits (store_field_limit); false
// after the message naming the first that does not. append_pub_key asks
// first; writers ask before their id checks as well.
bool pub_values_fit(const wxString& id, const wxString& holder, const wxString& domain,
                    const wxString& x_hex, const wxString& y_hex);

class pub_rewrite {
public:
  explicit pub_rewrite(keys_env& env) : env_(env), store_(store_of(env)), update_(store_) {}
  ~pub_rewrite() { free_kylist(list_); }
  pub_rewrite(const pub_rewrite&) = delete;
  pub_rewrite& operator=(const pub_rewrite&) = delete;

  bool read(bool nostop);
  keylist& list() { return list_; }
  bool store();

private:
  keys_env& env_;
  store_env store_;
  store_update update_;
  keylist list_;
};

namespace pub_store_text {
inline constexpr const char* unreadable = "error, could not read keylist";
inline constexpr int unreadable_seconds = 4;
}  // namespace pub_store_text
