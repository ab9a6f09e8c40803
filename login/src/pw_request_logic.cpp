// The passphrase prompt's decisions.
#include "login/pw_request_logic.h"

// The first of submit, timed read or close wins: each sets ended_, and later calls change nothing.
action_result pw_request_logic::on_submit(const wxString& typed) {
  if (ended_) return action_result::stay();
  ended_ = true;
  *result_ = typed;
  action_result r = action_result::ended(1);
  r.fill = pw_request_text::submit_filler;
  return r;
}

action_result pw_request_logic::on_tick(const std::function<wxString()>& read) {
  if (ended_) return action_result::stay();
  // With quiet_ticks at 3, three ticks only count and the fourth reads the field. An empty read
  // function gives an empty passphrase.
  if (ticks_ < quiet_ticks) {
    ++ticks_;
    return action_result::stay();
  }
  ended_ = true;
  *result_ = read ? read() : wxString();
  action_result r = action_result::ended(0);
  r.fill = pw_request_text::auto_filler;
  return r;
}

action_result pw_request_logic::on_close() {
  if (ended_) return action_result::stay();
  ended_ = true;
  return action_result::ended(close_code);
}
