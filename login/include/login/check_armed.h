// The inactivity guard: whether a guarded action may run under the present
// login, and the renewed login when it may not.
//
// ensure_login(): 0 without showing anything when the passphrase check file
// is missing; otherwise runs the login dialog (no parent) and, when it ends
// with 1, sets logged_in and last_activity and returns 1; any other result
// returns 0 and changes no flag.
//
// check_armed(): the time since last_activity is taken as an unsigned 64-bit
// difference of wall-clock seconds, so a clock set back counts as expired.
//   more than idle_timeout (900 s pass, 901 expire): the keys are wiped,
//     "unarmed because of long inactivity" is shown for 5 s and the login is
//     asked for again; success clears relogin_failed, failure sets it and
//     returns 0;
//   otherwise, when logged_in is clear (a dialog wiped the keys): the
//     "don't do that again" message waits for Ok, then the login; failure
//     sets relogin_failed and returns 0, success leaves it as it was;
//   then last_activity := now and the result is 1.
// On 0 the login is ended (logged_in clear) and the caller does nothing of
// its action. GUI thread only: it shows modal dialogs.
#pragma once

#include <functional>

#include "login/mylogin_env.h"

namespace check_armed_text {
inline constexpr const char* expired = "unarmed because of long inactivity";
inline constexpr const char* ended =
    "unarmed because of long inactivity\ndon't do that again! \nAlway close Quillmark properly ;-)";
}  // namespace check_armed_text

class inactivity_guard {
public:
  static constexpr int expired_seconds = 5;

  // Shows the login dialog modally without a parent and returns its result.
  using login_dialog = std::function<int()>;
  // Overwrites the keys held in memory and ends the login (wipe_keys).
  using key_wiper = std::function<void()>;

  inactivity_guard(login_state& login, login_store& store, login_clock clock, key_wiper wipe,
                   login_dialog run_login);

  int ensure_login();
  int check_armed();

private:
  login_state& login_;
  login_store& store_;
  login_clock clock_;
  key_wiper wipe_;
  login_dialog run_login_;
};
