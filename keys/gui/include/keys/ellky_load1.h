// The private-key chooser: lists the own stored keys ("id  holder") and
// loads the chosen one into cur_privkey. Show it modally: 1 when a key was
// loaded, 0 otherwise (Exit/Cancel, the 30-second time-out, a refused
// guard; when the guard refuses at construction ShowModal returns 0 at
// once). ellky_load1_logic.h holds what it decides. Main thread only.
#pragma once

#include <functional>

#include "keys/key_chooser_ids.h"
#include "keys/ellky_load1_layout.h"
#include "keys/ellky_load1_logic.h"
#include "keys/timed_list_dialog.h"

class ellky_load1 : public timed_list_dialog, public key_chooser_ids {
public:
  ellky_load1(wxWindow* parent, keys_env& env, std::function<bool()> check_armed,
              wxWindowID id = -1);
  ellky_load1_logic& logic() { return logic_; }

private:
  ellky_load1_layout layout_;
  ellky_load1_logic logic_;
};
