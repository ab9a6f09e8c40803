// The one-line input. It shows the caller's string as the proposed answer and
// writes the answer back into it. ShowModal(): 1 for "OK" or Enter (the
// string holds the typed text); 0 for "Cancel", the close box, or 90 seconds
// after construction (the string is emptied; the time-out is reported with
// "timeout\ncancelling dialog!" for 2 seconds). Typing does not extend the
// limit; Escape does not end it. Masked (for passwords): the answer field
// shows no characters and is emptied once the answer is taken. Main thread
// only; ask_input (common/report.h) is the usual way to ask.
#pragma once

#include <wx/dialog.h>
#include <wx/timer.h>

#include "common/ask_input_layout.h"
#include "common/dialog_logic.h"

class AskInput : public wxDialog {
public:
  // `result` must outlive the dialog. pos and size are accepted for the usual
  // dialog signature and not used: the dialog is fitted to its contents.
  AskInput(wxWindow* parent, const wxString& prompt, wxString* result,
           wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
           const wxSize& size = wxDefaultSize, bool masked = false);
  ~AskInput() override;

  static const long ID_BUTTON1;
  static const long ID_TEXTCTRL1;
  static const long ID_STATICTEXT2;
  static const long ID_TEXTCTRL2;
  static const long ID_BUTTON2;
  static const long ID_TIMER1;

private:
  void OnOk(wxCommandEvent& event);
  void OnCancel(wxCommandEvent& event);
  void OnCloseWindow(wxCloseEvent& event);
  void OnTimer(wxTimerEvent& event);
  void finish(std::optional<int> code);

  ask_input_layout layout_;
  ask_input_logic logic_;
  bool masked_ = false;
  wxTimer timer_;
};
