// The login state the application constructs and hands to the layers that
// use it is the login layer's record (login/login_state.h).
#pragma once

#include "login/login_state.h"

// The text whose UTF-8 bytes stand in the login key until the login.
inline constexpr const char* login_key_placeholder_text = login_placeholder_text;
