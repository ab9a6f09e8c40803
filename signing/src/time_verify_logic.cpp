/*
 * Checks a timestamp file against the document it dates and a signer's public key, and writes the
 * outcome to the fields in f_. A chosen or dropped path goes to find_timestamp, which derives the
 * timestamp's path and shows the signer it claims. verify_stamp later reads both paths back from
 * the fields and passes on to check, which splits the timestamp, rebuilds the digest and verifies
 * the signature over it. open has to come first, because it loads signer_key_, the key every
 * verdict rests on.
 */
#include "signing/time_verify_logic.h"

#include <wx/filename.h>
#include <wx/intl.h>

#include "bignum/longnumber.h"
#include "common/dialog_logic.h"
#include "common/file_split.h"
#include "common/report.h"
#include "common/store_io.h"
#include "ecc/ecdsa.h"
#include "ecc/scan_io.h"
#include "primitives/rand_pool.h"
#include "signing/signature_text.h"
#include "signing/timestamp_digest.h"
#include "signing/timestamp_read.h"
#include "signing/timestamp_text.h"

namespace V = time_verify_text;

namespace {

constexpr int no_file_seconds = 3;
constexpr int no_stamp_seconds = 5;
constexpr int long_path_seconds = 5;
constexpr int split_seconds = 20;
constexpr int trust_seconds = 20;
constexpr int unknown_hash_seconds = 5;
constexpr int develop_seconds = 20;
constexpr int no_domain_seconds = 10;
constexpr int failed_seconds = 10;

wxString first_line(const wxString& s) { return s.BeforeFirst('\n'); }

// The length test comes first because the subtraction is unsigned: 3 characters against a tail of
// 5 would wrap to a huge start position.
bool ends_with(const wxString& s, const char* tail) {
  const wxString t(tail);
  return s.length() >= t.length() && s.substr(s.length() - t.length()) == t;
}

}  // namespace

time_verify_logic::~time_verify_logic() { pubky_free(signer_key_); }

// signer_key_ is initialised ahead of the armed check, so the destructor has an initialised key to
// free even when this returns false.
bool time_verify_logic::open() {
  pubky_init_trivial(signer_key_, env_.cur_domain);
  if (env_.check_armed && !env_.check_armed()) return false;
  busy_ = 1;
  f_.current_domain = env_.cur_domain.name;
  pubky_copy(signer_key_, &env_.cur_pubkey);
  f_.key_id = signer_key_.id;
  f_.key_holder = signer_key_.holder;
  f_.key_domain = signer_key_.dom_name;
  f_.result = wxGetTranslation(V::not_evaluated);
  f_.look = stamp_verdict_look::pending;
  busy_ = 0;
  tick_count_ = 0;
  return true;
}

void time_verify_logic::pick_stamped_file() {
  busy_scope busy(busy_);
  const wxString start = env_.last_docdir.empty() ? env_.docpath : env_.last_docdir;
  // An unset choose_file gives the same empty path as a cancelled choice, and both end in the
  // message below.
  stamped_path_ =
      env_.choose_file ? env_.choose_file(wxGetTranslation(V::choose_file), start) : wxString();
  if (stamped_path_.empty() || !store_io::exists(stamped_path_)) {
    throw_msg(wxGetTranslation(V::no_file_to_date), no_file_seconds);
    return;
  }
  find_timestamp(stamped_path_);
}

bool time_verify_logic::drop_stamped_file(const wxArrayString& files) {
  busy_scope busy(busy_);
  wxString path;
  if (!single_file_drop(files, path)) return false;
  take_dropped(path);
  return true;
}

void time_verify_logic::take_dropped(const wxString& path) {
  busy_scope busy(busy_);
  f_.stampee = path;
  stamped_path_ = path;
  find_timestamp(stamped_path_);
}

// Takes p by value because it may be shortened below. The signer's name comes from the file's text
// before any signature check, so the verdict fields go back to not evaluated at the end.
void time_verify_logic::find_timestamp(wxString p) {
  env_.last_docdir = wxFileName(p).GetPath(wxPATH_GET_VOLUME);
  if (ends_with(p, signing::kSignatureExtension) || ends_with(p, signing::kStampExtension)) {
    // The path itself looks like a signature or a timestamp. Answer 1 keeps it as the document;
    // any other answer drops its last five characters and goes on with that shorter path, provided
    // such a file exists.
    if (ask_yes_no(wxGetTranslation(V::unusual)) != 1) {
      const wxString shorter = p.substr(0, p.length() - 5);
      if (!store_io::exists(shorter)) return;
      p = shorter;
      stamped_path_ = shorter;
    }
  }
  f_.stampee = p;
  const wxString t = signing::timestamp_path(p);
  f_.target = t;
  if (!store_io::exists(t)) throw_msg(wxGetTranslation(V::no_stamp_of_name), no_stamp_seconds);
  if (t.length() > max_derived_chars) {
    news_message(wxGetTranslation(V::long_derived));
    return;
  }
  ecc_io::c_file in = ecc_io::open_file(t, "rb");
  if (!in) {
    news_message(wxGetTranslation(V::open_error));
    return;
  }
  const signing::claimed_signer who = signing::read_claimed_signer(in.get());
  in.reset();
  if (who.warning != nullptr)
    throw_msg(wxGetTranslation(who.warning), signing::kClaimedSignerWarningSeconds);
  f_.claimed = who.name;
  f_.timing_box = wxGetTranslation(V::undetermined);
  f_.result = wxGetTranslation(V::not_evaluated);
  f_.look = stamp_verdict_look::pending;
}

