// The signing dialog "sign_ellip": shows the current private key, takes the
// file to sign (selector, typed path or one dropped file), another key, the
// hash and the deterministic box, and signs one file or many. Show it
// modally: 1 after "Cancel/Exit"; 0 when its timer ended it or the guard
// refused (at construction ShowModal returns 0 at once, unshown); the close
// box gives wxID_CANCEL. sign_ellip_logic.h holds what it decides; the
// destructor finishes a worker still running. Main thread only.
//
// The env's file choosers may be left empty: the dialog then asks with the
// toolkit's file selectors, itself as their parent.
#pragma once

#include <optional>

#include <wx/dialog.h>
#include <wx/timer.h>

#include "signing/sign_ellip_layout.h"
#include "signing/sign_ellip_logic.h"

class sign_ellip : public wxDialog {
public:
  sign_ellip(wxWindow* parent, const sign_env& env, wxWindowID id = -1);
  ~sign_ellip() override;

  int ShowModal() override;
  sign_ellip_logic& logic() { return *logic_; }

  static const long ID_BUTTON4;
  static const long ID_STATICTEXT1;
  static const long ID_CHECKBOX1;
  static const long ID_STATICTEXT2;
  static const long ID_TEXTCTRL1;
  static const long ID_BUTTON1;
  static const long ID_STATICTEXT3;
  static const long ID_TEXTCTRL2;
  static const long ID_BUTTON2;
  static const long ID_STATICTEXT5;
  static const long ID_TEXTCTRL5;
  static const long ID_STATICTEXT6;
  static const long ID_STATICTEXT4;
  static const long ID_STATICBITMAP1;
  static const long ID_CHOICE1;
  static const long ID_TEXTCTRL3;
  static const long ID_BUTTON3;
  static const long ID_BUTTON5;
  static const long ID_TEXTCTRL4;
  static const long ID_TIMER1;

private:
  void sign_exit(wxCommandEvent& event);
  void sel_sign_file(wxCommandEvent& event);
  void drop_sign_file(const wxString& path);
  void sel_sign_key(wxCommandEvent& event);
  void sign_file(wxCommandEvent& event);
  void sign_files(wxCommandEvent& event);
  void sign_timeout(wxTimerEvent& event);
  void show_key();
  void finish(std::optional<int> code);

  sign_env env_;
  sign_ellip_layout layout_;
  std::optional<sign_ellip_logic> logic_;
  wxTimer timer_;
  bool opened_ = false;
};
