// The public-key list editor: delete, export, import and reorder the stored
// public keys. Build it with the main window as parent and show it
// modally: 1 after a change of the store (the menu opens it again), 0 on
// Exit or after 2 minutes idle (the keys wiped), wxID_CANCEL for the close
// box or a refused guard; when the guard refuses at construction ShowModal
// returns at once. delete_pub_logic.h holds what it decides. Main thread
// only.
#pragma once

#include <functional>

#include "keys/delete_pub_layout.h"
#include "keys/delete_pub_logic.h"
#include "keys/timed_list_dialog.h"

class DeletePubEllky : public timed_list_dialog {
public:
  DeletePubEllky(wxWindow* parent, keys_env& env, std::function<bool()> check_armed,
                 wxWindowID id = -1, const wxPoint& pos = wxDefaultPosition,
                 const wxSize& size = wxDefaultSize);
  delete_pub_logic& logic() { return logic_; }

  static const long ID_BUTTON2;
  static const long ID_STATICTEXT1;
  static const long ID_STATICTEXT3;
  static const long ID_EXP_BUTTON;
  static const long ID_BUTTON3;
  static const long ID_BUTTON5;
  static const long ID_BUTTON4;
  static const long ID_BUTTON6;
  static const long ID_BUTTON7;
  static const long ID_BUTTON1;
  static const long ID_LISTBOX1;
  static const long ID_TIMER1;

private:
  answer import_pell();
  answer export_pell();
  int selection() const { return layout_.list->GetSelection(); }

  keys_env& env_;
  delete_pub_layout layout_;
  delete_pub_logic logic_;
};
