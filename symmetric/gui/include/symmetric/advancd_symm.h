// The password tool: a file, a passphrase, a salt, a stretch factor and a
// cipher, and the buttons that encipher the file into "<file>_ciph" and
// decipher it back (symmetric/advancd_symm_logic.h holds what each does).
//
// advancd_symm(parent, env, id): built and ready, with a fresh salt, the
// domain name of env.stretch_dom and the cipher of env.def_cip
// preselected; the caller shows it modally and destroys it. "Abort/Exit"
// ends it with 0, the close box as a cancel. Each action copies the
// controls into the logic's fields, runs, shows what it changed and wipes
// its copy of the passphrase. Main thread only.
#pragma once

#include <wx/dialog.h>

#include "symmetric/advancd_symm_layout.h"
#include "symmetric/advancd_symm_logic.h"

class advancd_symm : public wxDialog {
public:
  advancd_symm(wxWindow* parent, const advancd_symm_env& env, wxWindowID id = -1);
  ~advancd_symm() override;

  static const long ID_BUTTON1;
  static const long ID_STATICTEXT1;
  static const long ID_STATICTEXT2;
  static const long ID_TEXTCTRL1;
  static const long ID_BUTTON3;
  static const long ID_STATICTEXT7;
  static const long ID_TEXTCTRL4;
  static const long ID_LEGACY_BOX;
  static const long ID_STATICTEXT8;
  static const long ID_TEXTCTRL5;
  static const long ID_BUTTON7;
  static const long ID_STATICTEXT3;
  static const long ID_TEXTCTRL2;
  static const long ID_BUTTON4;
  static const long ID_STATICTEXT4;
  static const long ID_SPINCTRL1;
  static const long ID_STATICTEXT5;
  static const long ID_CHOICE1;
  static const long ID_STATICTEXT6;
  static const long ID_PLSC;
  static const long ID_BUTTON2;
  static const long ID_TEXTCTRL3;
  static const long ID_BUTTON5;
  static const long ID_STATICTEXT9;
  static const long ID_BUTTON6;

private:
  void OnAbort(wxCommandEvent& event);
  void OnSelectFile(wxCommandEvent& event);
  void OnNewSalt(wxCommandEvent& event);
  void OnDoSymmetric(wxCommandEvent& event);
  void OnEncipher(wxCommandEvent& event);
  void OnDecipher(wxCommandEvent& event);
  void OnPreviewKdf(wxCommandEvent& event);

  // Controls -> fields, the action, fields -> controls, passphrase wiped.
  template <typename Action>
  void run(Action action);
  void take();
  void show();

  advancd_symm_layout layout_;
  symm_fields fields_;
  advancd_symm_logic logic_;
};
