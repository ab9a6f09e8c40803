/*
 * Writes, finds and lists the records of a text key store made of four files (names and keys,
 * private and public) and checks whether a key id is taken. While the keystore is locked, a
 * store_access opens the plain file under the login key and its relock() or destructor closes it
 * again; the readers take the plain path and do not deal with locking. Writers and readers depend
 * on the same labels in the same order, so both must change together. The private d is encoded
 * under the login key inside its record, so it has to be recoded when that key changes.
 */
#include "login/keystore.h"

#include <wx/intl.h>

#include "bignum/longnumber.h"
#include "common/report.h"
#include "common/store_io.h"
#include "common/text_utils.h"
#include "login/locked_cph.h"
#include "login/locked_file.h"
#include "login/record_scan.h"
#include "login/store_update.h"
#include "primitives/lonu_code.h"

// The names start with a slash because store_path joins them to the directory with no separator of
// its own.
const char* const priv_name_file = "/ell_knamfile.knf";
const char* const priv_key_file = "/ell_Keyfile.kyf";
const char* const pub_name_file = "/e_ell_knamfile.knf";
const char* const pub_key_file = "/e_ell_Keyfile.kyf";
const char* const store_cipher = "Yeffg_7_1";
const char* const pub_key_cipher = "W_ryo_9h";
// The same text as store_cipher, but used for d alone. A stored d decodes only with the text it
// was encoded with, so this must stay as it is even if store_cipher changes.
const char* const d_mixer = "Yeffg_7_1";
// A file with nothing but this in it reads as an empty list: read_list finds only space left and
// ends clean with no records.
const char* const blank_store_text = "  ";

namespace {

constexpr int in_use_seconds = 2;

// The length comes from the buffer, so a zero character inside the text does not cut the string
// short.
std::string to_utf8(const wxString& s) {
  const wxScopedCharBuffer b = s.utf8_str();
  return std::string(b.data(), b.length());
}

// Fields are taken only as text that gives back their own bytes: a record
// written again from anything else would lose them.
bool from_utf8(const std::string& s, wxString& out) { return utf8_exact(s, out); }

// N is taken from the caller's array, so the number of targets is fixed at compile time. On false
// the targets before the failing field are already filled.
template <std::size_t N>
bool all_text(const std::vector<std::string>& f, wxString* (&out)[N]) {
  if (f.size() < N) return false;
  for (std::size_t i = 0; i < N; ++i)
    if (!from_utf8(f[i], *out[i])) return false;
  return true;
}

// There is no default label, so a compiler can warn when a store_file value is added; the return
// after the switch serves values outside the enum.
const char* name_of(store_file f) {
  switch (f) {
    case store_file::priv_names: return priv_name_file;
    case store_file::priv_keys: return priv_key_file;
    case store_file::pub_names: return pub_name_file;
    case store_file::pub_keys: return pub_key_file;
  }
  return priv_name_file;
}

}  // namespace

wxString store_path(const wxString& secrets_dir, store_file f) {
  return secrets_dir + name_of(f);
}

// The public key file has its own locked form and a fixed suffix; the other three files share a
// marker got from the cipher name.
wxString store_locked_path(const wxString& secrets_dir, store_file f) {
  if (f == store_file::pub_keys) return store_path(secrets_dir, f) + cph_suffix;
  return store_path(secrets_dir, f) + locked_marker(wxString::FromAscii(store_cipher));
}

// ---- Access discipline -----------------------------------------------------------

store_access::store_access(store_env& env, store_file f, mode m, bool refuse_unverified)
    : env_(env), file_(f), mode_(m), path_(store_path(env.secrets_dir, f)) {
  // With the keystore unlocked the files lie in plain form, so there is nothing to open and the
  // access counts as unlocked at once.
  if (!env_.login.keystore_locked) {
    unlocked_ = true;
    return;
  }
  // The mode chosen here must be the one relock() goes by: unlock_read is paired with relock_file
  // and unlock_file with lock_file, and likewise for the _cph calls.
  const bool keep = mode_ == mode::read_only;
  if (file_ == store_file::pub_keys) {
    // refuse_unverified has an effect for the public key file alone; the other branch does not use
    // it.
    unlocked_ = keep ? unlock_read_cph(path_, env_.login.login_key, false, refuse_unverified)
                     : unlock_file_cph(path_, env_.login.login_key, false, refuse_unverified, true);
  } else {
    const wxString cipher = wxString::FromAscii(store_cipher);
    unlocked_ = keep ? unlock_read(path_, env_.login.login_key, cipher, false)
                     : unlock_file(path_, env_.login.login_key, cipher, false, true);
  }
}

