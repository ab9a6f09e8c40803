#include "app/login_wiring.h"

#include "ecc/key_records.h"
#include "login/chang_pasphr.h"
#include "login/check_armed.h"
#include "login/hatching.h"
#include "login/mylogin.h"
#include "login/mylogin_file_store.h"
#include "login/recode.h"

namespace {

// The recoding's questions about the domain list, answered on the
// application's records.
class app_domain_list : public recode_domain_list {
public:
  app_domain_list(program_context& ctx, domain_services& domains, std::function<int()> ask)
      : ctx_(ctx), domains_(domains), ask_(std::move(ask)) {}
  bool signature_ok(const wxString& list_path) override {
    return domains_.check_list_signature(list_path);
  }
  int ask_accept() override { return ask_ ? ask_() : -1; }
  void use_minimal_list() override {
    ctx_.dom_portfolio.items.clear();
    domains_.add_domain(ctx_.cur_domain);
    domains_.add_domain(ctx_.stretch_dom);
  }

private:
  program_context& ctx_;
  domain_services& domains_;
  std::function<int()> ask_;
};

class dialog_login_service : public login_service {
public:
  explicit dialog_login_service(login_env& env) : env_(env) {}
  int run_login() override { return show_mylogin(parent_, env_); }
  int run_first_run() override { return show_hatching(parent_, env_); }
  wxWindow* parent_ = nullptr;

private:
  login_env& env_;
};

void wipe_program_keys(program_context& ctx) {
  // The login layer's wipe for the login state; the context's own private
  // record is the application's, wiped to its placeholder alike.
  ell_privkey scratch;
  wipe_keys(ctx.login, scratch, ctx.cur_domain);
  privky_free(scratch);
  ctx.cur_privkey.d.setzero();
  stand_in::make_wiped_placeholder(ctx.cur_privkey, ctx.cur_domain);
}

}  // namespace

struct program_login::parts {
  parts(program_context& c, domain_services& domains, std::function<int()> ask_dom_mac)
      : ctx(c),
        list(c, domains, std::move(ask_dom_mac)),
        store(c.secrets_dir, c.login, c.the_pool, list),
        env{c.login, c.secrets_dir, c.stretch_dom, c.the_pool, store, wall_clock_seconds},
        service(env),
        guard(
            c.login, store, wall_clock_seconds, [this] { wipe_program_keys(ctx); },
            [this] { return show_mylogin(nullptr, env); }) {}

  program_context& ctx;
  app_domain_list list;
  file_login_store store;
  login_env env;
  dialog_login_service service;
  inactivity_guard guard;
};

program_login::program_login(program_context& ctx, domain_services& domains,
                             std::function<int()> ask_dom_mac)
    : p_(std::make_unique<parts>(ctx, domains, std::move(ask_dom_mac))) {}

program_login::~program_login() = default;

void program_login::set_main_window(wxWindow* frame) { p_->service.parent_ = frame; }

login_service& program_login::service() { return p_->service; }

bool program_login::check_armed() { return p_->guard.check_armed() == 1; }

menu_tool program_login::change_passphrase_tool(wxWindow* parent) {
  return [this, parent] {
    changPasphr dialog(parent, p_->env, [this] { return check_armed(); });
    return dialog.ShowModal();
  };
}
