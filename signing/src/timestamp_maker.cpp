/*
 * Makes a timestamp: it states who stamped which file and when, signs the digest of document and
 * statement, and joins signature and statement into the target file. Choosing a file or key
 * refreshes the statement through make_timing_info. do_stamping runs the refusals, creates a
 * private work folder and calls stamp_with, which builds the statement anew and then hashes, signs
 * and joins in that order. The dialog fields in f_ are the input, and open must run first because
 * it draws the time file's random name.
 */
#include "signing/timstamp_logic.h"

#include <filesystem>
#include <system_error>

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/intl.h>

#include "bignum/longnumber.h"
#include "common/dialog_logic.h"
#include "common/report.h"
#include "common/text_utils.h"
#include "ecc/ecdsa.h"
#include "ecc/ell_mult.h"
#include "engine/file_hash.h"
#include "engine/file_join.h"
#include "primitives/rand_pool.h"
#include "signing/signature_text.h"
#include "signing/timestamp_digest.h"
#include "signing/timestamp_text.h"

namespace T = timstamp_text;

// The dialog's choice is an index into this table, and stamp_choice_for_def_hash returns such
// indices too, so reordering the rows means changing that switch. Each name also needs a row in
// maker_rows, or stamp_with gives up.
const stamp_hash_choice kStampHashChoice[kStampHashChoices] = {
    {"sha256(256 bit)", "sha2"},
    {"sha512(512 bit)", "sha4"},
    {"JH (SHA3 Fin. 512 bit)", "JH"},
    {"skein(SHA3 Fin. 1024bit)", "skein"},
    {"Gruvs_lx(4096 bit)", "Gruvs_lx"},
    {"Gruvs_lx3(4096 bit)", "Gruvs_lx3"},
    {"Gruvs_c(4096 bit, 3 path)", "Gruvs_c"},
    {"Gruvs_d(4096 bit, 4 path)", "Gruvs_d"},
    {"Gruvs_b(4096 bit, 2 path)", "Gruvs_b"},
};

// Translates the default hash setting into a table index: 0 gives 1, which is sha4, and 3 gives 8,
// which is Gruvs_b. An unknown setting gives -1, which stamp_with treats as no choice and answers
// with default_hash.
int stamp_choice_for_def_hash(std::int32_t def_hash) {
  switch (def_hash) {
    case 0: return 1;
    case 1: return 2;
    case 2: return 3;
    case 3: return 8;
    case 4: return 6;
    case 5: return 7;
    default: return -1;
  }
}

namespace {

wxString first_line(const wxString& s) { return s.BeforeFirst('\n'); }

// Both paths name one existing file (however spelt, links included): the
// join would put the timestamp in place of the document it dates.
bool same_file(const wxString& a, const wxString& b) {
  // A target that does not exist yet cannot be the same file; the error_code overload keeps that
  // case from throwing.
  std::error_code ec;
  const bool same = std::filesystem::equivalent(std::filesystem::path(a.fn_str().data()),
                                                std::filesystem::path(b.fn_str().data()), ec);
  return same && !ec;
}

bool write_work_file(store_io::work_file& w, const wxString& folder, const wxString& stem,
                     const void* data, std::size_t n) {
  // If writing fails after create has succeeded, the file stays with w, and the caller's work_file
  // remains responsible for removing it.
  if (!w.create(folder, stem)) return false;
  return store_io::write_bytes(w.path(), data, n, false);
}

}  // namespace

// The answer changes during a stamping: once work_ exists it is the private folder, before and
// after that the data folder or the current directory. Messages that name the folder follow the
// same rule.
wxString timstamp_logic::folder() const {
  if (work_.ok()) return work_.path();
  return env_.data_folder.empty() ? wxGetCwd() : env_.data_folder;
}

bool timstamp_logic::open() {
  if (env_.check_armed && !env_.check_armed()) return false;
  tick_count_ = 0;
  stamp_file_ = "empty";
  busy_ = 1;
  f_.current_domain = env_.cur_domain.name;
  show_key();
  stamp_time_ = env_.clock ? env_.clock() : wall_clock_seconds();
  timing_info_ = signing::local_date(stamp_time_) + " " + signing::local_time(stamp_time_);
  // The zone the system is in, so that a stamp tells the true zone unless
  // the user writes another.
  f_.zone = signing::zone_abbreviation(stamp_time_);
  client_name_ = "anonymous";
  f_.hash_choice = stamp_choice_for_def_hash(env_.def_hash);
  // Drawn once and used for each stamping until the next open. A failed draw leaves it empty,
  // which refused_before_writing reports later.
  timefile_name_ = signing::random_name(timefile_name_bytes, env_.the_pool);
  key_chosen_ = 0;
  busy_ = 0;
  tick_count_ = 0;
  return true;
}

