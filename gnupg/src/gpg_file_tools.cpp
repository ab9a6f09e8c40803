/*
 * Holds the behaviour of the dialogs that sign, encipher, decipher and verify files with gpg,
 * separate from their windows. The dialog hands its fields struct to a handler, which changes the
 * fields, reports through throw_msg, and in some handlers returns a tool_action saying whether the
 * dialog ends. For signing, enciphering and verifying, open() loads a key list into
 * env_.gpg.state, and later steps read the selected key from there. An open() that finds no usable
 * key only sets close_pending_, and the timer then ends the dialog. Files are checked again when
 * the job starts, because fields can be typed into.
 */
#include "gnupg/gpg_file_tools.h"

#include <wx/filename.h>
#include <wx/intl.h>

#include "common/chooser_start.h"
#include "common/report.h"
#include "common/store_io.h"
#include "gnupg/gpg_file_ops.h"
#include "gnupg/gpg_keylist.h"

namespace {

wxString tr(const char* text) { return wxGetTranslation(text); }

const char* const no_public_keys =
    "Flawed installation of GnuPG\nno public keys found!\n must create one first\ndirectly in "
    "GnuPG";
const char* const cipher_exists =
    "Cipher already exists\nPlease change cipher name before enciphering!";

// The fields are free text and may hold several lines, but a path or key id is one line.
// "a.txt\nrest" gives "a.txt", and text without a line break comes back whole.
wxString first_line(const wxString& text) { return text.BeforeFirst('\n'); }

wxString start_folder(const wxString& last, const wxString& fallback) {
  return chooser_start(last, fallback);
}

// An empty result covers both a missing chooser callback and a cancelled choice, so callers need
// one test and leave the fields as they were.
wxString choose(const gpg_tool_env& env, const wxString& message, const wxString& folder,
                const wxString& filter) {
  if (!env.choose_file) return wxString();
  file_request r;
  r.message = message;
  r.folder = folder;
  r.filter = filter;
  return env.choose_file(r);
}

// The public key at the chosen index (empty fields when it lies outside
// the list).
void show_public(const gnupg_state& st, wxString& id, wxString& line) {
  // Read from the list held in the state, so get_pubkeylist must have filled it before. The
  // selection index is not checked here; pub_key_at answers an index out of range with an empty
  // key.
  const gpg_key k = pub_key_at(st, st.gpg_pub_sel);
  id = k.kid;
  line = k.line;
}

// Without a check_armed callback the guard counts as armed. A non-zero relogin_failed refuses even
// then, so both conditions must hold before a key may be picked.
bool guard_refuses(const gpg_tool_env& env) {
  const bool armed = env.check_armed ? env.check_armed() : true;
  return !armed || env.relogin_failed != 0;
}

// Endings of signature and timestamp files, compared with case: "a.sig" matches, "a.SIG" does not.
bool suspicious(const wxString& path) {
  return path.EndsWith(".ecsg") || path.EndsWith(".ects") || path.EndsWith(".sig");
}

}  // namespace

wxString folder_of(const wxString& path) { return wxFileName(path).GetPath(); }

// open() returns nothing and so cannot end the dialog itself. The request waits in close_pending_
// until the next tick turns it into an end action; without one, the default action is returned.
tool_action tool_timer_logic::on_tick() const {
  return close_pending_ ? tool_action::end_with(close_code_) : tool_action{};
}

tool_action tool_timer_logic::on_exit(int code) const {
  // A pending close keeps its own code even when the user leaves before the tick. After "no
  // private key" with close_code_ 1, leaving with code 0 still ends with 1.
  return tool_action::end_with(close_pending_ ? close_code_ : code);
}

// ---- signing

