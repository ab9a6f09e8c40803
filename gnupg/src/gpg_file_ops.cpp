/*
 * Runs gpg to sign, encrypt, decrypt and verify files, and judges the result by the lines gpg
 * printed and the file it left. The operations that write let gpg fill a file in a work folder
 * beside the target, and publish then renames it, so a half-written output does not appear under
 * the target's name. Signing and decrypting go through gpg_run_pw, which supplies the passphrase;
 * the other two use gpg_run. For a verification, judge_signature finds the deciding status line
 * and signer_matches ties it to the expected key.
 */
#include "gnupg/gpg_file_ops.h"

#include <sys/stat.h>

#include <wx/filefn.h>
#include <wx/intl.h>

#include "common/report.h"
#include "common/store_io.h"

namespace {

constexpr int passphrase_seconds = 2;
constexpr int refusal_seconds = 4;
constexpr std::size_t refusal_lines = 5;
constexpr int judge_seconds = 3;
constexpr std::size_t long_id_digits = 16;
constexpr std::size_t fingerprint_digits = 40;
constexpr std::size_t message_prefix = 10;

// The names gpg writes inside a work folder; nothing else lives there.
const char* const signature_name = "sig";
const char* const cipher_name = "cipher";
const char* const plain_name = "plain";

wxString tr(const char* text) { return wxGetTranslation(text); }

// A relative path joined to the working folder, so that gpg sees no name
// that begins with "-"; an absolute path as it is. No tilde or dot is
// interpreted.
wxString absolute(const wxString& path) {
  // An empty path stays empty, which the target.empty() tests of the callers rely on.
  if (path.empty() || path.StartsWith("/")) return path;
  return wxGetCwd() + "/" + path;
}

bool regular_file(const wxString& path, bool non_empty) {
  const std::string p = store_io::local(path);
  struct stat sb {};
  // lstat does not follow a symbolic link, so a link in the place of the output does not count as
  // a file. A path that gives no local name counts as missing.
  return !p.empty() && ::lstat(p.c_str(), &sb) == 0 && S_ISREG(sb.st_mode) &&
         (!non_empty || sb.st_size > 0);
}

// Moves gpg's finished output over the target.
bool publish(const wxString& written, const wxString& target, bool replace) {
  // The content is synced before the rename and the folder after it, so that the target's name
  // does not reach the disk ahead of its data. False from the last step can come when the rename
  // has already happened.
  if (!store_io::sync(written)) return false;
  if (replace ? !store_io::rename(written, target)
              : store_io::rename_no_replace(written, target) != 0)
    return false;
  return store_io::sync_folder_of(target);
}

void tell_bad_passphrase(const wxArrayString& err) {
  if (find_any_str_nocase(tr("bad passphrase"), err))
    throw_msg(tr("Bad Passphrase"), passphrase_seconds);
}

bool all_hex(const wxString& s) {
  for (wxUniChar c : s) {
    const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    if (!hex) return false;
  }
  return true;
}

// The blank-separated words of a status line; "[GNUPG:]" first for a
// genuine one.
wxArrayString words(const wxString& line) { return wxSplit(line, ' ', '\0'); }

bool is_status(const wxArrayString& w, const char* keyword) {
  return w.size() > 1 && w[0] == "[GNUPG:]" && w[1] == keyword;
}

// A 16-digit id is compared with the last 16 digits of the candidate, so it also matches a
// 40-digit fingerprint that ends in it. A 40-digit id needs the whole fingerprint, and an id of
// another length matches nothing. Case is ignored.
bool id_equals(const wxString& id, const wxString& candidate) {
  if (candidate.empty() || !all_hex(candidate)) return false;
  if (id.length() == long_id_digits) {
    const wxString tail =
        candidate.length() >= long_id_digits ? candidate.Right(long_id_digits) : wxString();
    return tail.CmpNoCase(id) == 0;
  }
  return candidate.length() == fingerprint_digits && candidate.CmpNoCase(id) == 0;
}

}  // namespace

