#include "app/app_wiring.h"

#include <wx/intl.h>
#include <wx/msgdlg.h>

#include "app/info_actions.h"
#include "app/settings_dialog.h"
#include "common/report.h"
#include "primitives/seedial.h"

namespace {
constexpr int unbuilt_seconds = 10;

// The inactivity guard belongs to the login layer; without a login there is
// nothing a guarded entry may run under.
bool unbuilt_guard() { return false; }

int show_unbuilt_login() {
  throw_msg(_("The login is not built into this program yet.\nClosing."), unbuilt_seconds);
  return 0;
}
}  // namespace

int unbuilt_login_service::run_login() { return show_unbuilt_login(); }
int unbuilt_login_service::run_first_run() { return show_unbuilt_login(); }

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
      services_{ctx,
                fs_,
                env_,
                pool_,
                login_,
                domains_,
                unbuilt_guard,
                nullptr,
                [](paxholdFrame& frame) { return program_tools(frame, unbuilt_guard); }} {
  ctx.the_pool.set_prompts(&prompts_);
  ctx.the_pool.set_file_hash(engine_pool_hash());
}
