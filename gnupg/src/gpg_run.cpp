/*
 * Runs GnuPG as a child process, feeds its input, collects its output as lines and reports whether
 * a search text turned up. run_plain queues the whole input at the start, while gpg_run_pw reads
 * the output as it arrives and answers passphrase requests in between. Both hold a run_guard on
 * the shared state, so runs cannot nest, and both give up once a quiet_timer finds the child
 * silent for the whole time-out.
 */
#include "gnupg/gpg_run.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <wx/intl.h>

#include "common/report.h"
#include "common/secure_mem.h"
#include "gnupg/command_line.h"
#include "gnupg/gpg_version.h"
#include "gpg_child.h"
#include "login/mylogin_env.h"

namespace {

// "[GNUPG:] USERID_HINT <long key id> <user id>": the prompt shows the
// user id only, not gpg's protocol line.
wxString user_id_of_hint(const wxString& line) {
  wxString rest = line;
  const int at = rest.Find("USERID_HINT");
  if (at == wxNOT_FOUND) return wxString();
  rest = rest.Mid(std::size_t(at) + std::strlen("USERID_HINT"));
  // Without this trim AfterFirst would cut at the blank before the key id and keep the id: " 0123
  // Ann" must become "0123 Ann" before it can yield "Ann".
  rest.Trim(false);
  rest = rest.AfterFirst(' ');
  rest.Trim(false).Trim(true);
  return rest;
}

using steady = std::chrono::steady_clock;

// Upper limit of one wait while only standard error is open, so that the child's exit is noticed
// soon even if the stream stays open and silent.
constexpr int exit_check_ms = 100;

bool contains(const wxString& line, const wxString& text) {
  return line.Find(text) != wxNOT_FOUND;
}

// Refuses a second run while one is active: the passphrase prompt's modal
// loop handles events, and none of them may start another child meanwhile.
class run_guard {
public:
  explicit run_guard(gnupg_state& st) : st_(st), ok_(!st.gpg_running) {
    // ok_ records that this guard set the flag; a refused guard must not clear the flag of the run
    // that is still active.
    if (ok_) st_.gpg_running = true;
  }
  ~run_guard() {
    if (ok_) st_.gpg_running = false;
  }
  bool ok() const { return ok_; }

private:
  gnupg_state& st_;
  bool ok_;
};

// Time without output; restarted by output and after the prompt closes.
class quiet_timer {
public:
  explicit quiet_timer(int ms) : ms_(ms < 0 ? 0 : ms) { restart(); }
  void restart() { at_ = steady::now() + std::chrono::milliseconds(ms_); }
  int left() const {
    const auto d = std::chrono::duration_cast<std::chrono::milliseconds>(at_ - steady::now());
    // Fractions are cut off, so this can be 0 shortly before expired() turns true; the caller then
    // just polls once more.
    return d.count() < 0 ? 0 : int(d.count());
  }
  bool expired() const { return steady::now() >= at_; }

private:
  int ms_;
  steady::time_point at_;
};

// The UTF-8 bytes of a text, straight into secure memory (no unwiped copy).
secure_bytes utf8_secure(const wxString& text, bool line_end) {
  // Room for the worst case, four bytes per character and one line end, so the buffer never has to
  // grow while it is filled.
  secure_bytes b(text.length() * 4 + 1);
  std::size_t n = 0;
  for (const wxUniChar ch : text) {
    std::uint32_t c = ch.GetValue();
    // Surrogates and values above the Unicode range have no valid UTF-8 form and become the
    // replacement character.
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
    if (c < 0x80) {
      b[n++] = std::uint8_t(c);
    } else if (c < 0x800) {
      b[n++] = std::uint8_t(0xC0 | (c >> 6));
      b[n++] = std::uint8_t(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      // For example U+20AC gives E2 82 AC: the top 4 bits, then 6 and 6.
      b[n++] = std::uint8_t(0xE0 | (c >> 12));
      b[n++] = std::uint8_t(0x80 | ((c >> 6) & 0x3F));
      b[n++] = std::uint8_t(0x80 | (c & 0x3F));
    } else {
      b[n++] = std::uint8_t(0xF0 | (c >> 18));
      b[n++] = std::uint8_t(0x80 | ((c >> 12) & 0x3F));
      b[n++] = std::uint8_t(0x80 | ((c >> 6) & 0x3F));
      b[n++] = std::uint8_t(0x80 | (c & 0x3F));
    }
  }
  if (line_end) b[n++] = '\n';
  b.resize(n);
  return b;
}

void queue_text(gpg_child& child, const wxString& text, bool line_end) {
  secure_bytes b = utf8_secure(text, line_end);
  child.queue_input(b.data(), b.size());
}

void timed_out(gpg_child& child, run_result& r) {
  child.end(true);
  r.timed_out = true;
  // gpg_run_pw may have set found before the silence began; a timed-out run must not count as a
  // success. started stays true.
  r.found = false;
  throw_msg(wxGetTranslation("GnuPG did not answer in time.\nRun cancelled."),
            gpg_timeout_seconds);
}

// One wait for the child's output, at most `ms`; false once the child has
// been quiet for the whole time-out, after it was ended and reported.
bool pump_in_time(gpg_child& child, quiet_timer& quiet, int ms, wxArrayString& out,
                  wxArrayString& err, run_result& r) {
  if (child.pump(std::min(quiet.left(), ms), true, out, err)) {
    // A wait that brings nothing is no time-out by itself: with a short `ms` the function returns
    // true and the caller goes round again.
    quiet.restart();
  } else if (quiet.expired()) {
    timed_out(child, r);
    return false;
  }
  return true;
}

// A question gpg asks on its command channel that is not a passphrase.
bool is_open_request(const wxString& line) {
  return contains(line, "GET_BOOL") || contains(line, "GET_LINE");
}

bool is_passphrase_request(const wxString& line) {
  return contains(line, wxGetTranslation("GET_HIDDEN passphrase.enter")) ||
         contains(line, wxGetTranslation("passphrase to unlock"));
}

// The version line of the program a command runs, asked once per
// executable and kept in the state.
wxString version_of(gpg_env& env, const wxString& program) {
  wxString version;
  // Only these two names are cached, "not present" included; any other program name is asked on
  // each call.
  if (program == "gpg" && !env.state.gpg1_version.empty()) return env.state.gpg1_version;
  if (program == "gpg2" && !env.state.gpg2_version.empty()) return env.state.gpg2_version;
  gpg_present(env, program, version);
  if (program == "gpg") env.state.gpg1_version = version;
  if (program == "gpg2") env.state.gpg2_version = version;
  return version;
}

}  // namespace

namespace {

// The plain run, whatever form its standard input comes in.
template <class queue_fn>
run_result run_plain(gpg_env& env, const wxArrayString& argv, queue_fn queue, wxArrayString& out,
                     wxArrayString& err, const wxString& search) {
  run_result r;
  // A run that is refused or cannot start leaves `out` empty but `err` as the caller passed it,
  // since `err` is cleared only after the start.
  out.clear();
  run_guard guard(env.state);
  if (!guard.ok()) return r;
  gpg_child child;
  if (!child.start(argv)) return r;
  r.started = true;
  err.clear();
  queue(child);
  child.close_input_when_written();

  quiet_timer quiet(env.timeout_ms);
  while (child.out_open())
    if (!pump_in_time(child, quiet, env.timeout_ms, out, err, r)) return r;
  child.drain_err(err);
  child.end();
  // find_any_str never matches an empty text, so an empty search has its own case: any output on
  // either stream counts as found.
  r.found = find_any_str(search, out) || find_any_str(search, err) ||
            (search.empty() && !(out.empty() && err.empty()));
  // With this search text silence is the success: a run without any output is found, while one
  // that printed other text is not.
  if (search == wxGetTranslation("no error") && out.empty() && err.empty()) r.found = true;
  return r;
}

}  // namespace

run_result gpg_run(gpg_env& env, const wxArrayString& argv, const wxArrayString& input,
                   wxArrayString& out, wxArrayString& err, const wxString& search) {
  return run_plain(
      env, argv,
      [&input](gpg_child& child) {
        // Strings are written without a line end; the caller includes those the child needs.
        for (const wxString& line : input) queue_text(child, line, false);
      },
      out, err, search);
}

run_result gpg_run_secret(gpg_env& env, const wxArrayString& argv, const secure_bytes& input,
                          wxArrayString& out, wxArrayString& err, const wxString& search) {
  return run_plain(
      env, argv, [&input](gpg_child& child) { child.queue_input(input.data(), input.size()); },
      out, err, search);
}

secure_bytes gpg_secure_text(const wxString& text) { return utf8_secure(text, false); }

run_result gpg_run_pw(gpg_env& env, const wxArrayString& argv, wxArrayString& out,
                      wxArrayString& err, const wxString& search) {
  run_result r;
  out.clear();
  wxArrayString cmd = argv;
  // The version query is a run of its own, so it must come before the guard is taken. During
  // another run it would be refused, and version_of would then cache "not present" for an
  // installed program.
  if (!cmd.empty() && !env.state.gpg_running && wants_loopback(version_of(env, cmd[0]))) {
    // Both go in at index 1, so the value is inserted first: "gpg --status-fd 1" becomes "gpg
    // --pinentry-mode loopback --status-fd 1".
    cmd.Insert("loopback", 1);
    cmd.Insert("--pinentry-mode", 1);
  }
  run_guard guard(env.state);
  if (!guard.ok()) return r;
  gpg_child child;
  if (!child.start(cmd)) return r;
  r.started = true;
  err.clear();

  wxString hint;
  wxString passphrase;  // the prompt's last answer within this run
  // Wipes the passphrase on every way out, the time-out returns included; declared after the text,
  // it is destroyed before it.
  struct wipe_at_end {
    wxString& text;
    ~wipe_at_end() { wipe_text(text); }
  } wipe{passphrase};

  quiet_timer quiet(env.timeout_ms);
  // Index of the first line not yet looked at, kept across waits so that no request is answered
  // twice.
  std::size_t next = 0;
  while (child.out_open()) {
    if (!pump_in_time(child, quiet, env.timeout_ms, out, err, r)) return r;
    for (; next < out.size(); ++next) {
      const wxString line = out[next];
      // Comes before the test of found, because a question after the success line would otherwise
      // leave gpg waiting for an answer.
      if (is_open_request(line)) child.close_input();
      if (r.found) continue;
      if (contains(line, "USERID_HINT")) hint = user_id_of_hint(line);
      if (is_passphrase_request(line)) {
        // Without a prompt function an empty line is sent as the answer.
        if (env.prompt)
          env.prompt(wxGetTranslation("Enter password for GnuPG private key access! \n") + hint,
                     passphrase);
        queue_text(child, passphrase, true);
        // The time the user spent typing must not count as the child's silence.
        quiet.restart();
      }
      // Only standard output is searched here, unlike in run_plain.
      if (contains(line, search)) r.found = true;
    }
  }
  child.close_input();
  // Standard error to its end; a descendant that kept it open does not
  // hold the run once the child itself has exited.
  while (child.err_open()) {
    if (!pump_in_time(child, quiet, exit_check_ms, out, err, r)) return r;
    if (child.err_open() && child.exited()) child.drain_err(err);
  }
  child.end();
  return r;
}

run_result gpg_run_line(gpg_env& env, const wxString& line, const wxArrayString& input,
                        wxArrayString& out, wxArrayString& err, const wxString& search) {
  return gpg_run(env, split_command_line(line), input, out, err, search);
}

bool find_any_str(const wxString& text, const wxArrayString& lines) {
  // Find would report an empty text at position 0 of every line.
  if (text.empty()) return false;
  for (const wxString& line : lines)
    if (contains(line, text)) return true;
  return false;
}

bool find_any_str_nocase(const wxString& text, const wxArrayString& lines) {
  if (text.empty()) return false;
  const wxString wanted = text.Lower();
  for (const wxString& line : lines)
    if (contains(line.Lower(), wanted)) return true;
  return false;
}

void gpg_fail(gnupg_state& state) {
  // The message names the prefix, so it has to come before the prefix is replaced.
  throw_msg(wxGetTranslation("Invoking GnuPG failed\n disabling ") + state.gpg_prefix, 2);
  state.gpg_prefix = wxGetTranslation(gpg_prefix_failed);
  state.gpg_probed = false;
  state.gpg1_ok = false;
  state.gpg2_ok = false;
}

wxArrayString gpg_command(const gnupg_state& state, std::initializer_list<wxString> options) {
  wxArrayString argv;
  wxString program = state.gpg_prefix;
  // The prefix may carry a blank, as in "gpg2 ", which would become part of the program's name in
  // argv.
  program.Trim(true).Trim(false);
  argv.Add(program);
  for (const wxString& o : options) argv.Add(o);
  return argv;
}

bool wants_loopback(const wxString& version_line) {
  wxArrayString words = wxSplit(version_line, ' ', '\0');
  // Searches from the end for a word that starts with a digit: "gpg (GnuPG) 2.2.40" gives 2 and 2,
  // so true; 1.4.23 and 2.0.22 give false, as does "not present", which has no such word.
  for (std::size_t i = words.size(); i-- > 0;) {
    const wxString& w = words[i];
    if (w.empty() || !wxIsdigit(w[0])) continue;
    long major = 0, minor = 0;
    if (!w.BeforeFirst('.').ToLong(&major)) continue;
    w.AfterFirst('.').BeforeFirst('.').ToLong(&minor);
    return major > 2 || (major == 2 && minor >= 1);
  }
  return false;
}