void gnupg_sign_logic::open(sign_fields& f) {
  // Cleared first, because an earlier open() may have left a close request that the timer would
  // act on at once.
  close_pending_ = false;
  close_code_ = 0;
  // Zero means that gpg answered with an empty ring, a negative count that the listing failed. The
  // two cases end with different codes, so they must stay apart. The call also fills the arrays
  // that priv_key_at reads below.
  const int keys = get_privkeylist(env_.gpg);
  if (keys == 0) {
    // No failure of gpg: the dialog ends with 1, so the menu stays as it is.
    throw_msg(tr("No private key in GnuPG yet!\nMake one under \"Manage Privkeys\" first."), 5);
    close_pending_ = true;
    close_code_ = 1;
    return;
  }
  if (keys < 0) {
    throw_msg(tr("Error, got empty keylist!\ncannot sign, aborting"), 5);
    close_pending_ = true;
    return;
  }
  const gnupg_state& st = env_.gpg.state;
  const gpg_key k = priv_key_at(st, st.gpg_priv_sel);
  f.key_id = k.kid;
  f.key_info = k.line;
}

void gnupg_sign_logic::on_pick_key(sign_fields& f) {
  // Only the answer 1 counts as a choice. With any other answer, or without a picker, the fields
  // keep the key shown before.
  if (!env_.pick_key || env_.pick_key() != 1) return;
  const gnupg_state& st = env_.gpg.state;
  f.key_id = st.gpg_priv_id;
  f.key_info = priv_key_at(st, st.gpg_priv_sel).line;
}

void gnupg_sign_logic::take_document(const wxString& path, sign_fields& f) {
  f.document = path;
  env_.last_docdir = folder_of(path);
  // The detached signature lies beside its document: "/d/a.txt" gets "/d/a.txt.sig". This is only
  // shown to the user, since on_go builds the name again.
  f.signature = path + ".sig";
}

void gnupg_sign_logic::on_pick_file(sign_fields& f) {
  const wxString path = choose(env_, tr("Open a file for signing"),
                               start_folder(env_.last_docdir, env_.docpath), "*");
  if (path.empty()) return;  // cancelled: nothing said or changed
  if (!store_io::exists(path)) {
    throw_msg(tr("file to gnupg-sign does not exist!\nDo Nothing."), 3);
    return;
  }
  take_document(path, f);
}

// A dropped path is taken without a test for existence; on_go makes that test before gpg runs.
void gnupg_sign_logic::on_drop(const wxString& path, sign_fields& f) { take_document(path, f); }

tool_action gnupg_sign_logic::on_go(sign_fields& f) {
  const wxString document = first_line(f.document);
  if (!store_io::exists(document)) {
    throw_msg(tr("file to sign does not exist!\nDo Nothing."), 3);
    return {};
  }
  // The signature always belongs to the document signed: a typed document
  // never writes over the signature of the one chosen before.
  f.signature = document + ".sig";
  // Each verdict ends differently. Success is reported and the dialog stays open for the next
  // file, a refusal stays open with nothing said here, and a failure of gpg leaves the switch to
  // be recorded by gpg_fail and ends the dialog.
  switch (gpg_sign_file(env_.gpg, first_line(f.key_id), document, f.signature)) {
    case gpg_sign_verdict::signed_ok:
      throw_msg(tr("GnuPG detached signature created."), 3);
      return {};
    case gpg_sign_verdict::refused:
      return {};
    case gpg_sign_verdict::gpg_failed:
      break;
  }
  gpg_fail(env_.gpg.state);
  return tool_action::end_with(0);
}

// ---- encipherment

void gpg_enc_logic::open(enc_fields& f) {
  close_pending_ = false;
  // An empty ring and a failed listing are treated alike, since there is no recipient to encipher
  // to in either case. get_pubkeylist itself returns -1 when gpg prints no public key.
  if (get_pubkeylist(env_.gpg) <= 0) {
    throw_msg(tr(no_public_keys), 3);
    close_pending_ = true;
    return;
  }
  show_public(env_.gpg.state, f.recipient_id, f.recipient_line);
}

// Shared by picking and dropping. "/d/a.txt" proposes "/d/a.txt.gpg".
void gpg_enc_logic::take_document(const wxString& path, enc_fields& f) {
  f.document = path;
  f.cipher = path + ".gpg";
  env_.last_cipdir = folder_of(path);
  // Only a warning: both fields are already filled, so the user can edit the cipher name. on_go is
  // where an existing cipher stops the job.
  if (store_io::exists(f.cipher)) throw_msg(tr(cipher_exists), 3);
}

