// The key store: four text files in the data folder, locked under the login
// key between accesses.
//
//   "/ell_knamfile.knf"   own keys: id, holder           plain form "_c3"
//   "/ell_Keyfile.kyf"    own keys: id, holder, domain, d plain form "_c3"
//   "/e_ell_knamfile.knf" public keys: id, holder        plain form "_c3"
//   "/e_ell_Keyfile.kyf"  public keys: id, holder,       authenticated
//                         domain, point                  form "_cph"
// The three plain-form files use "Yeffg_7_1", the public key file
// "W_ryo_9h". A name file and its key file hold one record per key, same ids
// in the same order; an own key's public part is also in the public files.
// A blank store file holds exactly two blanks "  ".
//
// Records (UTF-8; ids and holders are single tokens: white space becomes
// "_"; numbers lowercase hex, top byte first):
//   private name   appended  "\n id: %s  Name: %s  "
//                  rewritten "id: %s  Name: %s  \n"
//   private key    appended  "\n id: %s  Name: %s DomainName: %s" "\n d: %s " " \n"
//                  rewritten "id: %s  Name: %s DomainName: %s\n" "d: %s  \n \n"
//                  recoded   " id: %s Name: %s DomainName: %s d: %s \n"
//   public name              "id: %s  Name: %s  \n"
//   public key               "id: %s  Name: %s DomName: %s\n" "Ax: %s \n Ay: %s \n \n"
// Note "DomainName:" in the private, "DomName:" in the public key file. The
// forms of one file differ only in white space, so every reader takes them
// alike.
//
// d in the private key file: the hex of a copy of d grown by 4 bytes and
// scrambled by lonu_encode(login key, "Yeffg_7_1"), written with its working
// length (primitives/lonu_code.h) so that zero top bytes survive; read back
// with from_hex and lonu_decode given that length. Older texts without the
// leading zeros decode as before.
//
// Readers follow the C formatted-input rules with a width per reader: a
// blank skips any white space, a label matches exactly, a value is one
// token of at most the width in bytes. Each reader takes one byte more than
// its width, so that a longer token is seen: it counts as a damaged record
// (reported, naming the record's id as far as it was read), never as its
// first bytes. The widths of every reader of the system are named below
// and gathered in store_readers; the scanners take them as arguments, and
// every writer of a record keeps each field within the narrowest of them
// (store_field_limit).
//
// Access: store_access unlocks a file under the login key (while
// keystore_locked is set), and locks it again when told or when it dies;
// it never locks a file whose unlock failed (that would encipher a stale
// plain file over the intact cipher). Lock and unlock failures are
// reported by the lock routines.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <wx/string.h>

#include "login/login_state.h"

class longnumber;
class pool_tap;

extern const char* const priv_name_file;  // "/ell_knamfile.knf"
extern const char* const priv_key_file;   // "/ell_Keyfile.kyf"
extern const char* const pub_name_file;   // "/e_ell_knamfile.knf"
extern const char* const pub_key_file;    // "/e_ell_Keyfile.kyf"
extern const char* const store_cipher;    // "Yeffg_7_1" (plain-form files)
extern const char* const pub_key_cipher;  // "W_ryo_9h" (the public key file)
extern const char* const d_mixer;         // "Yeffg_7_1" (the scramble of d)
extern const char* const blank_store_text;  // "  "

constexpr std::uint8_t d_grow_bytes = 4;
constexpr std::size_t key_id_max_chars = 400;

enum class store_file : std::uint8_t { priv_names, priv_keys, pub_names, pub_keys };

// secrets_dir + the file's name (the plain path).
wxString store_path(const wxString& secrets_dir, store_file f);
// The locked copy: the plain path + "_c3", or + "_cph" for the public keys.
wxString store_locked_path(const wxString& secrets_dir, store_file f);

// What the store needs of the program-wide objects: the data folder, the
// login state (its key locks the files, its keystore_locked decides whether
// they are locked at all) and the pool (padding, IVs and nonces).
struct store_env {
  const wxString& secrets_dir;
  login_state& login;
  pool_tap& pool;
};