// The result of this relock is lost. A caller that must know whether the file was locked again
// calls relock() itself before the access goes out of scope.
store_access::~store_access() {
  if (!done_) relock();
}

// Works once. done_ is set before the locking is tried, so a failed attempt is not repeated by the
// destructor, and a second call returns false even when the first succeeded.
bool store_access::relock() {
  if (done_) return false;
  done_ = true;
  if (!unlocked_) return false;
  // The flag is read again here, not remembered from the constructor, so the state at closing
  // decides whether the file is locked.
  if (!env_.login.keystore_locked) return true;
  const bool keep = mode_ == mode::read_only;
  if (file_ == store_file::pub_keys) {
    const wxString cipher = wxString::FromAscii(pub_key_cipher);
    return keep ? relock_file_cph(env_.pool, env_.secrets_dir, path_, env_.login.login_key, cipher, false)
                : lock_file_cph(env_.pool, env_.secrets_dir, path_, env_.login.login_key, cipher, false);
  }
  const wxString cipher = wxString::FromAscii(store_cipher);
  return keep ? relock_file(env_.pool, path_, env_.login.login_key, cipher, false)
              : lock_file(env_.pool, path_, env_.login.login_key, cipher, false);
}

// ---- Writing records -----------------------------------------------------------------

wxString store_token(const wxString& text) {
  wxString out(text);
  // One underscore replaces each white-space character, since a blank inside a value would break
  // it into two tokens for the readers. "Ann  Lee" becomes "Ann__Lee". Different texts can meet in
  // one token: "a b" and "a_b" both give "a_b".
  for (wxString::iterator it = out.begin(); it != out.end(); ++it)
    if (wxIsspace(*it)) *it = '_';
  return out;
}

// The appended form begins with a line break, so it starts on a line of its own however the file
// ended; the rewritten form ends with one instead. Id "k 1" and name "Ann", appended, give a line
// break and then " id: k_1  Name: Ann  ".
std::string priv_name_record(record_form form, const wxString& id, const wxString& name) {
  const std::string i = to_utf8(store_token(id)), n = to_utf8(store_token(name));
  if (form == record_form::appended) return "\n id: " + i + "  Name: " + n + "  ";
  return "id: " + i + "  Name: " + n + "  \n";
}

// The three forms differ in spacing and line breaks, not in labels or their order, so the same
// finder and list reader take them all. Only id and name pass through store_token; domain and
// d_hex are written as given and must hold no white space.
std::string priv_key_record(record_form form, const wxString& id, const wxString& name,
                            const wxString& domain, const wxString& d_hex) {
  const std::string i = to_utf8(store_token(id)), n = to_utf8(store_token(name));
  const std::string dom = to_utf8(domain), d = to_utf8(d_hex);
  switch (form) {
    case record_form::appended:
      return "\n id: " + i + "  Name: " + n + " DomainName: " + dom + "\n d: " + d + " " + " \n";
    case record_form::rewritten:
      return "id: " + i + "  Name: " + n + " DomainName: " + dom + "\n" + "d: " + d + "  \n \n";
    case record_form::recoded:
      return " id: " + i + " Name: " + n + " DomainName: " + dom + " d: " + d + " \n";
  }
  return std::string();
}

std::string pub_name_record(const wxString& id, const wxString& name) {
  return "id: " + to_utf8(store_token(id)) + "  Name: " + to_utf8(store_token(name)) + "  \n";
}

