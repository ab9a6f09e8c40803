// What the signing dialog does, apart from any window: opening (default key,
// preselected hash, the first precomputation), choosing the file, a dropped
// file, choosing another key, signing one file ("Create Signature"),
// signing many ("Multiple Signatures"), leaving, the 6-second timer and the
// end. The wx class (signing/gui) builds the controls, forwards each event
// to one method here and ends its modal run with the code a method returns
// (std::nullopt: the dialog stays open).
//
// The precomputation worker. A `prec_Thread` holds the dialog's `sigstate`
// record and a copy of `key_domain` made on the GUI thread before it starts
// (a lazy recount of a number is a write, so the worker never reads the
// dialog's own domain); its body runs prep_ephem with the two-thread flag,
// then sets the record's busy 0 and ready 1. The env's thread runner runs
// the body. While a worker runs the GUI thread touches neither the record
// nor the pool. One user of the pool at a time: the worker is finished
// (joined; its key stays in the record) before every step that can lock or
// unlock a key-store file, draw from the pool or log in: before the guard of
// both signing actions and of the key change, before the key chooser, before
// a random-k signature, in the timer, "Cancel/Exit" and at the end.
//
// A finished worker's key is still fresh: the random-k path starts a worker
// (with the "No precalculation thread running yet!?!" notice) only when none
// runs and the record holds no fresh key for the name of key_domain; after a
// written random-k signature a new worker starts. A deterministic signature
// starts none. A batch with random keys starts none and leaves the record's
// key for the next single signature. A key change restarts the worker only
// when the key's domain name differs from the record's.
//
// Refusals before any hashing, each with its message and nothing written:
// the current key is a placeholder (is_placeholder_key: the start-up one or
// the wiped one); the key's domain is neither key_domain nor in the
// portfolio; the domain name is longer than the verifier reads back
// (kVerifierWidths.domain bytes); the document path is longer than
// max_digest_path_chars characters.
//
// Signature files are staged (store_io::staged_set): written beside the
// target under a temporary name, every write and the flush checked, then
// renamed over it; on failure the temporary is removed, an existing file
// stays as it was, the message names the file, no success follows and
// def_privkey is kept. In a batch such a file counts as failed.
//
// Timer: tick() adds 1; past 30 ticks with busy clear the worker is
// finished ("Timeout" when one ran), the keys are wiped and the dialog ends
// with 0. A written single signature or a finished batch sets the count
// to 10.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include <wx/arrstr.h>
#include <wx/string.h>

#include "ecc/domain_list.h"
#include "ecc/ecdsa.h"
#include "ecc/ellpoint.h"
#include "ecc/key_records.h"
#include "signing/thread_runner.h"

struct rand_pool;

struct sign_env {
  ell_privkey& cur_privkey;
  ell_domain& cur_domain;
  dom_list& dom_portfolio;
  wxString& def_privkey;
  const std::int32_t& def_hash;
  const wxString& docpath;
  wxString& last_docdir;
  rand_pool& pool;

  // (message, start folder) -> the chosen file, or nothing when cancelled.
  std::function<std::optional<wxString>(const wxString& message, const wxString& start)>
      choose_file;
  // (message, start folder) -> the chosen files (empty when cancelled).
  std::function<wxArrayString(const wxString& message, const wxString& start)> choose_files;
  // Loads the stored own key of that id into cur_privkey; false (reported,
  // cur_privkey unchanged) when it cannot.
  std::function<bool(const wxString& id)> load_key;
  // The modal chooser of the own stored keys (it may change cur_privkey).
  std::function<void()> choose_key;
  // The inactivity guard; false: the keys are wiped and the login failed.
  std::function<bool()> check_armed;
  // wipe_keys of the login, cur_privkey and cur_domain.
  std::function<void()> wipe_keys;
  signing::thread_runner runner;
};

// The precomputation worker's own part: the record it fills, its own copy
// of the domain (made by the constructor, on the GUI thread) and the pool
// it draws k from.
class prec_Thread {
public:
  prec_Thread(sigstate& st, ell_domain& key_domain, rand_pool& pool);
  prec_Thread(const prec_Thread&) = delete;
  prec_Thread& operator=(const prec_Thread&) = delete;
  // prep_ephem, then busy 0 and ready 1; 0.
  int Entry();

private:
  sigstate* st_;
  ell_domain domain_;
  rand_pool* pool_;
};

