/*
 * Moves a locked key store from an old key to a new one without touching the live files until one
 * final commit. Each store file is unlocked into a work file, the private keys are recoded record
 * by record, and the results are locked under the new key and adopted by a journal together with a
 * fresh MAC for the domain list. What may only happen after the replacement travels in a
 * recode_pending, so the order is recode_keystore_into(), the journal's commit(), then
 * recode_done(). recode_keystore() runs these three for callers without a journal of their own.
 */
#include "login/recode.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <wx/intl.h>

#include "bignum/longnumber.h"
#include "common/report.h"
#include "common/store_io.h"
#include "common/store_journal.h"
#include "engine/mac_file.h"
#include "login/locked_cph.h"
#include "login/locked_file.h"
#include "login/store_update.h"
#include "job_messages.h"
#include "primitives/work_pool.h"

namespace {

using store_io::work_file;

constexpr int converted_seconds = 2;
constexpr int list_missing_seconds = 3;
constexpr int not_implemented_seconds = 2;
constexpr int conversion_seconds = 3;

const wxString& cipher() {
  static const wxString c = wxString::FromAscii(store_cipher);
  return c;
}

// The locked copy joins the change; the plain work file is gone.
bool hand_over(work_file& plain, store_io::journal& into, const wxString& locked,
               const wxString& target) {
  // The path is taken before release(), since it is still needed to delete the plain file.
  const wxString p = plain.path();
  plain.release();
  store_io::remove(p);
  // Once adopted, the locked file belongs to the journal. If adoption fails, it is deleted here so
  // that no stray copy stays in the folder.
  if (into.adopt(locked, target)) return true;
  store_io::remove(locked);
  return false;
}

void reject() { news_message(_("recoding rejected\nthe key store stays under the old key")); }

// The private key file: every record read, its d moved to the new key, the
// file written as recoded records into `out`.
bool recode_records(const wxString& plain, longnumber& old_key, longnumber& new_key,
                    const wxString& out) {
  std::vector<priv_record> records;
  const list_end end = read_priv_records(plain, priv_recode_list, records);
  if (end == list_end::no_file) return false;
  // Every d is moved on its own: the records are shared out on the worker
  // pool, each task with copies of both keys. A record that failed there is
  // moved again here in its turn, so that its messages come as they would
  // one record after another.
  std::vector<wxString> hexes(records.size());
  // One char per record, because the tasks write their flags at the same time: separate chars do
  // not race, while the packed bits of a vector<bool> would. The zeroed start makes a record that
  // no task reached count as not moved.
  std::unique_ptr<char[]> moved(new char[records.size() + 1]());
  // Never more tasks than records: with a pool size of 7, 3 records give 3 tasks and 100 records
  // give 8. With one task or none the pool is skipped and the loop further down does the work.
  const std::size_t tasks = std::min(records.size(), work_pool_size() + 1);
  if (tasks > 1) {
    std::vector<std::unique_ptr<longnumber>> olds, news;
    bool copied = true;
    for (std::size_t t = 0; t < tasks && copied; ++t) {
      olds.emplace_back(new longnumber(8, true));
      news.emplace_back(new longnumber(8, true));
      // If a key copy fails, the pool is left out altogether. All flags are still zero then, so
      // the records are moved one by one with the caller's keys.
      copied = olds.back()->copy(old_key, false) == 1 && news.back()->copy(new_key, false) == 1;
    }
    if (copied) {
      std::atomic<std::size_t> next{0};
      login_detail::job_messages kept(tasks);
      work_pool_for(tasks, [&](std::size_t t) {
        login_detail::job_messages::mark m(kept, t);
        // The shared counter hands each index to exactly one task, so hexes[i] and moved[i] have a
        // single writer. A task that meets slow records simply takes fewer of them.
        for (std::size_t i = next++; i < records.size(); i = next++)
          moved[i] = recode_stored_d(records[i].d_hex, *olds[t], *news[t], hexes[i]);
      });
      kept.drop();
    }
  }
  std::string text;
  int converted = 0;
  for (std::size_t i = 0; i < records.size(); ++i) {
    const priv_record& r = records[i];
    // A record already moved on the pool is not touched again. The others get their one deciding
    // attempt here, and the first that fails ends the recoding before anything is written.
    if (!moved[i] && !recode_stored_d(r.d_hex, old_key, new_key, hexes[i])) {
      news_message(_("error reading d in recode Keyfile"));
      return false;
    }
    text += priv_key_record(record_form::recoded, r.id, r.name, r.domain, hexes[i]);
    hexes[i].clear();
    ++converted;
  }
  // Tested only after the loop, so an error in a d that was read is reported before the broken
  // list. If reading stops after 5 records, those 5 are moved in memory, but `out` is not written.
  if (end != list_end::clean) {
    news_message(_("Error in private key conversion\nunreadable key record, nothing "
                   "converted!"));
    return false;
  }
  throw_msg(wxString::Format(_("Converted %d private keys"), converted), converted_seconds);
  return store_io::write_bytes(out, text.data(), text.size(), false);
}

}  // namespace

