// The engine's side of the reporting seam (common/report.h). Every message
// and progress display of the engine passes through these few calls, so the
// thread rule lives in one place:
//
// report_news(shown, text) / report_thrown(shown, text, seconds)
//   shown false: nothing at all. shown true on the main thread: news_message
//   or throw_msg. shown true on any other thread: the text is printed to
//   standard error and nothing reaches the installed reporter, so no window
//   can open from a worker (the creator learns of the failure from the
//   result). `shown` is the caller's reporting flag, or true for the reports
//   that are shown whatever the flag.
//
// progress_gauge(shown, title, message)
//   Opens a progress display (maximum 100) only when shown and on the main
//   thread; offer(v) updates it to v when v is above the last value passed
//   and the display has not asked to stop; the display closes with the gauge.
//   A stop request only ends the updates.
#pragma once

#include <memory>

#include <wx/string.h>

#include "common/report.h"

namespace eng {

bool on_main_thread();
void report_news(bool shown, const wxString& text);
void report_thrown(bool shown, const wxString& text, int seconds);

class progress_gauge {
public:
  static constexpr int maximum = 100;

  progress_gauge(bool shown, const wxString& title, const wxString& message);
  progress_gauge(const progress_gauge&) = delete;
  progress_gauge& operator=(const progress_gauge&) = delete;

  void offer(int value);
  bool shown() const { return display_ != nullptr; }

private:
  std::unique_ptr<progress_display> display_;
  int last_ = 0;
  bool go_on_ = true;
};

}  // namespace eng
