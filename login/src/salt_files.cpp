/*
 * Keeps the salt, the stretch factor and the passphrase check value in text files of the secrets
 * folder. Reading reports the state of the salt and of the factor separately. Writing goes through
 * a login_file_update: the stage functions put new content into temporary files of one shared
 * journal, and commit() replaces the targets together. The check file stores a value derived from
 * the key, and a login attempt is judged by deriving the same value from its candidate.
 */
#include "login/salt_files.h"

#include <cstdio>
#include <cstring>
#include <string>

#include <wx/intl.h>

#include "bignum/longnumber.h"
#include "common/report.h"
#include "common/store_io.h"
#include "common/store_journal.h"
#include "common/text_utils.h"

const char* const salt_file_name = "/salt.txt";
const char* const old_salts_file_name = "/old_salts.txt";
const char* const check_file_name = "/paphr_hash.gruv";

namespace {

constexpr int salt_line_seconds = 10;
constexpr int factor_warning_seconds = 3;

class file_closer {
public:
  explicit file_closer(std::FILE* f) : f_(f) {}
  ~file_closer() {
    if (f_ != nullptr) std::fclose(f_);
  }
  std::FILE* get() const { return f_; }

private:
  std::FILE* f_;
};

bool is_hex_digit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// A salt text that " salt:%100s" gives back whole and from_hex can load.
bool salt_text_reads_back(const std::string& utf8) {
  // The length limit is what the reader's scan can hold. A longer text would be cut on reading,
  // and "12 4f" would come back as "12", giving another salt and so another key.
  if (utf8.empty() || utf8.size() > std::size_t(salt_scan_width)) return false;
  // One hex digit is enough: "z1" passes and "zz" does not.
  bool digit = false;
  for (char c : utf8) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f') return false;
    if (is_hex_digit(c)) digit = true;
  }
  return digit;
}

}  // namespace

// ---- Reading ------------------------------------------------------------------------

salt_read read_salt_file(const wxString& secrets_dir, longnumber& salt, std::int32_t& factor,
                         bool report) {
  salt_read r;
  // Set before the first return, so the caller has a usable factor even when the file is missing
  // or its factor is refused.
  factor = stretch_factor_min;
  const wxString path = secrets_dir + salt_file_name;
  if (!store_io::exists(path)) {
    if (report)
      news_message(_("Fatal Error NO SALT found in Login 8-O\nNo access without correct salt!\n"
                     "You don't happen to have a backup copy somewhere?"));
    r.salt = salt_state::no_file;
    return r;
  }
  const std::string local = store_io::local(path);
  file_closer f(std::fopen(local.c_str(), "r"));
  if (f.get() == nullptr) {
    // Present but unreadable: the same as a salt line that cannot be read.
    if (report) throw_msg(_("error,\nsalt number could not be read !?"), salt_line_seconds);
    r.salt = salt_state::no_salt_line;
    if (report)
      news_message(_("Fatal Error!\nLoading Salt failed!!\nNo access without correct salt!"));
    return r;
  }

  // The literal 100 in the scan below has to stay equal to salt_scan_width; the extra char holds
  // the terminator.
  char text[salt_scan_width + 1] = {0};
  if (std::fscanf(f.get(), " salt:%100s", text) != 1) {
    if (report) throw_msg(_("error,\nsalt number could not be read !?"), salt_line_seconds);
    text[0] = '\0';
    r.salt = salt_state::no_salt_line;
  }
  // Only text that gives back its own bytes is a salt text; anything else
  // would load digits that are not what the file holds.
  const bool is_text = utf8_exact(text, std::strlen(text), r.salt_text);
  if (r.salt != salt_state::no_salt_line) {
    // Loaded into a local number first, so text that from_hex() refuses leaves the caller's salt
    // as it was.
    longnumber loaded;
    if (is_text && !r.salt_text.empty() && loaded.from_hex(r.salt_text) &&
        salt.copy(loaded, false)) {
      r.salt = salt_state::ok;
    } else {
      r.salt = salt_state::no_number;
    }
  }
  if (!r.salt_ok() && report)
    news_message(_("Fatal Error!\nLoading Salt failed!!\nNo access without correct salt!"));

  // The factor is read even after a bad salt, from where the salt scan stopped, so one call
  // reports both problems. %i also takes octal and hex forms: 010 is read as 8.
  int read_factor = 0;
  if (std::fscanf(f.get(), " stretchfactor: %i ", &read_factor) == 1) {
    if (read_factor >= stretch_factor_min && read_factor <= stretch_factor_max) {
      factor = read_factor;
      r.factor = factor_state::ok;
    } else {
      // The value is not clamped to the nearer limit; factor keeps the minimum set at the start.
      r.factor = factor_state::out_of_range;
      if (report)
        throw_msg(_("warning,\nunreasonable Stretchfactor declared!\nassuming 1"),
                  factor_warning_seconds);
    }
  } else {
    r.factor = factor_state::missing;
    if (report)
      throw_msg(_("warning,\nStretchfactor not specified!\nassuming 1"), factor_warning_seconds);
  }
  return r;
}

