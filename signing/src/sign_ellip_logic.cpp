/*
 * Signs one document or a batch with the current private key and writes each signature beside its
 * document. A random signature of a single file uses sigstate_, a record that a worker thread
 * fills ahead of time for key_domain_; batches and deterministic signatures are computed on the
 * calling thread. start_worker hands the record over and finish_worker joins, and the handlers
 * that sign or change the key join first, because the guard may draw from the same pool. on_tick
 * counts idle time and ends the dialog unless a handler holds busy.
 */
#include "signing/sign_ellip_logic.h"
#include "signing/default_key.h"

#include <sys/stat.h>

#include <string>

#include <wx/filename.h>
#include <wx/intl.h>

#include "common/dialog_logic.h"
#include "common/report.h"
#include "common/store_io.h"
#include "common/text_utils.h"
#include "engine/file_hash.h"
#include "signing/hash_choice.h"
#include "signing/signature_text.h"

namespace {

// The two-thread flag of the worker's scalar multiplication.
constexpr std::uint8_t kWorkerThreads = 1;

wxString tr(const char* text) { return wxGetTranslation(text); }

// No separator flag is passed, so "/home/a/x.txt" gives "/home/a", the form last_docdir is kept
// in.
wxString folder_of(const wxString& path) {
  return wxFileName(path).GetPath(wxPATH_GET_VOLUME);
}

bool path_too_long(const wxString& path) {
  return path.length() > std::size_t(max_digest_path_chars);
}

// The signature file beside the document: staged, every step checked,
// created 0666 less the umask like the user's other files.
bool write_staged(const wxString& target, const std::string& bytes) {
  store_io::staged_set staged;
  const wxString temp = staged.add(target);
  if (temp.empty()) return false;
  if (!store_io::write_bytes(temp, bytes.data(), bytes.size(), false)) return false;
  // umask can only be read by setting it, so it is put back at once. It belongs to the whole
  // process; both signing handlers have joined the worker before they get here. With a mask of 022
  // the mode is 0666 & ~022 = 0644, set on the temporary file before commit.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  const std::string local = store_io::local(temp);
  if (::chmod(local.c_str(), 0666 & ~mask) != 0) return false;
  return staged.commit();
}

}  // namespace

// ---- The worker ---------------------------------------------------------------------

prec_Thread::prec_Thread(sigstate& st, ell_domain& key_domain, rand_pool& pool)
    : st_(&st), pool_(&pool) {
  // The copy is made on the calling thread before the worker starts, so the worker does not read
  // key_domain_, which handlers may overwrite.
  elldom_copy(domain_, key_domain);
}

int prec_Thread::Entry() {
  prep_ephem(*st_, domain_, kWorkerThreads, *pool_);
  st_->busy.store(0, std::memory_order_release);
  // fresh_key_ready reads this only once worker_running is 0, so after the join in finish_worker.
  st_->ready = 1;
  return 0;
}

// ---- The dialog's logic --------------------------------------------------------------

sign_ellip_logic::sign_ellip_logic(sign_env& env) : env_(env) { sigstate_init(sigstate_); }

// The worker writes into sigstate_, a member, so it must be joined before the members go.
sign_ellip_logic::~sign_ellip_logic() {
  if (worker_running) {
    throw_msg(tr(sign_text::obsolete_worker), sign_text::obsolete_worker_seconds);
    finish_worker();
  }
}

// No worker may be running on entry: replacing prec_thread_ would destroy the object a running
// thread still uses. busy and ready are set before the start because the worker writes both
// afterwards.
void sign_ellip_logic::start_worker() {
  prec_thread_ = std::make_unique<prec_Thread>(sigstate_, key_domain_, env_.pool);
  sigstate_.busy.store(1, std::memory_order_release);
  sigstate_.ready = 0;
  prec_Thread* worker = prec_thread_.get();
  const signing::thread_start started =
      env_.runner.start ? env_.runner.start([worker] { worker->Entry(); })
                        : signing::thread_start::not_created;
  if (started != signing::thread_start::started) {
    throw_msg(tr(started == signing::thread_start::not_run ? sign_text::not_run
                                                           : sign_text::not_created),
              sign_text::thread_seconds);
    prec_thread_.reset();
    // Nothing runs: the record must not stay marked busy, or no later
    // signature could use it (ell_sign_pre refuses a busy record).
    sigstate_.busy.store(0, std::memory_order_release);
    return;
  }
  worker_running = 1;
}

