// A reporter that records every call and shows nothing. It is installed
// while it lives, with the message switch on, so that every report reaches
// it instead of standard output; afterwards the reporter and the switch are
// put back as they were. Calls may come from any thread.
//
// Questions are answered from `yes_no` (then `answer`), typed input from
// `inputs` (an empty queue or an empty element: cancelled), self-closing
// messages by `thrown_answer` (unset: 1, "Ok").
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <wx/string.h>

#include "common/report.h"

namespace testsupport {

class recording_reporter : public reporter {
public:
  // A message or question, in the order they came.
  struct entry {
    enum kind : char {
      news = 'n',
      thrown = 't',
      question = 'q',
      input = 'i',
      box = 'm',
      titled = 'b',
    };
    kind how;
    wxString text;
    int seconds = 0;
    wxString caption;  // the boxes' caption; empty for the others
    bool main_thread = true;
  };

  // A progress display and the values it was given.
  struct gauge {
    wxString title;
    wxString message;
    int maximum = 0;
    std::vector<int> values;
    bool closed = false;
  };

  // Every call, progress displays and their updates included.
  struct call {
    std::string kind;  // "news", "thrown", "box", "titled", "ask", "input", "progress", "update"
    std::string text;  // a progress display: "title|message"
    int value = 0;
    bool main_thread = true;
  };

  recording_reporter();
  ~recording_reporter() override;
  recording_reporter(const recording_reporter&) = delete;
  recording_reporter& operator=(const recording_reporter&) = delete;

  int news(const wxString& text) override;
  int thrown(const wxString& text, int seconds) override;
  int box(const wxString& text) override;
  int titled(const wxString& caption, const wxString& text) override;
  int ask_yes_no(const wxString& question) override;
  int ask_input(const wxString& prompt, wxString& answer) override;
  std::unique_ptr<progress_display> open_progress(const wxString& title, const wxString& message,
                                                  int maximum) override;

  // Read these once the threads that report have ended.
  std::vector<entry> log;
  std::vector<std::shared_ptr<gauge>> gauges;

  std::deque<int> yes_no;
  int answer = 0;
  std::deque<std::optional<wxString>> inputs;
  std::function<int(const wxString&)> thrown_answer;

  // Texts of every entry (questions included).
  std::vector<wxString> texts() const;
  // Texts of the messages only (no questions).
  std::vector<wxString> messages() const;
  // The same as UTF-8.
  std::vector<std::string> shown_texts() const;
  // The questions and prompts.
  std::vector<wxString> questions() const;
  // Seconds of each self-closing message.
  std::vector<int> thrown_seconds() const;
  // Seconds of the last self-closing message with this text (-1: none).
  int seconds_of(const wxString& text) const;
  // Every value given to any progress display, in order.
  std::vector<int> updates() const;
  std::vector<call> calls() const;

  bool saw(const wxString& text) const { return index_of(text) >= 0; }
  bool saw_part(const wxString& part) const;
  int index_of(const wxString& text) const;
  int count(const wxString& text) const;
  const entry* find(const wxString& text) const;
  // Every text, each followed by "|" (for failure messages).
  std::string all() const;
  void clear();

private:
  class recorded_progress;
  void add(entry::kind how, const wxString& text, int seconds, const wxString& caption);
  void note(const char* kind, const wxString& text, int value);

  mutable std::mutex m_;
  std::vector<call> calls_;
  reporter* old_reporter_;
  bool old_switch_;
};

std::ostream& operator<<(std::ostream& os, const recording_reporter::entry& e);

}  // namespace testsupport
