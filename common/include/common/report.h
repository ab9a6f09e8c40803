// The reporting seam: every message, question and progress display of the
// program passes through here.
//
// news_message(text)         -> always 1.
// throw_msg(text, seconds)   -> 1 for Ok, 0 when the time ran out, wxID_CANCEL
//                               when the box was closed; callers act on 1 only.
// box_message(text)          -> a box captioned "Message" with Ok; always 1.
// titled_message(caption, text)
//                            -> the same box with the caller's caption; always 1.
// ask_yes_no(question)       -> 1 for Ok, 0 for No or a closed window.
// ask_input(prompt, answer)  -> 1 with the typed text in `answer`, 0 with
//                               `answer` emptied (Cancel, closed, timed out).
// open_progress(...)         -> a progress display that is closed when the
//                               returned object dies; update() returns false
//                               once the user asked to stop.
//
// While msg_dialog_on is false the four message routines print to standard
// output and return 1 at once: news and thrown messages the bare text (no
// line end), the boxes their caption, a line end and the text. The reporter that is
// installed decides how the rest is shown: the headless reporter (the default,
// and the one every test runs with) never opens a window; the GUI reporter
// opens windows only on the main thread and sends anything reported from a
// worker thread to standard error.
#pragma once

#include <memory>
#include <wx/string.h>

extern bool msg_dialog_on;

int news_message(const wxString& text);
int throw_msg(const wxString& text, int seconds);
int box_message(const wxString& text);
int titled_message(const wxString& caption, const wxString& text);

// The caption of the plain box.
extern const wxString message_box_caption;

class progress_display {
public:
  virtual ~progress_display() = default;
  // value in 0..maximum; an empty message keeps the last one.
  virtual bool update(int value, const wxString& message = wxString()) = 0;
};

class reporter {
public:
  virtual ~reporter() = default;
  virtual int news(const wxString& text) = 0;
  virtual int thrown(const wxString& text, int seconds) = 0;
  virtual int box(const wxString& text) = 0;
  virtual int titled(const wxString& caption, const wxString& text) = 0;
  virtual int ask_yes_no(const wxString& question) = 0;
  virtual int ask_input(const wxString& prompt, wxString& answer) = 0;
  virtual std::unique_ptr<progress_display> open_progress(const wxString& title,
                                                          const wxString& message,
                                                          int maximum) = 0;
};

// Prints to standard output; questions are answered "No" / cancelled,
// progress is not shown.
class headless_reporter : public reporter {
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

// The installed reporter; never null. set_reporter(nullptr) restores the
// headless one. The caller keeps ownership of what it installs.
reporter& current_reporter();
void set_reporter(reporter* r);

int ask_yes_no(const wxString& question);
int ask_input(const wxString& prompt, wxString& answer);
std::unique_ptr<progress_display> open_progress(const wxString& title,
                                                const wxString& message, int maximum);

// Writes text in the locale's multibyte encoding with no line end added; a
// text that cannot be converted writes nothing.
void print_bare(const wxString& text, FILE* to);