// Does nothing when no worker runs. The join must precede the reset, since the thread holds a bare
// pointer to *prec_thread_.
void sign_ellip_logic::finish_worker() {
  if (!worker_running) return;
  env_.runner.join();
  worker_running = 0;
  prec_thread_.reset();
}

// A record serves one signature, and only in the domain it was made for. worker_running is tested
// first, so the other fields are not read while the worker may be writing them.
bool sign_ellip_logic::fresh_key_ready() const {
  return !worker_running && sigstate_.ready == 1 && sigstate_.used == 0 &&
         sigstate_.dom_name == key_domain_.name;
}

void sign_ellip_logic::fill_key_fields() {
  view_.key_id = env_.cur_privkey.id;
  view_.holder = env_.cur_privkey.holder;
  view_.key_domain_name = env_.cur_privkey.dom_name;
}

bool sign_ellip_logic::open() {
  if (!guard()) return false;
  tick_count = 0;
  worker_running = 0;
  busy_scope scope(busy);
  // A default key never set (no id, or "empty" as a failed load leaves it)
  // is nothing to load and nothing to complain of: the key fields stay
  // empty until a key is chosen.
  const bool no_default =
      is_placeholder_key(env_.cur_privkey) && signing::default_key_unset(env_.def_privkey);
  if (is_placeholder_key(env_.cur_privkey) && !no_default) {
    const bool loaded = env_.load_key && env_.load_key(env_.def_privkey);
    if (!loaded) {
      throw_msg(tr(sign_text::no_default_key), sign_text::no_default_key_seconds);
      env_.def_privkey = "empty";
    }
  }
  view_.current_domain = env_.cur_domain.name;
  fill_key_fields();
  if (no_default) {
    view_.key_id.clear();
    view_.holder.clear();
    view_.key_domain_name.clear();
  }
  view_.hash_choice = signing::hash_choice_for_def_hash(env_.def_hash);
  if (domlist_fetch(env_.dom_portfolio, key_domain_, env_.cur_privkey.dom_name) < 0) {
    throw_msg(tr(sign_text::no_key_domain), sign_text::no_key_domain_seconds);
  } else {
    start_worker();
  }
  return true;
}

void sign_ellip_logic::on_select_file() {
  busy_scope scope(busy);
  const wxString start = env_.last_docdir.empty() ? env_.docpath : env_.last_docdir;
  if (!env_.choose_file) return;
  const std::optional<wxString> chosen = env_.choose_file(tr(sign_text::select_file), start);
  if (!chosen || chosen->empty()) return;
  view_.file = *chosen;
  env_.last_docdir = folder_of(*chosen);
}

void sign_ellip_logic::on_dropped_file(const wxString& path) {
  view_.file = path;
  env_.last_docdir = folder_of(path);
}

std::optional<int> sign_ellip_logic::on_select_key() {
  // The guard may log in again and the chooser relocks the store, both
  // drawing from the pool, and step 5 reads the record's domain name.
  finish_worker();
  if (!guard()) return ended_code;
  busy_scope scope(busy);
  // The chooser's outcome is not looked at; what follows works on whatever key cur_privkey now
  // holds.
  if (env_.choose_key) env_.choose_key();
  fill_key_fields();
  env_.def_privkey = env_.cur_privkey.id;
  if (env_.cur_privkey.dom_name == env_.cur_domain.name) {
    elldom_copy(key_domain_, env_.cur_domain);
  } else if (domlist_fetch(env_.dom_portfolio, key_domain_, env_.cur_privkey.dom_name) < 0) {
    throw_msg(tr(sign_text::key_domain_unknown), sign_text::key_domain_unknown_seconds);
  }
  // prep_ephem takes the domain and not the signer's key, so a record made for the same domain
  // name is kept when the key changes.
  if (env_.cur_privkey.dom_name != sigstate_.dom_name) start_worker();
  return std::nullopt;
}

bool sign_ellip_logic::refuse_placeholder() {
  if (!is_placeholder_key(env_.cur_privkey)) return false;
  throw_msg(tr(sign_text::placeholder_key), sign_text::placeholder_key_seconds);
  return true;
}

