// The dialog that enciphers a file for the holder of a public key: the file,
// the recipient's key (current, from the store or from a ".pell" file), the
// base cipher, the RARU cap box and the cipher file's path, and "Do
// Encipher" (elliptic_encipher_logic.h holds what each handler does). Build
// it with the main window as parent, show it modally and destroy it; it
// always ends with wxID_CANCEL ("Exit/Cancel", the close box, a refused
// guard). When the guard refuses at construction ShowModal returns at once.
// "Do Encipher" keeps it open. Main thread only.
#pragma once

#include <optional>

#include <wx/dialog.h>

#include "ecrypt/elliptic_encipher_layout.h"
#include "ecrypt/elliptic_encipher_logic.h"

class elliptic_encipher : public wxDialog {
public:
  elliptic_encipher(wxWindow* parent, elliptic_encipher_env& env, wxWindowID id = -1);
  ~elliptic_encipher() override;

  int ShowModal() override;
  elliptic_encipher_logic& logic() { return logic_; }

  static const long ID_BUTTON4;
  static const long ID_STATICTEXT1;
  static const long ID_STATICTEXT2;
  static const long ID_TEXTCTRL1;
  static const long ID_BUTTON1;
  static const long ID_STATICTEXT3;
  static const long ID_BUTTON2;
  static const long ID_STATICTEXT8;
  static const long ID_TEXTCTRL2;
  static const long ID_TEXTCTRL7;
  static const long ID_STATICTEXT9;
  static const long ID_TEXTCTRL3;
  static const long ID_BUTTON3;
  static const long ID_STATICTEXT4;
  static const long ID_TEXTCTRL4;
  static const long ID_NADABOX;
  static const long ID_STATICTEXT5;
  static const long ID_TEXTCTRL5;
  static const long ID_BUTTON6;
  static const long ID_STATICTEXT7;
  static const long ID_TEXTCTRL6;
  static const long ID_STATICTEXT6;
  static const long ID_BUTTON5;
  static const long ID_CHOICE1;

  void on_exit_ee(wxCommandEvent& event);
  void sel_ee_file(wxCommandEvent& event);
  void sel_recip_key_store(wxCommandEvent& event);
  void choose_pubky_file(wxCommandEvent& event);
  void raru_info_ee(wxCommandEvent& event);
  void ell_encipher(wxCommandEvent& event);

private:
  // Controls -> fields before a handler, fields -> controls after it.
  void take();
  void show();
  void finish(std::optional<int> code);

  elliptic_encipher_env& env_;
  elliptic_encipher_layout layout_;
  encipher_fields fields_;
  elliptic_encipher_logic logic_;
  bool opened_ = false;
};