void gpg_enc_logic::on_pick_file(enc_fields& f) {
  const wxString path = choose(env_, tr("Select a file to encipher"),
                               start_folder(env_.last_cipdir, env_.cryptpath),
                               tr("all files(*.*)|*.*"));
  if (path.empty()) return;
  if (!store_io::exists(path)) {
    throw_msg(tr("Plainfile file does not exist"), 2);
    return;
  }
  take_document(path, f);
}

void gpg_enc_logic::on_drop(const wxString& path, enc_fields& f) {
  env_.last_docdir = folder_of(path);
  take_document(path, f);
}

tool_action gpg_enc_logic::on_pick_key(enc_fields& f) {
  // Tested before the picker opens, so that a refused guard closes the dialog without showing the
  // keys.
  if (guard_refuses(env_)) return tool_action::close_now();
  if (env_.pick_key) env_.pick_key();
  // The selection is read back whatever the picker answered. If it did not change, the same key is
  // shown again.
  show_public(env_.gpg.state, f.recipient_id, f.recipient_line);
  return {};
}

void gpg_enc_logic::on_go(enc_fields& f) {
  const wxString recipient = first_line(f.recipient_id);
  const wxString document = first_line(f.document);
  if (!store_io::exists(document)) {
    throw_msg(tr("file to GnuPG-encipher does not exist!\nDo Nothing."), 3);
    return;
  }
  // Taken from the field and not derived from the document, unlike the signature name when
  // signing, because the user is asked to rename a cipher that already exists.
  const wxString cipher = first_line(f.cipher);
  if (store_io::exists(cipher)) {
    throw_msg(tr(cipher_exists), 3);
    return;
  }
  wxString report;
  if (gpg_encipher(env_.gpg, recipient, document, cipher, report)) {
    throw_msg(tr("encoding successful\n :-))\n\n") + report, 6);
  } else {
    // The report of gpg_encipher is appended in both outcomes; the failure text stays up for 12
    // seconds instead of 6, to leave time to read it.
    throw_msg(tr("encoding not successful\n 8-0\n\n") + report, 12);
  }
}

// ---- decipherment

void gpg_dec_logic::on_pick_file(dec_fields& f) {
  // No key list is loaded for deciphering, as the cipher itself tells gpg which private key it
  // needs.
  const wxString path =
      choose(env_, tr("Open a file to decipher"), start_folder(env_.last_cipdir, env_.cryptpath),
             tr("gpg cipher (*.gpg)|*.gpg|all files(*)|*"));
  if (path.empty()) return;  // cancelled: nothing said or changed
  if (!store_io::exists(path)) {
    throw_msg(tr("file to decipher does not exist!\nDo Nothing."), 3);
    return;
  }
  f.cipher = path;
  f.plain = gpg_plain_name(path);
  env_.last_cipdir = folder_of(path);
}

void gpg_dec_logic::on_drop(const wxString& path, dec_fields& f) {
  f.cipher = path;
  env_.last_docdir = folder_of(path);
  f.plain = gpg_plain_name(path);
  env_.last_cipdir = folder_of(path);
}

void gpg_dec_logic::on_go(dec_fields& f) {
  const wxString cipher = first_line(f.cipher);
  if (!store_io::exists(cipher)) {
    throw_msg(tr("file to decipher does not exist!\nDo Nothing."), 3);
    return;
  }
  // Recomputed from the cipher field, so that a typed cipher path never
  // deciphers onto a name derived from another one.
  f.plain = gpg_plain_name(cipher);
  // An empty name gives gpg nowhere to write, and a name equal to the cipher would put the
  // plaintext over its own source. Both stop before gpg is started.
  if (f.plain.empty() || f.plain == cipher) {
    throw_msg(tr("no usable plaintext name!\nDo Nothing."), 3);
    return;
  }
  if (gpg_decipher(env_.gpg, cipher, f.plain)) {
    throw_msg(tr("GnuPG Cipher decoded."), 3);
  } else {
    throw_msg(tr("Could not decode"), 10);
  }
}

// ---- verification