bool sign_ellip_logic::settle_key_domain() {
  if (env_.cur_privkey.dom_name == key_domain_.name) return true;
  if (domlist_fetch(env_.dom_portfolio, key_domain_, env_.cur_privkey.dom_name) >= 0) return true;
  throw_msg(tr(sign_text::domain_mismatch), sign_text::domain_mismatch_seconds);
  return false;
}

// The limit counts UTF-8 bytes, the form signature_text writes, not characters: an "ä" counts as
// 2. Checked before signing, so that no signature is made whose domain name exceeds the verifier's
// width.
bool sign_ellip_logic::refuse_long_domain_name() {
  std::string bytes;
  utf8_bytes(key_domain_.name, bytes);
  if (bytes.size() <= std::size_t(signing::kVerifierWidths.domain)) return false;
  throw_msg(tr(sign_text::domain_name_long), sign_text::domain_name_long_seconds);
  return true;
}

bool sign_ellip_logic::write_signature(const wxString& document, longnumber& r, longnumber& s,
                                       const wxString& hash_name) {
  const wxString target = signing::signature_path(document);
  std::string bytes;
  // The text is built in full first, so a name or number that cannot be written out fails before
  // any file is touched.
  if (!signing::signature_text(key_domain_.name, r, s, hash_name, bytes) ||
      !write_staged(target, bytes)) {
    throw_msg(tr(sign_text::write_failed) + target, sign_text::write_failed_seconds);
    return false;
  }
  return true;
}

std::optional<int> sign_ellip_logic::on_sign_file(const wxString& file_field, int hash_sel,
                                                  bool deterministic) {
  // The guard may log in again (the pool, the store): no worker meanwhile.
  finish_worker();
  if (!guard()) return ended_code;
  busy_scope scope(busy);
  if (refuse_placeholder()) return std::nullopt;
  if (!settle_key_domain()) return std::nullopt;
  if (refuse_long_domain_name()) return std::nullopt;
  const wxString document = file_field.BeforeFirst('\n');
  if (!store_io::exists(document)) {
    throw_msg(tr(sign_text::no_file), sign_text::no_file_seconds);
    return std::nullopt;
  }
  if (path_too_long(document)) {
    throw_msg(tr(sign_text::path_long), sign_text::path_long_seconds);
    return std::nullopt;
  }
  wxString hash_name;
  if (const char* name = signing::hash_choice_name(hash_sel)) {
    hash_name = name;
  } else {
    throw_msg(tr(sign_text::no_hash), sign_text::no_hash_seconds);
    hash_name = sign_text::single_default_hash;
  }

  longnumber r(8), s(8);
  int result = -1;
  if (deterministic) {
    wxString word;
    const int typed = ask_input(tr(sign_text::word_prompt), word);
    result = ell_sign_file(document, key_domain_, env_.cur_privkey.d, r, s, hash_name, 1, 1,
                           typed == 1 ? &word : nullptr, env_.pool);
  } else {
    // A record that is used, unfilled or made for another domain is computed anew, and the
    // finish_worker below waits for it, so this signature takes longer.
    if (!fresh_key_ready()) {
      start_worker();
      throw_msg(tr(sign_text::no_worker), sign_text::no_worker_seconds);
    }
    finish_worker();
    if (sigstate_.used == 1)
      throw_msg(tr(sign_text::used_twice), sign_text::used_twice_seconds);
    result = ell_sign_pre(sigstate_, document, key_domain_, env_.cur_privkey.d, r, s, hash_name,
                          env_.pool);
    // Set even when signing failed, so that fresh_key_ready turns the record down and the next
    // random signature starts with a new one.
    sigstate_.used = 1;
  }
  if (result < 0) return std::nullopt;

  // Asked only once the signature exists in memory; an answer other than 1 leaves the old file in
  // place.
  if (store_io::exists(signing::signature_path(document)) &&
      ask_yes_no(tr(sign_text::overwrite)) != 1)
    return std::nullopt;
  if (!write_signature(document, r, s, hash_name)) return std::nullopt;
  env_.def_privkey = env_.cur_privkey.id;
  // Prepares the record for the next signature. The early returns above skip this; the next random
  // signature then finds the record used and starts a worker itself.
  if (!deterministic) start_worker();
  throw_msg(tr(sign_text::created), sign_text::created_seconds);
  tick_count = ticks_after_signature;
  return std::nullopt;
}