std::string pub_key_record(const wxString& id, const wxString& name, const wxString& domain,
                           const wxString& x_hex, const wxString& y_hex) {
  return "id: " + to_utf8(store_token(id)) + "  Name: " + to_utf8(store_token(name)) +
         " DomName: " + to_utf8(domain) + "\n" + "Ax: " + to_utf8(x_hex) + " \n Ay: " +
         to_utf8(y_hex) + " \n \n";
}

// ---- The stored d -------------------------------------------------------------------

bool encode_stored_d(longnumber& d, longnumber& login_key, wxString& hex) {
  // The encoding runs on a copy, so the caller's d keeps its value. hex is assigned after all
  // steps have succeeded and is untouched on false.
  longnumber c(8, true);
  if (!c.copy(d, false) || !c.grow(d_grow_bytes) ||
      !c.lonu_encode(login_key, wxString::FromAscii(d_mixer)))
    return false;
  hex = lonu_coded_hex(c);
  return true;
}

// The coded length is taken from the hex text, not from the parsed number. d is written to before
// the decoding is known to work, so its content must not be used after false.
bool decode_stored_d(const wxString& hex, longnumber& login_key, longnumber& d) {
  if (!d.from_hex(hex) ||
      !d.lonu_decode(login_key, wxString::FromAscii(d_mixer), lonu_coded_length(hex)))
    return false;
  d.setsize(true);
  return true;
}

bool recode_stored_d(const wxString& hex, longnumber& old_key, longnumber& new_key,
                     wxString& out_hex) {
  // out_hex is set only when both steps succeed, so on false the caller's text is still what it
  // was. In between, the local d holds the decoded private value.
  longnumber d(8, true);
  return decode_stored_d(hex, old_key, d) && encode_stored_d(d, new_key, out_hex);
}

// ---- The widths of the store's fields ------------------------------------------------

const char* store_field_name(store_field f) {
  // These are the names shown in messages, not the labels in the files: Qx and Qy stand under
  // "Ax:" and "Ay:" in a record.
  switch (f) {
    case store_field::id: return "key id";
    case store_field::holder: return "holder name";
    case store_field::domain: return "domain name";
    case store_field::x: return "Qx";
    case store_field::y: return "Qy";
    case store_field::d: return "d";
  }
  return "";
}

// Measures what a record would hold, in UTF-8 bytes, because the readers' widths count bytes:
// "Zoë" is three characters but four bytes. Id and holder are measured in their token form, as the
// writers store them.
std::size_t store_field_bytes(store_field f, const wxString& value) {
  const wxString text =
      (f == store_field::id || f == store_field::holder) ? store_token(value) : value;
  std::string bytes;
  // Text that cannot be encoded gets the largest possible size, so it fails the limit test in
  // store_values_fit without a separate error path.
  if (!utf8_bytes(text, bytes)) return std::size_t(-1);
  return bytes.size();
}

// To be called before anything is written, as the readers refuse a record with an overlong field.
// It stops at the first value that does not fit, so one message is given at most; an empty list
// fits.
bool store_values_fit(const std::vector<store_value>& values) {
  for (const store_value& v : values) {
    const int limit = store_field_limit(v.field);
    if (store_field_bytes(v.field, v.text) <= std::size_t(limit)) continue;
    news_message(wxString::Format(
        _("%s too long for the key store: at most %d bytes\nnothing stored!"),
        wxString::FromAscii(store_field_name(v.field)), limit));
    return false;
  }
  return true;
}

wxString damaged_record_text(const std::string& id_bytes, store_field f, int width) {
  // An id cut inside a character is shown up to the last whole one.
  std::string shown = id_bytes;
  // FromUTF8 returns an empty string for bytes that are not valid UTF-8, so emptiness is the sign
  // to drop another byte from the end. "ab" followed by two bytes of a three-byte character takes
  // two rounds and shows "ab".
  wxString id = wxString::FromUTF8(shown.data(), shown.size());
  for (int back = 0; id.empty() && !shown.empty() && back < 4; ++back) {
    shown.pop_back();
    id = wxString::FromUTF8(shown.data(), shown.size());
  }
  return wxString::Format(_("damaged key record (id: %s)\n%s longer than %d bytes, not read!"),
                          id, wxString::FromAscii(store_field_name(f)), width);
}

