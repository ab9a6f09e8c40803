/*
 * Imports, deletes, exports, certifies and creates keys by running gpg and judging its answer.
 * Each operation builds a command line from env.state, and the shared helpers look for a marker, a
 * status word or a changed listing in what comes back. A successful import or deletion reads the
 * matching key list again, so the arrays in env.state follow the key ring. Exports pass through a
 * work folder before they replace the target. Creating or certifying a key does not reload the
 * lists here, so a caller that shows them must do so.
 */
#include "gnupg/gpg_key_ops.h"

#include <sys/stat.h>

#include <cstring>
#include <wx/intl.h>

#include "common/report.h"
#include "common/store_io.h"
#include "gnupg/gpg_keylist.h"
#include "login/mylogin_env.h"

namespace {

constexpr std::size_t kid_tail = 8;
constexpr int message_seconds = 2;
constexpr int too_long_seconds = 5;

// The name gpg writes inside the work folder; nothing else lives there.
const char* const export_name = "key.asc";

wxString tr(const char* text) { return wxGetTranslation(text); }

// The short form of an id: "0123456789ABCDEF" gives "89ABCDEF". An id of eight characters or fewer
// is returned as it is. It works on fingerprints too, whose last digits are those of the key id.
wxString tail_of(const wxString& id) { return id.length() > kid_tail ? id.Right(kid_tail) : id; }

bool non_empty_file(const wxString& path) {
  const std::string p = store_io::local(path);
  struct stat sb {};
  // lstat does not follow links, so a symbolic link fails the regular file test even if its target
  // has content.
  return !p.empty() && ::lstat(p.c_str(), &sb) == 0 && S_ISREG(sb.st_mode) && sb.st_size > 0;
}

// Counts raw lines, not keys: one key takes several records, so the number is only good for
// comparing two listings of the same kind.
std::size_t listing_lines(gpg_env& env, bool secret) {
  wxArrayString lines;
  if (secret) {
    gpg_list_sec(env, lines);
  } else {
    gpg_list_pub(env, lines);
  }
  return lines.size();
}

// The import answer that lacks "imported:". gpg writes its summary
// ("unchanged: 1") to the error output: a key already there is no failure.
void import_failure(const wxArrayString& out, const wxArrayString& err, const char* unchanged,
                    bool* already_present) {
  // "No such file" is looked for first, in both outputs. When neither phrase matches, nothing is
  // said here and the caller only gets false.
  const wxString no_file = tr("No such file");
  if (find_any_str(no_file, err) || find_any_str(no_file, out)) {
    throw_msg(tr("Keyfile not found"), message_seconds);
  } else if (find_any_str(tr("unchanged:"), out) || find_any_str(tr("unchanged:"), err)) {
    throw_msg(tr(unchanged), message_seconds);
    if (already_present != nullptr) *already_present = true;
  }
}

bool import_run(gpg_env& env, const wxArrayString& argv, const wxArrayString& input, bool secret,
                bool* already_present) {
  // Reset before gpg runs, so that the flag is true only when this very import met a key that was
  // already there.
  if (already_present != nullptr) *already_present = false;
  wxArrayString out, err;
  if (gpg_run(env, argv, input, out, err, tr("imported:")).found) {
    // gpg is given the same import command for both kinds; secret decides only which list is read
    // again and how an unchanged key is worded.
    if (secret) {
      get_privkeylist(env);
    } else {
      get_pubkeylist(env);
    }
    return true;
  }
  import_failure(out, err, secret ? "private key already in GnuPG" : "public key already in GnuPG",
                 already_present);
  return false;
}

// Runs the deletion and judges it by its answer or by the shorter listing.
bool delete_run(gpg_env& env, const wxArrayString& argv, const wxString& key, bool secret) {
  // The listing must be taken before gpg deletes, or there is nothing to compare with. If it had 9
  // lines and has 5 afterwards, the deletion counts as done even when gpg did not name the key.
  const std::size_t before = listing_lines(env, secret);
  wxArrayString out, err;
  const bool said = gpg_run(env, argv, wxArrayString(), out, err, "\\" + tail_of(key)).found;
  const std::size_t after = listing_lines(env, secret);
  if (said || after < before) {
    if (secret) {
      get_privkeylist(env);
    } else {
      get_pubkeylist(env);
    }
    return true;
  }
  if (find_any_str(tr("not found"), err)) throw_msg(tr("Key not found"), message_seconds);
  return false;
}

// gpg writes into a private folder beside the target; only a complete,
// non-empty result is moved over the target.
template <class run_fn>
export_outcome export_through_folder(const wxString& path, run_fn run) {
  store_io::work_folder folder;
  // Created beside the target so that the rename below stays within one file system, where it
  // replaces the target in one step.
  if (!folder.create_beside(path)) return export_outcome::failed;
  const wxString written = folder.file(export_name);
  wxArrayString out, err;
  const bool ok = run(written, out, err);
  if (!ok) {
    if (find_any_str(tr("nothing exported"), err))
      throw_msg(tr("nothing exported"), message_seconds);
    return export_outcome::failed;
  }
  // Kept apart from failed: gpg reported success but left no content. The target has not been
  // touched at this point.
  if (!non_empty_file(written)) return export_outcome::empty;
  // The order matters. The content reaches the disk before it takes the target's name, and the
  // folder is synced last so that the new name lasts too. Renaming first could leave a truncated
  // key under the final name after a crash.
  if (!store_io::sync(written) || !store_io::rename(written, path) ||
      !store_io::sync_folder_of(path))
    return export_outcome::failed;
  return export_outcome::done;
}

// The first "fpr" record of the key's colon listing; empty when gpg lists
// no such key.
wxString fingerprint_of(gpg_env& env, const wxString& id) {
  wxArrayString out, err;
  // No marker is passed, because the answer is read from the records in the output and not from
  // the found flag.
  gpg_run(env,
          gpg_command(env.state, {"--with-colons", "--fixed-list-mode", "--fingerprint",
                                  "--list-keys", id}),
          wxArrayString(), out, err, wxString());
  for (const wxString& line : out) {
    if (!line.StartsWith("fpr:")) continue;
    // The null escape character switches off wxSplit's backslash handling, since gpg writes
    // sequences such as \x3a inside fields. Empty fields are kept, so index 9 is the tenth field,
    // where the fingerprint stands.
    const wxArrayString f = wxSplit(line, ':', '\0');
    if (f.size() > 9 && !f[9].empty()) return f[9];
  }
  return wxString();
}

// The key id that signs: the chosen private key, else the first one listed.
wxString signer_id(gpg_env& env) {
  if (!env.state.gpg_priv_id.empty()) return env.state.gpg_priv_id;
  wxArrayString lines;
  if (!gpg_list_sec(env, lines)) return wxString();
  // A local state takes the listing, so that finding a default signer does not disturb the lists
  // and selection in env.state. If there is no private key, priv_key_at returns an empty kid and
  // the caller stops.
  gnupg_state listed;
  read_privkeylist(listed, lines);
  return priv_key_at(listed, 0).kid;
}

// A valid certification by the signer among the key's signatures.
bool signed_by(gpg_env& env, const wxString& fingerprint, const wxString& signer) {
  wxArrayString out, err;
  gpg_run(env, gpg_command(env.state, {"--with-colons", "--check-sigs", fingerprint}),
          wxArrayString(), out, err, wxString());
  for (const wxString& line : out) {
    // In the colon format "!" marks a signature that gpg has checked and found good, so
    // unverifiable or bad ones do not count.
    if (!line.StartsWith("sig:!:")) continue;
    const wxArrayString f = wxSplit(line, ':', '\0');
    // The whole id is compared, not its last eight digits, so the signer must be given in the long
    // form that the listing uses.
    if (f.size() > 4 && f[4].CmpNoCase(signer) == 0) return true;
  }
  return false;
}

// Appends the text, up to its first line break, and a line feed.
void add_line(secure_bytes& block, const char* keyword, const wxString& value) {
  // Cut at the first CR or LF, because gpg reads the block line by line: a name "Ann\n%commit"
  // would otherwise end the block early. Only "Ann" is written.
  std::size_t end = value.length();
  for (std::size_t i = 0; i < value.length(); ++i) {
    if (value[i] == '\n' || value[i] == '\r') {
      end = i;
      break;
    }
  }
  wxString first = value.Left(end);
  secure_bytes text = gpg_secure_text(first);
  // The value may be the passphrase, so this plain copy is wiped as soon as the secure one exists.
  wipe_text(first);
  const std::size_t at = block.size();
  const std::size_t kw = std::strlen(keyword);
  // The extra byte is the line feed. "Key-Length: " has 12 characters, so with a value of 4 bytes
  // the block grows by 17.
  if (!block.resize(at + kw + text.size() + 1)) return;
  std::memcpy(block.data() + at, keyword, kw);
  // Skipped for empty text, whose data pointer may be null; this is the usual case for the "%"
  // commands.
  if (!text.empty()) std::memcpy(block.data() + at + kw, text.data(), text.size());
  block[at + kw + text.size()] = '\n';
}

}  // namespace

