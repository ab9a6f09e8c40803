// The private-key list editor: delete a stored own key or import one from
// an export file. Build it with the main window as parent and show it
// modally: 1 after a change of the store (the menu opens it again), 0 on
// Exit or after 126 s idle (the keys wiped), wxID_CANCEL for the close box
// or a refused guard; when the guard refuses at construction ShowModal
// returns at once. del_imp_priv_logic.h and priv_import.h hold what it
// decides. Main thread only.
#pragma once

#include <functional>

#include "keys/del_imp_priv_layout.h"
#include "keys/del_imp_priv_logic.h"
#include "keys/timed_list_dialog.h"

class Del_imp_priv : public timed_list_dialog {
public:
  Del_imp_priv(wxWindow* parent, keys_env& env, std::function<bool()> check_armed,
               wxWindowID id = -1);
  del_imp_priv_logic& logic() { return logic_; }
  // The import's file question; by default the toolkit's open chooser in
  // the key folder. Returns "" when the user cancelled.
  void set_file_chooser(std::function<wxString()> choose) { choose_file_ = std::move(choose); }

  static const long ID_BUTTON2;
  static const long ID_STATICTEXT2;
  static const long ID_STATICTEXT1;
  static const long ID_BUTTON1;
  static const long ID_LISTBOX1;
  static const long ID_BUTTON3;
  static const long ID_TIMER1;

private:
  answer import_key();

  keys_env& env_;
  del_imp_priv_layout layout_;
  del_imp_priv_logic logic_;
  std::function<wxString()> choose_file_;
};
