/*
 * Shows reports and questions in windows on the main thread and sends their text to standard error
 * from any other, because wxWidgets windows belong to the main thread. The thread is tested before
 * a window is created. The boxes run modally, so a call returns once its box has ended, with the
 * answer or a fixed code. install_gui_reporter passes the single instance to set_reporter.
 */
#include "common/gui_reporter.h"

#include <cstdio>
#include <wx/intl.h>
#include <wx/msgdlg.h>
#include <wx/generic/msgdlgg.h>
#include <wx/progdlg.h>
#include <wx/thread.h>

#include "common/ask_dialog.h"
#include "common/ask_input.h"
#include "common/thrower.h"

namespace {

// Reports that reach us off the main thread cannot open a window.
void to_stderr(const wxString& text) {
  print_bare(text, stderr);
  std::fputc('\n', stderr);
  // Brings the text out at once even where stderr has been given a buffer.
  std::fflush(stderr);
}

class shown_progress : public progress_display {
public:
  shown_progress(const wxString& title, const wxString& message, int maximum)
      : dialog_(title, message, maximum, nullptr,
                wxPD_APP_MODAL | wxPD_AUTO_HIDE) {}
  bool update(int value, const wxString& message) override {
    // An update from another thread leaves the dialog untouched and answers true, as
    // wxProgressDialog does when nothing was cancelled.
    if (!wxThread::IsMain()) return true;
    return dialog_.Update(value, message);
  }

private:
  wxProgressDialog dialog_;
};

// Given to callers off the main thread, who thus get an object they can update and not a null
// pointer.
class unshown_progress : public progress_display {
public:
  bool update(int, const wxString&) override { return true; }
};

}  // namespace

int gui_reporter::news(const wxString& text) {
  if (!wxThread::IsMain()) {
    to_stderr(text);
    return 1;
  }
  wxMessageBox(text, _("News:"), wxOK | wxCENTRE | wxSTAY_ON_TOP, nullptr);
  return 1;
}

int gui_reporter::thrown(const wxString& text, int seconds) {
  if (!wxThread::IsMain()) {
    to_stderr(text);
    return 1;
  }
  thrower box(nullptr, text, seconds, wxID_ANY);
  return box.ShowModal();
}

// Needs no thread test of its own, since titled makes it; off the main thread the caption is
// therefore printed too.
int gui_reporter::box(const wxString& text) { return titled(message_box_caption, text); }

int gui_reporter::titled(const wxString& caption, const wxString& text) {
  if (!wxThread::IsMain()) {
    to_stderr(caption + "\n" + text);
    return 1;
  }
  // The toolkit's generic message box: the native one of GTK leaves the
  // title empty when it is the default "Message", and the plain box must
  // show that caption too.
  wxGenericMessageDialog box(nullptr, text, caption, wxOK | wxCENTRE);
  box.ShowModal();
  return 1;
}

int gui_reporter::ask_yes_no(const wxString& question) {
  if (!wxThread::IsMain()) {
    to_stderr(question);
    return 0;
  }
  AskDialog dialog(nullptr, question);
  return dialog.ShowModal();
}

int gui_reporter::ask_input(const wxString& prompt, wxString& answer) {
  if (!wxThread::IsMain()) {
    to_stderr(prompt);
    answer.clear();
    return 0;
  }
  // The dialog keeps the address of the caller's string, which outlives this local object. The
  // masked argument is left at false, so the typing is visible.
  AskInput dialog(nullptr, prompt, &answer, wxID_ANY);
  return dialog.ShowModal();
}

std::unique_ptr<progress_display> gui_reporter::open_progress(const wxString& title,
                                                              const wxString& message,
                                                              int maximum) {
  if (!wxThread::IsMain()) return std::make_unique<unshown_progress>();
  return std::make_unique<shown_progress>(title, message, maximum);
}

void install_gui_reporter() {
  // Being static, the object outlives this call, so the pointer given to set_reporter stays valid;
  // a second call passes the same one.
  static gui_reporter the_gui_reporter;
  set_reporter(&the_gui_reporter);
}
