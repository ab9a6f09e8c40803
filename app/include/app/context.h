// The program-wide objects, all in one place.
//
// One program_context is constructed before the main window exists and
// destroyed after it; its members are constructed in the order below (and
// destroyed in reverse), which is the order in which they depend on each
// other: the key records take their domain from cur_domain, the pool its
// environment from secrets_dir, login_key and scratch_lonu. Lower layers get
// the members they need by reference; there are no other globals, apart from
// the message switch msg_dialog_on of the shared services, which the context
// refers to.
//
// Values as constructed:
//   gnupg.gpg_prefix "none "       scratch_lonu, login key and salt: zero
//   secrets_dir "x_secrets"        key_tray_dir "key_tray/"
//   working folders, default key ids: empty
//   cur_domain, stretch_dom: p256r1 cur_privkey: the start-up placeholder
//   cur_pubkey, maint_pubkey: the public placeholder
//   maint_key: the built-in maintainer key
//   the_pool: needs initialisation dom_portfolio: empty
//   def_cip, def_hash: -1 (unset)  local_mode: set (the start-up decides)
//   login.before_wipe: stores the_pool into secrets_dir + "/randpool.rnpl"
//   (every wipe_keys of a live login writes the pool file first)
#pragma once

#include <cstdint>
#include <string>

#include <wx/string.h>

#include "app/gnupg_state.h"
#include "app/login_state.h"
#include "bignum/longnumber.h"
#include "ecc/domain_list.h"
#include "ecc/domlist_integrity.h"
#include "ecc/ellpoint.h"
#include "ecc/key_records.h"
#include "primitives/rand_pool.h"

// Default cipher: -1 unset, 0..8 in the order of settings_file.h.
using cip_code = std::int32_t;
// Default hash: -1 unset, 0..5 in the order of settings_file.h.
using hash_code = std::int32_t;

// A "/settings.txt" value that did not read as text: its bytes as they
// stood in the file and the value used instead. The next write gives the
// line back as it was while the value is still the one used instead.
struct kept_setting {
  bool kept = false;
  std::string bytes;
  wxString stand_in;
};

struct program_context {
  program_context();
  ~program_context();
  program_context(const program_context&) = delete;
  program_context& operator=(const program_context&) = delete;

  gnupg_state gnupg;
  longnumber scratch_lonu;
  login_state login;

  wxString secrets_dir;   // data folder; internal names are appended ("/settings.txt")
  wxString docpath;       // working folder for signing and verifying
  wxString cryptpath;     // working folder for enciphering and deciphering
  wxString last_docdir;
  wxString last_cipdir;
  wxString key_tray_dir;  // key folder, with a trailing "/"
  wxString def_pubkey;
  wxString def_privkey;
  kept_setting kept_docpath, kept_cryptpath, kept_pubkey, kept_privkey;

  ell_domain cur_domain;
  ell_domain stretch_dom;
  ell_privkey cur_privkey;
  ell_pubkey cur_pubkey;
  ell_pubkey maint_pubkey;
  maintainer_key_setting maint_key;  // the domain list maintainer's public key

  pool_env pool_refs;     // what the pool reads of the objects above
  rand_pool the_pool;
  dom_list dom_portfolio;

  cip_code def_cip = -1;
  hash_code def_hash = -1;
  bool local_mode = true;
  bool& msg_dialog_on;
};

// Names of the files in the data folder (appended to secrets_dir).
namespace data_files {
inline constexpr const char* local_flag = "/local.flg";
inline constexpr const char* passphrase_check = "/paphr_hash.gruv";
inline constexpr const char* pool = "/randpool.rnpl";
inline constexpr const char* settings = "/settings.txt";
inline constexpr const char* domain_list = "/ellipse_list.els";
inline constexpr const char* mac_suffix = ".mac";
inline constexpr const char* signature_suffix = ".ecsm";
inline constexpr const char* priv_names = "/ell_knamfile.knf";
inline constexpr const char* priv_keys = "/ell_Keyfile.kyf";
inline constexpr const char* pub_names = "/e_ell_knamfile.knf";
inline constexpr const char* pub_keys = "/e_ell_Keyfile.kyf";
inline constexpr const char* locked_suffix = "_c3";   // cipher "Yeffg_7_1"
inline constexpr const char* cph_suffix = "_cph";     // authenticated form
}  // namespace data_files
