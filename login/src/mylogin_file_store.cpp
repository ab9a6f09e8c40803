// The login dialogs' storage on the real files.
#include "login/mylogin_file_store.h"

#include <cstdio>

#include <wx/filefn.h>

#include "common/file_modes.h"
#include "common/store_journal.h"
#include "ecc/builtin_domains.h"
#include "ecc/domain_list.h"
#include "ecc/domlist_integrity.h"
#include "login/locked_cph.h"
#include "login/locked_file.h"
#include "login/store_repair.h"
#include "login/store_update.h"
#include "engine/mac_file.h"

// A staged passphrase change. The store keeps a bare pointer to it so that recode can join the
// same journal, while the caller owns the object; the store must therefore outlive it.
class file_login_store::pending_change : public login_store::staged_change {
public:
  explicit pending_change(file_login_store& owner) : owner_(owner) {}
  ~pending_change() override {
    // Clears the pointer just when it still refers to this object, as a later stage_change may
    // have put another one there.
    if (owner_.pending_ == this) owner_.pending_ = nullptr;
  }
  bool commit() override {
    // Taken out before the commit, so that a later recode cannot add to a journal that is already
    // finished.
    if (owner_.pending_ == this) owner_.pending_ = nullptr;
    // If the commit fails, the recoding's follow-up is skipped, because the files still hold the
    // old state.
    if (!update.commit()) return false;
    if (recoded) recode_done(after, owner_.domains_);
    return true;
  }
  login_file_update update;
  bool recoded = false;
  // Filled by recode and used after the commit, so it has to live as long as the change.
  recode_pending after;

private:
  file_login_store& owner_;
};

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
  // Folder and name are joined without adding a separator, here and in the other methods.
  return wxFileExists(secrets_dir_ + check_file_name);
}

bool file_login_store::read_check(longnumber& r) {
  return r.read_lonufil(secrets_dir_ + check_file_name) == 1;
}

bool file_login_store::check_value(longnumber& key) { return passphrase_check_value(key) == 1; }

bool file_login_store::write_check(longnumber& key) {
  return write_check_file(secrets_dir_, key);
}

// The expected order is stage_change, then recode, then commit on the returned object. Null means
// that staging failed; the half-built change is then destroyed and pending_ keeps its former
// value.
std::unique_ptr<login_store::staged_change> file_login_store::stage_change(
    const wxString* salt_hex, std::int32_t factor, longnumber& new_key) {
  auto change = std::make_unique<pending_change>(*this);
  // A null salt_hex leaves the salt files out of the change, and factor is then unused.
  if (salt_hex && !stage_salt_files(change->update, secrets_dir_, *salt_hex, factor))
    return nullptr;
  if (!stage_check_file(change->update, secrets_dir_, new_key)) return nullptr;
  // Set last, so that recode never meets a change whose files were not all staged.
  pending_ = change.get();
  return change;
}

bool file_login_store::recode(longnumber& new_key, longnumber& old_key) {
  pending_change* joined = pending_;
  // With no change staged, the recoding stands alone. Otherwise it writes into the change's
  // journal, so that the new check value, any new salt and the recoded keys take effect with one
  // commit.
  if (joined == nullptr) return recode_keystore(env_, new_key, old_key, domains_);
  // One recoding per change: a later call stands on its own.
  pending_ = nullptr;
  // The result is also kept in the change, where commit reads it to decide whether recode_done is
  // due.
  joined->recoded = recode_keystore_into(env_, new_key, old_key, domains_,
                                         joined->update.journal_in(secrets_dir_), joined->after);
  return joined->recoded;
}

bool file_login_store::exists(const wxString& name) { return wxFileExists(secrets_dir_ + name); }

bool file_login_store::write_plain(const wxString& name, const std::string& bytes) {
  std::FILE* f = open_for_writing(secrets_dir_ + name, "w");
  if (f == nullptr) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose comes first in the expression, so the file is closed even after a short write. Its
  // result counts because buffered bytes may fail to reach the disk until then.
  return std::fclose(f) == 0 && written;
}

bool file_login_store::lock_plain(const wxString& name, longnumber& key) {
  // On success lock_file also deletes the plain file, leaving the enciphered one.
  return lock_file(tap_, secrets_dir_ + name, key, wxString::FromAscii(store_cipher), false);
}

bool file_login_store::lock_plain_cph(const wxString& name, longnumber& key) {
  // The folder is passed twice: once as the place for work files and once as part of the file's
  // path.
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
  return domlist_write_with_mac(list, secrets_dir_ + domlist_file_name, key);
}

