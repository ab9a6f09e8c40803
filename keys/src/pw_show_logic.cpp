/*
 * Runs the end of a display that counts down. The shared ended_ flag lets the first handler to
 * finish return a result code, and every later handler gets nullopt. Each change pushes the
 * deadline forward, and a timer tick ends the display only once that deadline is reached.
 */
#include "keys/pw_show_logic.h"

#include <wx/defs.h>
#include <wx/intl.h>

#include "common/report.h"

namespace pt = pw_show_text;

wxString pw_show_logic::joined_lines(const wxString& text) {
  wxString out;
  out.reserve(text.length());
  for (wxString::const_iterator it = text.begin(); it != text.end(); ++it)
    if (*it != '\n' && *it != '\r') out += *it;
  return out;
}

std::optional<int> pw_show_logic::end(int code) {
  if (ended_) return std::nullopt;
  ended_ = true;
  return code;
}

int pw_show_logic::on_change(std::int64_t now_ms) {
  deadline_ = now_ms + countdown_ms;
  return countdown_ms;
}

std::optional<int> pw_show_logic::on_exit_update(const wxString& field_text) {
  if (ended_) return std::nullopt;
  // Ended before the message is shown: a countdown that runs out while the
  // message is open finds the display ended and leaves the result 1.
  ended_ = true;
  caller_ = joined_lines(field_text);
  throw_msg(wxGetTranslation(pt::accepted), pt::accepted_seconds);
  return updated_code;
}

std::optional<int> pw_show_logic::on_cancel() { return end(unchanged_code); }

std::optional<int> pw_show_logic::on_close() { return end(wxID_CANCEL); }

std::optional<int> pw_show_logic::on_timer(std::int64_t now_ms) {
  // The deadline itself counts as expired: with deadline_ at 5000, a tick at 4999 is ignored and
  // one at 5000 ends the display.
  if (ended_ || now_ms < deadline_) return std::nullopt;
  ended_ = true;
  throw_msg(wxGetTranslation(pt::timeout), pt::timeout_seconds);
  return unchanged_code;
}
