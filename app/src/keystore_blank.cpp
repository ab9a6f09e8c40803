/*
 * Replaces an incomplete private or public key store with a blank one. blank_pair() treats the
 * names file and the keys file as a unit: present() looks for both, and write_blank() writes each
 * anew and, when the keystore is locked, locks it under the login key. reset_keystore_b() puts the
 * guard in front of the same work.
 */
#include "app/keystore_blank.h"

#include <cstdio>

#include <wx/intl.h>

#include "common/report.h"
#include "common/file_modes.h"
#include "common/store_io.h"
#include "login/keystore.h"

namespace {

struct store_file {
  const char* name;
  const char* lock_error;
  // Held in the authenticated form "_cph" (the public key file): every
  // read prefers it, so a blank written as "_c3" beside it would be unseen.
  bool authenticated = false;
};

struct store_pair {
  store_file names;
  store_file keys;
  const char* blanked_message;
};

const store_pair own_pair = {{data_files::priv_names, "error locking ell_knamfile"},
                             {data_files::priv_keys, "error locking ell_Keyfile"},
                             "resetted and blanked private keys"};
const store_pair public_pair = {{data_files::pub_names, "error locking e_ell_knamfile"},
                                {data_files::pub_keys, "error locking e_ell_Keyfile", true},
                                "resetted and blanked public keys"};

// With a locked keystore the bare file name does not count; either of the two suffixed forms does.
bool present(program_context& ctx, file_system& fs, const char* name) {
  const wxString path = ctx.secrets_dir + name;
  if (!ctx.login.keystore_locked) return fs.file_exists(path);
  return fs.file_exists(path + data_files::locked_suffix) ||
         fs.file_exists(path + data_files::cph_suffix);
}

// Holds references only, so it must not outlive the functions handed to reset_keystore_a().
struct store_locks {
  const lock_file_fn& plain;
  const lock_file_fn& authenticated;
};

void write_blank(program_context& ctx, const store_file& f, const store_locks& locks) {
  const wxString path = ctx.secrets_dir + f.name;
  std::FILE* out = open_for_writing(path, "wb");
  const bool put = out != nullptr && std::fputs(blank_store_content, out) >= 0;
  // close_written() stands first so that the file is closed even when fputs failed.
  if (out != nullptr && (!close_written(out) || !put)) {
    // A blank store that did not reach the disk is no store: say so, lock nothing.
    store_io::remove(path);
    news_message(wxGetTranslation(f.lock_error));
    return;
  }
  if (!ctx.login.keystore_locked) return;
  const lock_file_fn& lock = f.authenticated ? locks.authenticated : locks.plain;
  const wxString cipher =
      wxString::FromAscii(f.authenticated ? pub_key_cipher : store_lock_cipher);
  // An empty lock function counts as a failed lock and is reported like one. The login key must
  // already be the live one here, or the blank is locked under a key that later reads do not use.
  const int locked = lock ? lock(path, ctx.login.login_key, cipher, 0) : 0;
  if (locked != 1) news_message(wxGetTranslation(f.lock_error));
}

bool blank_pair(program_context& ctx, file_system& fs, const store_locks& locks,
                const store_pair& pair) {
  // One missing file is enough to rewrite both: with the names there but the keys gone, the names
  // are overwritten too.
  if (present(ctx, fs, pair.names.name) && present(ctx, fs, pair.keys.name)) return false;
  write_blank(ctx, pair.names, locks);
  write_blank(ctx, pair.keys, locks);
  throw_msg(wxGetTranslation(pair.blanked_message), blanked_seconds);
  return true;
}

}  // namespace

keystore_blank_result reset_keystore_a(program_context& ctx, file_system& fs,
                                       const lock_file_fn& lock, const lock_file_fn& lock_cph) {
  const store_locks locks{lock, lock_cph};
  keystore_blank_result r;
  // The pairs are independent; each flag tells whether that pair was rewritten.
  r.private_blanked = blank_pair(ctx, fs, locks, own_pair);
  r.public_blanked = blank_pair(ctx, fs, locks, public_pair);
  return r;
}

keystore_blank_result reset_keystore_b(program_context& ctx, file_system& fs,
                                       const lock_file_fn& lock, const lock_file_fn& lock_cph,
                                       const std::function<bool()>& check_armed,
                                       const std::function<void()>& close_main) {
  if (!check_armed()) {
    close_main();
    // After a refusal no file has been looked at or written.
    return {};
  }
  return reset_keystore_a(ctx, fs, lock, lock_cph);
}