// ---- Access discipline -----------------------------------------------------------
class store_access {
public:
  enum class mode : std::uint8_t {
    rewrite,    // unlock removing the locked copy; lock enciphers anew
    read_only,  // unlock keeping the locked copy; relock removes the plain file
  };
  // Unlocks the file now. refuse_unverified: for the public key file, a
  // MAC mismatch is refused without asking (false: the user is asked).
  store_access(store_env& env, store_file f, mode m, bool refuse_unverified = true);
  ~store_access();  // relock() unless done
  store_access(const store_access&) = delete;
  store_access& operator=(const store_access&) = delete;

  bool unlocked() const { return unlocked_; }
  const wxString& path() const { return path_; }
  // Locks the file again (only after a successful unlock); the result of
  // the lock routine, false when nothing was unlocked.
  bool relock();

private:
  store_env& env_;
  store_file file_;
  mode mode_;
  wxString path_;
  bool unlocked_ = false;
  bool done_ = false;
};

// ---- Writing records -----------------------------------------------------------------
enum class record_form : std::uint8_t { appended, rewritten, recoded };

// White space of an id or holder name replaced by "_".
wxString store_token(const wxString& text);

// The record texts (UTF-8 bytes); ids and holders pass through store_token.
// The name files have no recoded form (recoded gives the rewritten one).
std::string priv_name_record(record_form form, const wxString& id, const wxString& name);
std::string priv_key_record(record_form form, const wxString& id, const wxString& name,
                            const wxString& domain, const wxString& d_hex);
std::string pub_name_record(const wxString& id, const wxString& name);
std::string pub_key_record(const wxString& id, const wxString& name, const wxString& domain,
                           const wxString& x_hex, const wxString& y_hex);

// ---- The stored d -------------------------------------------------------------------
// hex := the stored text of d under the key (d itself is not changed).
bool encode_stored_d(longnumber& d, longnumber& login_key, wxString& hex);
// d := the value a stored text holds under the key. False (reported by the
// number routines) when the text holds no number or the scramble fails.
bool decode_stored_d(const wxString& hex, longnumber& login_key, longnumber& d);
// out_hex := the text of the same d stored under new_key.
bool recode_stored_d(const wxString& hex, longnumber& old_key, longnumber& new_key,
                     wxString& out_hex);

// ---- Reading records ------------------------------------------------------------------
// Widths of the readers of the system.
constexpr int id_check_width = 400;        // check_key_id and friends
constexpr int priv_chooser_list_width = 500;
constexpr int priv_manager_list_width = 500;
constexpr int pub_chooser_list_width = 1000;
constexpr int pub_editor_list_width = 500;
// The deciphering dialog's look-up of the header's id in the private name
// file (the holders stepped over unread).
constexpr int decipher_lookup_id_width = 200;

struct name_entry {
  wxString id;
  wxString name;
};
// One scan " id: %Ws Name: %Ws \n" per record, a row per record while both
// fields are read (a row whose fields are not UTF-8 giving back their own
// bytes is left out); a field longer than the width ends the list there,
// reported as a damaged record. False when the file cannot be opened.
bool list_name_records(const wxString& plain_path, int width, std::vector<name_entry>& out);

// Finding one record by id (the key loaders). `skip`: width with which the
// fields of other records are stepped over (each of them is tried, a failed
// one does not stop the others); 0 steps over them unread (any length).
// `retry`: the holder and domain labels of the found record are looked for
// one character further on after each mismatch, up to the end of the file
// (the loaders and the public chooser); otherwise each is read once.
struct priv_find_widths {
  int id, skip, name, domain, d;
  bool retry = false;
};
constexpr priv_find_widths priv_chooser_find = {750, 750, 750, 750, 1500, false};
constexpr priv_find_widths priv_default_find = {3000, 3000, 3000, 1000, 3000, true};
constexpr priv_find_widths priv_decipher_find = {200, 0, 400, 400, 1000, false};
struct pub_find_widths {
  int id, skip, name, domain, x, y;
  bool retry = false;
};
constexpr pub_find_widths pub_default_find = {3000, 3000, 3000, 3000, 3000, 3000, true};
constexpr pub_find_widths pub_chooser_find = {200, 2000, 2000, 2000, 2000, 2000, true};

