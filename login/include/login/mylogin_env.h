// What the login dialogs work on: the login state (by reference, whoever
// owns it), the data folder, the stretching domain, the random pool, the
// protected storage behind one interface, and a clock.
//
// login_refs names the program-wide login values one by one, so that the
// dialogs work on the record of whoever holds them; login_refs_of(state)
// takes them from any record with the members of login_state.h.
//
// login_store is the storage the dialogs call, one method per operation they
// need of the salt, check and key-store files. file_login_store
// (mylogin_file_store.h) is the real one; tests substitute their own to force
// failures. Methods report their own failures through common/report.h
// unless a comment says otherwise; results: true / 1 success.
//
// action_result is what every dialog action hands back to its window: end
// the dialog with a code, put a filler text into the passphrase fields, or
// empty them. An empty result means: nothing to do, the dialog stays open.
//
// GUI thread only: the dialogs, their logic and the store run there.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>

#include <wx/string.h>

#include "bignum/longnumber.h"
#include "ecc/ellpoint.h"
#include "primitives/rand_pool.h"

struct login_refs {
  longnumber& login_key;
  longnumber& login_salt;
  std::int32_t& stretch_factor;
  const std::int32_t& login_key_len;
  const std::int64_t& idle_timeout;
  std::uint8_t& logged_in;
  std::int64_t& last_activity;  // seconds since the epoch
  std::uint8_t& relogin_failed;
  const std::uint8_t& keystore_locked;
};

template <class State>
login_refs login_refs_of(State& s) {
  return login_refs{s.login_key,   s.login_salt,    s.stretch_factor,
                    s.login_key_len, s.idle_timeout, s.logged_in,
                    s.last_activity, s.relogin_failed, s.keystore_locked};
}

// Wall-clock seconds since the epoch (C time()); tests pin their own.
using login_clock = std::function<std::int64_t()>;
inline std::int64_t wall_clock_seconds() { return std::int64_t(std::time(nullptr)); }

// What "/salt.txt" held, as the login reads it.
struct salt_record {
  bool present = false;         // the file exists
  bool salt_scanned = false;    // " salt:%100s" matched
  wxString salt_text;           // the salt's text as scanned (empty when not)
  bool factor_scanned = false;  // " stretchfactor: %i " matched
  std::int32_t factor = 0;      // the factor as scanned, in or out of range
};

// The four key-store files and their names in the data folder.
enum class store_file { priv_names, priv_keys, pub_names, pub_keys };

const char* store_file_name(store_file f);  // "/ell_knamfile.knf" ...

class login_store {
public:
  virtual ~login_store() = default;

  // "/salt.txt": read as the login reads it; reports nothing itself.
  virtual salt_record read_salt() = 0;
  // "/salt.txt" written afresh with the two lines; false leaves the old file.
  virtual bool write_salt(const wxString& salt_hex, std::int32_t factor) = 0;
  // One record appended to "/old_salts.txt".
  virtual bool append_old_salt(const wxString& salt_hex) = 0;

  // "/paphr_hash.gruv".
  virtual bool check_file_exists() = 0;
  // The stored check value into r; false when the file is missing or
  // unreadable.
  virtual bool read_check(longnumber& r) = 0;
  // The check value of `key` computed in place (the key's value is lost).
  virtual void check_value(longnumber& key) = 0;
  // The check value of a copy of `key` written as the check file; false
  // leaves the old file.
  virtual bool write_check(longnumber& key) = 0;

  // The whole store moved from old_key to new_key; false: nothing changed.
  virtual bool recode(longnumber& new_key, longnumber& old_key) = 0;

  // True when secrets_dir + name exists.
  virtual bool exists(const wxString& name) = 0;
  // secrets_dir + name created afresh holding `bytes`.
  virtual bool write_plain(const wxString& name, const std::string& bytes) = 0;
  // The plain file locked into its "Yeffg_7_1" cipher (marker "_c3") under
  // key and removed.
  virtual bool lock_plain(const wxString& name, longnumber& key) = 0;

  // check_key_id without its own messages: 0 free, 1 private, 2 public, 3
  // both, -1 a name file could not be opened.
  virtual int check_key_id(wxString& id) = 0;

  enum class append_result { ok, unlock_failed, open_failed, lock_failed };
  // `bytes` appended to the store file under the access discipline: unlock
  // under key, append, lock again under key (the public key file in its
  // authenticated form). A failed unlock appends nothing.
  virtual append_result append(store_file f, const std::string& bytes, longnumber& key) = 0;
};

struct login_env {
  login_refs login;
  const wxString& secrets_dir;
  const ell_domain& stretch_dom;
  rand_pool& pool;
  login_store& store;
  login_clock clock;
};

struct action_result {
  std::optional<int> end;          // end the dialog with this code
  const char* fill = nullptr;      // put this filler into the passphrase field(s)
  bool clear_fields = false;       // empty the passphrase fields

  static action_result stay() { return {}; }
  static action_result ended(int code) { return {code, nullptr, false}; }
};

// Overwrites the characters of a text that held a passphrase, then empties it.
void wipe_text(wxString& text);

// Copies `src` into `dst`, a number in locked memory.
void copy_secret(longnumber& dst, longnumber& src);