void timstamp_logic::show_key() {
  f_.key_id = env_.cur_privkey.id;
  f_.key_holder = env_.cur_privkey.holder;
  f_.key_domain = env_.cur_privkey.dom_name;
}

// Takes a fresh time on each call and overwrites timing_box, so text typed into the box does not
// survive it. Other fields count by their first line.
void timstamp_logic::make_timing_info() {
  busy_scope busy(busy_);
  stamp_time_ = env_.clock ? env_.clock() : wall_clock_seconds();
  stamp_file_ = first_line(f_.stampee);
  signing::timing_fields t;
  t.stamped_path = stamp_file_;
  t.client = first_line(f_.client);
  t.zone = first_line(f_.zone);
  t.stamper = first_line(f_.key_holder);
  t.key_id = first_line(f_.key_id);
  t.comment = f_.comment;  // every line break becomes "_" with the rest
  client_name_ = signing::timing_word(t.client);
  timing_info_ = signing::timing_text(t, stamp_time_);
  f_.timing_box = timing_info_;
}

bool timstamp_logic::write_timefile() {
  busy_scope busy(busy_);
  // The same name is used every time, so an earlier time file must be gone before create can
  // reserve it again.
  time_file_.discard();
  // The text written is the one in the box, so what gets signed is what the user sees.
  timing_info_ = f_.timing_box;
  std::string bytes;
  if (!signing::time_file_bytes(timing_info_, bytes) ||
      !write_work_file(time_file_, folder(), timefile_name_, bytes.data(), bytes.size())) {
    time_file_.discard();
    throw_msg(wxGetTranslation(T::no_time_file) + folder() + wxGetTranslation(T::nothing_written),
              T::failed_seconds);
    return false;
  }
  return true;
}

void timstamp_logic::sel_stamp_file() {
  busy_scope busy(busy_);
  const wxString start = env_.last_docdir.empty() ? env_.docpath : env_.last_docdir;
  const wxString chosen =
      env_.choose_file ? env_.choose_file(wxGetTranslation(T::choose_file), start) : wxString();
  stamp_file_ = chosen;
  // A cancelled choice leaves the document and target fields as they were, and make_timing_info
  // later restores stamp_file_ from them.
  if (chosen.empty()) return;
  env_.last_docdir = wxFileName(chosen).GetPath(wxPATH_GET_VOLUME);
  f_.stampee = chosen;
  f_.target = signing::timestamp_path(chosen);
  make_timing_info();
}

bool timstamp_logic::drop_stamp_file(const wxArrayString& files) {
  wxString path;
  if (!single_file_drop(files, path)) return false;
  take_dropped(path);
  return true;
}

void timstamp_logic::take_dropped(const wxString& path) {
  f_.stampee = path;
  stamp_file_ = path;
  env_.last_docdir = wxFileName(path).GetPath(wxPATH_GET_VOLUME);
  f_.target = signing::timestamp_path(path);
  make_timing_info();
}

// Finds the domain of the private key, which need not be the current one. On false, dom must not
// be used.
bool timstamp_logic::stamp_domain(ell_domain& dom) const {
  const wxString& name = env_.cur_privkey.dom_name;
  if (name == env_.cur_domain.name) {
    elldom_copy(dom, env_.cur_domain);
    return true;
  }
  return domlist_fetch(env_.dom_portfolio, dom, name) >= 0;
}

