// What the private-key manager does, apart from its window: one method per
// handler, given the list box's selected row (wxNOT_FOUND for none); each
// returns what the window must do next (key_manager_env.h).
//
// open()            reloads the private list; a refill with no row selected,
//                   also for an empty key ring (a first key is made with
//                   "Make new"); a failed listing (its messages shown by
//                   get_privkeylist) ends with wxID_CANCEL.
// on_use(row)       a row chooses its key (gpg_priv_sel, gpg_priv_id); ends
//                   with 1, chosen or not.
// on_select_sign(row)  as on_use, but without a row "nothing selected!" (2 s)
//                   and the dialog stays.
// on_delete(row)    the row becomes the chosen key and is deleted by its
//                   fingerprint (gpg_delete_priv, which asks first); done: refill with row 0,
//                   or "error in Delete Key,\n should not occur?!?" (news)
//                   when no key is left.
// on_export(row)    the row becomes the chosen key; the save chooser
//                   proposes export_file_name(line) in the key folder; a
//                   cancel does nothing; gpg_export_priv; a failure
//                   "Warning:no export!" (2 s), no key text "Private key not
//                   exported" (1 s).
// on_import()       the open chooser; a cancel or a missing file does
//                   nothing; gpg_import_priv; done: refill with the last row
//                   selected; a key already there has its own message,
//                   else "Import failed!" (2 s).
// on_make_new()     runs the key-generation dialog (`make_key`, its modal
//                   result); on 1 a reload and a refill with row 0, or "error
//                   in Make Key,\n should not occur?!?" (news); anything else
//                   changes nothing.
// "No key selected!" (1 s) answers delete and export without a row.
#pragma once

#include <functional>

#include "gnupg/key_manager_env.h"

class gpg_manag_priv_logic {
public:
  static constexpr int chose_key = 1;

  gpg_manag_priv_logic(key_manager_env env, std::function<int()> make_key);

  list_action open();
  list_action on_use(int row);
  list_action on_select_sign(int row);
  list_action on_delete(int row);
  list_action on_export(int row);
  list_action on_import();
  list_action on_make_new();

  const wxArrayString& lines() const { return env_.gpg.state.gpg_priv_lines; }

private:
  // Stores the row as the chosen key; false when it names no key.
  bool choose(int row);

  key_manager_env env_;
  std::function<int()> make_key_;
};
