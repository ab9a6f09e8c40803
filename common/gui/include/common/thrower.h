// The program's own message box: a text, an "Ok" button, and a timer that
// ends the box after the caller's seconds (at most 31; 0 = until "Ok").
// ShowModal() answers 1 for "Ok", 0 when the time ran out and wxID_CANCEL
// when the box was closed with its close button. Escape does not end it.
// Main thread only; throw_msg (common/report.h) is the usual way to show it.
#pragma once

#include <wx/dialog.h>
#include <wx/timer.h>

#include "common/dialog_logic.h"
#include "common/thrower_layout.h"

class thrower : public wxDialog {
public:
  // pos and size are accepted for the usual dialog signature and not used:
  // the box has its given client size, or more when its text needs it.
  thrower(wxWindow* parent, const wxString& text, int seconds, wxWindowID id = wxID_ANY,
          const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize);
  ~thrower() override;

  static const long ID_TEXTCTRL1;
  static const long ID_BUTTON1;
  static const long ID_TIMER1;

private:
  void OnOk(wxCommandEvent& event);
  void OnTimer(wxTimerEvent& event);
  void OnClose(wxCloseEvent& event);
  void finish(std::optional<int> code);

  thrower_layout layout_;
  thrower_logic logic_;
  wxTimer timer_;
};
