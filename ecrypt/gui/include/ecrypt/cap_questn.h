// The modal question for the RARU cap key. The caller presets the key text
// ("intrinsic"); the key field starts with the focus and its text selected.
// "Do Capped crypt" or Enter in the key field end it with 1
// (text := the field's first line, legacy := the box), "Abort" with 0 (text
// cleared), the close box or Escape with wxID_CANCEL (both unchanged). The
// callers go on only with 1. Its timer is never started: the question
// waits for the user. Main thread only.
#pragma once

#include <wx/dialog.h>
#include <wx/timer.h>

#include "ecrypt/cap_questn_layout.h"

class Cap_Questn : public wxDialog {
public:
  Cap_Questn(wxWindow* parent, wxString* text, bool* legacy, wxWindowID id = -1);
  ~Cap_Questn() override;

  static const long ID_BUTTON1;
  static const long ID_STATICTEXT1;
  static const long ID_BUTTON2;
  static const long ID_TEXTCTRL1;
  static const long ID_CHECKBOX1;

  void OnDoCapped(wxCommandEvent& event);
  void OnAbort(wxCommandEvent& event);

private:
  cap_questn_layout ui_;
  wxString* text_;
  bool* legacy_;
  wxTimer capq_timer_;  // kept unstarted
};

// Shows the question modally with `parent` and gives its result; the form
// the encipher action's ask_cap takes.
int ask_cap_key(wxWindow* parent, wxString& text, bool& legacy);
