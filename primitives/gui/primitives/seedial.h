// The pool's remix dialog: the user types a long line of text, which is
// scrambled and absorbed into the random pool's state (pool_remix).
//
// Seedial(parent, pool, id, pos, size): pos and size are accepted for the
// usual dialog signature and not used (the dialog is fitted to its
// contents). When the pool still needs initialisation, the constructor runs
// init_pool. "Develop and exit" (or Enter in the text field) remixes the pool
// with the field's text, shows the outcome and closes the dialog;
// "Cancel/Exit" and the close box close it with the pool unchanged (modal
// result 0; the develop action ends with the remix result). The text
// stays, scrambled, in the pool's scratch number (pool_env::scratch_lonu).
// Main thread only.
#pragma once

#include <wx/dialog.h>

#include "primitives/rand_pool.h"
#include "primitives/seedial_layout.h"

class Seedial : public wxDialog {
public:
  Seedial(wxWindow* parent, rand_pool& pool, wxWindowID id = wxID_ANY,
          const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize);
  ~Seedial() override;

  static const long ID_BUTTON2;      // "Cancel/Exit"
  static const long ID_STATICTEXT1;
  static const long ID_STATICTEXT2;
  static const long ID_BUTTON1;      // "Develop and exit"
  static const long ID_TEXTCTRL1;

  // The result of the last develop action (pool_remix), -1 before any.
  int last_result() const { return last_result_; }

private:
  void OnCancel(wxCommandEvent& event);
  void OnDevelop(wxCommandEvent& event);
  void OnCloseWindow(wxCloseEvent& event);
  void finish(int code);

  seedial_layout layout_;
  rand_pool& pool_;
  int last_result_ = -1;
};
