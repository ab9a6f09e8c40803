/*
 * Checks a document against an elliptic-curve signature file and a signer's public key, and keeps
 * the form's paths, key and result line in step. The form is reached through the callbacks in
 * env_.fields, so the same logic runs on a window or on the plain texts of field_store. open()
 * fills the key fields, a document chosen, typed or dropped gives the signature path, and
 * ecsg_verify() reads the fields again, so an edited field counts. signer_key_ is the key being
 * shown, while env_.keys.cur_pubkey is the session's key and changes only after a load or a choice
 * succeeds.
 */
#include "signing/verify_logic.h"
#include "signing/default_key.h"

#include <sys/stat.h>

#include <cstdio>

#include <wx/filename.h>
#include <wx/intl.h>

#include "common/report.h"
#include "common/store_io.h"
#include "ecc/domain_files.h"
#include "ecc/domain_list.h"
#include "engine/file_hash.h"
#include "keys/key_loaders.h"
#include "keys/load_save_pub_logic.h"
#include "keys/pub_store.h"
#include "login/keystore.h"
#include "signing/signature_text.h"

namespace signing {

namespace vt = verify_text;

namespace {

wxString tr(const char* text) { return wxGetTranslation(text); }

// The suffixes that mark a signature or timestamp file itself.
constexpr const char* kSignatureSuffix = ".ecsg";
constexpr const char* kTimestampSuffix = ".ects";
// Both suffixes have five characters with the dot. take_document compares and cuts by this one
// length, so a suffix of another length would need its own.
constexpr std::size_t kSuffixChars = 5;

// Counts bytes, not characters: an "é" counts as two. The holder limit in store_ext_pubky is a
// byte limit.
std::size_t utf8_length(const wxString& s) {
  const wxScopedCharBuffer b = s.utf8_str();
  return b.length();
}

// A path the action may test and open has at most 800 characters and a form
// in the local encoding. Empty when it is usable, else the refusal's text
// (which names the path).
wxString path_refusal(const wxString& name, const char* too_long, const char* not_local) {
  // A name of exactly the limit passes. With a limit of 800, a name of 801 characters is quoted as
  // its first 800 and three dots, which keeps the message bounded.
  if (name.length() > std::size_t(max_digest_path_chars))
    return tr(too_long) + name.Left(max_digest_path_chars) + "...";
  // An empty name is not refused here; callers deal with it themselves.
  if (!name.empty() && store_io::local(name).empty()) return tr(not_local) + name;
  return wxString();
}

// The length of a regular file as a 64-bit value; false when it cannot be
// learnt.
bool file_length(const wxString& name, std::int64_t& length) {
  struct stat st {};
  const std::string local = store_io::local(name);
  // stat follows symbolic links, so a link to a regular file has a length, while a directory, pipe
  // or device gives false.
  if (local.empty() || ::stat(local.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  length = std::int64_t(st.st_size);
  return true;
}

// Every number the worker reads, counted now: a lazy recount on the worker
// would be a write beside the GUI thread's reads.
void count_for_worker(ell_domain& d, ellpoint& P, longnumber& r, longnumber& s) {
  // These ten numbers are the shared input of ell_verify_file. A further number shared with the
  // worker has to join the list.
  for (longnumber* n : {&d.a, &d.b, &d.p, &d.q, &d.G.x, &d.G.y, &P.x, &P.y, &r, &s})
    n->setsize(false);
}

}  // namespace

// The callbacks capture this, so the store must stay alive and in place as long as the returned
// port is used.
verify_fields field_store::port() {
  verify_fields f;
  // BeforeFirst gives the whole text when there is no line break, so "ab\ncd" reads as "ab" and
  // "ab" stays "ab".
  f.first_line = [this](verify_field which) { return text[int(which)].BeforeFirst('\n'); };
  f.set_text = [this](verify_field which, const wxString& t) { text[int(which)] = t; };
  // One colour is kept for all fields, the last one set. resets counts how often the pending
  // colour came back, that is, how often a result was withdrawn.
  f.set_colour = [this](verify_field, const rgb& c) {
    colour = c;
    if (c == kPendingColour) ++resets;
  };
  return f;
}

// Runs on the worker thread and touches no field or message: what there is to say is collected in
// notes, and show_verify_notes presents it after the join.
int ver_Thread::Entry() {
  // Own copies of the two names; the numbers and the domain are only read.
  const wxString file(*file_);
  const wxString hash(*hash_);
  verify_notes notes;
  const bool ok = ell_verify_file(file, *domain_, *point_, *r_, *s_, hash, 0, &notes);
  // Plain writes without a lock are enough, because ecsg_verify reads the status only after it has
  // joined the worker.
  status_->notes = std::move(notes);
  status_->verified = ok ? 1 : 0;
  return 0;
}

// The shown key starts as the trivial key in the system domain, so it has defined contents before
// open() copies a real one.
verify_logic::verify_logic(verify_env& env) : env_(env) {
  pubky_init_trivial(signer_key_, env_.keys.cur_domain);
}

verify_logic::~verify_logic() = default;

// A port without a reader gives empty text, and set() drops its text likewise, so a partly filled
// port can be used.
wxString verify_logic::field(verify_field f) const {
  return env_.fields.first_line ? env_.fields.first_line(f) : wxString();
}

void verify_logic::set(verify_field f, const wxString& text) {
  if (env_.fields.set_text) env_.fields.set_text(f, text);
}

// Called after a new document, key or domain, so that an earlier verdict does not stand beside
// input it was not made for.
void verify_logic::reset_result() {
  set(verify_field::result, tr(vt::not_evaluated));
  if (env_.fields.set_colour) env_.fields.set_colour(verify_field::result, kPendingColour);
}

// Also used with false for a key point off the curve, which counts as a rejection although no
// signature was computed.
void verify_logic::show_result(bool verified) {
  set(verify_field::result, tr(verified ? vt::verified : vt::rejected));
  if (env_.fields.set_colour)
    env_.fields.set_colour(verify_field::result, verified ? kValidColour : kRejectedColour);
}

// The key's domain and the system domain are separate fields and may differ. ecsg_verify compares
// the signature with the key's domain field.
void verify_logic::show_signer_key() {
  set(verify_field::key_id, signer_key_.id);
  set(verify_field::holder, signer_key_.holder);
  set(verify_field::key_domain, signer_key_.dom_name);
  set(verify_field::system_domain, env_.keys.cur_domain.name);
  set(verify_field::ax, coordinate_hex(signer_key_.Q.x));
  set(verify_field::ay, coordinate_hex(signer_key_.Q.y));
}

// False means that the guard refused and no field was written; the dialog is then not to be shown.
bool verify_logic::open() {
  if (!guard()) return false;
  ell_pubkey& cur = env_.keys.cur_pubkey;
  // A default key never set is nothing to load and nothing to complain of:
  // the key fields stay empty until a key is chosen.
  const bool no_default = cur.id == pubky_trivial_id && default_key_unset(env_.def_pubkey);
  // The default is loaded only while the session key is still the trivial one, so a key chosen
  // earlier in the session is kept.
  if (cur.id == pubky_trivial_id && !no_default) {
    const bool loaded = env_.load_key && env_.load_key(cur, env_.def_pubkey);
    if (!loaded) {
      throw_msg(tr(vt::default_key_failed), vt::default_key_seconds);
      env_.def_pubkey = vt::empty_id;
    }
  }
  // Copied in every case: a key chosen earlier, the default just loaded, or whatever the session
  // key holds after a failed load.
  pubky_copy(signer_key_, &cur);
  show_signer_key();
  if (no_default)
    for (verify_field f : {verify_field::key_id, verify_field::holder, verify_field::key_domain,
                           verify_field::ax, verify_field::ay})
      set(f, wxString());
  reset_result();
  return true;
}

// ---- Taking a document ------------------------------------------------------------

void verify_logic::take_document(wxString name) {
  // Someone may pick the signature instead of the document. For "a.txt.ecsg" the last five
  // characters match, and any answer but yes cuts the name to "a.txt". With yes, the signature
  // file is itself the document to prove.
  if (name.length() >= kSuffixChars) {
    const wxString tail = name.Right(kSuffixChars);
    if (tail == kSignatureSuffix || tail == kTimestampSuffix) {
      if (ask_yes_no(tr(vt::suffix_question)) != 1) {
        const wxString shorter = name.Left(name.length() - kSuffixChars);
        // Without a document under the shortened name nothing is published, and the result line
        // stays as it was.
        if (!store_io::exists(shorter)) return;
        name = shorter;
      }
    }
  }
  doc_path_ = name;
  sig_path_ = signature_path(doc_path_);
  publish();
}

void verify_logic::publish() {
  // An empty path leaves fields, result and folder untouched.
  if (doc_path_.empty()) return;
  set(verify_field::document, doc_path_);
  set(verify_field::signature, sig_path_);
  reset_result();
  // The folder is remembered only when a signature lies at the derived path. A missing one is just
  // a notice, since another path can still be typed into the signature field.
  if (store_io::exists(sig_path_))
    env_.last_docdir = wxFileName(doc_path_).GetPath(wxPATH_GET_VOLUME);
  else
    throw_msg(tr(vt::signature_missing), vt::signature_missing_seconds);
}

// Only a refusing guard gives cancel_code; a cancelled choice and a taken file both give nullopt.
std::optional<int> verify_logic::sel_verify_file() {
  if (!guard()) return cancel_code;
  const wxString folder = env_.last_docdir.empty() ? env_.docpath : env_.last_docdir;
  const wxString chosen =
      env_.choose_file ? env_.choose_file({tr(vt::select_document), folder, "", "*"}) : wxString();
  if (chosen.empty()) return std::nullopt;
  take_document(chosen);
  return std::nullopt;
}

// Unlike take_document this asks nothing about suffixes: the typed name is used as it stands. A
// signature path typed by hand is replaced by the derived one.
void verify_logic::enter_verify_file() {
  doc_path_ = field(verify_field::document);
  sig_path_ = signature_path(doc_path_);
  set(verify_field::signature, sig_path_);
  reset_result();
  if (store_io::exists(sig_path_))
    env_.last_docdir = wxFileName(doc_path_).GetPath(wxPATH_GET_VOLUME);
  else
    throw_msg(tr(vt::signature_missing), vt::signature_missing_seconds);
  throw_msg(tr(vt::name_updated), vt::name_updated_seconds);
}

// The dropped name is entered first, so it stays in the field even if take_document returns early.
void verify_logic::drop_verify_file(const wxString& name) {
  set(verify_field::document, name);
  doc_path_ = name;
  take_document(name);
}

// ---- The verify action ------------------------------------------------------------

namespace {

// Marks a run in progress for as long as it lasts.
class run_scope {
public:
  explicit run_scope(bool& flag) : flag_(flag) { flag_ = true; }
  ~run_scope() { flag_ = false; }
  // A copy's destructor would clear the flag while the run is still going on.
  run_scope(const run_scope&) = delete;
  run_scope& operator=(const run_scope&) = delete;

private:
  bool& flag_;
};

// Joins a started worker on every way out of the action, so the worker's
// borrowed pointers never outlive the values they point to.
class join_scope {
public:
  explicit join_scope(thread_runner& runner) : runner_(runner) {}
  ~join_scope() { join(); }
  join_scope(const join_scope&) = delete;
  join_scope& operator=(const join_scope&) = delete;
  // Called only after a successful start; without it join() does nothing, so there is no join for
  // a thread that never ran.
  void arm() { armed_ = true; }
  void join() {
    if (!armed_) return;
    // Disarmed before joining, so the explicit join in ecsg_verify and the one in the destructor
    // add up to a single join.
    armed_ = false;
    if (runner_.join) runner_.join();
  }

private:
  thread_runner& runner_;
  bool armed_ = false;
};

}  // namespace

// Tests run from cheap to costly, and each refusal gives its message and returns nullopt. The
// result line changes only for a point off the curve or after the signature was computed.
std::optional<int> verify_logic::ecsg_verify() {
  // A call arriving during a run is dropped. run_scope clears the flag on each return below.
  if (running_) return std::nullopt;
  if (!guard()) return cancel_code;
  run_scope running(running_);

  // The document.
  const wxString document = field(verify_field::document);
  wxString refusal = path_refusal(document, vt::too_long, vt::not_local);
  if (!refusal.empty()) {
    news_message(refusal + tr(vt::not_verified));
    return std::nullopt;
  }
  if (!store_io::exists(document)) {
    news_message(tr(vt::document_head) + document + tr(vt::document_tail));
    return std::nullopt;
  }
  std::int64_t length = 0;
  if (!file_length(document, length)) {
    news_message(tr(vt::no_length) + document + tr(vt::not_verified));
    return std::nullopt;
  }
  // A document of 2,500,000 bytes is over the limit: the notice shows 2, as the division drops the
  // rest, and the check runs on this thread.
  bool on_worker = length <= worker_max_bytes;
  if (!on_worker)
    throw_msg(wxString::Format(tr(vt::size_format), long(length / 1000000)), vt::size_seconds);

  // The signature file.
  const wxString signature = field(verify_field::signature);
  refusal = path_refusal(signature, vt::too_long, vt::not_local);
  if (!refusal.empty()) {
    news_message(refusal + tr(vt::not_verified));
    return std::nullopt;
  }
  if (!store_io::exists(signature)) {
    news_message(tr(vt::no_signature_file));
    return std::nullopt;
  }
  std::FILE* f = std::fopen(store_io::local(signature).c_str(), "rb");
  if (f == nullptr) {
    news_message(tr(vt::open_error));
    return std::nullopt;
  }
  const signature_read read = read_signature(f, kVerifierWidths);
  // Closed before the switch, because several of its cases return.
  std::fclose(f);
  switch (read.failed) {
    case signature_field::domain:
      news_message(tr(vt::domain_error));
      return std::nullopt;
    case signature_field::r:
      news_message(tr(vt::r_error));
      return std::nullopt;
    case signature_field::s:
      news_message(tr(vt::s_error));
      return std::nullopt;
    default:
      break;
  }
  wxString hash;
  // An unreadable hash name does not end the run as the other fields do: the fallback is tried
  // after a message. A readable but unknown name is only warned about and passed on.
  if (read.failed == signature_field::hash) {
    news_message(tr(vt::hash_error));
    hash = vt::fallback_hash;
  } else {
    hash = read.hash_name();
    if (!ecdsa_hash_known(hash)) throw_msg(tr(vt::unknown_hash), vt::unknown_hash_seconds);
  }
  longnumber r(8), s(8);
  read.numbers(r, s);

  // One domain for signature, key and system.
  const wxString sig_domain = read.domain_name();
  const wxString key_domain_name = field(verify_field::key_domain);
  if (sig_domain != key_domain_name) {
    news_message(tr(vt::conflict_head) + sig_domain + tr(vt::conflict_middle) + key_domain_name +
                 tr(vt::conflict_tail));
    return std::nullopt;
  }
  ell_domain work;
  // The system domain need not be the signature's. If the names differ, the parameters come from
  // the portfolio; either way work is a private copy, apart from the session's record.
  if (sig_domain == env_.keys.cur_domain.name) {
    elldom_copy(work, env_.keys.cur_domain);
  } else if (domlist_fetch(env_.keys.dom_portfolio, work, sig_domain) < 0) {
    throw_msg(tr(vt::no_domain), vt::no_domain_seconds);
    return std::nullopt;
  }

  // The signer's point as typed, with the shown key's infinity flag.
  ellpoint P;
  // The copy supplies the infinity flag; both coordinates are then overwritten from the fields,
  // and signer_key_ itself stays unchanged.
  ellpt_copy(P, signer_key_.Q);
  P.x.from_hex(field(verify_field::ax));
  P.y.from_hex(field(verify_field::ay));
  if (!ellpt_on_curve(P, work)) {
    box_message(tr(vt::off_curve));
    show_result(false);
    return std::nullopt;
  }

  // The worker, for documents up to 2,000,000 bytes.
  verify_status status;
  ver_Thread worker(&status, &document, &work, &P, &r, &s, &hash);
  // Must be declared after status, worker and the numbers: destruction runs in reverse order, so
  // the join comes before any of them goes.
  join_scope joined(env_.runner);
  bool started = false;
  if (on_worker) {
    // Has to come before the start, as from then on both threads may read these numbers.
    count_for_worker(work, P, r, s);
    ver_thread_ = &worker;
    // A runner without a start function counts as not_created. Any failed start gives a notice,
    // and the check then runs on this thread below.
    const thread_start how = env_.runner.start
                                 ? env_.runner.start([&worker] { worker.Entry(); })
                                 : thread_start::not_created;
    if (how == thread_start::started) {
      started = true;
      joined.arm();
    } else {
      ver_thread_ = nullptr;
      throw_msg(tr(how == thread_start::not_run ? vt::not_run : vt::not_created),
                vt::thread_seconds);
    }
  }

  // Shown between start and join, so a started worker computes meanwhile.
  throw_msg(tr(vt::trust), vt::trust_seconds);

  bool verified = false;
  if (started) {
    // The join must come first: only then are the notes and the verdict complete.
    joined.join();
    ver_thread_ = nullptr;
    show_verify_notes(status.notes);
    verified = status.verified != 0;
  } else {
    verified = ell_verify_file(document, work, P, r, s, hash, 1);
  }

  show_result(verified);
  if (verified)
    throw_msg(tr(vt::verified_note), vt::verified_seconds);
  else
    news_message(tr(vt::rejected_note));
  return std::nullopt;
}

// ---- The signer's key and the system domain --------------------------------------

wxString verify_logic::choose_in_tray(const char* message, const char* extension) {
  // The extension also makes the pattern, so "pell" gives "*.pell". Without a chooser the empty
  // result looks like a cancelled choice.
  if (!env_.choose_file) return wxString();
  return env_.choose_file({tr(message), env_.keys.key_tray_dir, extension,
                           wxString("*.") + extension});
}

std::optional<int> verify_logic::load_pubky_file() {
  if (!guard()) return cancel_code;
  const wxString path = choose_in_tray(vt::choose_pell, "pell");
  // Read into a copy: the reader keeps what it read before a malformed
  // field, and only a key that passes every test replaces the shown one.
  ell_pubkey read;
  pubky_copy(read, &signer_key_);
  if (!read_pell(read, path)) {
    throw_msg(tr(vt::pell_rejected), vt::pell_rejected_seconds);
    return std::nullopt;
  }
  ell_domain scratch;
  const ell_domain* dom = key_domain(env_.keys, read.dom_name, scratch);
  if (dom == nullptr) {
    box_message(tr(vt::pell_domain_unknown));
    return std::nullopt;
  }
  // Tested against the key's own domain, not the system domain, which may be another.
  if (!ellpt_on_curve(read.Q, *dom)) {
    box_message(tr(vt::pell_off_curve));
    return std::nullopt;
  }
  pubky_copy(signer_key_, &read);
  show_signer_key();
  // The imported key becomes the session key, but def_pubkey keeps its value, unlike after a
  // choice in sel_verify_pubkey.
  pubky_copy(env_.keys.cur_pubkey, &signer_key_);
  reset_result();
  return std::nullopt;
}

std::optional<int> verify_logic::sel_verify_pubkey() {
  // The chooser writes straight into signer_key_. The guard is asked afterwards, so a refusal at
  // that point keeps the choice out of the fields and the session key.
  if (env_.choose_key) env_.choose_key(signer_key_);
  if (!guard()) return cancel_code;
  show_signer_key();
  pubky_copy(env_.keys.cur_pubkey, &signer_key_);
  reset_result();
  env_.def_pubkey = env_.keys.cur_pubkey.id;
  return std::nullopt;
}

std::optional<int> verify_logic::store_ext_pubky() {
  if (!guard()) return cancel_code;
  const wxString id = field(verify_field::key_id);
  const wxString holder = field(verify_field::holder);
  // The shown key takes the typed values before the tests, so it keeps them after a refusal. The
  // session key is not touched.
  signer_key_.id = store_token(id);
  signer_key_.holder = store_token(holder);
  signer_key_.dom_name = store_token(field(verify_field::key_domain));
  signer_key_.Q.x.from_hex(field(verify_field::ax));
  signer_key_.Q.y.from_hex(field(verify_field::ay));
  // Values the store's token readers could not read back are refused
  // before anything is written.
  if (!storable_token(id) || !storable_token(holder)) {
    news_message(tr(entry_text::bad_token));
    return std::nullopt;
  }
  if (utf8_length(signer_key_.holder) > holder_max_bytes) {
    news_message(tr(entry_text::holder_too_long));
    return std::nullopt;
  }
  ell_domain dom;
  if (domlist_fetch(env_.keys.dom_portfolio, dom, signer_key_.dom_name) < 0) {
    throw_msg(tr(vt::store_domain_unknown), vt::store_domain_seconds);
    return std::nullopt;
  }
  if (!ellpt_on_curve(signer_key_.Q, dom)) {
    box_message(tr(vt::store_off_curve));
    return std::nullopt;
  }
  if (!pub_values_fit(signer_key_.id, signer_key_.holder, signer_key_.dom_name,
                      coordinate_hex(signer_key_.Q.x), coordinate_hex(signer_key_.Q.y)))
    return std::nullopt;
  store_env store = store_of(env_.keys);
  // Any result but zero counts as an id in use. This is the last test before the append, so a
  // refused key leaves the store without a new entry.
  if (check_key_id(store, signer_key_.id, true) != 0) {
    news_message(signer_key_.id + tr(vt::id_in_use));
    return std::nullopt;
  }
  append_pub_key(env_.keys, signer_key_.id, signer_key_.holder, signer_key_.dom_name,
                 coordinate_hex(signer_key_.Q.x), coordinate_hex(signer_key_.Q.y));
  return std::nullopt;
}

std::optional<int> verify_logic::load_domfile() {
  if (!guard()) return cancel_code;
  const wxString path = choose_in_tray(vt::choose_domain, "elps");
  if (path.empty()) return std::nullopt;
  ell_domain& cur = env_.keys.cur_domain;
  // Put together before the read, while cur still has the name of the domain that stays in force
  // on failure.
  const wxString kept = tr(vt::domain_kept) + cur.name + tr(vt::domain_kept_tail);
  const wxString refusal = path_refusal(path, vt::domain_too_long, vt::domain_not_local);
  if (!refusal.empty()) {
    news_message(refusal + kept);
    return std::nullopt;
  }
  if (!store_io::exists(path)) {
    news_message(tr(vt::domain_missing));
    return std::nullopt;
  }
  // domfile_read replaces the record only when the file gave a whole domain.
  if (domfile_read(cur, path) != 1) {
    news_message(tr(vt::domain_not_read) + kept);
    return std::nullopt;
  }
  // Refreshes the used length of q, which the report prints next.
  cur.q.setsize(false);
  wxString report = tr(vt::domain_report_head) + cur.name +
                    wxString::Format(tr(vt::domain_report_size), int(cur.q.used));
  // A base point off the curve is only reported; the domain just read stays in force.
  report += tr(ellpt_on_curve(cur.G, cur) ? vt::domain_on_curve : vt::domain_off_curve);
  news_message(report);
  set(verify_field::system_domain, cur.name);
  reset_result();
  return std::nullopt;
}

}  // namespace signing
