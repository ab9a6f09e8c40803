// The login dialogs' storage on the real files.
#include "login/mylogin_file_store.h"

#include <cstdio>

#include <wx/filefn.h>

#include "common/file_modes.h"
#include "ecc/builtin_domains.h"
#include "ecc/domain_list.h"
#include "ecc/domlist_integrity.h"
#include "login/locked_cph.h"
#include "login/locked_file.h"
#include "login/store_update.h"

namespace {

class file_staged_change : public login_store::staged_change {
public:
  bool commit() override { return update.commit(); }
  login_file_update update;
};

}  // namespace

file_login_store::file_login_store(const wxString& secrets_dir, login_state& login,
                                   rand_pool& pool, recode_domain_list& domains)
    : secrets_dir_(secrets_dir),
      login_(login),
      tap_(pool),
      env_{secrets_dir, login, tap_},
      domains_(domains) {}

salt_read file_login_store::read_salt() { return read_salt_file(secrets_dir_, login_, true); }

bool file_login_store::write_salt(const wxString& salt_hex, std::int32_t factor) {
  return write_salt_files(secrets_dir_, salt_hex, factor);
}

bool file_login_store::check_file_exists() {
  return wxFileExists(secrets_dir_ + check_file_name);
}

bool file_login_store::read_check(longnumber& r) {
  return r.read_lonufil(secrets_dir_ + check_file_name) == 1;
}

bool file_login_store::check_value(longnumber& key) { return passphrase_check_value(key) == 1; }

bool file_login_store::write_check(longnumber& key) {
  return write_check_file(secrets_dir_, key);
}

std::unique_ptr<login_store::staged_change> file_login_store::stage_change(
    const wxString* salt_hex, std::int32_t factor, longnumber& new_key) {
  auto change = std::make_unique<file_staged_change>();
  if (salt_hex && !stage_salt_files(change->update, secrets_dir_, *salt_hex, factor))
    return nullptr;
  if (!stage_check_file(change->update, secrets_dir_, new_key)) return nullptr;
  return change;
}

bool file_login_store::recode(longnumber& new_key, longnumber& old_key) {
  return recode_keystore(env_, new_key, old_key, domains_);
}

bool file_login_store::exists(const wxString& name) { return wxFileExists(secrets_dir_ + name); }

bool file_login_store::write_plain(const wxString& name, const std::string& bytes) {
  std::FILE* f = open_for_writing(secrets_dir_ + name, "w");
  if (f == nullptr) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && written;
}

bool file_login_store::lock_plain(const wxString& name, longnumber& key) {
  return lock_file(tap_, secrets_dir_ + name, key, wxString::FromAscii(store_cipher), false);
}

bool file_login_store::lock_plain_cph(const wxString& name, longnumber& key) {
  return lock_file_cph(tap_, secrets_dir_, secrets_dir_ + name, key,
                       wxString::FromAscii(pub_key_cipher), false);
}

bool file_login_store::write_builtin_domain_list(longnumber& key) {
  using setter = void (*)(ell_domain&);
  // The default domain first: it is the one a new list starts on.
  static constexpr setter builtins[] = {dom_p256r1, dom_stretch253, dom_stretch1024,
                                        dom_brenic768};
  dom_list list;
  for (setter set : builtins) {
    ell_domain d;
    set(d);
    domlist_add(list, &d, 0);
  }
  const wxString path = secrets_dir_ + domlist_file_name;
  return domlist_write(list, path) == 1 && renew_domlist_mac(key, path);
}

int file_login_store::check_key_id(wxString& id) { return ::check_key_id(env_, id, false); }

login_store::append_result file_login_store::append(store_file f, const std::string& bytes) {
  return append_all({{f, bytes}});
}

login_store::append_result file_login_store::append_all(const std::vector<store_append>& records) {
  store_update update(env_);
  for (const store_append& r : records)
    if (!update.open(r.file)) return append_result::unlock_failed;
  for (const store_append& r : records)
    if (!update.append(r.file, r.bytes)) return append_result::open_failed;
  // A failed commit leaves every file as it was: nothing was stored.
  return update.commit() ? append_result::ok : append_result::open_failed;
}
