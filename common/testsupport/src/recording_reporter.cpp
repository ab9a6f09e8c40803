/*
 * Stands in for the program's reporter and keeps what it is told. Messages and questions pass
 * through add, which appends to log and then calls note for calls_; progress displays write to a
 * shared gauge and call note themselves. The mutex m_ guards these records and the answer queues,
 * and is not recursive, so each step releases it before the next one locks it. The query methods
 * lock it too and, apart from find, return copies or plain values.
 */
#include "testsupport/recording_reporter.h"

#include <wx/thread.h>

namespace testsupport {

namespace {
// These words are what calls() reports; "ask" and "thrown" differ from the kinds in shown_log.
const char* call_kind(recording_reporter::entry::kind how) {
  switch (how) {
    case recording_reporter::entry::news: return "news";
    case recording_reporter::entry::thrown: return "thrown";
    case recording_reporter::entry::box: return "box";
    case recording_reporter::entry::titled: return "titled";
    case recording_reporter::entry::question: return "ask";
    case recording_reporter::entry::input: return "input";
  }
  return "?";
}
// messages() and questions() split the log by this test, so an entry lands in exactly one of them.
bool is_message(recording_reporter::entry::kind how) {
  return how != recording_reporter::entry::question && how != recording_reporter::entry::input;
}
}  // namespace

// The display handed to the caller. It shares its gauge with the reporter's list, so the values
// remain readable after the display is gone, but it holds a plain reference to the reporter, which
// must outlive it.
class recording_reporter::recorded_progress : public progress_display {
public:
  recorded_progress(recording_reporter& r, std::shared_ptr<gauge> g) : r_(r), g_(std::move(g)) {}
  ~recorded_progress() override {
    // Closing is marked on the gauge only; calls() gets no entry for it.
    std::lock_guard<std::mutex> lock(r_.m_);
    g_->closed = true;
  }
  bool update(int value, const wxString&) override {
    {
      // The inner scope frees the mutex before note locks it again; holding it across that call
      // would deadlock.
      std::lock_guard<std::mutex> lock(r_.m_);
      g_->values.push_back(value);
    }
    // The message given with an update is not kept, so the call has an empty text.
    r_.note("update", wxString(), value);
    return true;
  }

private:
  recording_reporter& r_;
  std::shared_ptr<gauge> g_;
};

// The initializers save the old reporter and switch before the body overwrites them.
recording_reporter::recording_reporter()
    : old_reporter_(&current_reporter()), old_switch_(msg_dialog_on) {
  msg_dialog_on = true;
  set_reporter(this);
}

recording_reporter::~recording_reporter() {
  // A reporter installed later and still current is left in place. The switch is restored
  // regardless, so nested recorders should die in reverse order.
  if (&current_reporter() == this) set_reporter(old_reporter_);
  msg_dialog_on = old_switch_;
}

void recording_reporter::note(const char* kind, const wxString& text, int value) {
  std::lock_guard<std::mutex> lock(m_);
  // IsMain is asked on the reporting thread itself, so the flag tells where the call came from.
  calls_.push_back({kind, text.utf8_string(), value, wxThread::IsMain()});
}

// log and calls_ are filled under two separate locks, so when threads report at the same time the
// two lists may hold their entries in different orders.
void recording_reporter::add(entry::kind how, const wxString& text, int seconds,
                             const wxString& caption) {
  {
    std::lock_guard<std::mutex> lock(m_);
    log.push_back(entry{how, text, seconds, caption, wxThread::IsMain()});
  }
  // The seconds become the call's value, 0 for kinds without a duration.
  note(call_kind(how), text, seconds);
}

int recording_reporter::news(const wxString& text) {
  add(entry::news, text, 0, wxString());
  return 1;
}

int recording_reporter::thrown(const wxString& text, int seconds) {
  add(entry::thrown, text, seconds, wxString());
  // Runs after add has released the mutex, so thrown_answer may itself query this reporter.
  return thrown_answer ? thrown_answer(text) : 1;
}

int recording_reporter::box(const wxString& text) {
  // The entry gets the shared box caption, where titled records the one it was given; calls_ keeps
  // neither.
  add(entry::box, text, 0, message_box_caption);
  return 1;
}

int recording_reporter::titled(const wxString& caption, const wxString& text) {
  add(entry::titled, text, 0, caption);
  return 1;
}

// The question is logged before an answer is taken. With yes_no holding 1 and 0 and answer set to
// 1, successive questions get 1, 0, and then 1 for as long as the queue stays empty.
int recording_reporter::ask_yes_no(const wxString& question) {
  add(entry::question, question, 0, wxString());
  std::lock_guard<std::mutex> lock(m_);
  if (yes_no.empty()) return answer;
  const int a = yes_no.front();
  yes_no.pop_front();
  return a;
}

int recording_reporter::ask_input(const wxString& prompt, wxString& typed) {
  add(entry::input, prompt, 0, wxString());
  // Cleared first, so a cancelled prompt leaves no earlier text behind.
  typed.clear();
  std::lock_guard<std::mutex> lock(m_);
  if (inputs.empty()) return 0;
  const std::optional<wxString> next = inputs.front();
  inputs.pop_front();
  // An empty element is used up and cancels this one prompt. An element holding an empty string is
  // different: it returns 1 with empty text.
  if (!next) return 0;
  typed = *next;
  return 1;
}

std::unique_ptr<progress_display> recording_reporter::open_progress(const wxString& title,
                                                                    const wxString& message,
                                                                    int maximum) {
  // No other thread knows the gauge yet, so it is filled without the lock.
  auto g = std::make_shared<gauge>();
  g->title = title;
  g->message = message;
  g->maximum = maximum;
  {
    std::lock_guard<std::mutex> lock(m_);
    gauges.push_back(g);
  }
  note("progress", title + "|" + message, maximum);
  // The list and the display now both own the gauge.
  return std::make_unique<recorded_progress>(*this, g);
}

std::vector<wxString> recording_reporter::texts() const {
  std::lock_guard<std::mutex> lock(m_);
  std::vector<wxString> t;
  for (const entry& e : log) t.push_back(e.text);
  return t;
}

std::vector<wxString> recording_reporter::messages() const {
  std::lock_guard<std::mutex> lock(m_);
  std::vector<wxString> t;
  for (const entry& e : log)
    if (is_message(e.how)) t.push_back(e.text);
  return t;
}

// Takes no lock of its own: messages() locks and returns a copy, and locking here as well would
// deadlock.
std::vector<std::string> recording_reporter::shown_texts() const {
  std::vector<std::string> t;
  for (const wxString& m : messages()) t.push_back(m.utf8_string());
  return t;
}

std::vector<wxString> recording_reporter::questions() const {
  std::lock_guard<std::mutex> lock(m_);
  std::vector<wxString> t;
  for (const entry& e : log)
    if (!is_message(e.how)) t.push_back(e.text);
  return t;
}

std::vector<int> recording_reporter::thrown_seconds() const {
  std::lock_guard<std::mutex> lock(m_);
  std::vector<int> s;
  for (const entry& e : log)
    if (e.how == entry::thrown) s.push_back(e.seconds);
  return s;
}

int recording_reporter::seconds_of(const wxString& text) const {
  std::lock_guard<std::mutex> lock(m_);
  // The loop runs to the end so that the last match wins: the same text shown for 3 and then 5
  // seconds gives 5.
  int s = -1;
  for (const entry& e : log)
    if (e.how == entry::thrown && e.text == text) s = e.seconds;
  return s;
}

// Reads calls_ and not the gauges, since only calls_ keeps the order across displays: 1 on one, 5
// on another, 2 on the first gives 1, 5, 2.
std::vector<int> recording_reporter::updates() const {
  std::lock_guard<std::mutex> lock(m_);
  std::vector<int> v;
  for (const call& c : calls_)
    if (c.kind == "update") v.push_back(c.value);
  return v;
}

// Returns a copy, which later reports do not change.
std::vector<recording_reporter::call> recording_reporter::calls() const {
  std::lock_guard<std::mutex> lock(m_);
  return calls_;
}

// Looks for a substring, in questions as well as messages; saw needs the whole text.
bool recording_reporter::saw_part(const wxString& part) const {
  std::lock_guard<std::mutex> lock(m_);
  for (const entry& e : log)
    if (e.text.Find(part) != wxNOT_FOUND) return true;
  return false;
}

// Gives the zero-based place of the first equal text; saw relies on -1 for none.
int recording_reporter::index_of(const wxString& text) const {
  std::lock_guard<std::mutex> lock(m_);
  for (std::size_t i = 0; i < log.size(); ++i)
    if (log[i].text == text) return int(i);
  return -1;
}

int recording_reporter::count(const wxString& text) const {
  std::lock_guard<std::mutex> lock(m_);
  int c = 0;
  // The comparison adds 1 or 0.
  for (const entry& e : log) c += e.text == text;
  return c;
}

// The pointer leads into log itself, so a later report or clear() can invalidate it; use it once
// reporting has stopped.
const recording_reporter::entry* recording_reporter::find(const wxString& text) const {
  std::lock_guard<std::mutex> lock(m_);
  for (const entry& e : log)
    if (e.text == text) return &e;
  return nullptr;
}

std::string recording_reporter::all() const {
  std::lock_guard<std::mutex> lock(m_);
  std::string s;
  for (const entry& e : log) s += e.text.utf8_string() + "|";
  return s;
}

// Empties the records but keeps the prepared answers and inputs. A display still open keeps its
// own gauge: its later updates show in calls(), though the gauge is no longer in gauges.
void recording_reporter::clear() {
  std::lock_guard<std::mutex> lock(m_);
  log.clear();
  gauges.clear();
  calls_.clear();
}

// Prints the kind as its letter and the caption only when there is one, such as {n, "Saved", 0} or
// {b, "Saved", 0, "Files"}.
std::ostream& operator<<(std::ostream& os, const recording_reporter::entry& e) {
  os << "{" << char(e.how) << ", \"" << e.text.utf8_string() << "\", " << e.seconds;
  if (!e.caption.empty()) os << ", \"" << e.caption.utf8_string() << "\"";
  return os << "}";
}

}  // namespace testsupport
