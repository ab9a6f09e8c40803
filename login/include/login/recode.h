// Moving everything the login key protects on disk from an old key to a new
// one: the four key-store files, every scrambled d inside the private key
// file, and the MAC of the domain list.
//
// recode_keystore(env, new_key, old_key, domains) -> bool
//   In this order: the private name file, the private key file (each d
//   decoded under old_key and encoded under new_key, the file rewritten as
//   recoded records), the public name file, the public key file (a store of
//   the older version, holding only "_c3", is converted to "_cph"), then
//   the domain list's MAC (renewed under new_key when it verifies under
//   old_key, or the maintainer signature verifies, or the user accepts the
//   list; "Ellipse list not found." when it is missing).
//
//   Transactional: every file is deciphered from its locked copy into a
//   work file (created exclusively in the data folder), rewritten and
//   enciphered under new_key into another work file; only when all of them
//   exist are the locked copies replaced, in one journalled change
//   (common/store_journal.h), whole or not at all, also across a crash. On any failure - a file that cannot be unlocked, a record that
//   does not read (text after the last record that is not white space
//   included), a d that does not decode, a lock, a write or a rename that
//   fails - it returns false after its message and the store on disk is
//   exactly as it was under old_key. Work files are removed on every return
//   path; plain work files exist only while the call runs.
//
//   True also when keystore_locked is off (nothing is done). The login
//   state's key is not used: the keys are the arguments (old_key is the
//   login key of the moment at every caller), only read. The caller installs
//   new_key as the login key (and writes the check file) only after true.
#pragma once

#include <wx/string.h>

#include "ecc/domain_list.h"
#include "ecc/domlist_integrity.h"
#include "ecc/ellpoint.h"
#include "ecc/key_records.h"
#include "login/keystore.h"

class longnumber;
struct rand_pool;

namespace store_io {
class journal;
}

// How the recoding judges the domain list when its MAC does not verify
// under the old key; the application wires the maintainer-signature check,
// the question dialog and the program-wide domain list.
class recode_domain_list {
public:
  virtual ~recode_domain_list() = default;
  // The maintainer's signature over the list file verifies.
  virtual bool signature_ok(const wxString& list_path) = 0;
  // The list question: 2 accept the list (its MAC is renewed), 1 check
  // every domain thoroughly (passes_check decides), anything else reject.
  virtual int ask_accept() = 0;
  // The thorough check of the list file after answer 1: true renews the
  // MAC as an acceptance does; false (after its message) rejects the list.
  virtual bool passes_check(const wxString& list_path) = 0;
  // After a rejection, once the store has been replaced: the program-wide
  // domain list becomes the current domain and the stretching domain.
  virtual void use_minimal_list() = 0;
};

// The program's own answers: the maintainer signature on the stretching
// domain, the dom_mac question through `ask` (the application passes the
// dialog, shown without a parent), and the program-wide domain list.
class program_domain_list : public recode_domain_list {
public:
  program_domain_list(dom_list& portfolio, ell_domain& cur_domain, ell_domain& stretch_dom,
                      ell_pubkey& maint_pubkey, dom_mac_asker ask);
  // The same, with the pool the thorough check's primality tests draw on;
  // without one the check refuses every list.
  program_domain_list(dom_list& portfolio, ell_domain& cur_domain, ell_domain& stretch_dom,
                      ell_pubkey& maint_pubkey, dom_mac_asker ask, rand_pool& pool);
  bool signature_ok(const wxString& list_path) override;
  int ask_accept() override;
  bool passes_check(const wxString& list_path) override;
  void use_minimal_list() override;

private:
  dom_list& portfolio_;
  ell_domain& cur_domain_;
  ell_domain& stretch_dom_;
  ell_pubkey& maint_pubkey_;
  dom_mac_asker ask_;
  rand_pool* pool_ = nullptr;
};

bool recode_keystore(store_env& env, longnumber& new_key, longnumber& old_key,
                     recode_domain_list& domains);

// The recoding as part of a bigger change (a passphrase change with its
// salt and check files, a legacy conversion, the first-run set-up): the
// new locked copies and the list's new MAC are staged into `into` and
// replace nothing yet; false after the messages above (the caller then
// drops `into`). Once `into` was committed, recode_done(after) removes a
// converted older public key file and installs the minimal list when the
// list was rejected.
struct recode_pending {
  bool legacy = false;
  wxString legacy_path;
  bool minimal = false;
};
bool recode_keystore_into(store_env& env, longnumber& new_key, longnumber& old_key,
                          recode_domain_list& domains, store_io::journal& into,
                          recode_pending& after);
void recode_done(const recode_pending& after, recode_domain_list& domains);