gpg_sign_verdict gpg_sign_file(gpg_env& env, const wxString& key_id, const wxString& document,
                               const wxString& signature) {
  // Trouble with the work folder or with publishing gives refused, not gpg_failed, because it says
  // nothing against the gpg installation.
  auto not_written = [&signature] {
    throw_msg(tr("GnuPG could not sign:\n") + "\n" + signature, refusal_seconds);
    return gpg_sign_verdict::refused;
  };
  const wxString target = absolute(signature);
  store_io::work_folder folder;
  if (target.empty() || !folder.create_beside(target)) return not_written();
  const wxString written = folder.file(signature_name);
  wxArrayString out, err;
  const run_result r = gpg_run_pw(
      env,
      gpg_command(env.state, {"--local-user", key_id, "--yes", "--status-fd", "1", "--no-tty",
                              "--command-fd", "0", "--output", written, "-b", absolute(document)}),
      out, err, tr("SIG_CREATED"));
  // The status line alone is not enough: a non-empty file must be there too. Without it the checks
  // below choose between gpg_failed and refused.
  if (r.found && regular_file(written, true))
    return publish(written, target, true) ? gpg_sign_verdict::signed_ok : not_written();
  // Only gpg itself failing is a fault of the installation; an answer in
  // its status protocol (a wrong passphrase, an unusable key) is the
  // user's to mend, and the dialog stays usable.
  if (!r.started || r.timed_out || !find_any_str("[GNUPG:] ", out))
    return gpg_sign_verdict::gpg_failed;
  if (find_any_str_nocase(tr("bad passphrase"), err) ||
      find_any_str("[GNUPG:] BAD_PASSPHRASE", out)) {
    throw_msg(tr("Bad Passphrase"), passphrase_seconds);
  } else {
    wxString msg = tr("GnuPG could not sign:\n");
    // At most the first five lines of standard error go into the notice, to keep it short.
    for (std::size_t i = 0; i < err.size() && i < refusal_lines; ++i) msg += "\n" + err[i];
    throw_msg(msg, refusal_seconds);
  }
  return gpg_sign_verdict::refused;
}

bool gpg_sign_detached(gpg_env& env, const wxString& key_id, const wxString& document,
                       const wxString& signature) {
  return gpg_sign_file(env, key_id, document, signature) == gpg_sign_verdict::signed_ok;
}

// The report gets gpg's standard error after success as well as failure. It stays empty when the
// work folder could not be made, as gpg has not run then.
bool gpg_encipher(gpg_env& env, const wxString& recipient, const wxString& in,
                  const wxString& out_path, wxString& report) {
  report.clear();
  const wxString target = absolute(out_path);
  store_io::work_folder folder;
  if (target.empty() || !folder.create_beside(target)) return false;
  const wxString written = folder.file(cipher_name);
  wxArrayString out, err;
  // The search works the other way round here: the text looked for is gpg's failure message, so
  // found means that the encryption failed.
  const run_result r = gpg_run(
      env,
      gpg_command(env.state, {"--armor", "--batch", "--always-trust", "--auto-key-locate",
                              "local", "--encrypt", "--recipient", recipient, "--output", written,
                              absolute(in)}),
      wxArrayString(), out, err, tr("encryption failed"));
  for (const wxString& line : err) report << line << "\n";
  if (!r.started) {
    report << tr("GnuPG could not be started") << "\n";
    return false;
  }
  if (r.found || r.timed_out || !regular_file(written, true)) return false;
  // Unlike signing and decrypting, this asks for the rename that does not replace an existing
  // target.
  return publish(written, target, false);
}

bool gpg_decipher(gpg_env& env, const wxString& cipher, const wxString& plain) {
  const wxString source = absolute(cipher);
  const wxString target = absolute(plain);
  // Equal paths are refused because publishing the plain text would replace the cipher file it
  // came from.
  if (target.empty() || target == source) return false;
  store_io::work_folder folder;
  if (!folder.create_beside(target)) return false;
  const wxString written = folder.file(plain_name);
  wxArrayString out, err;
  const run_result r = gpg_run_pw(
      env,
      gpg_command(env.state, {"--decrypt", "--yes", "--no-sk-comment", "--status-fd", "1",
                              "--no-tty", "--command-fd", "0", "--output", written, source}),
      out, err, tr("DECRYPTION_OKAY"));
  // An empty file is accepted here, since a document of 0 bytes is a valid plain text; a signature
  // or cipher file must hold something.
  if (r.found && regular_file(written, false)) return publish(written, target, true);
  if (!r.found) tell_bad_passphrase(err);
  return false;
}

wxString gpg_plain_name(const wxString& cipher) {
  // Drops the last four characters whatever they are: "a.txt.gpg" becomes "a.txt", while "abc" is
  // too short and stays.
  return cipher.length() >= 4 ? cipher.Left(cipher.length() - 4) : cipher;
}

