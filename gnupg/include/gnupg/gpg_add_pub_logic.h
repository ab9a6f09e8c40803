// What the public-key manager does, apart from its window: one method per
// handler, given the list box's selected row (wxNOT_FOUND for none); each
// returns what the window must do next (key_manager_env.h).
//
// open()           reloads the public list; with no key (or a failed
//                  listing) "No public key present!\nPlease create a first
//                  one using GnuPG directly.\nAborting!" (3 s) and
//                  close_pending set, else a refill with no row selected.
// on_tick()        the window's 1-second timer: with close_pending the end
//                  with 0; else nothing (the window re-arms the timer).
// on_use(row)      a row chooses its key (gpg_pub_sel, gpg_pub_id); ends
//                  with 1, chosen or not.
// on_import()      the open chooser; a cancel does nothing, a missing file
//                  "Public-key-file does not exist" (2 s); gpg_import_pub;
//                  done: refill with the last row selected; a key already
//                  there has its own message, else "Import failed!" (2 s).
// on_import_text(lines)  the pasted lines through gpg_import_key_text
//                  (standard input, no file); done: refill with the last row
//                  selected, else "Import failed!" (2 s), except when the
//                  text was refused for its length.
// on_delete(row)   the row becomes the chosen key; gpg_delete_pub (which
//                  asks first); done:
//                  refill with no row selected, or "error in Delete Key,\n
//                  should not occur?!?" (news) when no key is left.
// on_export(row)   as the private manager's export, with gpg_export_pub and
//                  "Public key not exported".
// on_sign(row)     the row becomes the chosen key; gpg_sign_key; "Public key
//                  signed" (1 s) or "Public key not signed!" (2 s).
// "No key selected!" (1 s) answers delete, export and sign without a row.
#pragma once

#include "gnupg/key_manager_env.h"

class gpg_add_pub_logic {
public:
  static constexpr int chose_key = 1;
  static constexpr int closed_empty = 0;
  static constexpr int tick_ms = 1000;

  explicit gpg_add_pub_logic(key_manager_env env) : env_(env) {}

  list_action open();
  list_action on_tick() const;
  list_action on_use(int row);
  list_action on_import();
  list_action on_import_text(const wxArrayString& lines);
  list_action on_delete(int row);
  list_action on_export(int row);
  list_action on_sign(int row);

  bool close_pending() const { return close_pending_; }
  const wxArrayString& lines() const { return env_.gpg.state.gpg_pub_lines; }

private:
  bool choose(int row);

  key_manager_env env_;
  bool close_pending_ = false;
};
