// The main menu: its entries in menu order, their labels and help texts,
// and the rules every handler follows.
//
// menu_table() lists the 29 entries in the order the menu bar shows them;
// menus_in_order / submenus_in_order give the menus and the three submenus
// of "ECC-crypto". The menu bar is built from these tables alone.
//
// menu_controller::run(entry) carries out one entry:
//  - guarded entries (all but Logout and Quit, Seed/Rejuvenate RNG, the two
//    domain-information entries and About) first ask the guard; a refusal
//    closes the main window and opens nothing;
//  - the entry's tool is run (a modal dialog; its result is acted on);
//  - afterwards the main window closes when a re-login inside the tool has
//    failed (except after Change Passphrase, ellip_Sign and Create Privkey;
//    ellip_Sign closes it when the signing dialog ends with 0 instead;
//    when its tool tells that the dialog ended by its timer
//    (signing_timed_out), the self-closing "signing dialog left unused"
//    message comes first and the settings are written as by Logout and
//    Quit; the pool was stored by the wipe);
//  - the two key-list editors reopen while they end with 1, the domain list
//    dialog while it ends with -2;
//  - the six GnuPG operations are disabled at start, enabled by Select
//    Version ending with 1 or 2, disabled by it ending with 10, by GPG Sign
//    ending with 0 and by the other five ending while gpg_prefix reads
//    exactly "none".
// An entry without a tool (its layer is not built yet) is not wired: the
// frame keeps it disabled and run() does nothing.
#pragma once

#include <array>
#include <cstddef>
#include <functional>

#include "app/context.h"

enum class menu_entry {
  quit,
  change_passphrase,
  settings,
  seed_rng,
  ellip_sign,
  ellip_verify,
  ellip_encrypt,
  ellip_decrypt,
  sign_encrypt,
  make_timestamp,
  check_timestamp,
  create_privkey,
  edit_pubkeys,
  edit_privkeys,
  load_save_public,
  domain_dialog,
  check_domain,
  view_domain,
  gpg_select,
  gpg_manage_pub,
  gpg_manage_priv,
  gpg_sign,
  gpg_verify,
  gpg_encrypt,
  gpg_decrypt,
  hardened_encrypt,
  make_hash,
  make_prime,
  about,
};
inline constexpr std::size_t menu_entry_count = 29;

enum class menu_id { file, ecc_crypto, invoke_gnupg, accessories, help };
enum class submenu_id { none, crypto_operations, ellip_keys, ellip_domain };

struct menu_title {
  menu_id menu;
  const char* label;
};
struct submenu_title {
  submenu_id submenu;
  const char* label;
};

struct menu_item {
  menu_entry entry;
  menu_id menu;
  submenu_id submenu;
  const char* label;
  const char* help;
  bool guarded;
};

const std::array<menu_item, menu_entry_count>& menu_table();
const std::array<menu_title, 5>& menus_in_order();
const std::array<submenu_title, 3>& submenus_in_order();
const menu_item& menu_item_of(menu_entry e);

// The six entries whose enabled state follows the GnuPG choice.
bool is_gpg_operation(menu_entry e);

// What the controller needs of the main window and of the other layers.
struct menu_hooks {
  std::function<bool()> check_armed;            // the inactivity guard
  std::function<void()> close_main;             // request the main window's close
  std::function<void(bool)> set_gpg_ops_enabled;
  std::function<void()> write_settings;         // Logout and Quit
};

// One tool per entry: runs the entry's dialog modally and returns its
// result (or 0 where it has none). An empty function: not wired.
using menu_tool = std::function<int()>;
using menu_tools = std::array<menu_tool, menu_entry_count>;

class menu_controller {
public:
  static constexpr int passphrase_changed_seconds = 2;
  static constexpr int reopen_list_result = 1;
  static constexpr int reopen_domains_result = -2;
  static constexpr int gpg_chose_gpg = 1;
  static constexpr int gpg_chose_gpg2 = 2;
  static constexpr int gpg_chose_none = 10;
  // The ellip_Sign tool's result when the signing dialog ended by its timer
  // (the dialog itself ended with 0).
  static constexpr int signing_timed_out = -10;
  static constexpr int signing_timed_out_seconds = 5;
  static constexpr const char* signing_timed_out_text =
      "The signing dialog was left unused for too long:\nthe keys were wiped and Quillmark "
      "ends now.";

  menu_controller(program_context& ctx, menu_hooks hooks, menu_tools tools);

  bool is_wired(menu_entry e) const;
  bool gpg_ops_enabled() const { return gpg_ops_enabled_; }
  // The state the frame shows: wired, and for a GnuPG operation, enabled.
  bool is_enabled(menu_entry e) const;

  void run(menu_entry e);

private:
  void on_quit();
  void signing_ended(int result);
  void guarded(menu_entry e);
  void after_tool();  // closes the main window after a failed re-login
  void list_editor(menu_entry e);
  void domain_dialog();
  void gpg_select();
  void gpg_operation(menu_entry e);
  void set_gpg(bool on);
  int tool(menu_entry e);

  program_context& ctx_;
  menu_hooks hooks_;
  menu_tools tools_;
  bool gpg_ops_enabled_ = false;
};