bool gpg_check_sig(gpg_env& env, const wxString& key_id, const wxString& document,
                   const wxString& signature, wxString& verdict) {
  wxArrayString out, err;
  // The result of the run is not used; the verdict comes from judge_signature reading the
  // collected lines.
  gpg_run(env,
          gpg_command(env.state, {"--always-trust", "--status-fd", "1", "--verify",
                                  absolute(signature), absolute(document)}),
          wxArrayString(), out, err, key_id);
  return judge_signature(key_id, out, err, verdict);
}

// g is the row where judge_signature saw GOODSIG anywhere in the line. Here the line must really
// be a status line with that keyword, and the expected id must be 16 or 40 hex digits; an 8-digit
// id is refused.
bool signer_matches(const wxString& key_id, const wxArrayString& out, std::size_t g) {
  if (g >= out.size()) return false;
  if (key_id.length() != long_id_digits && key_id.length() != fingerprint_digits) return false;
  if (!all_hex(key_id)) return false;
  const wxArrayString good = words(out[g]);
  if (!is_status(good, "GOODSIG") || good.size() < 3) return false;
  // A 16-digit id can be settled by the GOODSIG line itself. A 40-digit one goes on to the
  // fingerprints in VALIDSIG.
  if (key_id.length() == long_id_digits && good[2].length() == long_id_digits &&
      id_equals(key_id, good[2]))
    return true;
  // The VALIDSIG line of the same signature: after its GOODSIG line, up to
  // the next signature.
  for (std::size_t i = g + 1; i < out.size(); ++i) {
    const wxArrayString w = words(out[i]);
    // The next signature's lines begin here, and its VALIDSIG must not vouch for this one.
    if (is_status(w, "NEWSIG")) break;
    if (!is_status(w, "VALIDSIG")) continue;
    if (w.size() > 2 && id_equals(key_id, w[2])) return true;
    // Word 2 is the fingerprint of the key that signed, and word 11 that of its primary key, so a
    // signature made by a subkey is accepted for the primary key's id.
    if (w.size() > 11 && id_equals(key_id, w[11])) return true;
    break;
  }
  return false;
}

bool judge_signature(const wxString& key_id, const wxArrayString& out, const wxArrayString& err,
                     wxString& verdict) {
  // Missing error lines just bring a notice and the judging goes on; missing output ends it with
  // verdict unchanged.
  if (err.empty()) throw_msg(tr("Error, should have lines in stdErr ???"), judge_seconds);
  if (out.empty()) {
    throw_msg(tr("Should have lines in stdOut ???"), judge_seconds);
    return false;
  }
  std::size_t g = out.size();
  // The first line with one of the three keywords decides: with BADSIG in row 2 and GOODSIG in row
  // 5 the loop ends at row 2 with false.
  for (std::size_t i = 0; i < out.size(); ++i) {
    const wxString& line = out[i];
    if (line.Contains("GOODSIG")) {
      g = i;
      break;
    }
    if (line.Contains("BADSIG")) {
      verdict = tr("Bad Signature!");
      return false;
    }
    if (line.Contains("ERRSIG")) {
      verdict = tr("Could not determine\nvalidity of Signature!");
      return false;
    }
  }
  if (g == out.size()) {
    verdict = tr("Could not verify!");
    return false;
  }
  // A good signature is not enough for true; it must also come from the expected key, otherwise
  // the rejection text below is given.
  if (signer_matches(key_id, out, g)) {
    throw_msg(tr("Signature accepted!"), judge_seconds);
    verdict = tr("Signature verified!\n\n");
    if (g < err.size()) verdict << err[g] << "\n";
    verdict << tr("\nYou hopefully did check trustworthyness of the used public key....\n");
    for (const wxString& line : err)
      if (!line.Contains("WARNING:") && !line.Contains("no indication")) verdict << line << "\n";
    return true;
  }
  verdict = tr("Signature rejected!\nFile was signed with other key than presumed signers\n");
  if (g < err.size()) {
    const wxString& line = err[g];
    // Cuts the first ten characters from a line that has them: "gpg: Good signature from" becomes
    // "signature from", so a rejection does not show the word "Good". A shorter line is kept
    // whole.
    verdict << (line.length() < message_prefix ? line : line.Mid(message_prefix)) << "\n";
  }
  if (g + 1 < err.size()) verdict << err[g + 1];
  return false;
}