salt_read read_salt_file(const wxString& secrets_dir, login_state& state, bool report) {
  return read_salt_file(secrets_dir, state.login_salt, state.stretch_factor, report);
}

// ---- Writing ------------------------------------------------------------------------

login_file_update::login_file_update() = default;
login_file_update::~login_file_update() = default;

// The journal is made on first use, and later calls return the same one whatever folder they name.
// Staging salt and check file on one update therefore makes them change together.
store_io::journal& login_file_update::journal_in(const wxString& secrets_dir) {
  if (!journal_) journal_ = std::make_unique<store_io::journal>(secrets_dir);
  return *journal_;
}

bool login_file_update::commit() {
  // Without a journal nothing was staged, and that counts as success.
  if (!journal_ || journal_->commit()) return true;
  news_message(_("Error! replacing the login files failed!\ncheck the data folder"));
  return false;
}

bool stage_salt_files(login_file_update& update, const wxString& secrets_dir,
                      const wxString& salt_hex, std::int32_t factor) {
  const wxScopedCharBuffer hex = salt_hex.utf8_str();
  const std::string hex_text(hex.data(), hex.length());
  // Salt and factor are checked before the journal is touched, so a refused value adds nothing to
  // the update.
  if (!salt_text_reads_back(hex_text)) {
    news_message(_("Error! the salt would not read back from salt.txt,\nnothing changed"));
    return false;
  }
  if (factor < stretch_factor_min || factor > stretch_factor_max) {
    news_message(_("Error! stretch factor outside 1 to 400,\nnothing changed"));
    return false;
  }
  // Salt ab12 with factor 3 gives the lines " salt:ab12 " and " stretchfactor: 3 ", which the two
  // scans in read_salt_file() take back in this order.
  const std::string salt_text =
      " salt:" + hex_text + " \n" + " stretchfactor: " + std::to_string(factor) + " \n";
  const std::string record = "\n salt:" + hex_text + " \n";

  const wxString salt_path = secrets_dir + salt_file_name;
  const wxString old_path = secrets_dir + old_salts_file_name;
  store_io::journal& j = update.journal_in(secrets_dir);
  const wxString salt_temp = j.add(salt_path);
  bool ok = !salt_temp.empty() &&
            store_io::write_bytes(salt_temp, salt_text.data(), salt_text.size(), false);
  wxString old_temp;
  if (ok) {
    old_temp = j.add(old_path);
    // The history file only grows: its present content is copied to the temporary file and the new
    // salt is appended. If there is no history yet, the record alone starts it.
    ok = !old_temp.empty() && (!store_io::exists(old_path) || store_io::copy(old_path, old_temp)) &&
         store_io::write_bytes(old_temp, record.data(), record.size(), true);
  }
  if (!ok) {
    news_message(_("Error! writing the salt files failed!\nnothing changed"));
    // The update may already hold a temporary file at this point, so the caller must not commit it
    // after a false.
    return false;
  }
  return true;
}

bool stage_check_file(login_file_update& update, const wxString& secrets_dir, longnumber& key) {
  longnumber value(8, true);
  const wxString temp = update.journal_in(secrets_dir).add(secrets_dir + check_file_name);
  // passphrase_check_value() overwrites its argument, hence the copy: the caller's key stays
  // usable. The live check file is not replaced before commit().
  const bool ok = !temp.empty() && value.copy(key, false) && passphrase_check_value(value) &&
                  value.write_lonufil(temp);
  if (!ok) {
    news_message(_("Error! writing the passphrase check file failed!\nnothing changed"));
    return false;
  }
  return true;
}

bool write_salt_files(const wxString& secrets_dir, const wxString& salt_hex, std::int32_t factor) {
  login_file_update u;
  // commit() runs only if staging succeeded; otherwise the update is dropped with the files
  // unchanged.
  return stage_salt_files(u, secrets_dir, salt_hex, factor) && u.commit();
}

bool write_check_file(const wxString& secrets_dir, longnumber& key) {
  login_file_update u;
  return stage_check_file(u, secrets_dir, key) && u.commit();
}

// ---- The check value -------------------------------------------------------------

int passphrase_check_value(longnumber& k) {
  if (!k.lonu_absorb_b(check_value_rounds, nullptr, check_value_bytes, 0, 0)) return 0;
  k.setsize(true);
  return k.grow(4) ? 1 : 0;
}

check_result check_passphrase(const wxString& secrets_dir, longnumber& candidate) {
  const wxString path = secrets_dir + check_file_name;
  if (!store_io::exists(path)) return check_result::no_file;
  longnumber stored;
  if (!stored.read_lonufil(path)) return check_result::unreadable;
  longnumber value(8, true);
  // A value that cannot be computed counts as a mismatch, so an internal failure never lets a
  // candidate through.
  if (!value.copy(candidate, false) || !passphrase_check_value(value)) return check_result::mismatch;
  return value.compare(stored) == 0 ? check_result::match : check_result::mismatch;
}
