// The public-key entry dialog: shows cur_pubkey in five fields, stores the
// typed key ("Save Locally"), takes a stored key through the chooser
// ("Retrieve Locally") or a ".pell" file ("Import from File") as the new
// cur_pubkey. Build it with the main window as parent and show it modally;
// it ends with wxID_CANCEL ("Cance/Exit", the close box, a refused guard);
// when the guard refuses at construction ShowModal returns at once.
// load_save_pub_logic.h holds what it decides. Main thread only.
#pragma once

#include <functional>
#include <optional>

#include <wx/dialog.h>

#include "keys/load_save_pub_layout.h"
#include "keys/load_save_pub_logic.h"

class LoadSave_ell_pub : public wxDialog {
public:
  LoadSave_ell_pub(wxWindow* parent, keys_env& env, std::function<bool()> check_armed,
                   wxWindowID id = -1);
  ~LoadSave_ell_pub() override;

  int ShowModal() override;
  load_save_pub_logic& logic() { return logic_; }

  static const long ID_BUTTON4;
  static const long ID_STATICTEXT1;
  static const long ID_STATICTEXT2;
  static const long ID_STATICTEXT3;
  static const long ID_STATICTEXT4;
  static const long ID_TEXTCTRL1;
  static const long ID_TEXTCTRL2;
  static const long ID_TEXTCTRL3;
  static const long ID_STATICTEXT5;
  static const long ID_TEXTCTRL4;
  static const long ID_STATICTEXT6;
  static const long ID_TEXTCTRL5;
  static const long ID_BUTTON1;
  static const long ID_BUTTON2;
  static const long ID_BUTTON3;

private:
  void on_exit(wxCommandEvent& event);
  void on_save_locally(wxCommandEvent& event);
  void on_retrieve(wxCommandEvent& event);
  void on_import_pell(wxCommandEvent& event);
  void show_fields();
  void finish(std::optional<int> code);

  keys_env& env_;
  std::function<bool()> check_armed_;
  load_save_pub_layout layout_;
  load_save_pub_logic logic_;
  bool opened_ = false;
};
