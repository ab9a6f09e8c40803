// The login state of one run: the login key with the salt and stretch
// factor it comes from, and the flags and time stamp that tell whether the
// login is still armed. The application's context owns one `login_state`;
// nothing here is global. GUI thread only; no lock.
//
// The login key passes through three kinds of value in a run:
//   1 the placeholder: the UTF-8 bytes of login_placeholder_text, set by
//     set_placeholder_login_key at start-up (the pool file is read under it,
//     and the first-run set-up moves a key store locked under it);
//   2 the derived key: kyprep's login_key_len-byte output, after the login
//     or first-run set-up (and again after a passphrase change);
//   3 the filler value (privky_filler_hex) after wipe_keys.
// The key lives in locked memory from construction on and is wiped when its
// buffer is freed or replaced.
//
// wipe_keys(state, cur_privkey, cur_domain) -> 1 (always): login_key :=
// zero, then the filler value; cur_privkey's d := zero, then cur_privkey :=
// the private placeholder on cur_domain (privky_copy, so its d is locked);
// logged_in := 0. last_activity, login_salt, stretch_factor and
// relogin_failed stay as they are. Before anything is overwritten, while
// logged_in is still set, it calls before_wipe (when one is set): the
// derived key is still in login_key there, and what is kept under it (the
// pool file) can be written one last time.
#pragma once

#include <cstdint>
#include <functional>

#include "bignum/longnumber.h"
#include "ecc/ellpoint.h"
#include "ecc/key_records.h"

// The text whose bytes form the login key before the login. It is an
// ordinary passphrase to kyprep (no bypass); here it only names the
// placeholder value.
constexpr const char* login_placeholder_text = "morrows";

constexpr std::int32_t login_key_len_default = 64;
constexpr std::int64_t idle_timeout_default = 900;  // seconds
constexpr std::int32_t stretch_factor_min = 1;
constexpr std::int32_t stretch_factor_max = 400;
constexpr std::uint32_t login_number_capacity = 8;

struct login_state {
  longnumber login_key{login_number_capacity, true};  // zero at program start
  longnumber login_salt{login_number_capacity};       // zero at program start
  std::int32_t stretch_factor = 1;
  const std::int32_t login_key_len = login_key_len_default;
  const std::int64_t idle_timeout = idle_timeout_default;
  std::uint8_t logged_in = 0;
  std::int64_t last_activity = 0;  // seconds since the epoch
  std::uint8_t relogin_failed = 0;
  const std::uint8_t keystore_locked = 1;
  // Run by wipe_keys while the login is still live (see above).
  std::function<void()> before_wipe;

  login_state() = default;
  login_state(const login_state&) = delete;
  login_state& operator=(const login_state&) = delete;
};

// login_key := the bytes of login_placeholder_text (start-up step 3).
void set_placeholder_login_key(login_state& state);

int wipe_keys(login_state& state, ell_privkey& cur_privkey, const ell_domain& cur_domain);
