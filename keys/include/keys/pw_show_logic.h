// What the private-key display decides, apart from its window. It edits one
// string the caller owns (the text of the key pair editor's d field) and
// writes to it only in the update action.
//
// The countdown: a single 30-second limit, counted from the construction
// and from every change of the field's text (the window restarts its
// one-shot timer at each change and hands in the time of each event, in
// milliseconds of any steady clock).
//
// on_change(now)            the countdown starts again from now.
// on_exit_update(text, now) the field's lines joined without separator
//                           replace the caller's string; "Changes\naccepted!"
//                           (3 s); 1. A countdown that ends while that
//                           message is open ends nothing: the update has
//                           already ended the display.
// on_cancel()               0 at once, no message, the string unchanged.
// on_close()                the close box: the toolkit's cancel code.
// on_timer(now)             when 30 seconds have passed since the last
//                           change: "Timeout\nnothing changed!" (3 s), 0; an
//                           earlier tick (a change restarted the countdown
//                           meanwhile) ends nothing.
// Each ends the display once; later calls give std::nullopt.
#pragma once

#include <cstdint>
#include <optional>

#include <wx/string.h>

class pw_show_logic {
public:
  static constexpr int countdown_ms = 30000;
  static constexpr int updated_code = 1;
  static constexpr int unchanged_code = 0;

  pw_show_logic(wxString& caller, std::int64_t now_ms) : caller_(caller), deadline_(now_ms + countdown_ms) {}

  const wxString& text() const { return caller_; }
  bool ended() const { return ended_; }
  std::int64_t deadline() const { return deadline_; }

  // The ms until the countdown ends (what the window's one-shot timer gets).
  int on_change(std::int64_t now_ms);
  std::optional<int> on_exit_update(const wxString& field_text);
  std::optional<int> on_cancel();
  std::optional<int> on_close();
  std::optional<int> on_timer(std::int64_t now_ms);

  // The lines of a multi-line text joined without separator.
  static wxString joined_lines(const wxString& text);

private:
  std::optional<int> end(int code);
  wxString& caller_;
  std::int64_t deadline_;
  bool ended_ = false;
};

namespace pw_show_text {
inline constexpr const char* accepted = "Changes\naccepted!";
inline constexpr int accepted_seconds = 3;
inline constexpr const char* timeout = "Timeout\nnothing changed!";
inline constexpr int timeout_seconds = 3;
}  // namespace pw_show_text
