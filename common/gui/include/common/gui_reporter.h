// The reporter of the graphical program. On the main thread:
//   news        -> the toolkit's message box titled "News:" (OK only,
//                  centred, on top, no parent); 1
//   thrown      -> a `thrower` box; its end code (1 Ok, 0 time-out,
//                  wxID_CANCEL closed)
//   box         -> the toolkit's generic message box titled "Message" (OK
//                  only, centred, no parent); 1
//   titled      -> the same box with the caller's caption; 1
//   ask_yes_no  -> an AskDialog; 1 or 0
//   ask_input   -> an AskInput proposing `answer`; 1 with the answer, or 0
//                  with `answer` emptied
//   open_progress -> an application-modal wxProgressDialog without a stop
//                  button (the work cannot be cancelled), closed when the
//                  returned object dies
// From any other thread no window is opened: the text goes to standard error
// (a box's caption on a line above it, with a line end) and the call returns
// at once: news 1, thrown 1, boxes 1,
// ask_yes_no 0, ask_input 0 with `answer` emptied, progress not shown.
#pragma once

#include "common/report.h"

class gui_reporter : public reporter {
public:
  int news(const wxString& text) override;
  int thrown(const wxString& text, int seconds) override;
  int box(const wxString& text) override;
  int titled(const wxString& caption, const wxString& text) override;
  int ask_yes_no(const wxString& question) override;
  int ask_input(const wxString& prompt, wxString& answer) override;
  std::unique_ptr<progress_display> open_progress(const wxString& title,
                                                  const wxString& message,
                                                  int maximum) override;
};

// Installs the program's one gui_reporter as the current reporter. The
// application calls it once, on the main thread, before its window exists;
// msg_dialog_on stays the application's to set.
void install_gui_reporter();