bool gpg_import_priv(gpg_env& env, const wxString& path, bool* already_present) {
  return import_run(env, gpg_command(env.state, {"--batch", "--import", path}), wxArrayString(),
                    true, already_present);
}

bool gpg_import_pub(gpg_env& env, const wxString& path, bool* already_present) {
  return import_run(env, gpg_command(env.state, {"--batch", "--import", path}), wxArrayString(),
                    false, already_present);
}

wxString gpg_key_fingerprint(gpg_env& env, const wxString& id) { return fingerprint_of(env, id); }

// Only the answer 1 confirms. Any other result of the question keeps the key.
bool confirm_key_deletion(bool secret, const wxString& uid, const wxString& fingerprint) {
  const wxString question =
      (secret ? tr("Delete this private key from GnuPG?\n\n")
              : tr("Delete this public key from GnuPG?\n\n")) +
      uid + "\n" + tr("fingerprint: ") + fingerprint;
  return ask_yes_no(question) == 1;
}

bool gpg_import_key_text(gpg_env& env, const wxArrayString& lines, bool* already_present) {
  // Cleared here as well, because the return for too many lines comes before import_run could do
  // it.
  if (already_present != nullptr) *already_present = false;
  if (lines.size() > gpg_text_line_limit) {
    throw_msg(tr("are you nuts!\nmore than 2000 lines!!!\naborting"), too_long_seconds);
    return false;
  }
  wxArrayString input;
  // Each line gets its line feed back, blank ones included: the blank line between armor headers
  // and data is part of the format. Without a path in the command, gpg reads this text from its
  // standard input.
  for (const wxString& line : lines) input.Add(line + "\n");
  return import_run(env, gpg_command(env.state, {"--batch", "--import"}), input, false,
                    already_present);
}

