// The key operations of the two key managers and of key generation. Each
// runs gpg (the program named by gpg_prefix, every path and key id one
// argument), shows its own failure messages through the reporting seam and
// tells its caller whether it succeeded; none reports success when gpg did
// not do the work.
//
// gpg_import_priv(env, path) / gpg_import_pub(env, path): "--batch --import
//   <path>"; true when "imported:" appears in either stream, the private
//   (public) list then reloaded. Else "Keyfile not found" (2 s) when "No
//   such file" is in the error output, or else in the standard output; else
//   "private key already in GnuPG" / "public key already in GnuPG" (2 s)
//   when "unchanged:" is in either stream (gpg writes its summary to the
//   error output): the key is there, which is no failure, and
//   *already_present (when given) is set so that the caller adds no
//   failure message of its own.
// gpg_import_key_text(env, lines): "--batch --import" with the lines (each
//   sent with "\n") on standard input: no file is written for them. More
//   than gpg_text_line_limit lines: "are you nuts!\nmore than 2000
//   lines!!!\naborting" (5 s) and gpg is not run. Otherwise as
//   gpg_import_pub.
// gpg_delete_priv(env, fingerprint): refuses the only private key ("will not
//   delete last private key!", 2 s) without running gpg; else asks
//   (confirm_key_deletion, the user id from the private list) - No changes
//   nothing and gives false - then "--delete-secret-key <fingerprint>" in
//   batch mode; true when the output
//   holds "\" + the last 8 characters, or the -K listing has fewer lines
//   afterwards (the list is then reloaded); else "Key not found" (2 s) when
//   the error output says "not found".
// gpg_delete_pub(env, id): refuses, in this order, when the -K listing fails
//   ("Error, could not get\nprivate key list"), when a line of it holds the
//   id's last 8 characters ("will not delete,\nprivate key associated!"),
//   when the public list holds one key ("will not delete last public
//   key!"), each 2 s; else asks (the user id from the public list, the
//   fingerprint from gpg_key_fingerprint; No changes nothing and gives
//   false), then "--delete-key <id>", judged as above with the -k listing.
// gpg_export_priv(env, path, id) / gpg_export_pub(env, path, id): gpg writes
//   the armored key into a private work folder made beside `path`; the file
//   replaces `path` only when the run succeeded and the file is not empty,
//   and the folder is removed on every path, so a failed export leaves what
//   was at `path` as it was. The secret export answers gpg's passphrase
//   request through env.prompt (gpg_run_pw) and succeeds on the status word
//   "EXPORTED"; the public export on gpg saying nothing (the "no error"
//   rule). "nothing exported" (2 s) when the error output says so.
//   export_outcome::empty: the run succeeded but gave no key text.
// gpg_sign_key(env, id): certifies the key with the chosen private key
//   (gpg_priv_id, or the first listed private key while none is chosen),
//   "--quick-sign-key <fingerprint>" with the passphrase asked through
//   env.prompt. True when gpg says "already signed", or when the key's
//   signatures afterwards hold a valid one ("sig:!") by the signer. Else
//   "Bad Passphrase" (2 s) when gpg said "bad passphrase" (any case).
// gpg_key_fingerprint(env, id): the key's first fingerprint from gpg's
//   colon listing; empty when gpg lists no such key. Shows nothing.
// confirm_key_deletion(secret, uid, fingerprint): the yes/no question
//   before a deletion, naming the key's user id and fingerprint; true for
//   Yes only.
// gpg_make_key(env, params): unattended key generation, the parameter block
//   (gpg_key_block) on standard input; true only when gpg reports
//   "KEY_CREATED" on standard output. The block is kept in secure memory
//   and wiped after the run; the passphrase is never on the command line.
//   Shows nothing. With `report`: when no key was made it holds gpg's error
//   lines, one per line ("GnuPG could not be started" when gpg did not run).
// gpg_key_block(params): the block, one line each: "Key-Type: RSA" (or for
//   any other algorithm "Key-Type: DSA", "Subkey-Type: ELG-E",
//   "Subkey-Length: 1024"), "Passphrase: ", "Key-Length: ", "Name-Real: ",
//   "Name-Comment: " (only for a comment that is not empty), "Name-Email: ",
//   "Expire-Date: ", "%commit", "%echo Done". Each field is cut at its first
//   line break, so no field can add a line of its own.
// export_file_name(display_line): the proposed export name, the line with
//   every blank turned into "_" and ".asc" appended.
#pragma once

#include <wx/arrstr.h>
#include <wx/string.h>

#include "common/secure_mem.h"
#include "gnupg/gpg_run.h"

inline constexpr std::size_t gpg_text_line_limit = 2000;

enum class export_outcome { failed, empty, done };

struct gpg_key_params {
  wxString name;
  wxString comment;
  wxString email;
  wxString algorithm;  // "RSA" or "DSA"
  wxString length;     // "1024" .. "4096"
  wxString passphrase;
  wxString validity;   // "5y"
};

bool gpg_import_priv(gpg_env& env, const wxString& path, bool* already_present = nullptr);
bool gpg_import_pub(gpg_env& env, const wxString& path, bool* already_present = nullptr);
bool gpg_import_key_text(gpg_env& env, const wxArrayString& lines,
                         bool* already_present = nullptr);
wxString gpg_key_fingerprint(gpg_env& env, const wxString& id);
bool confirm_key_deletion(bool secret, const wxString& uid, const wxString& fingerprint);
bool gpg_delete_priv(gpg_env& env, const wxString& fingerprint);
bool gpg_delete_pub(gpg_env& env, const wxString& id);
export_outcome gpg_export_priv(gpg_env& env, const wxString& path, const wxString& id);
export_outcome gpg_export_pub(gpg_env& env, const wxString& path, const wxString& id);
bool gpg_sign_key(gpg_env& env, const wxString& id);
bool gpg_make_key(gpg_env& env, const gpg_key_params& params);
bool gpg_make_key(gpg_env& env, const gpg_key_params& params, wxString& report);
secure_bytes gpg_key_block(const gpg_key_params& params);
wxString export_file_name(const wxString& display_line);
