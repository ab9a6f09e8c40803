/*
 * Describes the menu in one table and carries a chosen entry to the tool wired to it. run() drops
 * unwired entries, handles quit itself, calls unguarded tools directly and asks check_armed()
 * before the others. guarded() then turns a tool's result into what follows: a message, a reopened
 * dialog, GnuPG entries switched on or off, or the main window closed. Tools report a failed new
 * login through the shared context, not their result. The hooks check_armed, close_main and
 * write_settings must be set, as they are called untested; set_gpg_ops_enabled may be empty.
 */
#include "app/menu.h"

#include <wx/intl.h>

#include "common/report.h"

namespace {

using E = menu_entry;
using M = menu_id;
using S = submenu_id;

// Names for the last column of the table, which run() reads to decide whether check_armed() is
// asked first.
constexpr bool guard = true;
constexpr bool unguarded = false;

// Rows must follow the numeric order of menu_entry, because menu_item_of() uses the value as an
// index. Two swapped rows would exchange their labels and, worse, their guards.
const std::array<menu_item, menu_entry_count> table = {{
    {E::quit, M::file, S::none, "Logout and Quit\tAlt-F4", "Quit the application", unguarded},
    {E::change_passphrase, M::file, S::none, "Change Passphrase",
     "change to a new Passphrase and/or new Salt", guard},
    {E::settings, M::file, S::none, "Settings",
     "Change default signing and enciphering Directory", guard},
    {E::seed_rng, M::file, S::none, "Seed/Rejuvenate RNG",
     "Manually Remix the Pseudo Randum Number Generator(should be done at least once per century "
     ";-)",
     unguarded},
    {E::ellip_sign, M::ecc_crypto, S::crypto_operations, "ellip_Sign", "", guard},
    {E::ellip_verify, M::ecc_crypto, S::crypto_operations, "ellip_Verify", "", guard},
    {E::ellip_encrypt, M::ecc_crypto, S::crypto_operations, "ellip_encrypt", "", guard},
    {E::ellip_decrypt, M::ecc_crypto, S::crypto_operations, "ellip_decrypt", "", guard},
    {E::sign_encrypt, M::ecc_crypto, S::crypto_operations, "sign+encrypt", "", guard},
    {E::make_timestamp, M::ecc_crypto, S::crypto_operations, "Make&Timestamp", "", guard},
    {E::check_timestamp, M::ecc_crypto, S::crypto_operations, "Check&Timestamp", "", guard},
    {E::create_privkey, M::ecc_crypto, S::ellip_keys, "Create Privkey",
     "mostly used for creating new ECC-Keys ", guard},
    {E::edit_pubkeys, M::ecc_crypto, S::ellip_keys, "Edit Pubkey List", "", guard},
    {E::edit_privkeys, M::ecc_crypto, S::ellip_keys, "Edit Privkey List", "", guard},
    {E::load_save_public, M::ecc_crypto, S::ellip_keys, "Load/Save_public",
     "Edit  and select Public ECC-Keys", guard},
    {E::domain_dialog, M::ecc_crypto, S::ellip_domain, "DomainDialog", "Advanced Domain Editing",
     guard},
    {E::check_domain, M::ecc_crypto, S::ellip_domain, "Check default domain safety",
     "Perform Safety Checks on the default Domain", unguarded},
    {E::view_domain, M::ecc_crypto, S::ellip_domain, "View default domain parameters",
     "Show the Parameters of the Elliptic Curve", unguarded},
    {E::gpg_select, M::invoke_gnupg, S::none, "Select Version", "", guard},
    {E::gpg_manage_pub, M::invoke_gnupg, S::none, "Manage PubKeys", "", guard},
    {E::gpg_manage_priv, M::invoke_gnupg, S::none, "Manage Privkeys", "", guard},
    {E::gpg_sign, M::invoke_gnupg, S::none, "GPG Sign", "", guard},
    {E::gpg_verify, M::invoke_gnupg, S::none, "GPG Verify", "", guard},
    {E::gpg_encrypt, M::invoke_gnupg, S::none, "GPG Encrypt", "", guard},
    {E::gpg_decrypt, M::invoke_gnupg, S::none, "GPG Decrypt", "", guard},
    {E::hardened_encrypt, M::accessories, S::none, "Hardened Password Encrypt",
     "Safest symmetric encryption available anywhere!", guard},
    {E::make_hash, M::accessories, S::none, "Create Hash from File",
     "Creates a the Hash Value and writes it to a File", guard},
    {E::make_prime, M::accessories, S::none, "Make Prime",
     "In case you need large Primes you can use this one :-)", guard},
    {E::about, M::help, S::none, "About\tF1", "Show info about this application", unguarded},
}};

const std::array<menu_title, 5> menus = {{
    {M::file, "&File"},
    {M::ecc_crypto, "ECC-crypto"},
    {M::invoke_gnupg, "Invoke GnuPG"},
    {M::accessories, "Accessories"},
    {M::help, "Help"},
}};

const std::array<submenu_title, 3> submenus = {{
    {S::crypto_operations, "crypto_operations"},
    {S::ellip_keys, "ellip_keys"},
    {S::ellip_domain, "ellip_domain"},
}};

std::size_t index_of(menu_entry e) { return std::size_t(e); }

}  // namespace