struct priv_record {
  wxString id, name, domain, d_hex;
};
struct pub_record {
  wxString id, name, domain, x_hex, y_hex;
};

enum class find_result : std::uint8_t {
  found,          // every field of the record read
  not_found,      // end of file without the id
  field_missing,  // the record was found but a label or value is missing,
                  // or a value is not UTF-8 giving back its own bytes
  no_file,        // the file cannot be opened
  damaged,        // a field read (of any record passed) is longer than its
                  // width: reported by the finder, `out` left empty
};
// The field of a found record that was not read (field_missing).
enum class record_field : std::uint8_t { none, name, domain, x, y, d };
// Scans " id: " tokens; a different id steps over the record's other fields;
// where no "id:" label stands one character is skipped. The id compares
// byte for byte with the UTF-8 form of `id`. `missing` (optional) names the
// field that was not read, none otherwise; with field_missing `out` holds
// the fields read before it (the rest empty).
find_result find_priv_record(const wxString& plain_path, const wxString& id,
                             const priv_find_widths& w, priv_record& out,
                             record_field* missing = nullptr);
find_result find_pub_record(const wxString& plain_path, const wxString& id,
                            const pub_find_widths& w, pub_record& out,
                            record_field* missing = nullptr);

// Reading whole files record after record, every field with its width. A
// record with a field that is not UTF-8 giving back its own bytes ends the
// reading as `partial`, so that nothing rewrites the file without it.
struct priv_list_widths {
  int id, name, domain, d;
};
// d at 750, the width at which the private-key chooser passes other
// records (not the 400 of older readers): the longest stored d of the
// widest domain the domain list accepts (a q of 498 digits) has at most 506
// digits (249 bytes and the 4 grown).
constexpr priv_list_widths priv_delete_list = {400, 400, 400, 750};
constexpr priv_list_widths priv_recode_list = {200, 200, 200, 750};
struct pub_list_widths {
  int id, name, domain, x, y;
};
constexpr pub_list_widths pub_editor_list = {400, 400, 400, 800, 800};

enum class list_end : std::uint8_t {
  clean,    // only white space after the last record
  partial,  // reading stopped in a record of which some fields matched
  stray,    // reading stopped at text that is no record
  no_file,  // the file cannot be opened
  damaged,  // a field longer than its width (reported by the reader)
};
list_end read_priv_records(const wxString& plain_path, const priv_list_widths& w,
                           std::vector<priv_record>& out);
list_end read_pub_records(const wxString& plain_path, const pub_list_widths& w,
                          std::vector<pub_record>& out);

