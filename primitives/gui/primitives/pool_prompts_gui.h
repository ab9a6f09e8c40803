// The pool's questions as the graphical program asks them: the private file
// chooser (primitives/private_chooser.h) and the one-line input AskInput,
// both without parent. Off the
// main thread nothing is shown: no file is chosen and the input is cancelled.
#pragma once

#include "primitives/rand_pool.h"

class gui_pool_prompts : public pool_prompts {
public:
  wxString select_file(const wxString& message) override;
  int ask_input(const wxString& prompt, wxString& answer) override;
};
