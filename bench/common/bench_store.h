// A key store in a throw-away folder for the benchmarks of the key tools.
//
// store_setting: the objects a keys_env refers to, a deterministic tap for
//   the locks' padding and nonces, and the folder `dir`.
// open_store(s, prefix, tray_sub): makes the folder (<prefix>_XXXXXX in the
//   system's temporary folder) as secrets_dir, the key tray secrets_dir +
//   tray_sub, and logs in with a fixed login key of 64 bytes (i*37 + 11);
//   false when the folder cannot be made.
// write_locked(s, f, bytes, n): the plain store file f written with the n
//   bytes and locked as the store locks it (the public key file with its
//   authenticated cipher, every other file with the store's plain-form
//   cipher); false when either step failed.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "../common/bench_files.h"
#include "../common/bench_taps.h"
#include "common/store_io.h"
#include "keys/keys_env.h"
#include "login/keystore.h"
#include "login/locked_cph.h"
#include "login/locked_file.h"

namespace bench_store {

struct store_setting {
  std::filesystem::path dir;
  wxString secrets_dir, tray;
  login_state login;
  bench_taps::xorshift_tap tap;
  ell_domain cur, stretch;
  dom_list portfolio;
  ell_privkey cur_privkey;
  ell_pubkey cur_pubkey;
  keys_env env{secrets_dir, tray, login, cur, stretch, portfolio, cur_privkey, cur_pubkey, tap};
};

inline bool open_store(store_setting& s, const std::string& prefix, const char* tray_sub) {
  s.dir = bench_files::make_work_dir(prefix);
  if (s.dir.empty()) return false;
  s.secrets_dir = wxString::FromUTF8(s.dir.string());
  s.tray = s.secrets_dir + tray_sub;
  std::uint8_t key[64];
  for (int i = 0; i < 64; ++i) key[i] = std::uint8_t(i * 37 + 11);
  s.login.login_key.set_bytes(key, 64);
  s.login.logged_in = 1;
  return true;
}

inline bool write_locked(store_setting& s, store_file f, const char* bytes, std::size_t n) {
  const wxString p = store_path(s.secrets_dir, f);
  if (!store_io::write_bytes(p, bytes, n, false)) return false;
  return f == store_file::pub_keys
             ? lock_file_cph(s.tap, s.secrets_dir, p, s.login.login_key, pub_key_cipher, false)
             : lock_file(s.tap, p, s.login.login_key, store_cipher, false);
}

inline bool write_locked(store_setting& s, store_file f, const std::string& text) {
  return write_locked(s, f, text.data(), text.size());
}

}  // namespace bench_store
