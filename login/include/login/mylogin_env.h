// What the login dialogs work on: the login state, the data folder, the
// stretching domain, the random pool, the protected storage behind one
// interface, and a clock.
//
// login_store is the storage the dialogs call, one method per operation they
// need of the salt, check and key-store files (salt_files.h, keystore.h,
// recode.h). file_login_store (mylogin_file_store.h) is the real one; tests
// wrap it to force failures at any step. Methods report their own failures
// through common/report.h unless a comment says otherwise; results: true
// (or 1) for success.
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
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <wx/string.h>

#include "bignum/longnumber.h"
#include "ecc/ellpoint.h"
#include "login/keystore.h"
#include "login/login_state.h"
#include "login/salt_files.h"
#include "primitives/rand_pool.h"

// Wall-clock seconds since the epoch (C time()); tests pin their own.
using login_clock = std::function<std::int64_t()>;
inline std::int64_t wall_clock_seconds() { return std::int64_t(std::time(nullptr)); }

class login_store {
public:
  virtual ~login_store() = default;

  // "/salt.txt" into login_salt and stretch_factor, with the login's
  // messages (read_salt_file with report).
  virtual salt_read read_salt() = 0;
  // "/salt.txt" afresh and a record appended to "/old_salts.txt".
  virtual bool write_salt(const wxString& salt_hex, std::int32_t factor) = 0;

  // "/paphr_hash.gruv".
  virtual bool check_file_exists() = 0;
  // The stored check value into r (read_lonufil and its messages).
  virtual bool read_check(longnumber& r) = 0;
  // The check value of `key` computed in place (the key's value is lost).
  virtual bool check_value(longnumber& key) = 0;
  // The check file holds the check value of a copy of `key`; false leaves
  // the old file.
  virtual bool write_check(longnumber& key) = 0;

  // The salt files (when salt_hex is given) and the check file of new_key,
  // written under temporary names now and put in place by commit(); what is
  // not committed is removed. Null when they cannot be written. The real
  // store joins the next recode() to the same change: commit() then
  // replaces the salt, old salts, check file, store files and the list's
  // MAC in one step, whole or not at all.
  class staged_change {
  public:
    virtual ~staged_change() = default;
    virtual bool commit() = 0;
  };
  virtual std::unique_ptr<staged_change> stage_change(const wxString* salt_hex,
                                                      std::int32_t factor,
                                                      longnumber& new_key) = 0;

  // The whole store moved from old_key to new_key; false: nothing changed.
  virtual bool recode(longnumber& new_key, longnumber& old_key) = 0;

  // True when secrets_dir + name exists.
  virtual bool exists(const wxString& name) = 0;
  // secrets_dir + name created afresh holding `bytes` (reports nothing).
  virtual bool write_plain(const wxString& name, const std::string& bytes) = 0;
  // The plain file secrets_dir + name locked into its "Yeffg_7_1" cipher
  // (marker "_c3") under key, and removed.
  virtual bool lock_plain(const wxString& name, longnumber& key) = 0;
  // The same in the authenticated form ("_cph", "W_ryo_9h"), the form of
  // the public key file.
  virtual bool lock_plain_cph(const wxString& name, longnumber& key) = 0;

  // "/ellipse_list.els" written with the program's built-in domains and its
  // MAC under key (reports its own failures).
  virtual bool write_builtin_domain_list(longnumber& key) = 0;

  // The blank store of a fresh data folder - the four store files holding
  // `content`, locked under key, and with `with_list` the built-in domain
  // list with its MAC - written as one change. unsupported: the caller
  // writes it file by file with the methods above.
  enum class blank_result { unsupported, done, failed };
  virtual blank_result write_blank_store(const std::string& content, bool with_list,
                                         longnumber& key) {
    (void)content;
    (void)with_list;
    (void)key;
    return blank_result::unsupported;
  }

  // Settles a change of the data folder that a crash cut off (completed or
  // dropped, with its message), before any file of the store is read.
  virtual void repair() {}

  // check_key_id without its "in use" messages: 0 free, 1 private, 2
  // public, 3 both, -1 a name file could not be read.
  virtual int check_key_id(wxString& id) = 0;

  enum class append_result { ok, unlock_failed, open_failed, lock_failed };
  // `bytes` appended to the store file under the access discipline: unlock
  // under the login key, append, lock again (the public key file in its
  // authenticated form). A failed unlock appends nothing. The real store
  // changes a file only by replacing its locked copy whole, so it never
  // answers lock_failed: a failed write or lock is open_failed, nothing
  // stored.
  virtual append_result append(store_file f, const std::string& bytes) = 0;
  // Records of several store files appended together, both-or-neither: the
  // files are all unlocked first (a failed unlock writes nothing), and
  // every one gains its record or none does. This default appends file by
  // file; the real store overrides it with one store update.
  struct store_append {
    store_file file;
    std::string bytes;
  };
  virtual append_result append_all(const std::vector<store_append>& records);
};

struct login_env {
  login_state& login;
  const wxString& secrets_dir;
  const ell_domain& stretch_dom;
  rand_pool& pool;
  login_store& store;
  login_clock clock;
};

struct action_result {
  std::optional<int> end;      // end the dialog with this code
  const char* fill = nullptr;  // put this filler into the passphrase field(s)
  bool clear_fields = false;   // empty the passphrase fields

  static action_result stay() { return {}; }
  static action_result ended(int code) { return {code, nullptr, false}; }
};

// Overwrites the characters of a text that held a passphrase, then empties it.
void wipe_text(wxString& text);

// Copies `src` into `dst`, a number in locked memory.
void copy_secret(longnumber& dst, longnumber& src);
