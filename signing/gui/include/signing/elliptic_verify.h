// The verification dialog: a document, its ".ecsg" signature file and the
// signer's public key (imported from a ".pell" file, chosen from the store,
// or typed), verified with "Prove ECCS Signature"; the key can be added to
// the store and a domain file loaded as the system domain.
// signing/verify_logic.h holds what each action does.
//
// elliptic_verify(parent, env, id): build it with the main window as parent
// and show it modally; it ends with wxID_CANCEL ("Cancel/Exit", the close
// box, a refused guard); when the guard refuses at construction ShowModal
// returns at once. The env's field seam is the dialog's own; a chooser or
// runner the env leaves empty is the toolkit's (file selector, LoadEllKey,
// a joinable thread). No timer. Main thread only.
#pragma once

#include <optional>

#include <wx/dialog.h>

#include "signing/elliptic_verify_layout.h"
#include "signing/verify_logic.h"

class elliptic_verify : public wxDialog {
public:
  elliptic_verify(wxWindow* parent, const signing::verify_env& env, wxWindowID id = -1,
                  const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize);
  ~elliptic_verify() override;

  int ShowModal() override;
  signing::verify_logic& logic() { return logic_; }
  const elliptic_verify_layout& layout() const { return layout_; }

  static const long ID_BUTTON5;
  static const long ID_STATICTEXT1;
  static const long ID_STATICTEXT2;
  static const long ID_TEXTCTRL1;
  static const long ID_BUTTON1;
  static const long ID_STATICTEXT11;
  static const long ID_TEXTCTRL9;
  static const long ID_STATICTEXT3;
  static const long ID_STATICTEXT10;
  static const long ID_BUTTON2;
  static const long ID_STATICTEXT4;
  static const long ID_STATICTEXT5;
  static const long ID_STATICTEXT6;
  static const long ID_TEXTCTRL2;
  static const long ID_TEXTCTRL3;
  static const long ID_TEXTCTRL4;
  static const long ID_STATICTEXT7;
  static const long ID_TEXTCTRL5;
  static const long ID_STATICTEXT9;
  static const long ID_STATICTEXT8;
  static const long ID_TEXTCTRL6;
  static const long ID_TEXTCTRL7;
  static const long ID_BUTTON4;
  static const long ID_BUTTON6;
  static const long ID_BUTTON7;
  static const long ID_BUTTON3;
  static const long ID_TEXTCTRL8;

private:
  void OnClose(wxCommandEvent& event);
  void sel_verify_file(wxCommandEvent& event);
  void enter_verify_file(wxCommandEvent& event);
  void sel_verify_pubkey(wxCommandEvent& event);
  void load_pubky_file(wxCommandEvent& event);
  void ecsg_verify(wxCommandEvent& event);
  void load_domfile(wxCommandEvent& event);
  void store_ext_pubky(wxCommandEvent& event);
  void finish(std::optional<int> code);
  wxTextCtrl* control(signing::verify_field f) const;

  elliptic_verify_layout layout_;
  signing::verify_env env_;
  signing::verify_logic logic_;
  bool opened_ = false;
};
