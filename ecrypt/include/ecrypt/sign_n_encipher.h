// Signing a file and enciphering it with its signature for the holder of a
// public key, in one action: the action behind the sign-and-encipher
// dialog's "Do Sign && Enciph", as a plain class over a request and the
// program objects it works on, so tests drive it headless.
//
// The cipher file is an ordinary elliptic cipher file (ecipher_format.h,
// plain or under the RARU cap) whose carried file is the signed compound
// (compound.h) of the document: the decipherment restores "<doc>.sf" and
// splits it into the document and "<doc>.ecsg".
//
//   header (plain, or [salt] primer header^stream)
//   body = lock_file's encipherment of
//          30 random bytes " fnam: " <doc name>.sf " X:"   (no filler)
//          "Domnam: " S "\n r: " r "\n s: " s " " "\nHash: " h "  end_sig:"
//          Z blanks "split_here:" document
//   (the signature file's four pieces, the hash name without its trailing
//   blank; r and s lowercase hex, top byte first).
//   Z = floor(sqrt((256 b1 + b2) L / 16003)) + R8, L the document's length.
//
// run(request), in this order; each failure ends the action with its
// message, leaves no work file and changes no default id:
//   guard refuses                              -> refused (the dialog closes)
//   recipient's domain U (the current one, else the portfolio)
//                    "unknown cipher ellipse: \"<name>\" cannot encipher!" (10 s)
//   signer's domain S  "unknown sign-key ellipse: \"<name>\" cannot sign!" (10 s)
//   a placeholder signer (is_placeholder_key), and a signer's domain name
//   longer than the verifier reads (50 bytes), are refused with the signing
//   dialog's texts (signing/sign_ellip_logic.h)
//   deterministic: the word ("Give short determinate word"; Cancel and the
//   time-out sign without one), cut to 100 characters with its alert
//   no such document  "file to encipher does not exist!\nDo Nothing." (3 s)
//   refused before anything is signed or written: a document path over
//   max_digest_path_chars (the signing dialog's text), a body path lock_file (800 characters) or the
//   engine's limit for the cipher would refuse, a header the readers could
//   not read back, an output naming the document (same device and inode)
//   the signature (signer's pool)  "Alert!\n signing failed! did nothing." (2 s)
//   2 name bytes; the document opened  "wxWidgets couldn't open plainfile!\naborting." (3 s)
//   the compound (b1, b2, R8)          " Signature created !" (2 s)
//   30 head bytes (and redraws); head file, body source
//   Q on U's curve    box "Public key is incompatible with current domain\n will not encipher"
//   k in [1, q-1], B = k·Q, the file key x(k·G); lock_file of the body
//   the header; capped: the cap question, salt (password caps), primer
//   header file, output  -> "enciphered" (2 s), then
//                           "concatenated signature and file successfully enciphered!" (10 s),
//                           def_privkey := signer's id, def_pubkey := recipient's id
// A failed pool draw stops with "Could not draw random numbers!\nAborting.";
// every failed step names itself in a message after the step's own.
//
// Work files: exclusive store_io work files in the document's folder (a
// bare document name is taken in the current folder) with the stems
// <doc><hex of 2 pool bytes>, <doc>.sf, <doc>.sfs0 and s2 (a taken name
// gets a unique suffix); the body source "s1" and the body "s1"+marker lie
// inside a private work folder beside the document. All are removed on
// every path; a file the action did not make is never written or removed.
// The output is written by the last join under a temporary name and takes
// its name only when complete (an older file of that name is replaced then,
// and left as it was by every failure).
//
// Secrets: the file key and the cap key live in secure memory and k inside
// agree_file_key; all are wiped when run returns. d is only read.
#pragma once

#include <cstdint>
#include <functional>

#include <wx/string.h>

#include "ecc/domain_list.h"
#include "ecc/ellpoint.h"
#include "ecc/key_records.h"
#include "ecrypt/ell_encipher.h"

struct rand_pool;

