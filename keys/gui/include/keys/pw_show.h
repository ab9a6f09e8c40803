// The private-key display: shows the caller's text (a secret d in
// hexadecimal) unmasked and lets the user edit it for at most 30 seconds
// after the last change. ShowModal: 1 when the text was copied back into
// the caller's string ("Exit and update"), 0 for "Exit and Cancel" and the
// time-out, the toolkit's cancel code for the close box; the caller's string
// is changed only with 1. pw_show_logic.h holds what it decides. Main
// thread only; the caller runs the inactivity guard before opening it.
#pragma once

#include <wx/dialog.h>
#include <wx/timer.h>

#include "keys/pw_show_layout.h"
#include "keys/pw_show_logic.h"

class PWShow : public wxDialog {
public:
  PWShow(wxString& text, wxWindow* parent, wxWindowID id = -1);
  ~PWShow() override;

  pw_show_logic& logic() { return logic_; }
  wxTimer& countdown() { return timer_; }
  void on_exit_update(wxCommandEvent& event);

  static const long ID_BUTTON1;
  static const long ID_STATICTEXT1;
  static const long ID_BUTTON2;
  static const long ID_TEXTCTRL1;
  static const long ID_TIMER1;

private:
  void on_cancel(wxCommandEvent& event);
  void on_text(wxCommandEvent& event);
  void on_timer(wxTimerEvent& event);
  void on_close(wxCloseEvent& event);
  void finish(std::optional<int> code);

  pw_show_layout layout_;
  pw_show_logic logic_;
  wxTimer timer_;
};