namespace {

// A token longer than its width: reported with the id as far as it was
// read (an id that is itself too long as its first `width` bytes and "...").
void report_damage(const std::string& id, bool id_too_long, int id_width, store_field f,
                   int width) {
  std::string shown = id;
  if (id_too_long) shown = id.substr(0, std::size_t(id_width)) + "...";
  news_message(damaged_record_text(shown, f, width));
}

}  // namespace

// ---- Reading records ------------------------------------------------------------------

bool list_name_records(const wxString& plain_path, int width, std::vector<name_entry>& out) {
  // False means that the file could not be opened and nothing else. An overlong token is reported
  // and ends the list, but the entries read before it stay in out and the result is true.
  record_scan::reader r(plain_path);
  if (!r.is_open()) return false;
  std::string id, name;
  for (;;) {
    const int got_id = r.field_whole("id:", width, &id);
    if (got_id == record_scan::reader::too_long) {
      report_damage(id, true, width, store_field::id, width);
      break;
    }
    if (got_id != 1) break;
    const int got_name = r.field_whole("Name:", width, &name);
    if (got_name == record_scan::reader::too_long) {
      report_damage(id, false, width, store_field::holder, width);
      break;
    }
    if (got_name != 1) break;
    name_entry e;
    // An entry that is not exact UTF-8 is left out and reading goes on with the next one, unlike
    // read_list, which stops there.
    if (from_utf8(id, e.id) && from_utf8(name, e.name)) out.push_back(e);
  }
  return true;
}

namespace {

// The finder of the key loaders over the labels of one key file; widths[0]
// is the id's, widths[1..] the found record's fields. `retried` fields (the
// holder and domain when asked) are looked for one character on after each
// mismatch. missing := the index of the field not read.
find_result find_record(const wxString& plain_path, const wxString& id, const char* const* labels,
                        const store_field* kinds, const int* widths, int count, int skip,
                        int retried, std::vector<std::string>& fields, int& missing) {
  // Index 0 is the id, which is searched for and not reported as missing, so 0 can stand for "no
  // field missing".
  missing = 0;
  record_scan::reader r(plain_path);
  if (!r.is_open()) return find_result::no_file;
  // The id is compared byte for byte and is not passed through store_token here. It must come in
  // its stored form: "k 1" does not find the record written as "k_1".
  const std::string wanted = to_utf8(id);
  constexpr int too_long = record_scan::reader::too_long;
  std::string token, passed;
  for (;;) {
    const int got = r.field_whole(labels[0], widths[0], &token);
    // This test comes before the one for too_long, so too_long must not be negative, or an
    // overlong id would be taken for the end of the search.
    if (got < 0) return find_result::not_found;
    if (got == too_long) {
      report_damage(token, true, widths[0], store_field::id, widths[0]);
      return find_result::damaged;
    }
    // No label at this place: the search moves on by one character and tries again, which carries
    // it over stray text between records.
    if (got == 0) {
      if (!r.skip_char()) return find_result::not_found;
      continue;
    }
    if (token == wanted) break;
    // The fields of another key's record are read past so that the search goes on behind them. A
    // missing one is ignored, but an overlong one ends the whole search, even if the wanted record
    // comes later.
    for (int i = 1; i < count; ++i) {
      if (r.field_whole(labels[i], skip, &passed) != too_long) continue;
      report_damage(token, false, widths[0], kinds[i], skip);
      return find_result::damaged;
    }
  }
  fields.assign(1, token);
  for (int i = 1; i < count; ++i) {
    std::string value;
    int got = r.field_whole(labels[i], widths[i], &value);
    while (got == 0 && i <= retried && r.skip_char())
      got = r.field_whole(labels[i], widths[i], &value);
    if (got == too_long) {
      report_damage(fields[0], false, widths[0], kinds[i], widths[i]);
      fields.clear();
      return find_result::damaged;
    }
    // The fields before the gap stay in `fields`. A public record without "Ax:" gives missing = 3
    // with id, name and domain kept.
    if (got != 1) {
      missing = i;
      return find_result::field_missing;
    }
    fields.push_back(value);
  }
  return find_result::found;
}

// The order is that of the record writers, and the kinds arrays below run parallel to it. Private
// records say "DomainName:" and public ones "DomName:", so the two sets cannot be swapped.
const char* const priv_labels[] = {"id:", "Name:", "DomainName:", "d:"};
const char* const pub_labels[] = {"id:", "Name:", "DomName:", "Ax:", "Ay:"};
const store_field priv_kinds[] = {store_field::id, store_field::holder, store_field::domain,
                                  store_field::d};
const store_field pub_kinds[] = {store_field::id, store_field::holder, store_field::domain,
                                 store_field::x, store_field::y};

list_end read_list(const wxString& plain_path, const char* const* labels,
                   const store_field* kinds, const int* widths, int count,
                   std::vector<std::vector<std::string>>& records) {
  // Reads strictly in sequence, with no search for the next label as in find_record. Whatever ends
  // the reading, the records completed before it remain in `records`.
  record_scan::reader r(plain_path);
  if (!r.is_open()) return list_end::no_file;
  for (;;) {
    // Must be tested before a record is begun: otherwise the blanks at the end of a file would
    // count as a failed id and the list would end as stray.
    if (r.only_space_left()) return list_end::clean;
    std::vector<std::string> fields(static_cast<std::size_t>(count));
    int read = 0;
    int got = 0;
    while (read < count &&
           (got = r.field_whole(labels[read], widths[read], &fields[std::size_t(read)])) == 1)
      ++read;
    if (read < count && got == record_scan::reader::too_long) {
      report_damage(fields[0], read == 0, widths[0], kinds[read], widths[read]);
      return list_end::damaged;
    }
    // Stray means that something other than an id stands where a record should begin; partial
    // means that a record began but one of its later fields could not be read.
    if (read == 0) return list_end::stray;
    if (read < count) return list_end::partial;
    // Every field is tested before the record is accepted, so the callers can convert the accepted
    // records without checking again.
    for (const std::string& field : fields) {
      wxString text;
      if (!from_utf8(field, text)) return list_end::partial;
    }
    records.push_back(std::move(fields));
  }
}

}  // namespace

