// What the key pair editor decides, apart from any window. It works directly
// on cur_privkey: it shows that key when it opens, every action reads or
// replaces it, and what it leaves there is the key the other tools use.
//
// The fields are held as texts (the view copies the controls in before an
// action and shows them again after it); every action takes the first line
// of a field. The nested windows (the private-key chooser, DomainSelector,
// the private-key display, the folder and save choosers) and the random
// source come in as ports, so that tests script them.
//
// open()                the construction: the guard (false: the dialog
//                       closes at once, showing no key); the fields from
//                       cur_privkey; the key domain (cur_domain when the
//                       names are equal, else the domain list, else the
//                       8-second "cannot use key" text and cur_domain);
//                       Q := d·G on it (d reduced mod q in place); the ID
//                       extension; a missing key folder chosen anew
//                       (cancelled: "Aborting", 1 s).
// get_priv_d()          Enter in the d field and "Refresh_A": d from the
//                       d field, reduced mod q with a warning when not below
//                       q, then Q, the extension and the A fields. An
//                       unreadable d, and a d that is 0 modulo q (it would
//                       give the point at infinity), keep the held d and
//                       show it again in the field.
// on_export_pub()       the public part as a ".pell" file (keys/pell_writer.h)
//                       for an id that has a stored private key.
// on_store_internally() the own pair (and, with "Store Public part also"
//                       ticked, the public pair) gains the key's records;
//                       each pair is one store update (all of its records
//                       or none), the own pair first.
// on_store_public()     the public pair gains the key's public records.
// on_make_new_key()     a fresh d (draw_key_scalar) on cur_domain or a
//                       domain chosen in DomainSelector; "ID?" + extension
//                       and "NAME?" preset.
// on_load_stored_key()  the private-key chooser, then the fields refilled
//                       from cur_privkey whatever it ended with.
// on_show_privkey()     the d field shown in the private-key display; an
//                       accepted text becomes the d field and is derived.
// on_export_secret_key() the key in a password-protected ".ciph" file
//                       (keys/priv_export.h) from the d, ID, name and
//                       key-domain fields; a marked placeholder refused
//                       first. An export that reaches its last step sets
//                       the idle count to 0 again; one that ends early
//                       leaves it.
// on_import()           an export file of another installation made the
//                       current key (keys/priv_import.h, the editor's
//                       row); on success the fields are refilled from
//                       cur_privkey, the key domain settled and d derived
//                       (the count 0 again); a failure leaves the key, the
//                       fields and the count as they were.
// on_tick()             the 6-second timer: the idle count + 1; above 30
//                       with the busy flag clear the keys are wiped
//                       (wipe_keys) and the editor closes.
// on_typed()            the user changed the content of a text field:
//                       typing is an action, the idle count is set to 0.
//
// Every action sets the busy flag for its whole run (busy_scope, so a
// get_priv_d run inside another action leaves it set) and, except the
// export of the public part, sets the idle count to 0 at its start. An
// action returns closes when its guard refused (nothing more was done) or,
// for on_tick, when the editor must close.
//
// Placeholder keys (is_placeholder_key) are never stored or exported: the
// editor keeps a placeholder mark, set when it opens on, or a load brings, a
// key the test recognises, cleared when a load brings one it does not or
// when a d is parsed into cur_privkey whose value modulo the key domain's q
// differs from the one held. While it is set the store actions and the
// exports refuse before they parse d, so cur_privkey keeps the
// placeholder's id and d.
//
// Ids and holders: empty, blank-only, holding white space other than the
// blank or a code point UTF-8 cannot carry, or (a holder) longer than 400
// bytes are refused by the store actions and the export before anything is
// asked or written.
#pragma once

#include <cstdint>
#include <functional>

#include <wx/string.h>

#include "ecc/ellpoint.h"
#include "ecc/random_range.h"
#include "keys/keys_env.h"
#include "keys/priv_export.h"
#include "keys/priv_import.h"

class store_update;

// The windows and the random source the editor's actions open or draw from.
struct key_pair_ports {
  // DomainSelector's result (the chosen list index, or negative / the
  // toolkit's cancel code when nothing was chosen).
  std::function<int()> select_domain;
  // The private-key chooser (ellky_load1): 1 when it loaded a key into
  // cur_privkey, 0 otherwise.
  std::function<int()> load_stored_key;
  // The private-key display (PWShow) on `text`: 1 with the accepted text in
  // it, anything else with it unchanged.
  std::function<int(wxString& text)> show_d;
  // The folder selector with this message: the chosen folder, "" cancelled.
  std::function<wxString(const wxString& message)> choose_folder;
  // The save-file selector: the chosen path, "" cancelled.
  std::function<wxString(const wxString& title, const wxString& folder, const wxString& name)>
      choose_save_path;
  // Whether a folder exists (the key folder test of the construction).
  std::function<bool(const wxString& folder)> folder_exists;
  // The random source of new keys (rand_pool::fill_lonu).
  scalar_fill fill_lonu;
  // The secret-key export's masked password question and save chooser.
  export_ports export_questions;
  // The import's file question: the chosen path, "" cancelled.
  std::function<wxString()> choose_import_file;
  // The import's masked passphrase question: "" cancelled.
  passphrase_source ask_passphrase;
};

