#include "app/keystore_blank.h"

#include <cstdio>

#include <wx/intl.h>

#include "common/report.h"
#include "common/file_modes.h"
#include "common/store_io.h"

namespace {

struct store_file {
  const char* name;
  const char* lock_error;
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
                                {data_files::pub_keys, "error locking e_ell_Keyfile"},
                                "resetted and blanked public keys"};

bool present(program_context& ctx, file_system& fs, const char* name) {
  const wxString path = ctx.secrets_dir + name;
  if (!ctx.login.keystore_locked) return fs.file_exists(path);
  return fs.file_exists(path + data_files::locked_suffix) ||
         fs.file_exists(path + data_files::cph_suffix);
}

void write_blank(program_context& ctx, const store_file& f, const lock_file_fn& lock) {
  const wxString path = ctx.secrets_dir + f.name;
  std::FILE* out = open_for_writing(path, "wb");
  const bool put = out != nullptr && std::fputs(blank_store_content, out) >= 0;
  if (out != nullptr && (!close_written(out) || !put)) {
    // A blank store that did not reach the disk is no store: say so, lock nothing.
    store_io::remove(path);
    news_message(wxGetTranslation(f.lock_error));
    return;
  }
  if (!ctx.login.keystore_locked) return;
  const int locked = lock ? lock(path, ctx.login.login_key, store_lock_cipher, 0) : 0;
  if (locked != 1) news_message(wxGetTranslation(f.lock_error));
}

bool blank_pair(program_context& ctx, file_system& fs, const lock_file_fn& lock,
                const store_pair& pair) {
  if (present(ctx, fs, pair.names.name) && present(ctx, fs, pair.keys.name)) return false;
  write_blank(ctx, pair.names, lock);
  write_blank(ctx, pair.keys, lock);
  throw_msg(wxGetTranslation(pair.blanked_message), blanked_seconds);
  return true;
}

}  // namespace

keystore_blank_result reset_keystore_a(program_context& ctx, file_system& fs,
                                       const lock_file_fn& lock) {
  keystore_blank_result r;
  r.private_blanked = blank_pair(ctx, fs, lock, own_pair);
  r.public_blanked = blank_pair(ctx, fs, lock, public_pair);
  return r;
}

keystore_blank_result reset_keystore_b(program_context& ctx, file_system& fs,
                                       const lock_file_fn& lock,
                                       const std::function<bool()>& check_armed,
                                       const std::function<void()>& close_main) {
  if (!check_armed()) {
    close_main();
    return {};
  }
  return reset_keystore_a(ctx, fs, lock);
}
