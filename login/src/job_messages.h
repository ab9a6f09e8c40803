// The messages of jobs that run side by side on the worker pool, kept and
// said afterwards on the calling thread (the lock routines of the store
// update and the recoding, the MAC beside the public key file's
// decipherment). Private to the login library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <wx/string.h>

#include "common/report.h"

namespace login_detail {

// Which keeper a thread's messages are marked for, and as which job.
struct marking {
  const void* by = nullptr;
  std::ptrdiff_t job = -1;
};

// The messages of jobs running side by side, kept per job and said
// afterwards on the calling thread in the jobs' order. A job puts no
// question (it gets "No") and opens no progress display; the calling
// thread, unmarked, may. The messages of the unmarked calling thread and of
// a job's helper tasks that run on other workers are kept apart and said
// last.
class job_messages : public reporter {
public:
  explicit job_messages(std::size_t jobs)
      : outer_(current_reporter()),
        owner_(std::this_thread::get_id()),
        dialogs_(msg_dialog_on),
        lists_(jobs) {
    // Printing goes through the reporter too while kept.
    msg_dialog_on = true;
    set_reporter(this);
  }
  ~job_messages() override { restore(); }
  job_messages(const job_messages&) = delete;
  job_messages& operator=(const job_messages&) = delete;

  // Marks the calling thread's messages to `kept` as job i's while alive.
  // The mark belongs to that one keeper: a keeper opened inside a job sees
  // the thread as unmarked.
  class mark {
  public:
    mark(const job_messages& kept, std::size_t i) : before_(marked_) {
      marked_ = {&kept, std::ptrdiff_t(i)};
    }
    ~mark() { marked_ = before_; }
    mark(const mark&) = delete;
    mark& operator=(const mark&) = delete;

  private:
    marking before_;
  };

  int news(const wxString& text) override { return keep(kind::news, text, wxString(), 0); }
  int thrown(const wxString& text, int seconds) override {
    return keep(kind::thrown, text, wxString(), seconds);
  }
  int box(const wxString& text) override { return keep(kind::box, text, wxString(), 0); }
  int titled(const wxString& caption, const wxString& text) override {
    return keep(kind::titled, text, caption, 0);
  }
  int ask_yes_no(const wxString& question) override {
    return on_owner() ? outer_.ask_yes_no(question) : 0;
  }
  int ask_input(const wxString& prompt, wxString& answer) override {
    return on_owner() ? outer_.ask_input(prompt, answer) : 0;
  }
  std::unique_ptr<progress_display> open_progress(const wxString& title, const wxString& message,
                                                  int maximum) override {
    return on_owner() ? outer_.open_progress(title, message, maximum) : nullptr;
  }

  // Puts the reporter back and says nothing of what was kept.
  void drop() { restore(); }
  // Puts the reporter back (after every job has run) and says the messages
  // of the first `jobs` jobs, then, when `rest`, the others: the helpers'
  // and the calling thread's own.
  void finish(std::size_t jobs, bool rest = true) {
    restore();
    for (std::size_t i = 0; i < jobs && i < lists_.size(); ++i) say(lists_[i]);
    if (rest) say(stray_);
  }

private:
  enum class kind : std::uint8_t { news, thrown, box, titled };
  struct said {
    kind k;
    wxString text, caption;
    int seconds;
  };
  // The job the calling thread is marked with for this keeper, or -1.
  std::ptrdiff_t job() const { return marked_.by == this ? marked_.job : -1; }
  bool on_owner() const { return job() < 0 && std::this_thread::get_id() == owner_; }
  int keep(kind k, const wxString& text, const wxString& caption, int seconds) {
    std::lock_guard<std::mutex> lock(m_);
    const std::ptrdiff_t j = job();
    std::vector<said>& to = j >= 0 && std::size_t(j) < lists_.size() ? lists_[std::size_t(j)] : stray_;
    to.push_back({k, wxString(text.wc_str()), wxString(caption.wc_str()), seconds});
    return 1;
  }
  void restore() {
    if (restored_) return;
    restored_ = true;
    set_reporter(&outer_);
    msg_dialog_on = dialogs_;
  }
  static void say(const std::vector<said>& list) {
    for (const said& s : list) {
      switch (s.k) {
        case kind::news: news_message(s.text); break;
        case kind::thrown: throw_msg(s.text, s.seconds); break;
        case kind::box: box_message(s.text); break;
        case kind::titled: titled_message(s.caption, s.text); break;
      }
    }
  }

  reporter& outer_;
  std::thread::id owner_;
  bool dialogs_;
  bool restored_ = false;
  std::mutex m_;
  std::vector<std::vector<said>> lists_;
  std::vector<said> stray_;
  static inline thread_local marking marked_{};
};


}  // namespace login_detail
