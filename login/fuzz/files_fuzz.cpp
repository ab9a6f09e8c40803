// The login layer's readers of files in the data folder: locked files in
// the plain form (unlock_file) and in the "_cph" form (unlock_file_cph,
// refusing an unverified file and, in a second row, asking and being told
// "No"), "/salt.txt", "/paphr_hash.gruv", and the key-store records (every
// record finder and list reader with each width the program uses). The
// first input byte picks the row, the rest is the file.
//
// Promises: an unlock that fails leaves the folder as it was (the cipher
// file, the older plain file, no work file) and reports no success; one
// that succeeds leaves exactly the plain file (and the cipher file unless
// asked to remove it). The salt, check and record readers change no file,
// and no field they return is longer than its width.
#include <string>
#include <vector>

#include "bignum/longnumber.h"
#include "fixed_tap.h"
#include "login/keystore.h"
#include "login/locked_cph.h"
#include "login/locked_file.h"
#include "login/salt_files.h"

namespace {

using namespace fuzz;

enum row {
  plain_c3,          // "Yeffg_7_1"
  plain_l,           // "Gruvs_l"
  cph_refusing,      // unverified files refused, cipher kept
  cph_asking,        // the question answered "No", cipher removed on success
  salt_file,
  check_file,
  records,
  row_count
};

const char* const older_text = "an older file of the output name";

void load_key(longnumber& key) {
  const bytes k = seeded_bytes(64, 0x6b6579);
  key.set_bytes(k.data(), std::int32_t(k.size()));
}

wxString wx(const fs::path& p) { return wxString::FromUTF8(p.string()); }

void unlock(row r, const std::uint8_t* data, std::size_t size) {
  work_dir& w = work_dir::get();
  const fs::path plain = w / "keystore.txt";
  const bool cph = r == cph_refusing || r == cph_asking;
  const char* name = r == plain_l ? "Gruvs_l" : "Yeffg_7_1";
  const fs::path cipher =
      plain.string() + (cph ? std::string(cph_suffix) : std::string(locked_marker(name)));
  put(cipher, data, size);
  put(plain, std::string(older_text));
  const snapshot before = take_snapshot(w.path());
  longnumber key;
  load_key(key);
  recording_reporter rep;
  bool ok = false;
  if (r == cph_refusing)
    ok = unlock_file_cph(wx(plain), key, true, true, false);
  else if (r == cph_asking)
    ok = unlock_file_cph(wx(plain), key, true, false, true);
  else
    ok = unlock_file(wx(plain), key, name, false, false);
  if (!ok) return failed_cleanly(before, w.path(), rep, name);
  promise(new_files(before, w.path()).empty(), "an unlock leaves only the plain file");
  if (r == cph_asking)
    promise(!fs::exists(cipher), "an unlock that removes its cipher file removes it");
  else
    promise(get(cipher) == before.at(cipher.filename().string()), "the cipher file is only read");
}

void within(const wxString& s, int width, const char* what) {
  promise(s.length() <= std::size_t(width), "a field is no longer than its width", what);
}

void read_records(const fs::path& file) {
  const wxString path = wx(file);
  const wxString ids[] = {"alice_01", "", "x"};
  std::vector<name_entry> names;
  for (int width : {id_check_width, priv_chooser_list_width, pub_chooser_list_width}) {
    names.clear();
    list_name_records(path, width, names);
    for (const name_entry& e : names) {
      within(e.id, width, "name list id");
      within(e.name, width, "name list name");
    }
  }
  for (const wxString& id : ids) {
    for (const priv_find_widths& fw : {priv_chooser_find, priv_default_find, priv_decipher_find}) {
      priv_record rec;
      if (find_priv_record(path, id, fw, rec) != find_result::found) continue;
      within(rec.id, fw.id, "private id");
      within(rec.name, fw.name, "private name");
      within(rec.domain, fw.domain, "private domain");
      within(rec.d_hex, fw.d, "private d");
    }
    for (const pub_find_widths& fw : {pub_default_find, pub_chooser_find}) {
      pub_record rec;
      if (find_pub_record(path, id, fw, rec) != find_result::found) continue;
      within(rec.id, fw.id, "public id");
      within(rec.x_hex, fw.x, "public x");
      within(rec.y_hex, fw.y, "public y");
    }
  }
  for (const priv_list_widths& lw : {priv_delete_list, priv_recode_list}) {
    std::vector<priv_record> v;
    read_priv_records(path, lw, v);
    for (const priv_record& rec : v) {
      within(rec.id, lw.id, "listed private id");
      within(rec.d_hex, lw.d, "listed private d");
    }
  }
  std::vector<pub_record> v;
  read_pub_records(path, pub_editor_list, v);
  for (const pub_record& rec : v) {
    within(rec.id, pub_editor_list.id, "listed public id");
    within(rec.y_hex, pub_editor_list.y, "listed public y");
  }
}

void read_only(row r, const std::uint8_t* data, std::size_t size) {
  work_dir& w = work_dir::get();
  const wxString dir = wx(w.path());
  const fs::path file = r == salt_file    ? w / (salt_file_name + 1)
                        : r == check_file ? w / (check_file_name + 1)
                                          : w / "pub_keys.txt";
  put(file, data, size);
  const snapshot before = take_snapshot(w.path());
  recording_reporter rep;
  if (r == salt_file) {
    longnumber salt;
    std::int32_t factor = 0;
    const salt_read got = read_salt_file(dir, salt, factor, true);
    promise(factor >= 1 && factor <= 400, "the stretch factor is within 1..400");
    promise(got.salt_text.length() <= std::size_t(salt_scan_width),
            "the salt text is no longer than its width");
  } else if (r == check_file) {
    longnumber candidate;
    load_key(candidate);
    check_passphrase(dir, candidate);
  } else {
    read_records(file);
  }
  promise(take_snapshot(w.path()) == before, "a reader changes no file");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return run_picked(data, size, [](std::uint8_t pick, const std::uint8_t* file, std::size_t n) {
    const row r = row(pick % row_count);
    if (r <= cph_asking)
      unlock(r, file, n);
    else
      read_only(r, file, n);
  });
}

// Locked files written by lock_file and lock_file_cph, the salt and check
// files by their writers, and a record file of both kinds of record.
void fuzz_write_seeds(const std::string& dir) {
  work_dir& w = work_dir::get();
  const fs::path plain = w / "keystore.txt";
  const bytes content = seeded_bytes(400, 0x6b657973);
  for (row r : {plain_c3, plain_l}) {
    w.clean();
    put(plain, content);
    fixed_tap tap(0x90 + r);
    longnumber key;
    load_key(key);
    const char* name = r == plain_l ? "Gruvs_l" : "Yeffg_7_1";
    promise(lock_file(tap, wx(plain), key, name, false), "a seed is locked", name);
    write_seed(dir, std::string("plain_") + name, r,
               get(plain.string() + locked_marker(name)));
  }
  const char* const cph_names[] = {"Yeffg_7_1", "Gruvs_l", "Gruvs_lb", "F_cnt_1c", "W_ryo_9h",
                                   "aes"};
  for (const char* name : cph_names) {
    w.clean();
    put(plain, content);
    fixed_tap tap(0x99);
    longnumber key;
    load_key(key);
    promise(lock_file_cph(tap, wx(w.path()), wx(plain), key, name, false), "a seed is locked",
            name);
    const bytes file = get(plain.string() + cph_suffix);
    write_seed(dir, std::string("cph_") + name, cph_refusing, file);
    write_seed(dir, std::string("cph_asked_") + name, cph_asking, file);
  }
  w.clean();
  promise(write_salt_files(wx(w.path()), "0a1b2c3d4e5f60718293a4b5c6d7e8f9", 37),
          "the seed salt is written");
  write_seed(dir, "salt", salt_file, get(w / (salt_file_name + 1)));
  longnumber key;
  load_key(key);
  promise(write_check_file(wx(w.path()), key), "the seed check file is written");
  write_seed(dir, "check", check_file, get(w / (check_file_name + 1)));
  const std::string recs =
      priv_name_record(record_form::appended, "alice_01", "Alice Example") +
      priv_key_record(record_form::rewritten, "alice_01", "Alice Example", "stretchdom_253",
                      "0a1b2c3d4e5f") +
      pub_name_record("bob_02", "Bob") +
      pub_key_record("alice_01", "Alice Example", "stretchdom_253", "0123456789abcdef",
                     "fedcba9876543210");
  write_seed(dir, "records", records, bytes(recs.begin(), recs.end()));
  w.clean();
}
