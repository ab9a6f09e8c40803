/*
 * Sends messages to the installed reporter on the main thread and to standard error on others, and
 * passes only rising values to a progress display.
 */
#include "engine_report.h"

#include <cstdio>

#include <wx/thread.h>

namespace eng {

namespace {
void to_stderr(const wxString& text) {
  print_bare(text, stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
}
}  // namespace

bool on_main_thread() { return wxThread::IsMain(); }

void report_news(bool shown, const wxString& text) {
  if (!shown) return;
  if (!on_main_thread()) {
    to_stderr(text);
    return;
  }
  news_message(text);
}

void report_thrown(bool shown, const wxString& text, int seconds) {
  if (!shown) return;
  if (!on_main_thread()) {
    to_stderr(text);
    return;
  }
  throw_msg(text, seconds);
}

progress_gauge::progress_gauge(bool shown, const wxString& title, const wxString& message) {
  if (shown && on_main_thread()) display_ = open_progress(title, message, maximum);
}

void progress_gauge::offer(int value) {
  // With last_ at 40, offering 40 again does nothing and 41 updates. As last_ starts at 0, a first
  // offer of 0 is dropped too.
  if (!display_ || !go_on_ || value <= last_ || value > maximum) return;
  last_ = value;
  go_on_ = display_->update(value, wxString());
}

}  // namespace eng