find_result find_priv_record(const wxString& plain_path, const wxString& id,
                             const priv_find_widths& w, priv_record& out, record_field* missing) {
  const int widths[] = {w.id, w.name, w.domain, w.d};
  static const record_field named[] = {record_field::none, record_field::name,
                                       record_field::domain, record_field::d};
  std::vector<std::string> f;
  int at = 0;
  // A retry count of 2 covers indexes 1 and 2, name and domain. The d at index 3 must follow
  // directly in either case.
  find_result r =
      find_record(plain_path, id, priv_labels, priv_kinds, widths, 4, w.skip, w.retry ? 2 : 0, f,
                  at);
  // With no file, no match or damage, out is left untouched and at is still 0, so missing becomes
  // none.
  if (r != find_result::found && r != find_result::field_missing) {
    if (missing) *missing = named[at];
    return r;
  }
  // A field that is not text counts as the first one missing.
  f.resize(4);
  priv_record got;
  wxString* fields[] = {&got.id, &got.name, &got.domain, &got.d_hex};
  for (int i = 0; i < 4; ++i) {
    // Stops at the gap, so the fields before it are delivered and those from it on stay empty.
    if (i == at && r == find_result::field_missing) break;
    // A name with invalid bytes, for example, sets at to 1: the result turns from found to
    // field_missing, missing says name, and only the id is filled.
    if (!from_utf8(f[std::size_t(i)], *fields[i])) {
      fields[i]->clear();
      at = i;
      r = find_result::field_missing;
      break;
    }
  }
  if (missing) *missing = named[at];
  // out is also written for field_missing, so the caller has to go by the result and not by
  // whether out holds something.
  out = got;
  return r;
}

