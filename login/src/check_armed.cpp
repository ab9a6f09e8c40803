// The inactivity guard.
#include "login/check_armed.h"

#include <cstdint>

#include <wx/intl.h>

#include "common/report.h"

// Decides whether the login still counts as active, and runs the login dialog when it does not.
// check_armed() is the gate: each success restarts the idle period, and a failed login sets
// relogin_failed and returns 0.
inactivity_guard::inactivity_guard(login_state& login, login_store& store, login_clock clock,
                                   key_wiper wipe, login_dialog run_login)
    : login_(login),
      store_(store),
      clock_(std::move(clock)),
      wipe_(std::move(wipe)),
      run_login_(std::move(run_login)) {}

int inactivity_guard::ensure_login() {
  if (!store_.check_file_exists()) return 0;
  if (!run_login_ || run_login_() != 1) return 0;
  login_.logged_in = 1;
  login_.last_activity = clock_();
  return 1;
}

int inactivity_guard::check_armed() {
  // Unsigned subtraction makes a clock set back count as expired: last activity 1000 and clock 990
  // give 2^64 - 10. An idle time exactly equal to the timeout still passes.
  const std::uint64_t since =
      std::uint64_t(clock_()) - std::uint64_t(login_.last_activity);
  if (since > std::uint64_t(login_.idle_timeout)) {
    if (wipe_) wipe_();
    throw_msg(wxGetTranslation(check_armed_text::expired), expired_seconds);
    if (ensure_login() != 1) {
      login_.relogin_failed = 1;
      return 0;
    }
    login_.relogin_failed = 0;
  } else if (!login_.logged_in) {
    news_message(wxGetTranslation(check_armed_text::ended));
    if (ensure_login() != 1) {
      login_.relogin_failed = 1;
      return 0;
    }
  }
  login_.last_activity = clock_();
  return 1;
}
