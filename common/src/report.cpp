#include "common/report.h"

#include <cstdio>

bool msg_dialog_on = true;
const wxString message_box_caption = "Message";

namespace {
headless_reporter the_headless;
reporter* installed = nullptr;

// A box as text: its caption on a line of its own above the text.
void print_box(const wxString& caption, const wxString& text) {
  print_bare(caption + "\n" + text, stdout);
}

class null_progress : public progress_display {
public:
  bool update(int, const wxString&) override { return true; }
};
}  // namespace

void print_bare(const wxString& text, FILE* to) {
  const wxCharBuffer mb = text.mb_str(wxConvLibc);
  if (mb.data() != nullptr && mb.length() > 0) {
    std::fputs(mb.data(), to);
    std::fflush(to);
  }
}

int headless_reporter::news(const wxString& text) {
  print_bare(text, stdout);
  return 1;
}
int headless_reporter::thrown(const wxString& text, int) {
  print_bare(text, stdout);
  return 1;
}
int headless_reporter::box(const wxString& text) {
  print_box(message_box_caption, text);
  return 1;
}
int headless_reporter::titled(const wxString& caption, const wxString& text) {
  print_box(caption, text);
  return 1;
}
int headless_reporter::ask_yes_no(const wxString&) { return 0; }
int headless_reporter::ask_input(const wxString&, wxString& answer) {
  answer.clear();
  return 0;
}
std::unique_ptr<progress_display> headless_reporter::open_progress(const wxString&,
                                                                   const wxString&, int) {
  return std::make_unique<null_progress>();
}

reporter& current_reporter() { return installed ? *installed : the_headless; }
void set_reporter(reporter* r) { installed = r; }

int news_message(const wxString& text) {
  if (!msg_dialog_on) {
    print_bare(text, stdout);
    return 1;
  }
  current_reporter().news(text);
  return 1;
}

int throw_msg(const wxString& text, int seconds) {
  if (!msg_dialog_on) {
    print_bare(text, stdout);
    return 1;
  }
  return current_reporter().thrown(text, seconds);
}

int box_message(const wxString& text) {
  if (!msg_dialog_on) {
    print_box(message_box_caption, text);
    return 1;
  }
  current_reporter().box(text);
  return 1;
}

int titled_message(const wxString& caption, const wxString& text) {
  if (!msg_dialog_on) {
    print_box(caption, text);
    return 1;
  }
  current_reporter().titled(caption, text);
  return 1;
}

int ask_yes_no(const wxString& question) { return current_reporter().ask_yes_no(question); }
int ask_input(const wxString& prompt, wxString& answer) {
  return current_reporter().ask_input(prompt, answer);
}
std::unique_ptr<progress_display> open_progress(const wxString& title, const wxString& message,
                                                int maximum) {
  return current_reporter().open_progress(title, message, maximum);
}
