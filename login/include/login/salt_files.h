// The login's plain files in the data folder: "/salt.txt" (salt and stretch
// factor), "/old_salts.txt" (the history of salts) and "/paphr_hash.gruv"
// (the passphrase check value). None of them is locked.
//
// "/salt.txt", two lines:  " salt:" <hex> " \n"  " stretchfactor: " <n> " \n"
//   read back with " salt:%100s" and " stretchfactor: %i " (C formatted
//   input: a salt of more than 100 digits does not read back, %i takes
//   0x.. as hexadecimal and 0.. as octal).
// "/old_salts.txt": each write appends "\n salt:" <hex> " \n".
// "/paphr_hash.gruv": a number file (used bytes, least significant first,
//   then 4 zero bytes) of the 32-byte check value: 36 bytes, fewer when the
//   value's top bytes are zero.
//
// Check value of a login key K (in place on K): lonu_absorb_b(5 rounds, no
// second number, 32 bytes kept, no minimum, no warning), recount, grow by 4.
// A candidate key is right when its check value equals the stored number.
//
// Writing never replaces a file in part: every new content goes to a work
// file in the data folder, is flushed, and only then renamed onto its name,
// in one journalled change (common/store_journal.h). A write failure
// replaces nothing. Callers that must change
// several things together (a passphrase change) stage the files into one
// `login_file_update`, do their other work, and commit at the end; an
// update that is never committed leaves every file as it was.
//
// Results: true / the enum values below; failures are reported here when
// `report` is set (reading) or always (writing), through common/report.h.
#pragma once

#include <cstdint>
#include <memory>

#include <wx/string.h>

#include "login/login_state.h"

class longnumber;

namespace store_io {
class journal;
}

extern const char* const salt_file_name;       // "/salt.txt"
extern const char* const old_salts_file_name;  // "/old_salts.txt"
extern const char* const check_file_name;      // "/paphr_hash.gruv"

constexpr int salt_scan_width = 100;  // hex digits " salt:%100s" reads back
constexpr std::uint32_t check_value_bytes = 32;
constexpr int check_value_rounds = 5;

// ---- Reading "/salt.txt" ----------------------------------------------------------
enum class salt_state : std::uint8_t {
  ok,           // salt read into the number
  no_file,      // "/salt.txt" does not exist; nothing read
  no_salt_line, // " salt:%100s" did not match; the text is empty and fails
  no_number,    // the text holds no hexadecimal digit
};
enum class factor_state : std::uint8_t {
  ok,            // 1..400
  missing,       // no factor read; 1 taken
  out_of_range,  // read but outside 1..400; 1 taken
};
struct salt_read {
  salt_state salt = salt_state::no_file;
  factor_state factor = factor_state::missing;
  wxString salt_text;  // as scanned (empty when the line did not match)
  bool salt_ok() const { return salt == salt_state::ok; }
};

// Reads secrets_dir + "/salt.txt" into `salt` and `factor` (factor 1 unless
// a factor of 1..400 was read; the salt number is changed only when the
// text holds a number). With `report` the login's messages are shown in the
// order the file is read: the missing file, the unreadable salt line (10 s),
// the salt that does not load, the factor warnings (3 s).
salt_read read_salt_file(const wxString& secrets_dir, longnumber& salt, std::int32_t& factor,
                         bool report);
// Into the login state's login_salt and stretch_factor.
salt_read read_salt_file(const wxString& secrets_dir, login_state& state, bool report);

// ---- Writing the files ----------------------------------------------------------------
// A set of login files to be replaced together (see the header comment).
class login_file_update {
public:
  login_file_update();
  ~login_file_update();  // removes what was staged and not committed
  login_file_update(const login_file_update&) = delete;
  login_file_update& operator=(const login_file_update&) = delete;

  // Flushes and renames every staged file into place, in one journalled
  // change; true when all were replaced. Reports a failure.
  bool commit();
  // The change the files were staged into (made on the first stage, in the
  // data folder), for callers that join more files to it; null before.
  store_io::journal* journal() { return journal_.get(); }
  // The change in `secrets_dir`, made now when nothing was staged yet.
  store_io::journal& journal_in(const wxString& secrets_dir);

private:
  friend bool stage_salt_files(login_file_update&, const wxString&, const wxString&,
                               std::int32_t);
  friend bool stage_check_file(login_file_update&, const wxString&, longnumber&);
  std::unique_ptr<store_io::journal> journal_;
};

// Stages "/salt.txt" with the salt text and the factor, and "/old_salts.txt"
// as its old content with the record appended. Refused (false, reported,
// nothing staged that would be committed) when the salt text is empty,
// holds white space or more than 100 characters, or the factor lies outside
// 1..400: such a file would not give back the key it was written for.
bool stage_salt_files(login_file_update& update, const wxString& secrets_dir,
                      const wxString& salt_hex, std::int32_t factor);
// Stages "/paphr_hash.gruv" with the check value of a copy of `key`.
bool stage_check_file(login_file_update& update, const wxString& secrets_dir, longnumber& key);

// Stage and commit at once.
bool write_salt_files(const wxString& secrets_dir, const wxString& salt_hex, std::int32_t factor);
bool write_check_file(const wxString& secrets_dir, longnumber& key);

// ---- The check value -----------------------------------------------------------------
// Replaces `k` by its check value (the three steps above); 1, or 0 when a
// step fails.
int passphrase_check_value(longnumber& k);

enum class check_result : std::uint8_t { match, mismatch, no_file, unreadable };
// Reads secrets_dir + "/paphr_hash.gruv" and compares it with the check
// value of a copy of `candidate` (the candidate is not changed). A stored
// number with extra zero bytes at its end still matches.
check_result check_passphrase(const wxString& secrets_dir, longnumber& candidate);
