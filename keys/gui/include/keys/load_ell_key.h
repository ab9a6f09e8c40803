// The public-key chooser: lists the stored public keys ("id  holder") and
// loads the chosen one into the opener's record. Build it with the opener
// as parent and one of its ell_pubkey records as target, show it modally,
// then look at the record; the result is always wxID_CANCEL. When the guard
// refuses at construction ShowModal returns at once. The timer closes it at
// its first tick (31 s). load_ell_key_logic.h holds what it decides. Main
// thread only.
#pragma once

#include <functional>

#include "keys/key_chooser_ids.h"
#include "keys/load_ell_key_layout.h"
#include "keys/load_ell_key_logic.h"
#include "keys/timed_list_dialog.h"

class LoadEllKey : public timed_list_dialog, public key_chooser_ids {
public:
  LoadEllKey(wxWindow* parent, keys_env& env, ell_pubkey* target,
             std::function<bool()> check_armed, wxWindowID id = -1,
             const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize);
  load_ell_key_logic& logic() { return logic_; }

private:
  load_ell_key_layout layout_;
  load_ell_key_logic logic_;
};
