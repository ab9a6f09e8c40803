/*
 * Changes the stored public keys in one of two ways: by appending a single record, or by loading
 * the whole list and writing it back. Both go through a store_update that opens the names file and
 * the keys file first and commits last, so read() must succeed before store() uses the paths.
 */
#include "keys/pub_store.h"

#include <wx/intl.h>

#include "common/report.h"

bool append_pub_key(keys_env& env, const wxString& id, const wxString& holder,
                    const wxString& domain, const wxString& x_hex, const wxString& y_hex) {
  store_env store = store_of(env);
  store_update update(store);
  return append_pub_key(env, update, id, holder, domain, x_hex, y_hex);
}

bool append_pub_key(keys_env& env, store_update& update, const wxString& id,
                    const wxString& holder, const wxString& domain, const wxString& x_hex,
                    const wxString& y_hex) {
  (void)env;
  // Checked ahead of the first open, so a value over its limit leaves the update untouched.
  if (!pub_values_fit(id, holder, domain, x_hex, y_hex)) return false;
  // Both unlocked before anything is written: a file that failed to unlock
  // is never replaced.
  return update.open(store_file::pub_names) && update.open(store_file::pub_keys) &&
         update.append(store_file::pub_names, pub_name_record(id, holder)) &&
         update.append(store_file::pub_keys, pub_key_record(id, holder, domain, x_hex, y_hex)) &&
         update.commit();
}

bool pub_values_fit(const wxString& id, const wxString& holder, const wxString& domain,
                    const wxString& x_hex, const wxString& y_hex) {
  return store_values_fit({{store_field::id, id},
                           {store_field::holder, holder},
                           {store_field::domain, domain},
                           {store_field::x, x_hex},
                           {store_field::y, y_hex}});
}

bool pub_rewrite::read(bool nostop) {
  // The list is parsed from the keys file alone, but names is opened too because store() rewrites
  // both.
  if (!update_.open(store_file::pub_names) || !update_.open(store_file::pub_keys) ||
      !setkylist(update_.path(store_file::pub_keys), nostop, env_.cur_domain, list_)) {
    throw_msg(wxGetTranslation(pub_store_text::unreadable), pub_store_text::unreadable_seconds);
    return false;
  }
  return true;
}

bool pub_rewrite::store() {
  // The commit is reached only when both files were written and closed without error; otherwise
  // the false from store_kylist is returned.
  return store_kylist(update_.path(store_file::pub_keys), update_.path(store_file::pub_names),
                      list_) &&
         update_.commit();
}
