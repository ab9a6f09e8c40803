// The login layer in the program: the login and first-run dialogs as the
// start-up's login service (with the main window as parent), the inactivity
// guard (its login dialog without parent), and the passphrase change as the
// tool of its menu entry. All of it works on the context's login state, data
// folder, stretching domain and pool, with the real store files.
//
// The guard's wipe overwrites the login key with the filler and ends the
// login (wipe_keys) and makes cur_privkey the wiped placeholder.
//
// While the key store is recoded, the domain list is judged by the
// application's domain services (the maintainer signature) and by
// `ask_dom_mac` (the dom_mac question without parent: 2 accepts the list);
// a rejected list leaves dom_portfolio holding cur_domain and stretch_dom.
//
// set_main_window(frame) before the start-up runs (the frame's make_tools
// is the moment). Main thread only.
#pragma once

#include <functional>
#include <memory>

#include <wx/window.h>

#include "app/context.h"
#include "app/menu.h"
#include "app/startup.h"

class program_login {
public:
  program_login(program_context& ctx, domain_services& domains,
                std::function<int()> ask_dom_mac);
  ~program_login();
  program_login(const program_login&) = delete;
  program_login& operator=(const program_login&) = delete;

  void set_main_window(wxWindow* frame);
  login_service& service();
  bool check_armed();
  // The "Change Passphrase" entry's tool: the dialog with `parent`, its
  // result.
  menu_tool change_passphrase_tool(wxWindow* parent);

private:
  struct parts;
  std::unique_ptr<parts> p_;
};
