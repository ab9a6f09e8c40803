// One run of a gpg child process, and what every GnuPG operation shares.
//
// A child is started from an argument vector (element 0 the program, looked
// up on PATH; never through a shell), in the program's working folder, with
// the program's environment except that gpg's messages are kept in English:
// LC_MESSAGES=C, LANGUAGE removed, a set LC_ALL moved to LC_CTYPE. Its
// standard input, output and error are pipes read without blocking; a run
// ends when the child's standard output has ended, or when the child has
// printed nothing for env.timeout_ms (time spent in the passphrase prompt
// not counted). A timed-out child is ended by its process id (terminate,
// then kill) and the run shows "GnuPG did not answer in time.\nRun
// cancelled."; every child is reaped, and its exit status judges nothing.
// Nothing of a run is logged.
//
// gpg_run(env, argv, input, out, err, search): writes the input lines (each
//   ending in "\n" as the caller stored it), closes standard input, and fills
//   `out` and `err` with the child's non-empty lines (output_lines.h). Found
//   when a line of either list contains `search`, or when `search` is
//   "no error" and both lists are empty.
// gpg_run_pw(env, argv, out, err, search): for commands with
//   "--status-fd 1"; standard input stays open as gpg's command channel.
//   Only standard output is searched. The user id of a "USERID_HINT" line
//   (the words after the key id) becomes the hint; a
//   line with "GET_HIDDEN passphrase.enter" or "passphrase to unlock" calls
//   env.prompt with "Enter password for GnuPG private key access! \n" + the
//   hint, and the passphrase then held (the prompt's last answer, empty at
//   first) is written with "\n" whatever the prompt did; a "GET_BOOL" or
//   "GET_LINE" request is answered by closing standard input, so gpg cancels
//   instead of waiting. Standard error is collected meanwhile, and to its
//   end after standard output has ended. For a gpg of version 2.1 or later
//   (first line of its "--version", asked once and kept in the state)
//   "--pinentry-mode loopback" goes right after the program name.
//   The passphrase lives in secure memory only while it is written, the
//   prompt's text is wiped when the run ends, and it is never put on a
//   command line, in a file or on standard output.
// gpg_run_secret(env, argv, input, out, err, search): gpg_run with standard
//   input given as bytes in secure memory (a block that holds a passphrase);
//   the caller keeps and wipes them. gpg_secure_text(text) gives the UTF-8
//   bytes of a text straight in secure memory, for building such a block.
// gpg_run_line(env, line, input, out, err, search): gpg_run on
//   split_command_line(line) (command_line.h); for the probes only.
//
// The lists are emptied first. A run that could not start (no program, no
// pipes, another run still active) stores nothing, shows nothing and is not
// found, also under "no error"; callers read `started` where they say so.
//
// find_any_str(text, lines): text non-empty and a substring of some line.
// find_any_str_nocase(text, lines): the same, ignoring case (gpg writes
//   "Bad passphrase" where the operations look for "bad passphrase").
// gpg_fail(state): shows "Invoking GnuPG failed\n disabling " + the prefix
//   (2 s), sets the prefix to "none" and clears the three probe flags.
// gpg_command(state, options): the argument vector of an operation - the
//   program named by the prefix, then each option and value as one element.
// wants_loopback(version_line): true for "gpg (GnuPG) 2.1" and later.
#pragma once

#include <functional>
#include <initializer_list>
#include <wx/arrstr.h>
#include <wx/string.h>

#include "common/secure_mem.h"
#include "gnupg/gnupg_state.h"

// Shows the prompt text and leaves the typed passphrase in `result` (left as
// it is when nothing was submitted). Modal; GUI thread.
using gpg_prompt = std::function<void(const wxString& prompt, wxString& result)>;

inline constexpr int gpg_default_timeout_ms = 300000;
inline constexpr int gpg_timeout_seconds = 5;  // how long the time-out notice stays

struct gpg_env {
  gnupg_state& state;
  gpg_prompt prompt;
  int timeout_ms = gpg_default_timeout_ms;
};

struct run_result {
  bool found = false;
  bool started = false;
  bool timed_out = false;
};

run_result gpg_run(gpg_env& env, const wxArrayString& argv, const wxArrayString& input,
                   wxArrayString& out, wxArrayString& err, const wxString& search);
run_result gpg_run_pw(gpg_env& env, const wxArrayString& argv, wxArrayString& out,
                      wxArrayString& err, const wxString& search);
run_result gpg_run_secret(gpg_env& env, const wxArrayString& argv, const secure_bytes& input,
                          wxArrayString& out, wxArrayString& err, const wxString& search);
secure_bytes gpg_secure_text(const wxString& text);
run_result gpg_run_line(gpg_env& env, const wxString& line, const wxArrayString& input,
                        wxArrayString& out, wxArrayString& err, const wxString& search);

bool find_any_str(const wxString& text, const wxArrayString& lines);
bool find_any_str_nocase(const wxString& text, const wxArrayString& lines);
void gpg_fail(gnupg_state& state);
wxArrayString gpg_command(const gnupg_state& state, std::initializer_list<wxString> options);
bool wants_loopback(const wxString& version_line);
