/*
 * Enciphers a file into a neighbour whose name has the cipher's marker appended, and deciphers it
 * again, with no header and no MAC. The rounds, depth and half size come from the engine's table
 * for the locking caller in both directions, so that a file can be read with the values it was
 * written with. Input is deleted after the engine has succeeded, never before. For reading,
 * unlock_read leaves the cipher in place and relock_file later deletes the plain copy.
 */
#include "login/locked_file.h"

#include <string>

#include <wx/intl.h>

#include "bignum/longnumber.h"
#include "common/report.h"
#include "common/store_io.h"
#include "engine/cipher_dispatch.h"
#include "engine/cipher_table.h"

namespace {

// Every run of the subsystem chains the blocks (CBC).
constexpr int lock_chaining = 1;

void report_long_path() {
  news_message(_("Alert! Filename excessively long\n refused!\nmust check for malicious attack!"));
}

void report_decipher_failure() {
  titled_message(_("Grave Problem:"),
                 _("error deciphering, \n cannot proceed! \n cipherfile corrupted?"));
}

// The result of caller_triple is not passed on, so this function cannot tell a caller that a name
// is unknown. The unlocking functions and relock_file test locked_marker for that beforehand.
cipher_triple locking_triple(const wxString& name) {
  cipher_triple t{};
  caller_triple(name, cipher_caller::locking, t);
  return t;
}

}  // namespace

// Null for an unknown cipher, which makes this the test for a known name as well as the source of
// the file ending.
const char* locked_marker(const wxString& cipher_name) {
  const cipher_info* c = find_cipher(cipher_name);
  return c == nullptr ? nullptr : c->marker;
}

bool lock_file_draws(const wxString& cipher_name, std::int64_t size, int& run_bytes,
                     std::int64_t& single_draws) {
  const cipher_triple t = locking_triple(cipher_name);
  // The engine's draws are the whole sum here, as no nonce is drawn in this form.
  return encipher_pool_draws(cipher_name, t.half, size, run_bytes, single_draws);
}

bool lock_file(pool_tap& pool, const wxString& path, longnumber& key, const wxString& cipher_name,
               bool show_progress) {
  // Renews key.used, which is passed on as the key length.
  key.setsize(true);
  return lock_file(pool, path, key.buf, int(key.used), cipher_name, show_progress);
}

bool lock_file(pool_tap& pool, const wxString& path, const std::uint8_t* key, int key_length,
               const wxString& cipher_name, bool show_progress) {
  if (path.length() > locked_path_max_chars) {
    report_long_path();
    return false;
  }
  const std::string local = store_io::local(path);
  const cipher_triple t = locking_triple(cipher_name);
  // An empty local name means the path could not be converted; it takes the same failure branch as
  // the engine.
  if (local.empty() ||
      !encipher_by_algo(pool, local.c_str(), key, key_length, t.rounds, t.depth, t.half,
                        lock_chaining, cipher_name, show_progress)) {
    titled_message(_("RED ALERT:"), _("ALERT!!!, error enciphering!!! \n Manual cleaning of "
                                      "sensitive file-fragments mandatory!!"));
    return false;
  }
  // Reached once the cipher is complete. If the deletion fails, the result is false although the
  // cipher exists.
  if (!store_io::remove_existing(path)) {
    news_message(_("Alert! \n original possibly not deleted!\n must clean manually!"));
    return false;
  }
  return true;
}

// Both names come from the caller, so the marker is looked up just to test the cipher name.
// Neither file is deleted.
bool unlock_to(const wxString& cipher_path, const wxString& plain_path, longnumber& key,
               const wxString& cipher_name, bool show_progress) {
  if (locked_marker(cipher_name) == nullptr) {
    news_message(_("Alert! Unknown Algorithm, \nCannot unlock!"));
    return false;
  }
  if (cipher_path.length() > locked_path_max_chars || plain_path.length() > locked_path_max_chars) {
    report_long_path();
    return false;
  }
  const std::string in = store_io::local(cipher_path), out = store_io::local(plain_path);
  key.setsize(true);
  const cipher_triple t = locking_triple(cipher_name);
  // Offset 0, because the enciphered bytes start at the beginning of the file in this form.
  if (in.empty() || out.empty() ||
      !decipher_by_algo2(0, in.c_str(), out.c_str(), key.buf, int(key.used), t.rounds, t.depth,
                         t.half, lock_chaining, cipher_name, show_progress)) {
    report_decipher_failure();
    return false;
  }
  return true;
}

bool unlock_file(const wxString& path, longnumber& key, const wxString& cipher_name,
                 bool show_progress, bool remove_cipher) {
  const char* marker = locked_marker(cipher_name);
  if (marker == nullptr) {
    news_message(_("Alert! Unknown Algorithm, \nCannot unlock!"));
    return false;
  }
  // The limit applies to the name with its marker, since that is the file to be opened.
  const wxString cipher_path = path + marker;
  if (cipher_path.length() > locked_path_max_chars) {
    report_long_path();
    return false;
  }
  const std::string local = store_io::local(cipher_path);
  key.setsize(true);
  const cipher_triple t = locking_triple(cipher_name);
  // The engine gets the cipher's name alone and derives the plain name from it.
  if (local.empty() ||
      !decipher_by_algo(local.c_str(), key.buf, int(key.used), t.rounds, t.depth, t.half,
                        lock_chaining, cipher_name, show_progress)) {
    report_decipher_failure();
    return false;
  }
  // The cipher is given up after a successful decipherment; if its deletion fails, the plain file
  // is there despite the false result.
  if (remove_cipher && !store_io::remove_existing(cipher_path)) {
    news_message(_("Alert! \n old cipher possibly not deleted!\n clean manually!"));
    return false;
  }
  return true;
}

bool unlock_read(const wxString& path, longnumber& key, const wxString& cipher_name,
                 bool show_progress) {
  return unlock_file(path, key, cipher_name, show_progress, false);
}

bool relock_file(pool_tap& pool, const wxString& path, longnumber& key,
                 const wxString& cipher_name, bool show_progress) {
  const char* marker = locked_marker(cipher_name);
  if (marker == nullptr) {
    news_message(_("unknown algorithm! \n aborting (1)"));
    return false;
  }
  // An existing cipher is taken as current and the plain copy is dropped without a comparison. A
  // changed plain file has to go through lock_file instead.
  if (store_io::exists(path + marker)) {
    if (!store_io::remove_existing(path)) {
      news_message(_("Alert! \n original possibly not deleted!\n must clean manually!"));
      return false;
    }
    return true;
  }
  return lock_file(pool, path, key, cipher_name, show_progress);
}
