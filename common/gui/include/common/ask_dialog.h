// The yes/no question. Build it with the question (already translated, lines
// separated by "\n"), show it modally: 1 for "Ok", 0 for "No" or the close
// box. No time limit; Escape does not end it. Main thread only; ask_yes_no
// (common/report.h) is the usual way to put a question.
#pragma once

#include <wx/dialog.h>

#include "common/ask_dialog_layout.h"
#include "common/dialog_logic.h"

class AskDialog : public wxDialog {
public:
  AskDialog(wxWindow* parent, const wxString& text);
  ~AskDialog() override;

  static const long ID_TEXTCTRL1;
  static const long ID_OK;
  static const long ID_CANCEL;

private:
  void OnOk(wxCommandEvent& event);
  void OnNo(wxCommandEvent& event);
  void OnClose(wxCloseEvent& event);
  void finish(std::optional<int> code);

  ask_dialog_layout layout_;
  ask_dialog_logic logic_;
};