void gpg_verify_logic::open(verify_fields& f) {
  close_pending_ = false;
  if (get_pubkeylist(env_.gpg) <= 0) {
    throw_msg(tr(no_public_keys), 3);
    close_pending_ = true;
    return;
  }
  show_public(env_.gpg.state, f.key_id, f.key_line);
}

// Called whenever a document, signature or key is chosen, so that a colour and verdict reached for
// the earlier combination do not stay beside the new one.
void gpg_verify_logic::new_job(verify_fields& f) {
  f.colour = verdict_colour::neutral;
  f.verdict = wxGetTranslation("New Job\nValidity of Signature not determined yet.");
}

// Returns false when the user declines a file that looks like a signature; nothing is changed here
// in that case. Otherwise it looks for the signature beside the document, for "/d/a.txt" first
// "/d/a.txt.sig" and then "/d/a.txt.asc", so the binary form wins when both exist.
bool gpg_verify_logic::take_document(const wxString& path, verify_fields& f) {
  if (suspicious(path) &&
      ask_yes_no(tr("Do you really want to verify\na signature file or timestamp ?\nThis would "
                    "be very unusual!")) == 0)
    return false;
  f.document = path;
  if (store_io::exists(path + ".sig")) {
    f.signature = path + ".sig";
  } else if (store_io::exists(path + ".asc")) {
    throw_msg(tr("Couldn't find standard sig-file.\nfound and inserted candidate for asc "
                 "representation ..."),
              3);
    f.signature = path + ".asc";
  } else {
    throw_msg(tr("Could not find *.sig or *.asc signature file.\nYou must select one manually!"),
              10);
  }
  new_job(f);
  return true;
}

void gpg_verify_logic::on_pick_doc(verify_fields& f) {
  const wxString path = choose(env_, tr("Open a file for gpg verifying"),
                               start_folder(env_.last_docdir, env_.docpath), "*");
  if (path.empty()) return;  // cancelled: nothing said or changed
  if (!store_io::exists(path)) {
    throw_msg(tr("file does not exist!\nDo Nothing."), 3);
    return;
  }
  env_.last_docdir = folder_of(path);
  take_document(path, f);
}

void gpg_verify_logic::on_drop(const wxString& path, verify_fields& f) {
  f.document = path;
  env_.last_docdir = folder_of(path);
  take_document(path, f);
}

void gpg_verify_logic::on_pick_sig(verify_fields& f) {
  const wxString path = choose(env_, tr("Select a signature file"),
                               start_folder(env_.last_docdir, env_.docpath),
                               tr("sig file (*.sig)|*.sig|all files(*.*)|*.*"));
  if (path.empty()) return;
  if (!store_io::exists(path)) {
    throw_msg(tr("Signature file does not exist"), 2);
    return;
  }
  f.signature = path;
  env_.last_docdir = folder_of(path);
  // The same document may verify differently against another signature, so the last verdict is
  // dropped.
  new_job(f);
}

tool_action gpg_verify_logic::on_pick_key(verify_fields& f) {
  if (guard_refuses(env_)) return tool_action::close_now();
  if (env_.pick_key) env_.pick_key();
  show_public(env_.gpg.state, f.key_id, f.key_line);
  new_job(f);
  return {};
}

void gpg_verify_logic::on_verify(verify_fields& f) {
  // Stands as the verdict text if gpg_check_sig puts nothing in its place.
  wxString verdict = "undetermined";
  const wxString key_id = first_line(f.key_id);
  const wxString document = first_line(f.document);
  if (!store_io::exists(document)) {
    throw_msg(tr("file to verify does not exist!\nDo Nothing."), 3);
    return;
  }
  const wxString signature = first_line(f.signature);
  if (!store_io::exists(signature)) {
    throw_msg(tr("signature file does not exist!\nDo Nothing."), 3);
    return;
  }
  // The colour follows the returned bool alone; the verdict text is for display and is not parsed.
  const bool good = gpg_check_sig(env_.gpg, key_id, document, signature, verdict);
  f.colour = good ? verdict_colour::good : verdict_colour::bad;
  f.verdict = verdict;
}