std::optional<int> timstamp_logic::sel_stamp_key() {
  if (env_.check_armed && !env_.check_armed()) return end_code;
  {
    busy_scope busy(busy_);
    // A cancelled choice does not reset key_chosen_, so a key picked earlier still counts as
    // chosen.
    if (env_.choose_key && env_.choose_key() == 1) key_chosen_ = 1;
    show_key();
    ell_domain dom;
    if (!stamp_domain(dom)) {
      throw_msg(wxGetTranslation(T::key_domain_unknown), T::key_domain_unknown_seconds);
    } else {
      // ell_mult reduces its scalar in place: it works on a locked copy.
      longnumber d(8, true);
      d.copy(env_.cur_privkey.d, false);
      // Q starts as the generator G and is multiplied in place by d, which gives the public point
      // d*G belonging to the private key.
      ellpt_copy(env_.cur_privkey.Q, dom.G);
      ell_mult(env_.cur_privkey.Q, d, dom, 1);
    }
  }
  make_timing_info();
  return std::nullopt;
}

// Returns true when stamping must not go ahead, after telling the user why. No file has been
// written by then. A target that does not exist is fine, while the document has to exist.
bool timstamp_logic::refused_before_writing() {
  const wxString stamped = first_line(f_.stampee);
  const wxString target = first_line(f_.target);
  if (stamped.empty() || stamped == "-" || !store_io::exists(stamped)) {
    throw_msg(wxGetTranslation(T::no_stamp_file), T::missing_seconds);
    return true;
  }
  if (target.empty() || target == "-") {
    throw_msg(wxGetTranslation(T::no_target), T::missing_seconds);
    return true;
  }
  if (same_file(stamped, target)) {
    throw_msg(wxGetTranslation(T::target_is_stamped), T::missing_seconds);
    return true;
  }
  std::string domain_bytes;
  // The limit is in UTF-8 bytes, not characters: ten letters of two bytes each count as 20. A name
  // that cannot be converted is refused as well.
  if (!utf8_bytes(env_.cur_privkey.dom_name, domain_bytes) ||
      domain_bytes.size() > max_domain_bytes) {
    throw_msg(wxGetTranslation(T::long_domain), T::refused_seconds);
    return true;
  }
  if (target.length() > max_target_chars) {
    throw_msg(wxGetTranslation(T::long_target), T::refused_seconds);
    return true;
  }
  if (stamped.length() > std::size_t(max_digest_path_chars)) {
    throw_msg(wxGetTranslation(T::long_stamped), T::refused_seconds);
    return true;
  }
  if (timefile_name_.empty()) {
    throw_msg(wxGetTranslation(T::no_random), T::failed_seconds);
    return true;
  }
  return false;
}

bool timstamp_logic::do_stamping() {
  ell_domain dom;
  if (!stamp_domain(dom)) {
    throw_msg(wxGetTranslation(T::domain_refused), T::domain_refused_seconds);
    return false;
  }
  // The holder name alone does not block stamping; it does so until the user has picked a key
  // through sel_stamp_key.
  if (!key_chosen_ && f_.key_holder == T::zorro_holder) {
    throw_msg(wxGetTranslation(T::zorro), T::zorro_seconds);
    return false;
  }
  if (is_placeholder_key(env_.cur_privkey)) {
    throw_msg(wxGetTranslation(T::placeholder), T::placeholder_seconds);
    return false;
  }
  if (refused_before_writing()) return false;
  busy_scope busy(busy_);
  // An existing timestamp is replaced only when the user says so; asked
  // before the stamping, so that the stamp tells the time it was made.
  if (store_io::exists(first_line(f_.target)) &&
      ask_yes_no(wxGetTranslation(T::overwrite)) != 1)
    return false;
  // The work files live in a folder of their own in the data folder, never
  // beside the user's files; it goes, with whatever is in it, on every way
  // out.
  if (!work_.create_beside(folder() + "/timestamp")) {
    throw_msg(wxGetTranslation(T::no_time_file) + folder() + wxGetTranslation(T::nothing_written),
              T::failed_seconds);
    return false;
  }
  // From here on folder() returns the private folder, so the files stamp_with creates land there.
  const bool ok = stamp_with(dom);
  // The time file goes before the folder that contains it. Both are discarded after success and
  // failure alike, since the joined target lies outside.
  time_file_.discard();
  work_.discard();
  return ok;
}