find_result find_pub_record(const wxString& plain_path, const wxString& id,
                            const pub_find_widths& w, pub_record& out, record_field* missing) {
  const int widths[] = {w.id, w.name, w.domain, w.x, w.y};
  static const record_field named[] = {record_field::none, record_field::name,
                                       record_field::domain, record_field::x, record_field::y};
  std::vector<std::string> f;
  int at = 0;
  // As for private records, a retry covers name and domain; Ax and Ay must follow directly. If x
  // is not valid text, missing says x and out holds id, name and domain.
  find_result r =
      find_record(plain_path, id, pub_labels, pub_kinds, widths, 5, w.skip, w.retry ? 2 : 0, f,
                  at);
  if (r != find_result::found && r != find_result::field_missing) {
    if (missing) *missing = named[at];
    return r;
  }
  // A field that is not text counts as the first one missing.
  f.resize(5);
  pub_record got;
  wxString* fields[] = {&got.id, &got.name, &got.domain, &got.x_hex, &got.y_hex};
  for (int i = 0; i < 5; ++i) {
    if (i == at && r == find_result::field_missing) break;
    if (!from_utf8(f[std::size_t(i)], *fields[i])) {
      fields[i]->clear();
      at = i;
      r = find_result::field_missing;
      break;
    }
  }
  if (missing) *missing = named[at];
  out = got;
  return r;
}

// Adds to out without clearing it, and delivers the records before a bad spot too. Only
// list_end::clean means that the whole file was read, which matters to a caller that writes the
// file anew from out.
list_end read_priv_records(const wxString& plain_path, const priv_list_widths& w,
                           std::vector<priv_record>& out) {
  const int widths[] = {w.id, w.name, w.domain, w.d};
  std::vector<std::vector<std::string>> recs;
  const list_end e = read_list(plain_path, priv_labels, priv_kinds, widths, 4, recs);
  for (const auto& f : recs) {
    priv_record got;
    wxString* fields[] = {&got.id, &got.name, &got.domain, &got.d_hex};
    // The result can be ignored: read_list has put every field of these records through the same
    // text test and made four fields for each.
    all_text(f, fields);
    out.push_back(got);
  }
  return e;
}

list_end read_pub_records(const wxString& plain_path, const pub_list_widths& w,
                          std::vector<pub_record>& out) {
  const int widths[] = {w.id, w.name, w.domain, w.x, w.y};
  std::vector<std::vector<std::string>> recs;
  // The same contract as read_priv_records: records go to the end of out even when the list did
  // not end clean.
  const list_end e = read_list(plain_path, pub_labels, pub_kinds, widths, 5, recs);
  for (const auto& f : recs) {
    pub_record got;
    wxString* fields[] = {&got.id, &got.name, &got.domain, &got.x_hex, &got.y_hex};
    all_text(f, fields);
    out.push_back(got);
  }
  return e;
}

// ---- Key-id checks ----------------------------------------------------------------------

namespace {

// scan_names has already reported the damage when it returns damaged; no_file is returned
// silently, and the callers give that message.
enum class id_scan : std::uint8_t { free, used, no_file, damaged };

// Scans a plain name file for the id.
id_scan scan_names(const wxString& plain_path, const std::string& wanted) {
  record_scan::reader r(plain_path);
  if (!r.is_open()) return id_scan::no_file;
  std::string id, name;
  constexpr int too_long = record_scan::reader::too_long;
  for (;;) {
    const int got_id = r.field_whole("id:", id_check_width, &id);
    if (got_id == too_long) {
      report_damage(id, true, id_check_width, store_field::id, id_check_width);
      return id_scan::damaged;
    }
    // The end of the file and a label that does not match both end the scan as free; an overlong
    // token is what counts as damage.
    if (got_id != 1) return id_scan::free;
    if (id == wanted) return id_scan::used;
    const int got_name = r.field_whole("Name:", id_check_width, &name);
    if (got_name == too_long) {
      report_damage(id, false, id_check_width, store_field::holder, id_check_width);
      return id_scan::damaged;
    }
    if (got_name != 1) return id_scan::free;
  }
}

// Unlocks the name file, scans it for the id and locks it again.
id_scan scan_name_file(store_env& env, store_file f, const std::string& wanted) {
  // Read only: the locked copy stays, the relock only removes the plain one.
  store_access access(env, f, store_access::mode::read_only);
  // A failed unlock is returned as no_file too, so the callers' "could not find" message covers
  // both cases.
  if (!access.unlocked()) return id_scan::no_file;
  // The reader lives inside scan_names, so the file is closed before the access is destroyed and
  // the plain copy removed.
  return scan_names(access.path(), wanted);
}

// The name file's work copy of the operation (made now when not yet open).
id_scan scan_name_file(store_update& u, store_file f, const std::string& wanted) {
  // Nothing is closed here; the work copy stays with the operation for its later steps.
  if (!u.open_to_read(f)) return id_scan::no_file;
  return scan_names(u.path(f), wanted);
}

// Shortens the caller's own string, so the caller must go on with the id as it comes back. The
// limit counts characters while store_values_fit counts bytes, so passing here does not mean that
// the id fits.
void cut_id(wxString& id) {
  if (id.length() <= key_id_max_chars) return;
  news_message(_("Alert! suggested Key-ID excessively long\n truncating!"));
  id.Truncate(key_id_max_chars);
}

std::string wanted_token(const wxString& id) {
  const wxScopedCharBuffer b = id.utf8_str();
  return b.data() == nullptr ? std::string() : std::string(b.data(), b.length());
}

}  // namespace