namespace sign_text {
inline constexpr const char* no_default_key = "Could not load default private key!";
inline constexpr int no_default_key_seconds = 5;
inline constexpr const char* no_key_domain = "Warning, could not find default keys domain";
inline constexpr int no_key_domain_seconds = 3;
inline constexpr const char* not_created = "Can't create the precalc thread!";
inline constexpr const char* not_run = "Can't run the precalc thread!";
inline constexpr int thread_seconds = 3;
inline constexpr const char* select_file = "Open a file for signing";
inline constexpr const char* select_files = "Select files for signing";
inline constexpr const char* key_domain_unknown =
    "Domain of Key unknown!\nMust import key-domain first\ncannot sign.";
inline constexpr int key_domain_unknown_seconds = 8;
inline constexpr const char* timeout = "Timeout";
inline constexpr int timeout_seconds = 2;
inline constexpr const char* obsolete_worker =
    "Obsolete Precalculation thread still running\nMust clean up!\n\nPlease wait!";
inline constexpr int obsolete_worker_seconds = 1;
inline constexpr const char* placeholder_key =
    "No private key loaded!\nPlease select your signing key first.\n\n  SIGNING REFUSED!";
inline constexpr int placeholder_key_seconds = 10;
inline constexpr const char* domain_mismatch =
    "key_domain doesn't match current domain\n nor does it match any in the ellipse "
    "portfolio\nwill not sign!\nPlease import domain matching key-domain!\n\n  SIGNING REFUSED!";
inline constexpr int domain_mismatch_seconds = 10;
inline constexpr const char* domain_name_long =
    "Name of the key domain is longer than 50 bytes:\nthe signature could not be read back!\n\n"
    "  SIGNING REFUSED!";
inline constexpr int domain_name_long_seconds = 10;
inline constexpr const char* path_long =
    "Path of the file to sign is longer than 800 characters!\n\n  SIGNING REFUSED!";
inline constexpr int path_long_seconds = 10;
inline constexpr const char* no_file = "File to sign does not exist\naborting";
inline constexpr int no_file_seconds = 4;
inline constexpr const char* no_hash = "error in hash selection!\n defaulting to \"JH\".";
inline constexpr int no_hash_seconds = 3;
inline constexpr const char* single_default_hash = "JH";
inline constexpr const char* batch_default_hash = "Yeffg_7_1";
inline constexpr const char* word_prompt = "Give short determinate word";
inline constexpr const char* word_long =
    "Alert! suggested determinate excessively long\n truncating!";
inline constexpr const char* no_worker =
    "No precalculation thread running yet!?!\nStarting immediately!!!";
inline constexpr int no_worker_seconds = 3;
inline constexpr const char* used_twice = "Warning\nusing ke a second time!!!?!";
inline constexpr int used_twice_seconds = 3;
inline constexpr const char* overwrite =
    "Elliptic Signature is already present\n overwrite(OK) or Cancel?";
inline constexpr const char* write_failed = "Could not write the signature file\n";
inline constexpr int write_failed_seconds = 10;
inline constexpr const char* created =
    "Signature was created (*.ecsg) \n in directory of signed document.";
inline constexpr int created_seconds = 5;
inline constexpr const char* nothing_chosen = "No file selected, do nothing!";
inline constexpr int nothing_chosen_seconds = 2;
inline constexpr const char* progress_title = "Signing Progress";
inline constexpr const char* progress_message = "Working hard :-)";
inline constexpr const char* skipped = "File to sign does not exist\nskipping.";
inline constexpr int skipped_seconds = 1;
inline constexpr const char* failed_at = "signing failed at signature number %i";
inline constexpr int failed_at_seconds = 1;
inline constexpr const char* summary = "signed %i files out of %i requests\n %i signjobs failed.";
}  // namespace sign_text

// What the four display fields show.
struct sign_view {
  wxString key_id;
  wxString holder;
  wxString current_domain;
  wxString key_domain_name;
  wxString file;  // the file field, as the logic last set it
  int hash_choice = -1;
};

class sign_ellip_logic {
public:
  static constexpr int timer_ms = 6000;
  static constexpr int idle_ticks = 30;
  static constexpr int ticks_after_signature = 10;
  static constexpr int exit_code = 1;
  static constexpr int ended_code = 0;

  explicit sign_ellip_logic(sign_env& env);
  // Finishes a running worker ("Obsolete Precalculation thread ..." first).
  ~sign_ellip_logic();
  sign_ellip_logic(const sign_ellip_logic&) = delete;
  sign_ellip_logic& operator=(const sign_ellip_logic&) = delete;

  // Construction steps from the guard on; false: the guard refused, the
  // dialog is not shown and counts as ended with 0.
  bool open();
  const sign_view& view() const { return view_; }

  void on_select_file();
  // A drop the file-drop adapter has already accepted.
  void on_dropped_file(const wxString& path);
  std::optional<int> on_select_key();
  // file_field: the text of the file field; hash_sel: the choice's index
  // (-1 for none); deterministic: the box.
  std::optional<int> on_sign_file(const wxString& file_field, int hash_sel, bool deterministic);
  std::optional<int> on_sign_files(int hash_sel, bool deterministic);
  std::optional<int> on_exit();
  std::optional<int> on_tick();
  // Seconds until the timer ends the dialog (at the tick after idle_ticks).
  long long seconds_left() const {
    return (long long)(idle_ticks + 1 - tick_count) * (timer_ms / 1000);
  }

  // State the tests read.
  std::int32_t tick_count = 0;
  std::uint8_t busy = 0;
  std::uint8_t worker_running = 0;
  sigstate& record() { return sigstate_; }
  ell_domain& key_domain() { return key_domain_; }

private:
  bool guard() { return !env_.check_armed || env_.check_armed(); }
  void start_worker();
  void finish_worker();
  bool fresh_key_ready() const;
  bool refuse_placeholder();
  bool settle_key_domain();
  bool refuse_long_domain_name();
  void fill_key_fields();
  bool write_signature(const wxString& document, longnumber& r, longnumber& s,
                       const wxString& hash_name);

  sign_env& env_;
  sigstate sigstate_;
  ell_domain key_domain_;
  std::unique_ptr<prec_Thread> prec_thread_;
  sign_view view_;
};
