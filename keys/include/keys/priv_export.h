// The private-key export, apart from any window: the key pair editor's
// fields go into a password-protected ".ciph" file that another
// installation imports (keys/key_export_file.h holds the format).
//
// export_secret_key(env, fields, ports), in this order:
//   d from the d field (hexadecimal; none: "error reading elliptic privKey
//   d"), the id and holder fields into cur_privkey; "ID?..."/"NAME?" and a
//   placeholder (the editor's mark, or is_placeholder_key) refused (20 s);
//   an id or holder that is empty, blank only or holds white space other
//   than the blank, a domain name that is empty or holds any, any of the
//   three holding a code point no UTF-8 file carries (a lone surrogate) or
//   over 400 bytes refused (20 s); blanks of id and holder made
//   "_", the domain field into cur_privkey. These changes to cur_privkey
//   stay whatever follows.
//   The password, masked, asked twice: a cancel or time-out ends silently,
//   an empty answer ("Empty passphrase - aborting", 3 s) or two that differ
//   end with their message, before anything is drawn or written.
//   A 64-byte salt from the pool (a failed draw ends with its message); the
//   export key kyprep(password, salt, stretch_dom, 50, login_key_len).
//   P from the chooser (proposed: the id; "" gives "cancelled\naborting.",
//   3 s); an existing P + ".ciph" gives the collision message.
//   The body, its locked form and the head are exclusive work files of the
//   data folder; the three are joined under an exclusive temporary name in
//   P's folder, flushed, and moved to P + ".ciph" only when no file of that
//   name exists. Nothing is ever written under P, P + "_o5" or P + "pre";
//   every failure leaves no ".ciph" and no work file; the password, its
//   copies, the export key and the copy of d are wiped on every way out.
//   True after "Secret key exported to ..." (8 s): the file is complete.
#pragma once

#include <functional>

#include <wx/string.h>

#include "keys/keys_env.h"

// The editor's fields as the export takes them (first lines).
struct export_fields {
  wxString d_hex, id, holder, domain;
  bool placeholder = false;  // the editor's placeholder mark
};

struct export_ports {
  // The masked one-line question: false when cancelled or timed out.
  std::function<bool(const wxString& prompt, wxString& answer)> ask_password;
  // The save chooser, starting in the key folder with the proposed name:
  // the chosen folder and name P, "" when cancelled.
  std::function<wxString(const wxString& proposed)> choose_path;
};

// The key pair editor's export stretch factor.
inline constexpr int export_stretch = 50;
inline constexpr const char* export_cipher = "Gruvs_o5";

bool export_secret_key(keys_env& env, const export_fields& fields, const export_ports& ports);

namespace export_text {
inline constexpr const char* bad_d = "error reading elliptic privKey d";
inline constexpr const char* unnamed =
    "Surely you don't want to export a key with ID \"ID?\"\nand Name \"NAME?\"\nPlease select "
    "reasonable ID and Name!";
inline constexpr int refusal_seconds = 20;
inline constexpr const char* placeholder = "placeholder key\nwill not export!";
inline constexpr const char* bad_id =
    "Key ID empty or holding white space other than blanks!\nPlease select a reasonable ID!";
inline constexpr const char* bad_holder =
    "Name empty or holding white space other than blanks!\nPlease select a reasonable Name!";
inline constexpr const char* bad_domain =
    "Key domain name empty or holding white space!\nCannot export.";
inline constexpr const char* too_long =
    "Key ID, Name or key domain longer than 400 bytes!\nCannot export.";
inline constexpr const char* ask = "Give key_export password:";
inline constexpr const char* ask_again = "Repeat key_export password:";
inline constexpr const char* empty_password = "Empty passphrase - aborting";
inline constexpr const char* differ = "The two passwords differ!\naborting.";
inline constexpr int password_seconds = 3;
inline constexpr const char* no_salt =
    "Error!\nCould not draw the salt from the random pool\naborting";
inline constexpr const char* no_key = "error, key preparation failed";
inline constexpr const char* cancelled = "cancelled\naborting.";
inline constexpr int cancelled_seconds = 3;
inline constexpr const char* collision = "Name collision for key cipher!\n";
inline constexpr const char* collision_end = " already exixts.\nChose other name, aborting";
inline constexpr const char* no_body = "Error! opening file failed!?!";
inline constexpr const char* no_encode =
    "Security Alert!\n could not encipher private key on level 2\ncheck and delete file "
    "fragments manually!";
inline constexpr const char* no_lock =
    "Security Alert!\n could not lock private keyfile\ncheck and delete file fragments manually!";
inline constexpr const char* no_head = "Error! opening prepend-file failed!?!";
inline constexpr const char* no_join = "Error!\nFailed to create ciph-file from components";
inline constexpr int no_join_seconds = 20;
inline constexpr const char* created = "private key cipher created \nin selected directory!";
inline constexpr int created_seconds = 2;
inline constexpr const char* exported = "Secret key exported to \n\n";
inline constexpr const char* exported_end =
    "\n\n,a Gruvs_o5 encrypted file for transfer to other \ninstallation of quillmark";
inline constexpr int exported_seconds = 8;
}  // namespace export_text