// choose_pubkey works directly on signer_key_, and the result is copied back to env_.cur_pubkey. A
// verdict reached with the earlier key says nothing about the new one, so the verdict fields are
// reset.
std::optional<int> time_verify_logic::sel_stamp_pubkey() {
  if (env_.choose_pubkey) env_.choose_pubkey(signer_key_);
  if (env_.check_armed && !env_.check_armed()) return cancel_code;
  busy_scope busy(busy_);
  f_.key_id = signer_key_.id;
  f_.key_holder = signer_key_.holder;
  f_.key_domain = signer_key_.dom_name;
  f_.current_domain = env_.cur_domain.name;
  pubky_copy(env_.cur_pubkey, &signer_key_);
  f_.result = wxGetTranslation(V::not_evaluated);
  f_.look = stamp_verdict_look::pending;
  f_.timing_box = wxGetTranslation(V::undetermined);
  return std::nullopt;
}

// A returned code means that the armed check failed. Every other way out returns nullopt and
// leaves its outcome in f_, also when the check could not be carried out.
std::optional<int> time_verify_logic::verify_stamp() {
  if (env_.check_armed && !env_.check_armed()) return cancel_code;
  busy_scope busy(busy_);
  // The last verdict is not this check's.
  f_.result = wxGetTranslation(V::undetermined);
  f_.look = stamp_verdict_look::pending;
  if (show_) show_();
  const wxString t = first_line(f_.target);
  if (t.empty() || !store_io::exists(t)) {
    throw_msg(wxGetTranslation(V::no_stampfile), no_file_seconds);
    return std::nullopt;
  }
  // Replaces the path kept from find_timestamp, since the field is what counts at the moment of
  // checking.
  stamped_path_ = first_line(f_.stampee);
  if (stamped_path_.empty() || !store_io::exists(stamped_path_)) {
    throw_msg(wxGetTranslation(V::no_stamped), no_file_seconds);
    return std::nullopt;
  }
  if (t.length() > max_path_chars) {
    throw_msg(wxGetTranslation(V::long_stampfile), long_path_seconds);
    return std::nullopt;
  }
  if (stamped_path_.length() > max_path_chars) {
    throw_msg(wxGetTranslation(V::long_stamped), long_path_seconds);
    return std::nullopt;
  }
  check(t);
  return std::nullopt;
}

void time_verify_logic::reject() {
  f_.result = wxGetTranslation(V::rejected);
  f_.timing_box = wxGetTranslation(V::invalid);
  f_.look = stamp_verdict_look::rejected;
}