namespace {

// Source is a store_env or a store_update, and overloading picks the matching scan_name_file. The
// result is 0 when the id is free, 1 when private names use it, 2 when public names do and 3 for
// both. A failure gives -1, which has both bits set, so a plain bit test takes it for an id in
// use.
template <class Source>
int check_both_names(Source& env, wxString& id, bool show) {
  cut_id(id);
  const std::string wanted = wanted_token(id);
  int result = 0;
  const id_scan p = scan_name_file(env, store_file::priv_names, wanted);
  if (p == id_scan::damaged) return -1;
  if (p == id_scan::no_file) {
    news_message(_("Could not find private key name file\naborting!"));
    return -1;
  }
  if (p == id_scan::used) {
    result = 1;
    if (show) throw_msg(id + _("\nname already in use for private key id!"), in_use_seconds);
  }
  const id_scan q = scan_name_file(env, store_file::pub_names, wanted);
  if (q == id_scan::damaged) return -1;
  if (q == id_scan::no_file) {
    news_message(_("Could not find public key name file\naborting!"));
    return -1;
  }
  if (q == id_scan::used) {
    result += 2;
    if (show)
      throw_msg(id + _("\nname already in use for public key id!\navoid conflict and try other "
                       "name!"),
                in_use_seconds);
  }
  return result;
}

}  // namespace

int check_key_id(store_env& env, wxString& id, bool show) {
  return check_both_names(env, id, show);
}

// For use inside an operation that is already under way: it reads that operation's work copies,
// where the store_env form opens and relocks each name file itself.
int check_key_id(store_update& u, wxString& id, bool show) {
  return check_both_names(u, id, show);
}

bool check_pub_key_id(store_env& env, wxString& id, bool show) {
  cut_id(id);
  const id_scan q = scan_name_file(env, store_file::pub_names, wanted_token(id));
  // show silences the in-use note alone; a name file that cannot be opened is reported in any
  // case.
  if (q == id_scan::no_file) {
    news_message(_("Could not find public key name file\naborting!"));
    return false;
  }
  if (q == id_scan::used && show)
    throw_msg(id + _("\nname already in use for public key id!\navoid conflict and try other "
                     "name!"),
              in_use_seconds);
  return q == id_scan::free;
}

bool check_priv_key_id(store_env& env, wxString& id, bool show) {
  cut_id(id);
  const id_scan p = scan_name_file(env, store_file::priv_names, wanted_token(id));
  if (p == id_scan::no_file) {
    news_message(_("Could not find private key name file\naborting!"));
    return false;
  }
  if (p == id_scan::used && show)
    throw_msg(id + _("\nname already in use for private key id!"), in_use_seconds);
  // True only for a free id. A used id, an unopened file and a damaged record all give false;
  // check_key_id returns different values for use and failure.
  return p == id_scan::free;
}
