// The passphrase prompt of the GnuPG front end. Build it without a parent
// with the prompt text and the caller's result text, show it modally and
// destroy it. ShowModal() is 1 after "Submit" or Enter, 0 after the
// automatic submission 90 seconds after construction, wxID_CANCEL after the
// close box; the result text holds what was typed (not after the close
// box). pw_request_logic.h holds what it decides. Main thread only.
#pragma once

#include <wx/dialog.h>
#include <wx/timer.h>

#include "login/pw_request_layout.h"
#include "login/pw_request_logic.h"

class pw_request : public wxDialog {
public:
  pw_request(wxWindow* parent, const wxString& prompt, wxString* result, wxWindowID id = -1,
             const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize);
  ~pw_request() override;

  static const long ID_STATICTEXT1;
  static const long ID_TEXTCTRL1;
  static const long ID_TEXTCTRL2;
  static const long ID_BUTTON1;
  static const long ID_TIMER1;

  pw_request_logic& logic() { return logic_; }

  void pw_submit(wxCommandEvent& event);
  void pw_autosubmit(wxTimerEvent& event);

private:
  void on_close(wxCloseEvent& event);
  void apply(const action_result& r);

  pw_request_layout layout_;
  pw_request_logic logic_;
  wxTimer timer_;
};