// Nothing is put in place before the final commit: the files are built under work names and handed
// to the journal, so an early return leaves the store's own names unchanged.
login_store::blank_result file_login_store::write_blank_store(const std::string& content,
                                                              bool with_list, longnumber& key) {
  const store_file all[] = {store_file::priv_names, store_file::priv_keys, store_file::pub_names,
                            store_file::pub_keys};
  store_io::journal j(secrets_dir_);
  // Declared outside the loop so that the work files last until after the commit. The 4 has to
  // match the length of `all`.
  std::vector<store_io::work_file> plain(4);
  for (std::size_t i = 0; i < 4; ++i) {
    const store_file f = all[i];
    const wxString target = login_.keystore_locked ? store_locked_path(secrets_dir_, f)
                                                   : store_path(secrets_dir_, f);
    // With an empty folder, store_path gives the name with its leading separator, which Mid(1)
    // cuts off to leave a stem for the work file.
    const wxString name = store_path(wxEmptyString, f).Mid(1);
    if (!plain[i].create_unique(secrets_dir_, name) ||
        !store_io::write_bytes(plain[i].path(), content.data(), content.size(), false))
      return blank_result::failed;
    // In an unlocked store the plain work file itself becomes the target.
    if (!login_.keystore_locked) {
      if (!j.adopt(plain[i].path(), target)) return blank_result::failed;
      continue;
    }
    // The public key file is always written in its authenticated form, so
    // that no later start takes the conversion path of an older store.
    const bool cph = f == store_file::pub_keys;
    // Must be the same name that the locking function below forms, since that is the file handed
    // to the journal.
    const wxString locked =
        plain[i].path() +
        wxString::FromAscii(cph ? cph_suffix : locked_marker(wxString::FromAscii(store_cipher)));
    if (!store_io::reserve(locked)) return blank_result::failed;
    plain[i].also_remove(locked);
    // Both functions delete their plain input on success, so of the two work names just the locked
    // one is left to adopt.
    const bool done =
        cph ? lock_file_cph(tap_, secrets_dir_, plain[i].path(), key,
                            wxString::FromAscii(pub_key_cipher), false)
            : lock_file(tap_, plain[i].path(), key, wxString::FromAscii(store_cipher), false);
    if (!done || !j.adopt(locked, target)) return blank_result::failed;
  }
  if (with_list) {
    using setter = void (*)(ell_domain&);
    // The same domains in the same order as in write_builtin_domain_list; the two tables have to
    // be changed together.
    static constexpr setter builtins[] = {dom_p256r1, dom_stretch253, dom_stretch1024,
                                          dom_brenic768};
    dom_list list;
    for (setter set : builtins) {
      ell_domain d;
      set(d);
      domlist_add(list, &d, 0);
    }
    const wxString path = secrets_dir_ + domlist_file_name;
    const wxString list_work = j.add(path);
    // An empty list_work is carried over into mac_work, so the single test below covers both
    // names.
    const wxString mac_work = list_work.empty() ? wxString() : j.add(path + domlist_mac_suffix);
    // The order matters: the MAC is computed over the list's work file, so that file has to be
    // written first.
    if (mac_work.empty() || domlist_write(list, list_work) != 1 ||
        !write_mac_file_to(key, list_work, mac_work, domlist_mac_hash, domlist_mac_cipher))
      return blank_result::failed;
  }
  return j.commit() ? blank_result::done : blank_result::failed;
}

void file_login_store::repair() { repair_store(secrets_dir_); }

// The leading :: picks the free function; without it the member of the same name would hide it.
int file_login_store::check_key_id(wxString& id) { return ::check_key_id(env_, id, false); }

login_store::append_result file_login_store::append(store_file f, const std::string& bytes) {
  // Goes through the list form, so a single record gets the same all-or-nothing commit.
  return append_all({{f, bytes}});
}

login_store::append_result file_login_store::append_all(const std::vector<store_append>& records) {
  // The files are opened in a first pass and extended in a second, so one that cannot be unlocked
  // is noticed before anything is appended. Returning early skips the commit.
  store_update update(env_);
  for (const store_append& r : records)
    if (!update.open(r.file)) return append_result::unlock_failed;
  for (const store_append& r : records)
    if (!update.append(r.file, r.bytes)) return append_result::open_failed;
  // A failed commit leaves every file as it was: nothing was stored.
  return update.commit() ? append_result::ok : append_result::open_failed;
}