std::optional<int> sign_ellip_logic::on_sign_files(int hash_sel, bool deterministic) {
  // The guard may log in again; a random-k batch draws from the pool on
  // this thread. The worker's key stays in the record for later.
  finish_worker();
  if (!guard()) return ended_code;
  busy_scope scope(busy);
  if (refuse_placeholder()) return std::nullopt;
  const wxString start = env_.last_docdir.empty() ? env_.docpath : env_.last_docdir;
  const wxArrayString paths =
      env_.choose_files ? env_.choose_files(tr(sign_text::select_files), start) : wxArrayString();
  if (paths.empty()) {
    throw_msg(tr(sign_text::nothing_chosen), sign_text::nothing_chosen_seconds);
    return std::nullopt;
  }
  env_.last_docdir = folder_of(paths.Last());
  if (!settle_key_domain()) return std::nullopt;
  if (refuse_long_domain_name()) return std::nullopt;
  const char* chosen = signing::hash_choice_name(hash_sel);
  const wxString hash_name = chosen != nullptr ? wxString(chosen)
                                               : wxString(sign_text::batch_default_hash);
  const int count = int(paths.size());
  // The range is one more than the number of files, so update stays below it: 3 files give a range
  // of 4 and a last value of 2.
  std::unique_ptr<progress_display> progress =
      open_progress(tr(sign_text::progress_title), tr(sign_text::progress_message), count + 1);
  wxString word;
  // One word serves the whole batch, so it is asked for and cut to length once, before the loop.
  if (deterministic) {
    if (ask_input(tr(sign_text::word_prompt), word) != 1) word.clear();
    if (word.length() > kEcdsaWordMaxChars) {
      news_message(tr(sign_text::word_long));
      word.Truncate(kEcdsaWordMaxChars);
    }
  }

  int failures = 0;
  for (int i = 0; i < count; ++i) {
    if (progress) progress->update(i);
    const wxString& document = paths[std::size_t(i)];
    // A failing file is counted and passed over. Each file adds at most 1 to failures, so 5 files
    // with 1 missing and 1 unwritten give 3, 5 and 2 in the summary.
    if (!store_io::exists(document)) {
      throw_msg(tr(sign_text::skipped), sign_text::skipped_seconds);
      ++failures;
      continue;
    }
    if (path_too_long(document)) {
      throw_msg(tr(sign_text::path_long), sign_text::path_long_seconds);
      ++failures;
      continue;
    }
    longnumber r(8), s(8);
    wxString name = hash_name;
    // The batch leaves sigstate_ alone: its record is good for one signature, while this call
    // computes what it needs for each file.
    if (ell_sign_file(document, key_domain_, env_.cur_privkey.d, r, s, name, 0,
                      deterministic ? 1 : 0, &word, env_.pool) < 0) {
      throw_msg(wxString::Format(tr(sign_text::failed_at), i), sign_text::failed_at_seconds);
      ++failures;
      continue;
    }
    // Unlike on_sign_file, the batch asks nothing about a signature file that already exists.
    if (!write_signature(document, r, s, name)) ++failures;
  }
  progress.reset();
  env_.def_privkey = env_.cur_privkey.id;
  news_message(wxString::Format(tr(sign_text::summary), count - failures, count, failures));
  tick_count = ticks_after_signature;
  return std::nullopt;
}

std::optional<int> sign_ellip_logic::on_exit() {
  finish_worker();
  return exit_code;
}

// Ticks are counted while busy too, but the dialog ends only on a tick that finds no handler
// running. A count equal to idle_ticks still stays open. The worker is joined before the keys are
// wiped, so no computation of this dialog overlaps the wipe.
std::optional<int> sign_ellip_logic::on_tick() {
  ++tick_count;
  if (tick_count <= idle_ticks || busy) return std::nullopt;
  if (worker_running) {
    throw_msg(tr(sign_text::timeout), sign_text::timeout_seconds);
    finish_worker();
  }
  if (env_.wipe_keys) env_.wipe_keys();
  return ended_code;
}
