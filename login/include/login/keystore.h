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
// token of at most the width in bytes, and a longer token leaves its rest
// to fail the next label. The widths of every reader of the system are
// named below; the scanners take them as arguments.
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

struct name_entry {
  wxString id;
  wxString name;
};
// One scan " id: %Ws Name: %Ws \n" per record, a row per record while both
// fields are read (a row whose fields are not UTF-8 giving back their own
// bytes is left out). False when the file cannot be opened.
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
constexpr priv_list_widths priv_delete_list = {400, 400, 400, 400};
constexpr priv_list_widths priv_recode_list = {200, 200, 200, 400};
struct pub_list_widths {
  int id, name, domain, x, y;
};
constexpr pub_list_widths pub_editor_list = {400, 400, 400, 800, 800};

enum class list_end : std::uint8_t {
  clean,    // only white space after the last record
  partial,  // reading stopped in a record of which some fields matched
  stray,    // reading stopped at text that is no record
  no_file,  // the file cannot be opened
};
list_end read_priv_records(const wxString& plain_path, const priv_list_widths& w,
                           std::vector<priv_record>& out);
list_end read_pub_records(const wxString& plain_path, const pub_list_widths& w,
                          std::vector<pub_record>& out);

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