// ---- The widths of the store's fields ------------------------------------------------
// Every reader of the key store with the width at which it reads each field
// of a record (0: the field is not read, or is stepped over unread). The
// private-key manager's delete reads tokens of any length and is not
// listed. A writer keeps each field within the narrowest width of the
// table, so that every reader reads every record whole.
struct store_field_widths {
  int id, holder, domain, x, y, d;
};
struct store_reader_widths {
  const char* reader;
  store_field_widths w;
};
inline constexpr store_reader_widths store_readers[] = {
    {"key-id checks", {id_check_width, id_check_width, 0, 0, 0, 0}},
    {"private-key chooser, list", {priv_chooser_list_width, priv_chooser_list_width, 0, 0, 0, 0}},
    {"private-key manager, list", {priv_manager_list_width, priv_manager_list_width, 0, 0, 0, 0}},
    {"public-key chooser, list", {pub_chooser_list_width, pub_chooser_list_width, 0, 0, 0, 0}},
    {"public-key list editor, list", {pub_editor_list_width, pub_editor_list_width, 0, 0, 0, 0}},
    {"deciphering dialog, id look-up", {decipher_lookup_id_width, 0, 0, 0, 0, 0}},
    {"private-key chooser, load",
     {priv_chooser_find.id, priv_chooser_find.name, priv_chooser_find.domain, 0, 0,
      priv_chooser_find.d}},
    {"private-key chooser, records passed",
     {priv_chooser_find.id, priv_chooser_find.skip, priv_chooser_find.skip, 0, 0,
      priv_chooser_find.skip}},
    {"default private-key loader",
     {priv_default_find.id, priv_default_find.name, priv_default_find.domain, 0, 0,
      priv_default_find.d}},
    {"default private-key loader, records passed",
     {priv_default_find.id, priv_default_find.skip, priv_default_find.skip, 0, 0,
      priv_default_find.skip}},
    {"deciphering dialog's loader",
     {priv_decipher_find.id, priv_decipher_find.name, priv_decipher_find.domain, 0, 0,
      priv_decipher_find.d}},
    {"recoding",
     {priv_recode_list.id, priv_recode_list.name, priv_recode_list.domain, 0, 0,
      priv_recode_list.d}},
    {"default public-key loader",
     {pub_default_find.id, pub_default_find.name, pub_default_find.domain, pub_default_find.x,
      pub_default_find.y, 0}},
    {"default public-key loader, records passed",
     {pub_default_find.id, pub_default_find.skip, pub_default_find.skip, pub_default_find.skip,
      pub_default_find.skip, 0}},
    {"public-key chooser, load",
     {pub_chooser_find.id, pub_chooser_find.name, pub_chooser_find.domain, pub_chooser_find.x,
      pub_chooser_find.y, 0}},
    {"public-key chooser, records passed",
     {pub_chooser_find.id, pub_chooser_find.skip, pub_chooser_find.skip, pub_chooser_find.skip,
      pub_chooser_find.skip, 0}},
    {"public-key list editor, whole list",
     {pub_editor_list.id, pub_editor_list.name, pub_editor_list.domain, pub_editor_list.x,
      pub_editor_list.y, 0}},
};

enum class store_field : std::uint8_t { id, holder, domain, x, y, d };

constexpr int field_width(const store_field_widths& w, store_field f) {
  switch (f) {
    case store_field::id: return w.id;
    case store_field::holder: return w.holder;
    case store_field::domain: return w.domain;
    case store_field::x: return w.x;
    case store_field::y: return w.y;
    case store_field::d: return w.d;
  }
  return 0;
}
// The narrowest width at which any reader reads the field: the most bytes a
// writer may give it.
constexpr int store_field_limit(store_field f) {
  int limit = 0;
  for (const store_reader_widths& r : store_readers) {
    const int w = field_width(r.w, f);
    if (w > 0 && (limit == 0 || w < limit)) limit = w;
  }
  return limit;
}
static_assert(store_field_limit(store_field::id) == 200 &&
              store_field_limit(store_field::holder) == 200 &&
              store_field_limit(store_field::domain) == 200 &&
              store_field_limit(store_field::x) == 800 && store_field_limit(store_field::y) == 800 &&
              store_field_limit(store_field::d) == 750);

// The field's name in the messages ("key id", "holder name", "domain name",
// "Qx", "Qy", "d").
const char* store_field_name(store_field f);
// The bytes a field takes in a record: ids and holders as store_token
// makes them, everything in UTF-8 (a text without a UTF-8 form counts as
// too long).
std::size_t store_field_bytes(store_field f, const wxString& value);
// A value of a record about to be written.
struct store_value {
  store_field field;
  wxString text;
};
// False, after "<field> too long for the key store: at most <limit>
// bytes\nnothing stored!" naming the first value that does not fit, when a
// value is longer than its limit. Writers ask before anything is written.
bool store_values_fit(const std::vector<store_value>& values);
// The text of the damage message of a reader: "damaged key record (id:
// <id>)\n<field> longer than <width> bytes, not read!".
wxString damaged_record_text(const std::string& id_bytes, store_field f, int width);

// ---- Key-id checks ----------------------------------------------------------------------
// check_key_id: 0 free, 1 used in the private name file, 2 in the public
// name file, 3 in both, -1 when a name file cannot be unlocked or opened.
// An id of more than 400 characters is cut to 400 in the caller's text
// (with a message). `show` adds the "already in use" messages.
int check_key_id(store_env& env, wxString& id, bool show);
// True when the id is free in that one name file (false when used or the
// file cannot be read).
bool check_pub_key_id(store_env& env, wxString& id, bool show);
bool check_priv_key_id(store_env& env, wxString& id, bool show);
