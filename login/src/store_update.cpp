#include "login/store_update.h"

#include "common/store_journal.h"

#include <wx/intl.h>

#include "bignum/longnumber.h"
#include "common/report.h"
#include "login/locked_cph.h"
#include "login/locked_file.h"

const char* const store_open_failed =
    "Error, cannot make a work copy of the key store\nnothing stored!";
const char* const store_write_failed = "Error writing the key store work file\nnothing stored!";
const char* const store_lock_failed = "Error locking the key store work file\nnothing stored!";
const char* const store_commit_failed =
    "Error replacing the key store files\nthe store stays as it was!";

namespace store_txn {

namespace {

const wxString& plain_cipher() {
  static const wxString c = wxString::FromAscii(store_cipher);
  return c;
}

}  // namespace

bool unlock_copy(const wxString& dir, store_file f, longnumber& key, store_io::work_file& plain,
                 const wxString& stem) {
  if (!plain.create_unique(dir, stem)) return false;
  if (f != store_file::pub_keys)
    return unlock_to(store_locked_path(dir, f), plain.path(), key, plain_cipher(), false);
  key.setsize(true);
  if (decipher_headed(store_locked_path(dir, f), plain.path(), key.buf, int(key.used), false,
                      true) != 0) {
    news_message(_("Error in unlocking file 8-O"));
    return false;
  }
  return true;
}

bool lock_copy(pool_tap& pool, const wxString& dir, store_file f, store_io::work_file& plain,
               longnumber& key, wxString& locked) {
  const bool authenticated = f == store_file::pub_keys;
  locked = plain.path() + wxString::FromAscii(authenticated ? cph_suffix : locked_marker(plain_cipher()));
  if (!store_io::reserve(locked)) return false;
  plain.also_remove(locked);
  if (authenticated)
    return lock_file_cph(pool, dir, plain.path(), key, wxString::FromAscii(pub_key_cipher), false);
  return lock_file(pool, plain.path(), key, plain_cipher(), false);
}

bool stage(store_io::journal& j, const std::vector<replacement>& items) {
  for (const replacement& r : items)
    if (!j.adopt(r.fresh, r.target)) return false;
  return true;
}

bool commit(const wxString& dir, const std::vector<replacement>& items) {
  if (items.empty()) return true;
  store_io::journal j(dir);
  return stage(j, items) && j.commit();
}

}  // namespace store_txn

namespace {

wxString stem_of(store_file f) {
  // The file's own name without the leading separator, marked as work.
  return store_path(wxEmptyString, f).Mid(1) + wxS("_w");
}

}  // namespace

bool store_update::open(store_file f) {
  if (!unlock(f)) return false;
  slot(f).read_only = false;
  return true;
}

bool store_update::open_to_read(store_file f) {
  entry& e = slot(f);
  if (e.open) return true;
  if (!unlock(f)) return false;
  e.read_only = true;
  return true;
}

bool store_update::unlock(store_file f) {
  entry& e = slot(f);
  if (e.open) return true;
  const wxString& dir = env_.secrets_dir;
  bool ok;
  if (env_.login.keystore_locked)
    ok = store_txn::unlock_copy(dir, f, env_.login.login_key, e.plain, stem_of(f));
  else
    ok = e.plain.create_unique(dir, stem_of(f)) &&
         store_io::copy(store_path(dir, f), e.plain.path());
  // The lock routines report their own failures; a work copy that could not
  // even be made is reported here.
  if (!e.plain.ok() || (!ok && !env_.login.keystore_locked))
    news_message(wxGetTranslation(store_open_failed));
  if (!ok) {
    e.plain.discard();
    return false;
  }
  e.open = true;
  return true;
}

bool store_update::write(store_file f, const std::string& bytes, bool append) {
  entry& e = slot(f);
  e.read_only = false;
  if (!e.open || !store_io::write_bytes(e.plain.path(), bytes.data(), bytes.size(), append)) {
    news_message(wxGetTranslation(store_write_failed));
    return false;
  }
  return true;
}

bool store_update::commit() {
  const wxString& dir = env_.secrets_dir;
  std::vector<store_txn::replacement> items;
  store_io::journal j(dir);
  for (std::size_t i = 0; i < files_.size(); ++i) {
    entry& e = files_[i];
    if (!e.open || e.read_only) continue;
    const store_file f = store_file(i);
    if (!env_.login.keystore_locked) {
      items.push_back({e.plain.path(), store_path(dir, f)});
      continue;
    }
    wxString locked;
    if (!store_txn::lock_copy(env_.pool, dir, f, e.plain, env_.login.login_key, locked)) {
      news_message(wxGetTranslation(store_lock_failed));
      return false;
    }
    // The plain copy goes with the change, never after it.
    j.also_remove(e.plain.path());
    items.push_back({locked, store_locked_path(dir, f)});
  }
  if (!store_txn::stage(j, items) || !j.commit()) {
    news_message(wxGetTranslation(store_commit_failed));
    return false;
  }
  for (entry& e : files_) {
    // A copy only read stays for the rest of the operation.
    if (e.read_only) continue;
    // Renamed into place: nothing is left to remove.
    if (!env_.login.keystore_locked) e.plain.release();
    e.plain.discard();
    e.open = false;
  }
  return true;
}