// The signing hash choice, index 0..6 to the hash name; empty otherwise.
wxString sne_hash_name(int index);
// The base-cipher choice, index 0..10 to the cipher name and its locking
// marker; empty / null otherwise.
wxString sne_cipher_name(int index);
const char* sne_cipher_marker(int index);
constexpr int sne_hash_count = 7;
constexpr int sne_cipher_count = 11;

struct sign_n_encipher_env {
  ell_encipher_env& enc;    // domains, the tap of every draw but the signer's, guard, cap question
  rand_pool& signer_pool;   // the signer's random k (the program's pool behind enc.pool)
  wxString& def_privkey;
  wxString& def_pubkey;
};

struct sign_n_encipher_request {
  wxString document;                     // the file to sign and encipher
  wxString output;                       // the cipher file, as typed
  const ell_pubkey* recipient = nullptr;
  ell_privkey* signer = nullptr;         // read only
  int hash = 3;                          // index of the hash choice
  int cipher = 6;                        // index of the cipher choice
  bool deterministic = false;
  bool cap = false;
};

class sign_n_encipher {
public:
  enum outcome { refused, stopped, failed, enciphered };

  explicit sign_n_encipher(sign_n_encipher_env& env, ecipher_steps* steps = nullptr);

  outcome run(const sign_n_encipher_request& req);

  // Stems of the work files in the document's folder and inside the work
  // folder.
  static constexpr const char* compound_stem_suffix = ".sf";
  static constexpr const char* head_stem_suffix = ".sfs0";
  static constexpr const char* body_source_name = "s1";
  static constexpr const char* header_stem = "s2";

private:
  sign_n_encipher_env& env_;
  ecipher_steps default_steps_;
  ecipher_steps* steps_;
};

namespace sne_text {
inline constexpr const char* unknown_cipher_ellipse = "unknown cipher ellipse: ";
inline constexpr const char* cannot_encipher = " cannot encipher!";
inline constexpr const char* unknown_sign_ellipse = "unknown sign-key ellipse: ";
inline constexpr const char* cannot_sign = " cannot sign!";
inline constexpr int unknown_ellipse_seconds = 10;
inline constexpr const char* word_prompt = "Give short determinate word";
inline constexpr const char* word_too_long =
    "Alert! suggested determinate excessively long\n truncating!";
inline constexpr const char* no_document = "file to encipher does not exist!\nDo Nothing.";
inline constexpr const char* no_choice = "No algorithm specified! \nAborting.";
inline constexpr const char* work_path_long =
    "The work files in the folder of this file would have\npaths too long for the chosen "
    "cipher!\nDo Nothing.";
inline constexpr const char* output_is_document =
    "The cipher file would replace the file to sign!\nDo Nothing.";
inline constexpr const char* signing_failed = "Alert!\n signing failed! did nothing.";
inline constexpr const char* cannot_open = "wxWidgets couldn't open plainfile!\naborting.";
inline constexpr const char* signature_created = " Signature created !";
inline constexpr const char* off_curve =
    "Public key is incompatible with current domain\n will not encipher";
inline constexpr const char* draw_failed = "Could not draw random numbers!\nAborting.";
inline constexpr const char* aborted = "Aborted, do nothing!";
inline constexpr const char* cap_point_failed =
    "could not determine cap key \nfrom public key\nAborting.";
inline constexpr const char* cap_password_failed = "Error in cap preparation!\naborting!";
inline constexpr const char* enciphered = "enciphered";
inline constexpr const char* success = "concatenated signature and file successfully enciphered!";
// The failed steps, each after the step's own report.
inline constexpr const char* compound_failed =
    "Signature and file could not be joined!\nNothing enciphered.";
inline constexpr const char* head_failed =
    "The inner head could not be written!\nNothing enciphered.";
inline constexpr const char* body_source_failed =
    "Inner head and signed file could not be joined!\nNothing enciphered.";
inline constexpr const char* lock_failed =
    "The signed file could not be enciphered!\nNothing enciphered.";
inline constexpr const char* header_failed =
    "The cipher header could not be written!\nNothing enciphered.";
inline constexpr const char* output_failed =
    "The cipher file could not be written!\nNothing enciphered.";
inline constexpr int step_failed_seconds = 5;
}  // namespace sne_text
