// What the shared dialogs (the self-closing message box, the yes/no question
// and the one-line input) decide, apart from any window, so that it can be
// driven and tested without a display. The window classes forward each event
// to one method here and end their modal loop with the code it returns.
//
// Every dialog ends exactly once: the first action that ends it returns its
// end code, every later action returns std::nullopt (nothing to do).
//
// Also the two rules every tool dialog shares:
// - busy_scope: a self-closing dialog's busy flag for the run of one action.
//   It sets the flag and restores the value it found on every way out, so an
//   operation nested inside another action leaves the flag set for the outer
//   one. A timer tick never ends the dialog while the flag is set.
// - single_file_drop(files, path): the rule of a file field that accepts
//   dropped files (its window half: common/gui/include/common/file_drop.h).
//   True with path := the one name when the drop holds exactly one name of
//   an existing regular file. Otherwise false with path unchanged: more than
//   one name gives throw_msg("Can only enter single filename here.\nDrop
//   rejected!", 3), one name that is not an existing file (a folder
//   included) throw_msg("File does not exist\nDrop rejected!", 5), an empty
//   drop nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <wx/arrstr.h>
#include <wx/string.h>

class busy_scope {
public:
  explicit busy_scope(std::uint8_t& flag) : flag_(flag), found_(flag) { flag_ = 1; }
  ~busy_scope() { flag_ = found_; }
  busy_scope(const busy_scope&) = delete;
  busy_scope& operator=(const busy_scope&) = delete;

private:
  std::uint8_t& flag_;
  std::uint8_t found_;
};

bool single_file_drop(const wxArrayString& files, wxString& path);

// The title of a dialog that ends itself a fixed time after it opened, so
// that its end comes as no surprise: `title` itself while more than
// closing_countdown_seconds are left, then "closing in N s" after it (N the
// seconds left, never below 0).
inline constexpr int closing_countdown_seconds = 30;
wxString closing_title(const wxString& title, long long seconds_left);

// The message box: "Ok" 1, time limit 0, close box wxID_CANCEL (5101).
class thrower_logic {
public:
  static constexpr int max_seconds = 31;
  static constexpr int ok_code = 1;
  static constexpr int timeout_code = 0;

  // seconds: 0 (or less) for no time limit; longer limits are cut to 31.
  explicit thrower_logic(int seconds);

  // The single expiry of the timer in milliseconds; 0: no timer.
  int timer_ms() const { return timer_ms_; }
  bool ended() const { return ended_; }

  std::optional<int> on_ok();
  std::optional<int> on_timer();
  std::optional<int> on_close();

private:
  std::optional<int> end(int code);
  int timer_ms_;
  bool ended_ = false;
};

// The yes/no question: "Ok" 1, "No" 0, close box 0. No time limit.
class ask_dialog_logic {
public:
  bool ended() const { return ended_; }
  std::optional<int> on_ok();
  std::optional<int> on_no();
  std::optional<int> on_close();

private:
  std::optional<int> end(int code);
  bool ended_ = false;
};

// The one-line input. It proposes the caller's string and writes the answer
// back into it: "OK"/Enter 1 with the typed text; "Cancel", the close box or
// the third timer expiry (90 seconds after construction) 0 with the string
// emptied. The timer first repeats every tick_ms; at each of the first two
// expiries it is restarted for a single further tick. Typing changes nothing.
class ask_input_logic {
public:
  static constexpr int tick_ms = 30000;
  static constexpr int ticks_to_give_up = 3;

  // `result` is the caller's string; it must outlive this object.
  explicit ask_input_logic(wxString* result) : result_(result) {}

  const wxString& proposed() const { return *result_; }
  int ticks() const { return ticks_; }
  bool ended() const { return ended_; }

  std::optional<int> on_ok(const wxString& typed);
  std::optional<int> on_cancel();

  enum class tick_action {
    ignore,        // already ended
    restart_once,  // restart the timer for one more tick_ms
    give_up,       // end with 0 and tell the user it timed out
  };
  tick_action on_tick();

private:
  wxString* result_;
  int ticks_ = 0;
  bool ended_ = false;
};
