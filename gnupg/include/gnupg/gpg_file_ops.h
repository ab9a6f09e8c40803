// The four file operations of the GnuPG front end: a detached signature, an
// encipherment to one public key, a decipherment and the check of a
// detached signature. Each runs gpg once (the program named by gpg_prefix,
// every path made absolute and passed as one argument, so that no path can
// read as an option) and tells its caller whether gpg did the work.
//
// Outputs never go to their target directly: gpg writes into a private work
// folder made beside the target (store_io::work_folder), and the file is
// moved over the target only after a success; the folder goes on every
// path. A failed run leaves an existing target with its bytes.
//
// gpg_sign_detached(env, key id, document, signature): "--local-user <kid>
//   --yes --status-fd 1 --no-tty --command-fd 0 --output <work> -b <doc>"
//   through gpg_run_pw. True when "SIG_CREATED" came and the signature file
//   is not empty; then it replaces `signature`. Else "Bad Passphrase" (2 s)
//   when gpg's error output says "bad passphrase" (any case).
// gpg_sign_file(env, key id, document, signature): the same run, with the
//   verdict told apart: signed; refused (gpg ran and answered in its status
//   protocol - a wrong passphrase, a key it will not use - after "Bad
//   Passphrase" or "GnuPG could not sign:\n" + up to five of its error
//   lines (4 s)); or gpg_failed (gpg did not start, timed out, or gave no
//   status line the program can read; nothing shown here).
// gpg_encipher(env, recipient, in, out, report): "--armor --batch
//   --always-trust --auto-key-locate local --encrypt --recipient <r>
//   --output <work> <in>" through gpg_run; no key is ever looked up over a
//   network. True when gpg started, no line holds "encryption failed" and
//   the cipher is not empty; it is then moved to `out`, which must not
//   exist (an existing file is never replaced). `report` gets gpg's error
//   lines, each followed by "\n"; "GnuPG could not be started\n" when gpg
//   did not start.
// gpg_decipher(env, cipher, plain): "--decrypt --yes --no-sk-comment
//   --status-fd 1 --no-tty --command-fd 0 --output <work> <cipher>" through
//   gpg_run_pw. True when "DECRYPTION_OKAY" came and gpg wrote its output
//   (which may be empty); it then replaces `plain`. Else "Bad Passphrase"
//   (2 s) when gpg said so (any case). Refused without running gpg when
//   `plain` is empty or names the cipher itself.
// gpg_plain_name(cipher): the cipher path without its last four characters
//   (the whole path when it is shorter).
// gpg_check_sig(env, key id, document, signature, verdict): "--always-trust
//   --status-fd 1 --verify <sig> <doc>" through gpg_run, then
//   judge_signature on gpg's two line lists.
// judge_signature(key id, out, err, verdict): the judgement of a
//   verification from gpg's status lines (`out`) and messages (`err`).
//   - No message line: "Error, should have lines in stdErr ???" (3 s), and
//     the judgement goes on. No status line: "Should have lines in stdOut
//     ???" (3 s), false, the verdict untouched.
//   - The first status line holding "GOODSIG", "BADSIG" or "ERRSIG" (asked
//     in that order) decides: BADSIG "Bad Signature!", ERRSIG "Could not
//     determine\nvalidity of Signature!", none of them "Could not verify!".
//   - A good signature is accepted only when its signer is the chosen key:
//     the key id (16 hex digits, or a 40-digit fingerprint, any case) must
//     equal the long key id of that "[GNUPG:] GOODSIG" line, or the last 16
//     digits of (or the whole) signing or primary fingerprint of the
//     "[GNUPG:] VALIDSIG" line of the same signature (up to the next
//     "NEWSIG"). Anything else, a shorter id included, never matches.
//   - Accepted: "Signature accepted!" (3 s); the verdict "Signature
//     verified!\n\n" + err[g] + "\n" (g the deciding line's position, when
//     err has that line) + "\nYou hopefully did check trustworthyness of the
//     used public key....\n" + every err line without "WARNING:" and "no
//     indication", each with "\n". True.
//   - Rejected: "Signature rejected!\nFile was signed with other key than
//     presumed signers\n" + err[g] without its first 10 characters + "\n" +
//     err[g + 1], each where it exists. False.
// signer_matches(key id, out, g): the signer test above on the signature
//   whose GOODSIG line is out[g].
#pragma once

#include <wx/arrstr.h>
#include <wx/string.h>

#include "gnupg/gpg_run.h"

enum class gpg_sign_verdict { signed_ok, refused, gpg_failed };
gpg_sign_verdict gpg_sign_file(gpg_env& env, const wxString& key_id, const wxString& document,
                               const wxString& signature);
bool gpg_sign_detached(gpg_env& env, const wxString& key_id, const wxString& document,
                       const wxString& signature);
bool gpg_encipher(gpg_env& env, const wxString& recipient, const wxString& in,
                  const wxString& out, wxString& report);
bool gpg_decipher(gpg_env& env, const wxString& cipher, const wxString& plain);
wxString gpg_plain_name(const wxString& cipher);
bool gpg_check_sig(gpg_env& env, const wxString& key_id, const wxString& document,
                   const wxString& signature, wxString& verdict);
bool judge_signature(const wxString& key_id, const wxArrayString& out, const wxArrayString& err,
                     wxString& verdict);
bool signer_matches(const wxString& key_id, const wxArrayString& out, std::size_t g);