bool gpg_delete_priv(gpg_env& env, const wxString& fingerprint) {
  // Counts the list last read into env.state, so that list should be current when this is called.
  if (env.state.gpg_priv_lines.size() == 1) {
    throw_msg(tr("will not delete last private key!"), message_seconds);
    return false;
  }
  // One click never deletes a key: the preselected row after an import
  // would otherwise be the next one gone.
  wxString uid;
  for (std::size_t i = 0; i < env.state.gpg_priv_fpr.size(); ++i)
    if (env.state.gpg_priv_fpr[i] == fingerprint) uid = priv_key_at(env.state, long(i)).uid;
  if (!confirm_key_deletion(true, uid, fingerprint)) return false;
  // The key is named by fingerprint because gpg demands one for deleting a secret key in batch
  // mode. With --batch and --yes gpg does not ask for itself, so the question above is the only
  // one.
  return delete_run(env,
                    gpg_command(env.state, {"--no-secmem-warning", "--batch", "--no-tty", "--yes",
                                            "--delete-secret-key", fingerprint}),
                    fingerprint, true);
}

// Refuses in three steps before asking: no private listing, a private key with the same id tail,
// or a single public key left. The private listing is read fresh from gpg, and an empty one is no
// obstacle.
bool gpg_delete_pub(gpg_env& env, const wxString& id) {
  wxArrayString secret;
  if (!gpg_list_sec(env, secret)) {
    throw_msg(tr("Error, could not get\nprivate key list"), message_seconds);
    return false;
  }
  if (find_any_str(tail_of(id), secret)) {
    throw_msg(tr("will not delete,\nprivate key associated!"), message_seconds);
    return false;
  }
  if (env.state.gpg_pub_lines.size() == 1) {
    throw_msg(tr("will not delete last public key!"), message_seconds);
    return false;
  }
  wxString uid;
  for (std::size_t i = 0; i < env.state.gpg_pub_kid.size(); ++i)
    if (env.state.gpg_pub_kid[i] == id) uid = pub_key_at(env.state, long(i)).uid;
  // The fingerprint is fetched from gpg for the question, as the public list keeps none.
  if (!confirm_key_deletion(false, uid, fingerprint_of(env, id))) return false;
  return delete_run(env,
                    gpg_command(env.state, {"--no-secmem-warning", "--no-tty", "--batch", "--yes",
                                            "--delete-key", id}),
                    id, false);
}

