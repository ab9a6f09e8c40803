// The decipher dialog: a cipher file (selector, drop or typed), the key its
// header names preloaded from the store, another key from the chooser, and
// "Do Decipher" (ecrypt/deciph_logic.h and ecrypt/ell_decipher.h hold what
// each does). Built with the main window as parent and shown modally; a
// guard that refuses at construction makes ShowModal return 0 at once.
// "Close/Exit" is the close request of the close box. The cap question is
// Cap_Questn with this dialog as parent unless the env brings its own.
// Main thread only.
#pragma once

#include <functional>

#include <wx/dialog.h>

#include "ecrypt/deciph_dialog_layout.h"
#include "ecrypt/deciph_logic.h"

struct deciph_dialog_env {
  ell_encipher_env enc;
  store_env store;
  ell_privkey& cur_privkey;
  wxString& def_privkey;
  wxString& last_cipdir;
  const wxString& cryptpath;
  // The private-key chooser with the dialog as parent (ellky_load1).
  std::function<void(wxWindow* parent)> choose_key;
  // The file selector; empty: the toolkit's.
  std::function<wxString(const wxString& start)> choose_file;
};

class deciph_dialog : public wxDialog {
public:
  deciph_dialog(wxWindow* parent, const deciph_dialog_env& env, wxWindowID id = -1);
  ~deciph_dialog() override;

  int ShowModal() override;
  deciph_logic& logic() { return logic_; }
  const deciph_dialog_layout& controls() const { return layout_; }

  static const long ID_BUTTON3;
  static const long ID_STATICTEXT1;
  static const long ID_STATICTEXT2;
  static const long ID_TEXTCTRL1;
  static const long ID_BUTTON1;
  static const long ID_STATICTEXT3;
  static const long ID_BUTTON2;
  static const long ID_STATICTEXT5;
  static const long ID_STATICTEXT6;
  static const long ID_STATICTEXT4;
  static const long ID_TEXTCTRL2;
  static const long ID_TEXTCTRL3;
  static const long ID_TEXTCTRL4;
  static const long ID_CHECKBOX1;
  static const long ID_BUTTON4;

  bool read_ecc_header(wxString path);
  bool load_decipher_key(wxString id);
  void DoDecipher(wxCommandEvent& event);
  void DoDecipherCBC(wxString path);
  void OnDoDecipher(wxCommandEvent& event);
  void OnClose(wxCommandEvent& event);
  void OnChooseFile(wxCommandEvent& event);
  void OnSelectPrivkey(wxCommandEvent& event);
  void OnDropFile(const wxString& path);

private:
  void take();
  void show();

  deciph_dialog_layout layout_;
  ell_encipher_env enc_;
  store_env store_;
  deciph_env env_;
  deciph_fields fields_;
  deciph_logic logic_;
  bool armed_ = true;
};
