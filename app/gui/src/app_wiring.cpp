#include "app/app_wiring.h"

#include <wx/intl.h>
#include <wx/msgdlg.h>

#include "app/info_actions.h"
#include "app/settings_dialog.h"
#include "common/report.h"
#include "primitives/seedial.h"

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
      login_(ctx, domains_, dom_mac_),
      services_{ctx,
                fs_,
                env_,
                pool_,
                login_.service(),
                domains_,
                [this] { return login_.check_armed(); },
                dom_mac_,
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