export_outcome gpg_export_priv(gpg_env& env, const wxString& path, const wxString& id) {
  return export_through_folder(path, [&](const wxString& written, wxArrayString& out,
                                         wxArrayString& err) {
    // gpg is told to report on descriptor 1 and to take its answers from descriptor 0, so the
    // exchange needs no terminal.
    return gpg_run_pw(env,
                      gpg_command(env.state, {"--batch", "--yes", "-a", "--status-fd", "1",
                                              "--command-fd", "0", "--export-secret-keys",
                                              "--output", written, id}),
                      out, err, tr("EXPORTED"))
        .found;
  });
}

export_outcome gpg_export_pub(gpg_env& env, const wxString& path, const wxString& id) {
  return export_through_folder(path, [&](const wxString& written, wxArrayString& out,
                                         wxArrayString& err) {
    return gpg_run(env,
                   gpg_command(env.state,
                               {"--batch", "--yes", "-a", "--export", "--output", written, id}),
                   wxArrayString(), out, err, tr("no error"))
        .found;
  });
}

// Certifies the key with the chosen private key. The return value of the gpg run is not used:
// success is an "already signed" answer or a good signature by the signer found afterwards, so
// repeating the call on a signed key also returns true.
bool gpg_sign_key(gpg_env& env, const wxString& id) {
  const wxString signer = signer_id(env);
  const wxString fingerprint = fingerprint_of(env, id);
  // Without both ids there is nothing definite to sign with or to sign, so gpg is not started.
  if (signer.empty() || fingerprint.empty()) return false;
  wxArrayString out, err;
  gpg_run_pw(env,
             gpg_command(env.state, {"--batch", "--local-user", signer, "--status-fd", "1",
                                     "--command-fd", "0", "--quick-sign-key", fingerprint}),
             out, err, tr("already signed"));
  const wxString already = tr("already signed");
  if (find_any_str(already, out) || find_any_str(already, err)) return true;
  if (signed_by(env, fingerprint, signer)) return true;
  if (find_any_str_nocase(tr("bad passphrase"), err))
    throw_msg(tr("Bad Passphrase"), message_seconds);
  return false;
}

// Builds the parameter text for gpg's unattended key generation. Key-Type has to open the block
// and %commit has to close it, so new parameters belong between the two.
secure_bytes gpg_key_block(const gpg_key_params& p) {
  secure_bytes block;
  if (p.algorithm == "RSA") {
    add_line(block, "Key-Type: ", "RSA");
  } else {
    // Whatever is not "RSA" becomes a DSA key. DSA can only sign, so an ElGamal subkey is added
    // for enciphering. Key-Length below applies to the main key; the subkey stays at 1024.
    add_line(block, "Key-Type: ", "DSA");
    add_line(block, "Subkey-Type: ", "ELG-E");
    add_line(block, "Subkey-Length: ", "1024");
  }
  add_line(block, "Passphrase: ", p.passphrase);
  add_line(block, "Key-Length: ", p.length);
  add_line(block, "Name-Real: ", p.name);
  // Left out when empty, so that no parameter without a value is sent.
  if (!p.comment.empty()) add_line(block, "Name-Comment: ", p.comment);
  add_line(block, "Name-Email: ", p.email);
  add_line(block, "Expire-Date: ", p.validity);
  add_line(block, "%commit", wxString());
  add_line(block, "%echo Done", wxString());
  return block;
}

// For callers that need only the outcome; the error text is dropped.
bool gpg_make_key(gpg_env& env, const gpg_key_params& params) {
  wxString report;
  return gpg_make_key(env, params, report);
}

bool gpg_make_key(gpg_env& env, const gpg_key_params& params, wxString& report) {
  report.clear();
  secure_bytes block = gpg_key_block(params);
  wxArrayString out, err;
  const run_result r = gpg_run_secret(
      env,
      gpg_command(env.state, {"--no-secmem-warning", "--batch", "--status-fd", "1", "--gen-key"}),
      block, out, err, wxString());
  // The block holds the passphrase, so it is wiped right after the run, before any return.
  block.wipe();
  // "%echo Done" is echoed even after a failed commit; only the status
  // word tells that a key exists.
  for (const wxString& line : out)
    if (line.StartsWith("[GNUPG:] KEY_CREATED ")) return true;
  // Reached only without a KEY_CREATED line, so report stays empty on success and carries gpg's
  // error output on failure.
  for (const wxString& line : err) report << line << "\n";
  if (!r.started) report << tr("GnuPG could not be started") << "\n";
  return false;
}

// Builds a file name from a list line: "89ABCDEF   RSA 2048   Ann" becomes
// "89ABCDEF___RSA_2048___Ann.asc", one underscore for each space.
wxString export_file_name(const wxString& display_line) {
  wxString name = display_line + ".asc";
  name.Replace(" ", "_");
  return name;
}
