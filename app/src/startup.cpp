/*
 * Brings the program to a logged-in state: it finds the data and key folders, sets a placeholder
 * login key, runs the login and the random pool, then reads the settings and the domain list. The
 * steps share ctx_, whose folder names may be replaced by full paths on the way, so later steps
 * depend on the order. A failed step ends the run at once and its number goes into the outcome. At
 * exit the pool is written back while the login still holds.
 */
#include "app/startup.h"

#include <wx/intl.h>

#include "app/settings_file.h"
#include "common/file_modes.h"
#include "common/report.h"

namespace {
constexpr const char* config_base = "/.config/quilmk/";
constexpr const char* old_base = "/.quilmk/";
constexpr const char* data_dir_name = "x_secrets";
}  // namespace

startup_outcome startup_sequence::run() {
  startup_outcome out;
  auto fail = [&out](int step) {
    out.close = true;
    out.failed_step = step;
    return out;
  };
  if (!find_data_folder()) return fail(1);
  set_private_folder(ctx_.secrets_dir);
  if (!find_key_folder()) return fail(2);
  set_placeholders();
  // A nonzero return is itself the step number, 4 for the pool and 5 for the login, so the
  // settings and the domain list are read only after a 0.
  if (const int step = login_and_pool()) return fail(step);
  read_settings(ctx_);
  s_.domains.add_maintainer_key();
  load_domain_list();
  return out;
}

bool startup_sequence::find_data_folder() {
  // Local mode keeps secrets_dir as given and makes find_key_folder return at once, so neither
  // folder name gets a home prefix and home_ stays unset.
  if (s_.fs.file_exists(ctx_.secrets_dir + wxGetTranslation(data_files::local_flag))) {
    ctx_.local_mode = true;
    throw_msg(_("Local secrets subfolder found in: ") + ctx_.secrets_dir, local_found_seconds);
    return true;
  }
  ctx_.local_mode = false;
  const std::optional<wxString> home = s_.env.get("HOME");
  if (!home) {
    throw_msg(_("Could not find HOME env-Variable in Linux!\nFatal aborting."), fatal_seconds);
    return false;
  }
  home_ = *home;
  // secrets_dir still holds the bare name here: HOME=/home/u with x_secrets gives
  // /home/u/.config/quilmk/x_secrets, which is preferred over the .quilmk location tried next.
  const wxString config_dir = home_ + config_base + ctx_.secrets_dir;
  if (s_.fs.dir_exists(config_dir)) {
    ctx_.secrets_dir = config_dir;
    return true;
  }
  const wxString old_dir = home_ + old_base + ctx_.secrets_dir;
  if (s_.fs.dir_exists(old_dir)) {
    ctx_.secrets_dir = old_dir;
    return true;
  }
  if (s_.dialogs.ask_yes_no(
          _("Standard program data folder is absent.\nShould empty version be created?")) == 1) {
    const wxString fresh = home_ + config_base + data_dir_name;
    // The folder is looked up again after make_dirs reports success, so secrets_dir moves only to
    // one that exists.
    if (s_.fs.make_dirs(fresh, data_dir_mode) && s_.fs.dir_exists(fresh)) {
      ctx_.secrets_dir = fresh;
      // A data folder made just now has no key folder either; without it
      // the next step would warn and ask for an alternative. When it cannot
      // be made, that step still finds out and asks.
      s_.fs.make_dirs(home_ + config_base + ctx_.key_tray_dir, data_dir_mode);
      return true;
    }
    throw_msg(_("Fatal, could not create x_secrets directory ?!?\n aborting"),
              create_failed_seconds);
    return false;
  }
  throw_msg(_("Well then \nI'll have to give up...."), give_up_seconds);
  throw_msg(_("Cannot find ") + ctx_.secrets_dir + _(" folder\nFatal->aborting"), fatal_seconds);
  return false;
}

bool startup_sequence::find_key_folder() {
  if (ctx_.local_mode) return true;
  const wxString config_dir = home_ + config_base + ctx_.key_tray_dir;
  if (s_.fs.dir_exists(config_dir)) {
    ctx_.key_tray_dir = config_dir;
    return true;
  }
  const wxString old_dir = home_ + old_base + ctx_.key_tray_dir;
  if (s_.fs.dir_exists(old_dir)) {
    ctx_.key_tray_dir = old_dir;
    throw_msg(_("old location!\nkey_tray found in:\n") + ctx_.key_tray_dir, old_location_seconds);
    return true;
  }
  throw_msg(_("Cannot find ") + ctx_.key_tray_dir + _("key_tray folder."), fatal_seconds);
  throw_msg(_("Warning!\nstandard key_tray folder not found"), fatal_seconds);
  const wxString chosen =
      s_.dialogs.choose_folder(_("key_tray folder not found, select alternative!"));
  if (chosen.empty()) {
    throw_msg(_("Aborting"), aborting_seconds);
    return false;
  }
  ctx_.key_tray_dir = chosen + "/";
  return true;
}

void startup_sequence::set_placeholders() {
  ctx_.scratch_lonu.set_utf8(wxGetTranslation(login_key_placeholder_text));
  ctx_.login.login_key.copy(ctx_.scratch_lonu, false);
  s_.domains.set_stretch_domain();
  s_.domains.add_maintainer_key();
}

int startup_sequence::login_and_pool() {
  s_.login.repair_store();
  const bool set_up =
      s_.fs.file_exists(ctx_.secrets_dir + wxGetTranslation(data_files::passphrase_check));
  // The pool file is read only under the key of a live login; the first-run
  // set-up needs the pool before there is one.
  if (!set_up && s_.pool.needs_init() && s_.pool.init() != 1) return 4;
  const int r = set_up ? s_.login.run_login() : s_.login.run_first_run();
  // Set before the result is tested, so a failed login leaves the key marked too.
  ctx_.login.login_key.set_secure(true);
  if (r != 1) return 5;
  if (set_up && s_.pool.needs_init() && s_.pool.init() != 1) return 4;
  return 0;
}

domlist_load_result startup_sequence::load_domain_list() {
  return s_.domains.load_list([this] { return s_.dialogs.dom_mac(); });
}

bool store_pool_at_exit(program_context& ctx, pool_service& pool) {
  // A pool that was never initialised, or a session without a login, writes nothing, so a pool
  // file from an earlier run stays as it is.
  if (pool.needs_init() || ctx.login.logged_in == 0) return false;
  return pool.store(ctx.secrets_dir + wxGetTranslation(data_files::pool)) == 1;
}
