/*
 * Holds the objects of the login layer together behind program_login and lets them work on one
 * login state and one key store. Start-up calls pass through dialog_login_service to the dialogs,
 * idle checks go to the guard, and the passphrase tool opens its dialog on the same login_env.
 */
#include "app/login_wiring.h"

#include "ecc/key_records.h"
#include "login/chang_pasphr.h"
#include "login/check_armed.h"
#include "login/hatching.h"
#include "login/mylogin.h"
#include "login/mylogin_file_store.h"
#include "login/recode.h"

namespace {

class dialog_login_service : public login_service {
public:
  explicit dialog_login_service(login_env& env) : env_(env) {}
  int run_login() override { return show_mylogin(parent_, env_); }
  int run_first_run() override { return show_hatching(parent_, env_); }
  void repair_store() override { env_.store.repair(); }
  // Read at each call, so it may be set after construction. Until set_main_window runs it is null
  // and the dialogs open without a parent.
  wxWindow* parent_ = nullptr;

private:
  login_env& env_;
};

void wipe_program_keys(program_context& ctx) {
  // The context's own private record is wiped with the login state: its d
  // is cleared and it becomes the wiped placeholder.
  wipe_keys(ctx.login, ctx.cur_privkey, ctx.cur_domain);
}

}  // namespace

// The order of the members matters: store uses list, env refers to store, and service and guard
// use env or store. The guard's callbacks capture this, so the block lives on the heap behind a
// pointer and does not move.
struct program_login::parts {
  parts(program_context& c, domain_services& domains, std::function<int()> ask_dom_mac)
      : ctx(c),
        list(c.dom_portfolio, c.cur_domain, c.stretch_dom, c.maint_pubkey, std::move(ask_dom_mac),
             c.the_pool),
        store(c.secrets_dir, c.login, c.the_pool, list),
        env{c.login, c.secrets_dir, c.stretch_dom, c.the_pool, store, wall_clock_seconds},
        service(env),
        guard(
            c.login, store, wall_clock_seconds, [this] { wipe_program_keys(ctx); },
            [this] { return show_mylogin(nullptr, env); }) {}

  program_context& ctx;
  // The recoding's questions about the domain list, on the context's list.
  program_domain_list list;
  file_login_store store;
  login_env env;
  dialog_login_service service;
  inactivity_guard guard;
};

program_login::program_login(program_context& ctx, domain_services& domains,
                             std::function<int()> ask_dom_mac)
    : p_(std::make_unique<parts>(ctx, domains, std::move(ask_dom_mac))) {}

// Defined here because parts is an incomplete type in the header and unique_ptr needs the full
// type to delete it.
program_login::~program_login() = default;

void program_login::set_main_window(wxWindow* frame) { p_->service.parent_ = frame; }

login_service& program_login::service() { return p_->service; }

// Turns the guard's code into a yes or no: only 1 lets the caller go on.
bool program_login::check_armed() { return p_->guard.check_armed() == 1; }

menu_tool program_login::change_passphrase_tool(wxWindow* parent) {
  return [this, parent] {
    changPasphr dialog(parent, p_->env, [this] { return check_armed(); });
    return dialog.ShowModal();
  };
}