bool timstamp_logic::stamp_with(const ell_domain& dom) {
  // The statement names the file hashed and the moment of stamping.
  make_timing_info();
  // The time file has to be complete before hashing, because its hash is the second half of the
  // digest and the same file is joined into the target later.
  if (!write_timefile()) return false;

  const int choice = f_.hash_choice;
  const bool chosen = choice >= 0 && choice < kStampHashChoices;
  if (chosen) hash_name_ = kStampHashChoice[choice].name;
  const wxString stamped = first_line(f_.stampee);
  const wxString target = first_line(f_.target);
  // An index outside the table is not an error: the user is told, and default_hash is used.
  if (!chosen) {
    throw_msg(wxGetTranslation(T::no_hash), T::no_hash_seconds);
    hash_name_ = T::default_hash;
  }
  const signing::stamp_digest_row* row = signing::maker_digest_row(hash_name_);
  if (row == nullptr) return false;

  std::vector<std::uint8_t> b;
  // Each failure ends the stamping before anything is signed, so the target is still untouched.
  switch (signing::stamp_digest(*row, hash_name_, stamped, time_file_.path(), b)) {
    case signing::stamp_digest_failure::none: break;
    case signing::stamp_digest_failure::stamped:
      throw_msg(wxGetTranslation(T::hash_failed) + stamped + wxGetTranslation(T::nothing_written),
                T::failed_seconds);
      return false;
    case signing::stamp_digest_failure::time:
      throw_msg(wxGetTranslation(T::hash_failed) + time_file_.path() +
                    wxGetTranslation(T::nothing_written),
                T::failed_seconds);
      return false;
    case signing::stamp_digest_failure::develop:
      throw_msg(wxGetTranslation(T::develop_failed), T::develop_failed_seconds);
      return false;
  }

  const wxString digest_name = signing::random_name(digest_name_bytes, env_.the_pool);
  if (digest_name.empty()) {
    throw_msg(wxGetTranslation(T::no_random), T::failed_seconds);
    return false;
  }
  store_io::work_file digest_file;
  // The signing call reads its input from a file, so the developed digest is stored in the work
  // folder first.
  if (!write_work_file(digest_file, folder(), digest_name, b.data(), b.size())) {
    throw_msg(wxGetTranslation(T::no_digest_file) + folder() + wxGetTranslation(T::nothing_written),
              T::failed_seconds);
    return false;
  }

  longnumber r(8);
  longnumber s(8);
  wxString used_hash = hash_name_;
  // env_.sign, if set, replaces the built-in signing. Both get used_hash as a variable they may
  // change, and the record below must carry the name that comes back.
  const int signed_ok =
      env_.sign ? env_.sign(digest_file.path(), dom, env_.cur_privkey.d, r, s, used_hash)
                : ell_sign_file(digest_file.path(), dom, env_.cur_privkey.d, r, s, used_hash, 0, 0,
                                nullptr, env_.the_pool);
  // Zero means success here, unlike the hash and join calls around it.
  if (signed_ok != 0) {
    throw_msg(wxGetTranslation(T::sign_failed), T::failed_seconds);
    return false;
  }
  hash_name_ = used_hash;

  std::string record;
  store_io::work_file signature_file;
  // The record repeats domain, r, s and hash name as text, which is what the checker reads back to
  // choose its domain and digest row.
  if (!signing::signature_text(env_.cur_privkey.dom_name, r, s, hash_name_, record) ||
      !write_work_file(signature_file, folder(),
                       wxFileName(digest_file.path()).GetFullName() + signing::kSignatureExtension,
                       record.data(), record.size())) {
    throw_msg(
        wxGetTranslation(T::no_signature_file) + folder() + wxGetTranslation(T::nothing_written),
        T::failed_seconds);
    return false;
  }

  // The signature goes first and the time file second, matching the order in which the checker
  // names its two parts when splitting. This is the first step that writes to the target.
  if (!join_files_ex(env_.the_pool, signature_file.path(), time_file_.path(), target,
                     wxString(signing::kStampSeparator), 0)) {
    throw_msg(wxGetTranslation(T::join_failed), T::join_failed_seconds);
    return false;
  }
  throw_msg(wxGetTranslation(T::done), T::done_seconds);
  return true;
}

// Counts ticks during a stamping as well, but lets it finish before the keys are wiped. open sets
// the count back to zero.
std::optional<int> timstamp_logic::stamp_timeout() {
  ++tick_count_;
  if (tick_count_ <= tick_limit || busy_) return std::nullopt;
  wipe_keys(env_.login, env_.cur_privkey, env_.cur_domain);
  return end_code;
}