// The texts of the editor's fields.
struct key_pair_fields {
  wxString id = "-";              // "ID_TEXTCTRL1"
  wxString holder = "-";          // "ID_TEXTCTRL2"
  wxString key_domain = "-";      // "ID_TEXTCTRL3"
  wxString default_domain = "-";  // "ID_TEXTCTRL7"
  wxString d = "-";               // "ID_TEXTCTRL4"
  wxString ax = "-";              // "ID_TEXTCTRL5"
  wxString ay = "-";              // "ID_TEXTCTRL6"
  bool other_domains = false;     // "ID_CHECKBOX1"
  bool store_public = true;       // "ID_CHECKBOX2"
};

class ellip_ky_sav_logic {
public:
  static constexpr int timer_ms = 6000;
  static constexpr int idle_ticks_limit = 30;
  static constexpr int export_stretch_default = 50;
  static constexpr std::size_t holder_max_bytes = 400;
  static constexpr std::size_t pell_field_max = 600;

  enum class outcome : std::uint8_t { stays, closes };

  // `wired_key_tray` is the key folder the program uses (env.key_tray_dir
  // names the same string): a new folder chosen at the construction
  // replaces it for the whole program.
  ellip_ky_sav_logic(keys_env& env, wxString& wired_key_tray, key_pair_ports ports,
                     std::function<bool()> check_armed);
  ~ellip_ky_sav_logic();
  ellip_ky_sav_logic(const ellip_ky_sav_logic&) = delete;
  ellip_ky_sav_logic& operator=(const ellip_ky_sav_logic&) = delete;

  bool open();

  key_pair_fields& fields() { return fields_; }
  key_pair_ports& ports() { return ports_; }

  outcome get_priv_d();
  outcome on_export_pub();
  outcome on_store_internally() { return store_internally(false); }
  outcome on_store_public();
  outcome on_make_new_key();
  outcome on_load_stored_key();
  outcome on_show_privkey();
  outcome on_export_secret_key();
  outcome on_import();
  outcome on_tick();

  // ---- For the actions of the editor built elsewhere (import, export of
  // the secret key) ----------------------------------------------------------------
  bool placeholder_marked() const { return placeholder_mark_; }
  // After a load or import has put a key into cur_privkey: the mark becomes
  // whether is_placeholder_key recognises it.
  void note_brought_key();
  // The refusal of a marked placeholder (its message); true when refused.
  bool refuse_placeholder();
  // The refusal of an unfit id or holder (its message); true when refused.
  bool refuse_unfit(const wxString& id, const wxString& holder);
  // id and holder fit the store and the exchange files (see above).
  static bool fit_token(const wxString& text);
  static bool fit_holder(const wxString& text);
  // The first line of a field's text.
  static wxString first_line(const wxString& text);
  // Blanks replaced by "_".
  static wxString blanks_to_underscores(const wxString& text);

  std::uint8_t& busy_flag() { return busy_; }
  bool busy() const { return busy_ != 0; }
  int tick_count() const { return tick_count_; }
  void reset_ticks() { tick_count_ = 0; }
  void on_typed() { tick_count_ = 0; }
  const wxString& id_extension() const { return id_extension_; }
  ell_domain& key_domain() { return key_domain_; }
  int domain_index() const { return domain_index_; }
  int export_stretch() const { return export_stretch_; }
  bool guard() { return !check_armed_ || check_armed_(); }
  // get_priv_d's steps without its guard (for actions that run it inside
  // themselves): false when the d field was refused.
  bool derive();

private:
  enum class parse_result : std::uint8_t { ok, unreadable, zero };
  outcome store_internally(bool from_public);
  parse_result parse_d_field(longnumber& d);
  // cur_privkey's d := d; the placeholder mark cleared when d mod q differs.
  void take_d(longnumber& d);
  // Both stores: the d field taken as typed; false (the refusal told) when
  // it is unreadable or zero modulo q.
  bool take_stored_d();
  // Both stores: the names as stored (blanks in the id and the holder made
  // underscores; the first lines of the fields) into cur_privkey and out;
  // `id` comes in as checked.
  void settle_names(wxString& id, wxString& holder, wxString& domain);
  void settle_key_domain(const wxString& name, const char* unknown_text);
  void show_point();
  // The store's limits (login/keystore.h) for the names, and with_public
  // for the point of d as well: false after the message naming the field.
  bool names_fit(const wxString& id, const wxString& holder, const wxString& domain,
                 bool with_public);
  // d stored reduced modulo q; its stored text refused over its limit.
  // Through the operation's update, which may hold the name files' work
  // copies of the id check already.
  bool store_own_pair(store_update& update, const wxString& id, const wxString& holder,
                      const wxString& domain);
  bool store_public_pair(store_update& update, const wxString& id, const wxString& holder,
                         const wxString& domain);