// Ways out that don't call reject leave the undetermined result set by verify_stamp, so a check
// that could not be completed is told apart from a signature that failed.
void time_verify_logic::check(const wxString& t) {
  wxString folder = wxFileName(t).GetPath(wxPATH_GET_VOLUME);
  // A bare file name has no folder part; "." lets the work files be created in the current
  // directory.
  if (folder.empty()) folder = ".";

  // The three work files are reserved exclusively before anything is
  // written into them; each removes itself on every way out.
  const wxString sig_name = signing::random_name(signature_name_bytes, env_.the_pool);
  const wxString part_name = signing::random_name(part_name_bytes, env_.the_pool);
  const wxString digest_name = signing::random_name(part_name_bytes, env_.the_pool);
  if (sig_name.empty() || part_name.empty() || digest_name.empty()) {
    throw_msg(wxGetTranslation(V::no_random), failed_seconds);
    return;
  }
  store_io::work_file sig_part;
  store_io::work_file time_part;
  store_io::work_file digest;
  if (!sig_part.create(folder, sig_name) || !time_part.create(folder, part_name) ||
      !digest.create(folder, digest_name)) {
    throw_msg(wxGetTranslation(V::no_work_file) + folder, failed_seconds);
    return;
  }
  time_part_path_ = time_part.path();
  // split_file gets bare names, while the parts are opened below by full path, so the work files
  // have to sit in the timestamp's own folder.
  if (split_file(t, wxFileName(sig_part.path()).GetFullName(),
                 wxFileName(time_part.path()).GetFullName(),
                 wxGetTranslation(signing::kStampSplitMarker)) != 1) {
    throw_msg(wxGetTranslation(V::split_failed), split_seconds);
    return;
  }
  throw_msg(wxGetTranslation(V::trust), trust_seconds);
  if (!store_io::exists(sig_part.path())) {
    news_message(wxGetTranslation(V::no_signature_part));
    return;
  }
  if (!store_io::exists(time_part.path())) {
    news_message(wxGetTranslation(V::no_time_part));
    return;
  }
  if (sig_part.path().length() > max_part_chars) {
    throw_msg(wxGetTranslation(V::long_signature_part), long_path_seconds);
    return;
  }
  if (time_part.path().length() > max_part_chars) {
    throw_msg(wxGetTranslation(V::long_time_part), long_path_seconds);
    return;
  }

  signing::signature_read sig;
  {
    ecc_io::c_file in = ecc_io::open_file(sig_part.path(), "rb");
    if (!in) {
      news_message(wxGetTranslation(V::open_error));
      return;
    }
    sig = signing::read_signature(in.get(), signing::kTimestampWidths);
  }
  // Domain, r and s are indispensable. An unreadable hash name is not: the check goes on with
  // fallback_hash, and a wrong guess makes the verification fail.
  switch (sig.failed) {
    case signing::signature_field::domain: news_message(wxGetTranslation(V::domain_read)); return;
    case signing::signature_field::r: news_message(wxGetTranslation(V::r_read)); return;
    case signing::signature_field::s: news_message(wxGetTranslation(V::s_read)); return;
    case signing::signature_field::hash:
    case signing::signature_field::none: break;
  }
  wxString hash_name;
  if (sig.failed == signing::signature_field::hash) {
    news_message(wxGetTranslation(V::hash_read));
    hash_name = V::fallback_hash;
  } else {
    hash_name = sig.hash_name();
    if (!ecdsa_hash_known(hash_name))
      throw_msg(wxGetTranslation(V::unknown_hash), unknown_hash_seconds);
  }
  longnumber r(8);
  longnumber s(8);
  if (!sig.numbers(r, s)) {
    news_message(wxGetTranslation(V::s_read));
    return;
  }

  // This lookup has a fallback row, so an unknown hash name still gets a digest layout and the
  // check continues after the warning.
  const signing::stamp_digest_row& row = signing::checker_digest_row(hash_name);
  std::vector<std::uint8_t> b;
  // A document or time part that cannot be hashed counts as a rejection, while a failure of the
  // develop step leaves the verdict pending.
  switch (signing::stamp_digest(row, hash_name, stamped_path_, time_part.path(), b)) {
    case signing::stamp_digest_failure::none: break;
    case signing::stamp_digest_failure::stamped:
      throw_msg(wxGetTranslation(V::hash_failed) + stamped_path_, failed_seconds);
      reject();
      return;
    case signing::stamp_digest_failure::time:
      throw_msg(wxGetTranslation(V::hash_failed) + time_part.path(), failed_seconds);
      reject();
      return;
    case signing::stamp_digest_failure::develop:
      throw_msg(wxGetTranslation(V::develop_failed), develop_seconds);
      return;
  }
  // ell_verify_file takes a path, so the digest has to be on disk before the call.
  if (!store_io::write_bytes(digest.path(), b.data(), b.size(), false)) {
    throw_msg(wxGetTranslation(V::no_work_file) + folder, failed_seconds);
    return;
  }

  const wxString sig_domain = sig.domain_name();
  // The signature and the chosen key must name the same domain. The test for empty is needed
  // because two empty names would compare equal.
  if (sig_domain != signer_key_.dom_name || sig_domain.empty()) {
    news_message(wxGetTranslation(V::conflict_1) + sig_domain + wxGetTranslation(V::conflict_2) +
                 signer_key_.dom_name + wxGetTranslation(V::conflict_3));
    return;
  }
  ell_domain dom;
  // The current domain is preferred to a portfolio entry of the same name; a negative result from
  // domlist_fetch means that no domain was obtained.
  if (sig_domain == env_.cur_domain.name) {
    elldom_copy(dom, env_.cur_domain);
  } else if (domlist_fetch(env_.dom_portfolio, dom, sig_domain) < 0) {
    throw_msg(wxGetTranslation(V::no_domain), no_domain_seconds);
    return;
  }
  ellpoint q;
  ellpt_copy(q, signer_key_.Q);
  if (ell_verify_file(digest.path(), dom, q, r, s, hash_name, 1)) {
    // The verdict rests on the signature alone and is set before the time part is parsed. If
    // parsing stops early, the message appears and timing_box still shows the fields read up to
    // that point.
    f_.result = wxGetTranslation(V::valid);
    f_.look = stamp_verdict_look::valid;
    ecc_io::c_file in = ecc_io::open_file(time_part.path(), "rb");
    if (!in) {
      throw_msg(wxGetTranslation(V::time_part_open), 2);
      return;
    }
    const signing::time_part_read read = signing::read_time_part(in.get());
    in.reset();
    if (read.failure != nullptr) throw_msg(wxGetTranslation(read.failure), read.seconds);
    f_.timing_box = signing::time_summary(read.fields);
    return;
  }
  reject();
  news_message(wxGetTranslation(V::rejected_box));
}

// Ticks count on while an operation is busy, but the end waits for it, so keys are not wiped in
// the middle of a check. With a limit of 10, the 11th tick ends the dialog, or the first idle one
// after it.
std::optional<int> time_verify_logic::verify_timeout() {
  ++tick_count_;
  if (tick_count_ <= tick_limit || busy_) return std::nullopt;
  wipe_keys(env_.login, env_.cur_privkey, env_.cur_domain);
  return end_code;
}
