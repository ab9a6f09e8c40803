// The sign-and-encipher dialog: the file, the output name, the recipient's
// public key, the signer's private key, the signing hash, the base cipher,
// the deterministic-signature and RARU boxes, and "Do Sign && Enciph"
// (enciph_n_authent_logic.h holds what each handler does). Build it with the
// main window as parent, show it modally and destroy it. It ends with 0 by
// "Exit/Cancel" and by its timer (which first wipes the keys, 246 s after
// opening at the earliest, never while a handler works), with wxID_CANCEL by
// the close box or a refused guard; when the guard refuses at construction
// ShowModal returns wxID_CANCEL at once. Main thread only.
#pragma once

#include <optional>

#include <wx/dialog.h>
#include <wx/timer.h>

#include "ecrypt/enciph_n_authent_layout.h"
#include "ecrypt/enciph_n_authent_logic.h"

class enciph_n_authent : public wxDialog {
public:
  enciph_n_authent(wxWindow* parent, enciph_n_authent_env& env, wxWindowID id = -1,
                   const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize);
  ~enciph_n_authent() override;

  int ShowModal() override;
  enciph_n_authent_logic& logic() { return logic_; }
  const enciph_n_authent_layout& layout() const { return layout_; }

  static const long ID_BUTTON1;
  static const long ID_STATICTEXT1;
  static const long ID_STATICTEXT2;
  static const long ID_TEXTCTRL1;
  static const long ID_BUTTON2;
  static const long ID_STATICTEXT5;
  static const long ID_TEXTCTRL4;
  static const long ID_BUTTON7;
  static const long ID_STATICTEXT3;
  static const long ID_TEXTCTRL2;
  static const long ID_BUTTON3;
  static const long ID_STATICTEXT4;
  static const long ID_TEXTCTRL3;
  static const long ID_BUTTON4;
  static const long ID_CHECKBOX2;
  static const long ID_BUTTON5;
  static const long ID_NADACHECKBOX;
  static const long ID_STATICTEXT10;
  static const long ID_STATICTEXT11;
  static const long ID_BUTTON6;
  static const long ID_CHOICE2;
  static const long ID_CHOICE1;
  static const long ID_TIMER1;

  void on_exit_sne(wxCommandEvent& event);
  void sel_enc_file(wxCommandEvent& event);
  void sel_out_dir(wxCommandEvent& event);
  void sel_recip_key_sne(wxCommandEvent& event);
  void sel_sign_key_sne(wxCommandEvent& event);
  void sign_n_encipher(wxCommandEvent& event);
  void raru_info(wxCommandEvent& event);
  void on_cipher_choice_sne(wxCommandEvent& event);
  void sne_timeout(wxTimerEvent& event);

private:
  // Controls -> fields before a handler, fields -> controls after it.
  void take();
  void show();
  void finish(std::optional<int> code);
  void end_with(std::optional<int> code);

  enciph_n_authent_env& env_;
  enciph_n_authent_layout layout_;
  sne_fields fields_;
  enciph_n_authent_logic logic_;
  wxTimer sne_timer_;
  bool opened_ = false;
};
