// The login state the application constructs and hands to the layers that
// use it, until the login layer brings its own record: the login key and
// salt, the stretch factor, the key length, the inactivity limit and the
// flags of the inactivity guard. Plain data; the login layer's operations
// (login, first run, guard, wipe) fill and change it.
#pragma once

#include <cstdint>

#include "bignum/longnumber.h"

struct login_state {
  static constexpr std::int32_t key_len_bytes = 64;
  static constexpr std::int64_t idle_timeout_seconds = 900;

  longnumber login_key;   // zero until the start-up sets the placeholder
  longnumber login_salt;  // zero until the login reads it
  std::int32_t stretch_factor = 1;
  std::int32_t login_key_len = key_len_bytes;
  std::int64_t idle_timeout = idle_timeout_seconds;
  std::uint8_t keystore_locked = 1;
  std::uint8_t logged_in = 0;
  std::uint8_t relogin_failed = 0;
  std::int64_t last_activity = 0;
};

// The text whose UTF-8 bytes stand in the login key until the login.
inline constexpr const char* login_key_placeholder_text = "morrows";