  keys_env& env_;
  wxString& key_tray_;
  key_pair_ports ports_;
  std::function<bool()> check_armed_;
  key_pair_fields fields_;
  std::int32_t tick_count_ = 0;
  std::uint8_t busy_ = 0;
  ell_domain key_domain_;
  int domain_index_ = -1;
  wxString id_extension_;
  std::int32_t export_stretch_ = export_stretch_default;
  bool placeholder_mark_ = false;
};

namespace key_pair_text {
inline constexpr const char* domain_unknown =
    "Domain of Key unknown!\nMust import key-domain first\ncannot use key.";
inline constexpr const char* domain_unknown_new =
    "Domain of Key unknown!\nMust import key-domain first\nusing default domain instead.";
inline constexpr int domain_unknown_seconds = 8;
inline constexpr const char* folder_missing = "key_tray folder not found, select alternative!";
inline constexpr const char* aborting = "Aborting";
inline constexpr int aborting_seconds = 1;
inline constexpr const char* bad_d = "error reading elliptic privKey d\n keeping original";
inline constexpr const char* zero_d =
    "error: d is 0 modulo the order of the key domain,\nno key can be made from it!\n keeping "
    "original";
inline constexpr const char* too_large = "Warning! d too large for domain, modreduced!";
inline constexpr const char* store_bad_d = "error reading elliptic privKey d";
inline constexpr const char* store_zero_d =
    "error: d is 0 modulo the order of the key domain,\nno key can be made from it!";
inline constexpr const char* no_private =
    "There is not yet a private key stored locally with this ID!\nExporting public part doesn't "
    "make sense!\nPlease store private Key first, Aborting!";
inline constexpr int no_private_seconds = 5;
inline constexpr const char* refreshing = "refreshing public component";
inline constexpr int refreshing_seconds = 1;
inline constexpr const char* export_title =
    "Choose filename for export, please leave \".pell\" extension.";
inline constexpr const char* pell_ending = ".pell";
inline constexpr const char* id_preset = "ID?";
inline constexpr const char* holder_preset = "NAME?";
inline constexpr const char* id_preset_refused =
    "Surely you don't want to save a key with ID \"ID?...\" \nPlease select reasonable ID and "
    "Name!";
inline constexpr const char* holder_preset_refused =
    "Surely you don't want to save a key with Name \"NAME?...\" \nPlease fill in your true Name!";
inline constexpr const char* presets_refused =
    "Surely you don't want to save a key with ID \"ID?\"\nand Name \"NAME?\"\nPlease select "
    "reasonable ID and Name!";
inline constexpr int presets_seconds = 20;
inline constexpr const char* ask_extension = "improper ID extension!\n Do you want to enforce it?";
inline constexpr const char* extension_kept =
    "Well then, so be it.....\ndon't complain about ID collisions later!";
inline constexpr const char* extension_fixed = "Fixing, then proceeding";
inline constexpr int extension_fixed_seconds = 2;
inline constexpr const char* id_private =
    "ID in use already for private key\nYou should try another Key ID!";
inline constexpr const char* id_public =
    "ID in use already for publice key\nYou should try another Key ID!";
inline constexpr int id_in_use_seconds = 20;
inline constexpr const char* priv_stored = "Private key securely stored\n in internal storage";
inline constexpr int priv_stored_seconds = 3;
inline constexpr const char* pub_stored =
    "public key also file saved to \nprotected internal storage!";
inline constexpr int pub_stored_seconds = 2;
inline constexpr const char* priv_not_stored = "Error!\nThe private key was not stored.";
inline constexpr const char* pub_not_stored =
    "Error!\nThe public part of the key was not stored in the public key store.";
inline constexpr const char* pub_in_use = " Public Key already in use for this ID!\nCannot store internally.";
inline constexpr int pub_in_use_seconds = 5;
inline constexpr const char* ask_store_private =
    "There is not yet a private key stored locally with this ID!\nShould the private Key be "
    "stored as well?";
inline constexpr const char* no_domain = "no new domain selected\nleave old default.";
inline constexpr int no_domain_seconds = 2;
inline constexpr const char* draw_failed =
    "Error!\nNo random number could be drawn for the new key.\nNothing changed.";
inline constexpr const char* placeholder =
    "This is a placeholder key, not a key of yours!\nIt is never stored or exported.\nMake a new "
    "key or load a stored one first.";
inline constexpr const char* unfit_names =
    "Error!\nKey ID and Name must not be empty or blank, must hold no white space other than "
    "blanks,\nand the Name must not be longer than 400 bytes.\nNothing stored or exported.";
}  // namespace key_pair_text
