// The hash-a-file tool: the digest of one file by one of 17 hashes, shown
// as hex and written beside the file as "<file>.<id>"
// (symmetric/makehash_logic.h holds what each action does).
//
// makehash(parent, env, id): built and ready with the skein entry
// selected; the caller shows it modally and destroys it. "Exit/Cancel"
// ends it with 0, the close box as a cancel. Main thread only.
#pragma once

#include <wx/dialog.h>

#include "symmetric/makehash_layout.h"
#include "symmetric/makehash_logic.h"

class makehash : public wxDialog {
public:
  makehash(wxWindow* parent, const makehash_env& env, wxWindowID id = -1);
  ~makehash() override;

  static const long ID_BUTTON2;
  static const long ID_STATICTEXT1;
  static const long ID_BUTTON3;
  static const long ID_STATICTEXT2;
  static const long ID_TEXTCTRL1;
  static const long ID_BUTTON1;
  static const long ID_STATICTEXT3;
  static const long ID_STATICTEXT4;
  static const long ID_STATICTEXT5;
  static const long ID_TEXTCTRL2;
  static const long ID_CHOICE1;

private:
  void on_exit(wxCommandEvent& event);
  void make_hash(wxCommandEvent& event);
  void sel_hash_file(wxCommandEvent& event);

  makehash_layout layout_;
  makehash_fields fields_;
  makehash_logic logic_;
};
