// The import of an exported private key into the own store, apart from any
// window: the caller picks the file and supplies the passphrase source.
//
// import_priv_key(env, path, ask, row)
//   path ""           "importfile doesn't exist!\nDo nothing!" ("Message").
//   bare kind         (any path not ending ".ciph"): the cipher from the
//                     name's ending ("_x5": "Gruvs_x5", otherwise
//                     "Gruvs_o5", with the guess warning when it ends in
//                     neither "_x5" nor "_o5"); the passphrase's UTF-8 bytes
//                     are the key; the locked file is the path without its
//                     last three characters, then the cipher's marker.
//   ".ciph" kind      the export copied into a work file of the data folder
//                     and split there at the first "end_header_info::";
//                     the header's salt, cipher, stretch factor (below 1
//                     refused) and stretching domain (the own one; another
//                     listed one with a warning; an unknown one refused);
//                     the key from kyprep over them (login_key_len bytes).
//   then              the passphrase (empty: row.empty_answer); the cipher
//                     name among row.allowed; the locked file deciphered
//                     (a refusal by the cipher, as for a wrong password or a
//                     damaged file, is one message: wrong_or_damaged)
//                     into an exclusive work file of the data folder (the
//                     export is only read; the work file goes on every
//                     path); the four body fields (the domain judged by
//                     row.domain as it is read); d decoded under the export
//                     key with the body's cipher name ("Gruvs_o5" for a body
//                     locked with "threefish" or "chimera", which the number
//                     coding has no round function for); the placeholder
//                     refused; the id judged by
//                     row.ids; then by row.destination:
//     private_store   d stored under the login key; both private files gain
//                     their appended record through one store update, or
//                     neither changes; "Private key securely stored\n in
//                     internal storage".
//     cur_privkey     cur_privkey := the key (d, domain name, id, holder;
//                     its point is the caller's to compute); "Done, now
//                     don't forget to save locally!" (4 s).
//   True after the success message; false after the failure's message, with
//   the store and cur_privkey as they were. The passphrase (wipe_text) and
//   the export key (locked memory) are wiped on every way out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include <wx/string.h>

#include "keys/keys_env.h"

// How the key's domain name is judged against the domain list.
enum class import_domain_rule : std::uint8_t {
  // neither the current domain nor listed: a warning, the key goes on
  warn,
  // not listed (the current domain alone does not count): a message as
  // the body is read and another after d is decoded; nothing adopted
  refuse,
};

// What an id already in use does.
enum class import_id_rule : std::uint8_t {
  // used by a private or a public key: refused; a public key of that id
  // with the imported key's domain name and point (d·G) is its own public
  // half and no conflict: the private pair is stored beside it
  refuse,
  // used by a public key: kept; used by a private key only: a warning and
  // "x" appended until it is free there or used by a public key, at most
  // three times, then refused
  settle_with_x,
};

// Where the key goes.
enum class import_destination : std::uint8_t {
  // appended to both private store files (one store update)
  private_store,
  // cur_privkey (privky_copy); nothing is written to the store
  cur_privkey,
};

// What differs between the imports that share this routine.
struct import_row {
  const char* prompt;        // the passphrase question
  const char* empty_answer;  // shown for an empty or cancelled answer
  int empty_seconds;         // its self-closing box's seconds; 0: the "News:" box
  const char* const* allowed;  // cipher names accepted from the export
  std::size_t allowed_count;
  int d_width;  // the width the body's d token is read with
  import_domain_rule domain;
  import_id_rule ids;
  import_destination destination;
};

// The list editor's import: its prompt, the 18 names, d of 2046 digits, the
// warning for an unknown domain, taken ids refused, into the store.
extern const import_row own_import_row;
// The key pair editor's import: its prompt (empty: 3 s), the same names
// and "threefish", "chimera", d of 2048 digits, an unlisted domain refused,
// the "x" settlement, into cur_privkey.
extern const import_row editor_import_row;