const std::array<menu_item, menu_entry_count>& menu_table() { return table; }
const std::array<menu_title, 5>& menus_in_order() { return menus; }
const std::array<submenu_title, 3>& submenus_in_order() { return submenus; }
const menu_item& menu_item_of(menu_entry e) { return table[index_of(e)]; }

// gpg_select is not among them: it has to stay usable when the operations are off, since choosing
// a version is what turns them on again.
bool is_gpg_operation(menu_entry e) {
  switch (e) {
    case E::gpg_manage_pub:
    case E::gpg_manage_priv:
    case E::gpg_sign:
    case E::gpg_verify:
    case E::gpg_encrypt:
    case E::gpg_decrypt:
      return true;
    default:
      return false;
  }
}

menu_controller::menu_controller(program_context& ctx, menu_hooks hooks, menu_tools tools)
    : ctx_(ctx), hooks_(std::move(hooks)), tools_(std::move(tools)) {}

bool menu_controller::is_wired(menu_entry e) const {
  // Quit needs no tool, because run() sends it to on_quit().
  return e == E::quit || bool(tools_[index_of(e)]);
}

bool menu_controller::is_enabled(menu_entry e) const {
  return is_wired(e) && (!is_gpg_operation(e) || gpg_ops_enabled_);
}

// Only for wired entries other than quit: calling an empty std::function throws.
int menu_controller::tool(menu_entry e) { return tools_[index_of(e)](); }

void menu_controller::set_gpg(bool on) {
  // The flag changes before the hook runs, so a hook that asks is_enabled() gets the new state.
  gpg_ops_enabled_ = on;
  if (hooks_.set_gpg_ops_enabled) hooks_.set_gpg_ops_enabled(on);
}

void menu_controller::after_tool() {
  if (ctx_.login.relogin_failed) hooks_.close_main();
}

void menu_controller::run(menu_entry e) {
  if (!is_wired(e)) return;
  if (e == E::quit) {
    on_quit();
    return;
  }
  // Unguarded tools end here: their result is ignored and after_tool() is not called.
  if (!menu_item_of(e).guarded) {
    tool(e);
    return;
  }
  if (!hooks_.check_armed()) {
    hooks_.close_main();
    return;
  }
  guarded(e);
}

void menu_controller::on_quit() {
  hooks_.write_settings();
  hooks_.close_main();
}

// A timeout explains itself, saves the settings and closes; 0 closes without saving; any other
// result leaves the window open.
void menu_controller::signing_ended(int result) {
  if (result == signing_timed_out) {
    // The program ends by a rule the user cannot see coming: say so, so
    // that it is not taken for a crash.
    throw_msg(wxGetTranslation(signing_timed_out_text), signing_timed_out_seconds);
    hooks_.write_settings();
    hooks_.close_main();
    return;
  }
  if (result == 0) hooks_.close_main();
}

void menu_controller::guarded(menu_entry e) {
  switch (e) {
    case E::change_passphrase:
      // Any result but 1 passes without a message from here.
      if (tool(e) == 1) throw_msg(_("Passphrase change successful!"), passphrase_changed_seconds);
      return;
    case E::ellip_sign:
      signing_ended(tool(e));
      return;
    case E::create_privkey:
      tool(e);
      return;
    case E::edit_pubkeys:
    case E::edit_privkeys:
      list_editor(e);
      return;
    case E::domain_dialog:
      domain_dialog();
      return;
    case E::gpg_select:
      gpg_select();
      return;
    case E::gpg_sign:
      // Signing reports by its result that the GnuPG operations must go off; the other operations
      // are judged by the prefix in gpg_operation().
      if (tool(e) == 0) set_gpg(false);
      after_tool();
      return;
    default:
      if (is_gpg_operation(e)) {
        gpg_operation(e);
        return;
      }
      tool(e);
      after_tool();
      return;
  }
}

void menu_controller::list_editor(menu_entry e) {
  // Runs the editor again as long as it asks to be reopened. The failed login is tested first, so
  // that it closes the program even when the result asks for another round.
  for (;;) {
    const int r = tool(e);
    if (ctx_.login.relogin_failed) {
      hooks_.close_main();
      return;
    }
    if (r != reopen_list_result) return;
  }
}

void menu_controller::domain_dialog() {
  // The dialog runs inside the condition, hence the empty body; a failed login is looked at once,
  // after the last round.
  while (tool(E::domain_dialog) == reopen_domains_result) {
  }
  after_tool();
}

void menu_controller::gpg_select() {
  const int r = tool(E::gpg_select);
  // A result that is none of the three known choices leaves the GnuPG entries as they were.
  if (r == gpg_chose_none) {
    set_gpg(false);
  } else if (r == gpg_chose_gpg || r == gpg_chose_gpg2) {
    set_gpg(true);
  }
  after_tool();
}

void menu_controller::gpg_operation(menu_entry e) {
  tool(e);
  // Tested after the tool, so a prefix that changed during the call takes effect at once. The
  // comparison uses the translated text, the form in which the context's constructor sets the
  // prefix.
  if (ctx_.gnupg.gpg_prefix == wxGetTranslation(gpg_prefix_failed)) set_gpg(false);
  after_tool();
}
