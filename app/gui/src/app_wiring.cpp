#include "app/app_wiring.h"

#include <wx/intl.h>
#include <wx/msgdlg.h>

#include "app/info_actions.h"
#include "app/settings_dialog.h"
#include "common/report.h"
#include "ecc/dom_mac.h"
#include "ecc/domain_list.h"
#include "ecc/domain_selector.h"
#include "ecc/get_prime.h"
#include "primitives/seedial.h"

namespace {
// The context still keeps its domains in the stand-in list, the domain list
// dialog works on the curve layer's dom_list: while the dialog is open the
// records move over to a dom_list (nothing is copied) and move back after.
class portfolio_lease {
public:
  explicit portfolio_lease(stand_in::domain_list& owner) : owner_(owner) {
    list_.items = std::move(owner_.items);
    list_.count = std::uint32_t(list_.items.size());
  }
  ~portfolio_lease() { owner_.items = std::move(list_.items); }
  portfolio_lease(const portfolio_lease&) = delete;
  portfolio_lease& operator=(const portfolio_lease&) = delete;
  dom_list& list() { return list_; }

private:
  stand_in::domain_list& owner_;
  dom_list list_;
};

int run_domain_selector(wxWindow* parent, program_context& ctx) {
  portfolio_lease lease(ctx.dom_portfolio);
  DomainSelector dialog(parent,
                        domain_selector_env{lease.list(), ctx.cur_domain, ctx.stretch_dom,
                                            ctx.login.login_key, ctx.secrets_dir,
                                            ctx.key_tray_dir, ctx.the_pool},
                        show_dom_mac);
  return dialog.ShowModal();
}
}  // namespace

menu_tools program_tools(paxholdFrame& frame, std::function<bool()> check_armed) {
  program_context& ctx = frame.context();
  wxWindow* parent = &frame;
  menu_tools tools;
  tools[std::size_t(menu_entry::settings)] = [parent, &ctx, check_armed] {
    Settings dialog(parent, wxID_ANY, ctx, check_armed);
    dialog.ShowModal();
    return 0;
  };
  tools[std::size_t(menu_entry::seed_rng)] = [parent, &ctx] {
    Seedial dialog(parent, ctx.the_pool, wxID_ANY);
    dialog.ShowModal();
    return 0;
  };
  tools[std::size_t(menu_entry::domain_dialog)] = [parent, &ctx] {
    return run_domain_selector(parent, ctx);
  };
  tools[std::size_t(menu_entry::make_prime)] = [parent, &ctx] {
    get_prime dialog(parent, ctx.the_pool, -1);
    dialog.ShowModal();
    return 0;
  };
  tools[std::size_t(menu_entry::view_domain)] = [&ctx] {
    wxMessageBox(domain_view_text(ctx.cur_domain), wxGetTranslation(view_domain_caption),
                 wxOK | wxCENTRE, nullptr);
    return 0;
  };
  tools[std::size_t(menu_entry::about)] = [] {
    wxMessageBox(about_text(), wxGetTranslation(about_caption), wxOK | wxCENTRE, nullptr);
    return 0;
  };
  return tools;
}

app_wiring::app_wiring(program_context& ctx)
    : pool_(ctx.the_pool),
      domains_(ctx),
      login_(ctx, domains_, [] { return show_dom_mac(nullptr); }),
      services_{ctx,
                fs_,
                env_,
                pool_,
                login_.service(),
                domains_,
                [this] { return login_.check_armed(); },
                nullptr,
                [this](paxholdFrame& frame) {
                  // The tools are made before the start-up runs: its login
                  // dialogs take the window as parent from here on.
                  login_.set_main_window(&frame);
                  menu_tools tools = program_tools(frame, [this] { return login_.check_armed(); });
                  tools[std::size_t(menu_entry::change_passphrase)] =
                      login_.change_passphrase_tool(&frame);
                  return tools;
                }} {
  ctx.the_pool.set_prompts(&prompts_);
  ctx.the_pool.set_file_hash(engine_pool_hash());
}