// The passphrase: "" when the user cancelled.
using passphrase_source = std::function<wxString(const char* prompt)>;

bool import_priv_key(keys_env& env, const wxString& path, const passphrase_source& ask,
                     const import_row& row = own_import_row);

namespace import_text {
inline constexpr const char* prompt = "Give passphrase of private key emitting instance!";
inline constexpr const char* caption = "Passphrase Dialog";
inline constexpr const char* no_file = "importfile doesn't exist!\nDo nothing!";
inline constexpr const char* no_split = "Splicing cipher file not successful\nAborting";
inline constexpr int no_split_seconds = 20;
inline constexpr const char* no_head = "error opening head-file of cipher";
inline constexpr const char* no_salt = "error reading salt";
inline constexpr const char* no_algo = "error reading algo";
inline constexpr const char* no_stretch = "error reading stretch";
inline constexpr const char* no_stretch_dom = "error reading stretch_ell id";
inline constexpr int header_seconds = 4;
inline constexpr const char* unusual_stretch = "Warning!\n unusual stretcher ellipse.";
inline constexpr int unusual_stretch_seconds = 3;
inline constexpr const char* unknown_stretch = "Error: unknown stretch ellipse!,\naborting!";
inline constexpr int unknown_stretch_seconds = 5;
inline constexpr const char* no_key = "Error!\nCould not prepare key\naborting";
inline constexpr int no_key_seconds = 3;
inline constexpr const char* guessing = "warning: could not determine\nsymmetric algorithm\nguessing";
inline constexpr int guessing_seconds = 1;
inline constexpr const char* empty_passphrase = "Empty passphrase - aborting";
inline constexpr const char* unknown_algo = "Alert! Unknown Algorithm, \nCannot unlock!";
inline constexpr const char* no_unlock = "could not unlock importfile!\nDo nothing!";
// The cipher refused the locked body: a wrong password or a damaged file,
// which the cipher cannot tell apart. Said alone.
inline constexpr const char* wrong_or_damaged =
    "could not unlock importfile!\nThe password is wrong, or the file is damaged.\nDo nothing!";
inline constexpr const char* no_open = "Error! opening unlocked Importfile failed!?!";
inline constexpr const char* domain_unknown = "warning!\nclaimed domain is not in store.";
inline constexpr int domain_unknown_seconds = 5;
inline constexpr const char* bad_hex = "hexnumber conversion error\n aborting";
inline constexpr const char* no_fields = "Error! reading unlocked Importfile failed!?!";
inline constexpr const char* placeholder = "placeholder key\nwill not import!";
inline constexpr const char* priv_in_use =
    "\nKey ID already in use for private key\ncannot import!\nyou must first remove conflicting "
    "key!";
inline constexpr const char* pub_in_use =
    "\nKey ID already in use for public key\nwill not import for data sanity!\nyou must first "
    "remove/re-ID conflicting public key!";
inline constexpr const char* lonu_error = "lonu unlocking error\n aborting";
inline constexpr const char* stored = "Private key securely stored\n in internal storage";
// The key pair editor's import.
inline constexpr const char* editor_prompt = "Give private key export passwd!";
inline constexpr int editor_empty_seconds = 3;
inline constexpr const char* domain_missing =
    "unknown key domain\ncannot use key\nmust import domain first";
inline constexpr const char* domain_refused = "cannot use key!\nDomain unknown.";
inline constexpr int domain_refused_seconds = 3;
inline constexpr const char* id_changed =
    "Warning:\nThis Private Key ID is already in store, Public Key ID is free.\nto ensure "
    "sanity, key ID was changed immediately.";
inline constexpr int id_changed_seconds = 20;
inline constexpr const char* nuts = "Are you Nuts !\nAborting.";
inline constexpr int nuts_seconds = 20;
inline constexpr const char* done = "Done, now don't forget to save locally!";
inline constexpr int done_seconds = 4;
}  // namespace import_text