program_domain_list::program_domain_list(dom_list& portfolio, ell_domain& cur_domain,
                                         ell_domain& stretch_dom, ell_pubkey& maint_pubkey,
                                         dom_mac_asker ask)
    : portfolio_(portfolio),
      cur_domain_(cur_domain),
      stretch_dom_(stretch_dom),
      maint_pubkey_(maint_pubkey),
      ask_(std::move(ask)) {}

// Only a result of exactly 1 counts as a good signature; any other value is taken as a refusal.
bool program_domain_list::signature_ok(const wxString& list_path) {
  return check_list_signature(list_path, stretch_dom_, maint_pubkey_) == 1;
}

// Without an asker the answer is the minimal list, so a run that cannot ask never accepts an
// unconfirmed list.
int program_domain_list::ask_accept() { return ask_ ? ask_() : dom_mac_minilist; }

// The portfolio is emptied first, so no domain of the refused list stays beside the minimal ones.
void program_domain_list::use_minimal_list() {
  domlist_clear(portfolio_);
  add_minimal_domains(portfolio_, cur_domain_, stretch_dom_, false);
}

// Prepares the whole change in `into` and replaces nothing itself. On false the journal may
// already hold some of the files, so the caller must drop it uncommitted. On true the caller
// commits and then passes `after` to recode_done().
bool recode_keystore_into(store_env& env, longnumber& new_key, longnumber& old_key,
                          recode_domain_list& domains, store_io::journal& into,
                          recode_pending& after) {
  // Reset first, so that an early return leaves no follow-up work from an earlier run.
  after = recode_pending();
  // A store that is not locked has nothing under the old key: success, with nothing added to the
  // journal.
  if (!env.login.keystore_locked) return true;
  const wxString& dir = env.secrets_dir;

  // The four files are unlocked (the private keys recoded) in the store's
  // order, then locked under the new key side by side, then handed over.
  // Private name file.
  work_file names_plain;
  // The unlocked copies are held by work_file objects, whose destructors delete the files, so each
  // early return below also removes the plain text made so far.
  if (!store_txn::unlock_copy(dir, store_file::priv_names, old_key, names_plain, wxS("ell_knamfile.knf_w"))) {
    news_message(_("error unlocking ell_knamfile,knf_c3\nsecret files must all be present\n"
                   "recoding rejected"));
    return false;
  }

  // Private key file.
  work_file keys_plain, keys_out;
  if (!store_txn::unlock_copy(dir, store_file::priv_keys, old_key, keys_plain, wxS("ell_Keyfile.kyf_w"))) {
    news_message(_("error unlocking ell_Keyfile"));
    reject();
    return false;
  }
  if (!keys_out.create_unique(dir, wxS("ell_Keyfile.kyf_o")) ||
      !recode_records(keys_plain.path(), old_key, new_key, keys_out.path())) {
    reject();
    return false;
  }
  // Once the recoded file exists, the records under the old key have no further use, so their
  // plain copy goes now and not at the end of the function.
  keys_plain.discard();

  // Public name file.
  work_file pub_names_plain;
  if (!store_txn::unlock_copy(dir, store_file::pub_names, old_key, pub_names_plain, wxS("e_ell_knamfile.knf_w"))) {
    news_message(_("error unlocking e_ell_knamfile"));
    reject();
    return false;
  }

  // Public key file, converted from the older plain form when that is all
  // there is.
  work_file pub_plain;
  const wxString pub_cph = store_locked_path(dir, store_file::pub_keys);
  const wxString pub_legacy = store_path(dir, store_file::pub_keys) + locked_marker(cipher());
  bool legacy = false;
  bool unlocked = pub_plain.create_unique(dir, wxS("e_ell_Keyfile.kyf_w"));
  // The authenticated file takes precedence whenever it exists, even if it then fails to unlock.
  // The older form is tried only when that file is absent.
  if (unlocked && store_io::exists(pub_cph)) {
    old_key.setsize(true);
    unlocked = decipher_headed(pub_cph, pub_plain.path(), old_key.buf, int(old_key.used), false,
                               false) == 0;
    if (!unlocked) news_message(_("Error in unlocking file 8-O"));
  } else if (unlocked) {
    legacy = true;
    news_message(_("This message may only appear upon first call after update from prior "
                   "quilmk_b40 - else it is an intruder alert!:\nProper authenticated Cipher of "
                   "public key file does not exist.\nwill search for legacy cipher and try "
                   "conversion."));
    unlocked = unlock_to(pub_legacy, pub_plain.path(), old_key, cipher(), false);
    if (unlocked)
      throw_msg(_("Conversion successful :-)"), conversion_seconds);
    else
      news_message(_("cannot unlock, fatal error."));
  }
  if (!unlocked) {
    news_message(_("error unlocking e_ell_Keyfile"));
    reject();
    return false;
  }

  // The order must match lock_errors below, because lock_all() reports a failure as an index into
  // this list: 2 stands for the public name file and picks the third message.
  std::vector<store_txn::lock_job> jobs = {{store_file::priv_names, &names_plain, wxString()},
                                           {store_file::priv_keys, &keys_out, wxString()},
                                           {store_file::pub_names, &pub_names_plain, wxString()},
                                           {store_file::pub_keys, &pub_plain, wxString()}};
  std::size_t failed = 0;
  if (!store_txn::lock_all(env.pool, dir, jobs, new_key, &failed)) {
    static const char* const lock_errors[] = {wxTRANSLATE("error locking ell_knamfile"),
                                              wxTRANSLATE("error locking ell_Keyfile"),
                                              wxTRANSLATE("error locking e_ell_knamfile"),
                                              wxTRANSLATE("error locking e_ell_Keyfile")};
    if (failed < jobs.size()) news_message(wxGetTranslation(lock_errors[failed]));
    reject();
    return false;
  }
  // Handing over starts only after all four files are locked, so a failed lock leaves none of them
  // in the journal. A public key file read from its older form goes to the current path; the old
  // one is left for recode_done().
  for (store_txn::lock_job& job : jobs) {
    const wxString target =
        job.f == store_file::pub_keys ? pub_cph : store_locked_path(dir, job.f);
    if (!hand_over(*job.plain, into, job.locked, target)) {
      reject();
      return false;
    }
  }

  // Domain list: its MAC is renewed on a copy, which is MAC'd under the new
  // key; the ".mac" file so made joins the replacement.
  const wxString list = dir + domlist_file_name;
  const wxString list_mac = list + domlist_mac_suffix;
  work_file list_copy;
  bool minimal = false;
  // A missing list does not stop the recoding; the keys still move, and no MAC is made.
  if (!store_io::exists(list)) {
    throw_msg(_("Ellipse list not found."), list_missing_seconds);
  } else {
    // The signature is checked only if the MAC under the old key does not hold, and the user is
    // asked only if both fail.
    bool renew = check_mac_file(old_key, list, list_mac, true) || domains.signature_ok(list);
    if (!renew) {
      const int answer = domains.ask_accept();
      if (answer == dom_mac_accept)
        renew = true;
      else if (answer == dom_mac_check_all && domains.passes_check(list))
        renew = true;
      else
        minimal = true;
    }
    if (renew) {
      bool made = list_copy.create_unique(dir, wxS("ellipse_list.els_w")) &&
                  store_io::copy(list, list_copy.path());
      const wxString fresh_mac = list_copy.path() + domlist_mac_suffix;
      // The name is registered for removal only after reserve() has created the file, so a file
      // that already stood there is not deleted on failure.
      made = made && store_io::reserve(fresh_mac);
      if (made) list_copy.also_remove(fresh_mac);
      // Only the MAC file is adopted, under the live list's MAC name. The list copy is deleted in
      // hand_over(), and the live list keeps its content.
      if (!made || !write_mac_file_to(new_key, list_copy.path(), fresh_mac,
                                      wxString::FromAscii(domlist_mac_hash),
                                      wxString::FromAscii(domlist_mac_cipher)) ||
          !hand_over(list_copy, into, fresh_mac, list_mac)) {
        reject();
        return false;
      }
    }
  }
  // Filled in only when everything is staged; each failing return above leaves the defaults.
  after.legacy = legacy;
  after.legacy_path = pub_legacy;
  after.minimal = minimal;
  return true;
}

// Must run after the commit. Before it, the legacy cipher may be the only copy of the public key
// file, and the old domains still belong to the store in force.
void recode_done(const recode_pending& after, recode_domain_list& domains) {
  if (after.legacy && !store_io::remove_existing(after.legacy_path))
    news_message(_("Alert! \n old cipher possibly not deleted!\n clean manually!"));
  if (after.minimal) domains.use_minimal_list();
}

bool recode_keystore(store_env& env, longnumber& new_key, longnumber& old_key,
                     recode_domain_list& domains) {
  store_io::journal j(env.secrets_dir);
  recode_pending after;
  if (!recode_keystore_into(env, new_key, old_key, domains, j, after)) return false;
  // A failed commit skips recode_done(), so the legacy cipher and the loaded domains stay as they
  // were.
  if (!j.commit()) {
    news_message(_("error replacing the key store files"));
    reject();
    return false;
  }
  recode_done(after, domains);
  return true;
}
