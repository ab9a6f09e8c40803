/*
 * Decides what dialogs return, apart from any window code. The handlers that end a dialog set
 * ended_ and yield a result code once, so a later event, such as a timer firing after OK, gets
 * nullopt and cannot end it again. Free functions build the countdown title and screen dropped
 * files.
 */
#include "common/dialog_logic.h"

#include <wx/defs.h>
#include <wx/intl.h>

#include "common/report.h"
#include "common/store_io.h"

// The cap is applied before the multiplication, so a huge seconds value is never multiplied; zero
// or less gives 0 ms.
thrower_logic::thrower_logic(int seconds)
    : timer_ms_(seconds <= 0 ? 0 : (seconds < max_seconds ? seconds : max_seconds) * 1000) {}

std::optional<int> thrower_logic::end(int code) {
  if (ended_) return std::nullopt;
  ended_ = true;
  return code;
}
std::optional<int> thrower_logic::on_ok() { return end(ok_code); }
std::optional<int> thrower_logic::on_timer() { return end(timeout_code); }
std::optional<int> thrower_logic::on_close() { return end(wxID_CANCEL); }

std::optional<int> ask_dialog_logic::end(int code) {
  if (ended_) return std::nullopt;
  ended_ = true;
  return code;
}
std::optional<int> ask_dialog_logic::on_ok() { return end(1); }
std::optional<int> ask_dialog_logic::on_no() { return end(0); }
std::optional<int> ask_dialog_logic::on_close() { return end(0); }

std::optional<int> ask_input_logic::on_ok(const wxString& typed) {
  if (ended_) return std::nullopt;
  ended_ = true;
  *result_ = typed;
  return 1;
}

std::optional<int> ask_input_logic::on_cancel() {
  if (ended_) return std::nullopt;
  ended_ = true;
  result_->clear();
  return 0;
}

ask_input_logic::tick_action ask_input_logic::on_tick() {
  if (ended_) return tick_action::ignore;
  // Counting from 0 with a limit of 3, two ticks ask for a restart and the third gives up with an
  // empty result.
  if (ticks_ < ticks_to_give_up - 1) {
    ++ticks_;
    return tick_action::restart_once;
  }
  ended_ = true;
  result_->clear();
  return tick_action::give_up;
}

wxString closing_title(const wxString& title, long long seconds_left) {
  if (seconds_left > closing_countdown_seconds) return title;
  const wxString count =
      wxString::Format(wxGetTranslation("closing in %lld s"), seconds_left < 0 ? 0LL : seconds_left);
  return title.empty() ? count : title + wxString(L" \u2026 ") + count;
}

// path is written only on success; a refused drop leaves it as it was.
bool single_file_drop(const wxArrayString& files, wxString& path) {
  if (files.empty()) return false;
  if (files.size() > 1) {
    throw_msg(_("Can only enter single filename here.\nDrop rejected!"), 3);
    return false;
  }
  if (!store_io::exists(files[0])) {
    throw_msg(_("File does not exist\nDrop rejected!"), 5);
    return false;
  }
  path = files[0];
  return true;
}
