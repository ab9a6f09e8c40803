// The login state: the placeholder key and the wiping of the keys in memory.
#include "login/login_state.h"

void set_placeholder_login_key(login_state& state) {
  longnumber scratch(login_number_capacity, true);
  scratch.set_utf8(login_placeholder_text);
  state.login_key.copy(scratch, false);
}

int wipe_keys(login_state& state, ell_privkey& cur_privkey, const ell_domain& cur_domain) {
  if (state.logged_in && state.before_wipe) state.before_wipe();
  ell_privkey placeholder;
  privky_init_dummy(placeholder, cur_domain);
  state.login_key.setzero();
  state.login_key.from_hex(privky_filler_hex);
  cur_privkey.d.setzero();
  privky_copy(cur_privkey, placeholder);
  state.logged_in = 0;
  privky_free(placeholder);
  return 1;
}
