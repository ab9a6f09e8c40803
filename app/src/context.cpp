#include "app/context.h"

#include <wx/intl.h>

#include "common/report.h"
#include "ecc/builtin_domains.h"

program_context::program_context()
    : scratch_lonu(8),
      secrets_dir(wxGetTranslation("x_secrets")),
      key_tray_dir(wxGetTranslation("key_tray/")),
      pool_refs{secrets_dir, login.login_key, login.logged_in, scratch_lonu},
      the_pool(pool_refs),
      msg_dialog_on(::msg_dialog_on) {
  gnupg.gpg_prefix = wxGetTranslation(gpg_prefix_initial);
  dom_p256r1(cur_domain);
  dom_p256r1(stretch_dom);
  make_startup_placeholder(cur_privkey, cur_domain);
  pubky_init_trivial(cur_pubkey, cur_domain);
  pubky_init_trivial(maint_pubkey, cur_domain);
  maint_key = default_maintainer_key();
  // Every wipe ends the login, and the pool file is only written under a
  // live login key: without this the next start would find no pool.
  login.before_wipe = [this] {
    the_pool.store_pool(secrets_dir + wxGetTranslation(data_files::pool));
  };
}

program_context::~program_context() = default;
