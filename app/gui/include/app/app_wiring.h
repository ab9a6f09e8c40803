// The real layers behind the main window, as far as they are built, in one
// place. What is wired: the file system and the environment, the random
// pool (primed through the engine's file hash, with the toolkit's file
// selector and input), the domain list's start-up load (with the dom_mac
// question), the login, first-run and passphrase-change dialogs and the
// inactivity guard (login layer, login_wiring.h), the Settings dialog, the
// pool's remix dialog, the default-domain view and its safety check, About,
// the domain list dialog (on the context's list, with dom_mac) and the prime
// generator, GnuPG's version choice, and the public-key entry dialog and
// list editor. Not yet: the other key tools, signing, cipher and hash tools
// and the GnuPG operations.
#pragma once

#include "app/login_wiring.h"
#include "app/paxhold_frame.h"
#include "app/program_services.h"
#include "primitives/pool_prompts_gui.h"

// The menu tools that exist, for the program and for tests that want the
// real dialogs of this folder.
menu_tools program_tools(paxholdFrame& frame, std::function<bool()> check_armed);

class app_wiring {
public:
  explicit app_wiring(program_context& ctx);
  frame_services& services() { return services_; }

private:
  real_file_system fs_;
  real_environment env_;
  gui_pool_prompts prompts_;
  rand_pool_service pool_;
  program_domain_services domains_;
  program_login login_;
  frame_services services_;
};
