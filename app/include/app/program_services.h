// The layers the program runs on, as far as they are built, for the
// start-up and the pool:
//   engine_pool_hash()        the pool's priming hash: the engine's file hash
//                             get_lonu_hash
//   program_domain_services   the stretching domain from the curve layer's
//                             built-ins, the maintainer key from the
//                             context's setting, and the domain list's
//                             start-up load (its MAC, the maintainer's
//                             signature, the dom_mac answer) into the
//                             context's dom_portfolio.
#pragma once

#include "app/context.h"
#include "app/startup.h"

pool_file_hash engine_pool_hash();

class program_domain_services : public domain_services {
public:
  explicit program_domain_services(program_context& ctx) : ctx_(ctx) {}
  void set_stretch_domain() override;
  void add_maintainer_key() override;
  domlist_load_result load_list(const dom_mac_asker& ask_dom_mac) override;

protected:
  program_context& ctx_;
};
