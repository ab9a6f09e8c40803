// What the timestamp maker decides, apart from any window. The window
// (signing/gui timstamp.h) copies its controls into fields() before each
// handler and shows fields() again afterwards; timer ticks are calls of
// stamp_timeout().
//
// open()             the guard (refused: false, the dialog is not shown);
//                    presets: key fields from cur_privkey, the current
//                    domain, the zone field := the system's zone
//                    abbreviation (strftime "%Z") at the clock, the hash
//                    preselected from def_hash (0->1, 1->2,
//                    2->3, 3->8, 4->6, 5->7, else none), timefile_name :=
//                    hex of 10 pool bytes (drawn once; empty when the pool
//                    gives none, which then refuses every stamping).
// make_timing_info() stamp_time := the clock, stamp_file := the file field,
//                    timing_info and the timing box := timing_text().
// sel_stamp_file()   the file chooser; a chosen path fills the file field,
//                    the timestamp field (path + ".ects") and last_docdir,
//                    and rebuilds the timing text.
// take_dropped(p)    the same for a dropped file the adapter accepted;
//                    drop_stamp_file(files) applies the drop rule first.
// sel_stamp_key()    the guard (refused: end with 0), the key chooser
//                    (1: key_chosen), the key fields, the key's domain
//                    ("Domain of Key unknown!..." when neither the current
//                    domain nor the list has it), Q := d·G from a locked
//                    copy of d, then the timing text.
// do_stamping()      refuses, writing nothing: a key domain it cannot find,
//                    the "Zorro" holder without a key choice, a placeholder
//                    key, no existing file to stamp, an unnamed timestamp
//                    file ("-" or empty) or one that is the file to stamp
//                    itself (however spelt), a domain name over 100 bytes, a
//                    timestamp path over 1000 characters, a stamped path
//                    over max_digest_path_chars, a pool that gave no
//                    timefile_name. An existing timestamp file is replaced
//                    only after the signing dialog's question ("overwrite")
//                    is answered Ok; No writes nothing and keeps it. Then it
//                    rebuilds the timing text (the
//                    time of stamping), writes the time file, hashes,
//                    develops, writes the digest file, signs it, writes
//                    the signature text and joins it with the time file
//                    into the timestamp file. Every failure stops with a
//                    message naming what failed; the work files (time
//                    file, digest file, signature file, under their own
//                    names, in a private work folder made for the stamping
//                    in the data folder) are removed with that folder on
//                    every way out. True when the ".ects" was written.
// stamp_timeout()    tick_count + 1; above 10 with busy clear: wipe_keys
//                    and end with 0. Nothing resets the count.
// on_exit()          0; wipes nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include <wx/arrstr.h>
#include <wx/string.h>

#include "common/store_io.h"
#include "ecc/domain_list.h"
#include "ecc/ellpoint.h"
#include "ecc/key_records.h"
#include "login/login_state.h"
#include "login/mylogin_env.h"

struct rand_pool;

// The signing routine: ell_sign_file's arguments without the progress,
// determinism, word and pool (0 or -1 as it).
using stamp_signer =
    std::function<int(const wxString& file, const ell_domain& domain, const longnumber& d,
                      longnumber& r, longnumber& s, wxString& hash_name)>;

struct timstamp_env {
  login_state& login;
  ell_privkey& cur_privkey;
  ell_domain& cur_domain;
  dom_list& dom_portfolio;
  rand_pool& the_pool;
  wxString& last_docdir;
  const wxString& docpath;
  const std::int32_t& def_hash;
  std::function<bool()> check_armed;
  login_clock clock;
  // The file-open selector (message, start folder) -> path, empty when cancelled.
  std::function<wxString(const wxString&, const wxString&)> choose_file;
  // The private-key chooser run modally: 1 when it loaded a key into cur_privkey.
  std::function<int()> choose_key;
  // Empty: ell_sign_file, quiet, random k from the_pool.
  stamp_signer sign;
  // The data folder: each stamping makes its private work folder there
  // (store_io::work_folder) for the time, digest and signature files and
  // removes it on every way out. Empty: the current working folder.
  wxString data_folder;
};

// The controls' texts.
struct timstamp_fields {
  wxString stampee = "-";         // ID_STAMPEE_CTRL
  wxString target = "-";          // ID_TIM_SIG_FIL_CTRL
  wxString timing_box = "-";      // ID_TIM_INF_CTRL
  wxString client = "anonymous";  // ID_CLI_NAM
  wxString comment = "-";         // ID_COMM_CTRL
  wxString zone;                  // ID_TEXTCTRL3, preset by open()
  wxString key_id;                // ID_KYID_CTRL
  wxString key_holder;            // ID_KYFULLNAM_CTRL
  wxString key_domain;            // ID_TEXTCTRL1
  wxString current_domain;        // ID_TEXTCTRL2
  int hash_choice = -1;           // ID_CHOICE1, -1 none
};

namespace timstamp_text {
inline constexpr const char* choose_file = "Open a file for time stamping";
inline constexpr const char* key_domain_unknown =
    "Domain of Key unknown!\nMust import key-domain first\ncannot sign.";
inline constexpr int key_domain_unknown_seconds = 8;
inline constexpr const char* domain_refused =
    "key_domain doesn't match current domain\n nor does it match any in the ellipse "
    "portfolio\nwill not sign!\nPlease import domain matching key-domain!\n\n  SIGNING "
    "REFUSED!";
inline constexpr int domain_refused_seconds = 10;
inline constexpr const char* zorro =
    "You seem to have forgotten to select a valid signer key!\nPlease load appropriate "
    "Private Key first!";
inline constexpr int zorro_seconds = 20;
inline constexpr const char* placeholder =
    "No stamper key selected!\nThe current private key is a placeholder.\nPlease select the "
    "stamper's private key first\n(\"Select Private Key\").\nDo Nothing.";
inline constexpr int placeholder_seconds = 10;
inline constexpr const char* no_stamp_file = "file stamp does not exist!\nDo Nothing.";
inline constexpr const char* no_target = "Time Stamp File not named!\nDo Nothing.";
inline constexpr const char* target_is_stamped =
    "The Time Stamp File would replace the file to stamp!\nDo Nothing.";
inline constexpr int missing_seconds = 3;
inline constexpr const char* long_domain =
    "Domain name of the stamper key is longer than 100 bytes:\nno checker could read such a "
    "timestamp.\nDo Nothing.";
inline constexpr const char* long_target =
    "Time Stamp File name too long\n(more than 1000 characters).\nDo Nothing.";
inline constexpr const char* long_stamped =
    "File to stamp: name too long\n(more than 800 characters).\nDo Nothing.";
inline constexpr int refused_seconds = 10;
inline constexpr const char* no_random =
    "The random pool gives no bytes:\ncannot name the work files.\nNo timestamp written.";
inline constexpr const char* no_time_file = "Could not write the time file in\n";
inline constexpr const char* no_digest_file = "Could not write the digest file in\n";
inline constexpr const char* no_signature_file = "Could not write the signature file in\n";
inline constexpr const char* hash_failed = "Hash calculation failed for\n";
inline constexpr const char* nothing_written = "\nNo timestamp written.";
inline constexpr int failed_seconds = 10;
inline constexpr const char* no_hash =
    "Warning!\n no hash specifier selected\n defaulting to Gruvs_lc";
inline constexpr int no_hash_seconds = 10;
inline constexpr const char* default_hash = "Gruvs_lc";
inline constexpr const char* develop_failed = "Alarm! Error in timstamp!";
inline constexpr int develop_failed_seconds = 20;
inline constexpr const char* sign_failed = "Signing the timestamp failed!\nNo timestamp written.";
inline constexpr const char* done = "Timestamp generated!";
inline constexpr int done_seconds = 2;
inline constexpr const char* join_failed = "Error!\nFailed to create timestamp.";
inline constexpr int join_failed_seconds = 20;
inline constexpr const char* zorro_holder = "Zorro";
// The signing dialog's question before it replaces a signature file.
inline constexpr const char* overwrite =
    "Elliptic Signature is already present\n overwrite(OK) or Cancel?";
}  // namespace timstamp_text

// The nine labels of the maker's hash choice, in order, and their names.
struct stamp_hash_choice {
  const char* label;
  const char* name;
};
inline constexpr int kStampHashChoices = 9;
extern const stamp_hash_choice kStampHashChoice[kStampHashChoices];
// The preselected entry for a def_hash code; -1 for none.
int stamp_choice_for_def_hash(std::int32_t def_hash);

class timstamp_logic {
public:
  static constexpr int timer_ms = 30000;
  static constexpr std::int32_t tick_limit = 10;
  static constexpr int end_code = 0;
  static constexpr std::size_t max_domain_bytes = 100;
  static constexpr std::size_t max_target_chars = 1000;
  static constexpr int timefile_name_bytes = 10;
  static constexpr int digest_name_bytes = 9;

  explicit timstamp_logic(timstamp_env& env) : env_(env) {}

  bool open();
  timstamp_fields& fields() { return f_; }

  void make_timing_info();
  // The time file from the timing box, as a new exclusive work file; false
  // (with its message) when it cannot be written.
  bool write_timefile();
  void sel_stamp_file();
  bool drop_stamp_file(const wxArrayString& files);
  void take_dropped(const wxString& path);
  std::optional<int> sel_stamp_key();
  bool do_stamping();
  std::optional<int> stamp_timeout();
  // Seconds until the timer ends the dialog (at the tick after tick_limit).
  long long seconds_left() const {
    return (long long)(tick_limit + 1 - tick_count_) * (timer_ms / 1000);
  }
  std::optional<int> on_exit() { return end_code; }

  std::uint8_t busy() const { return busy_; }
  // For the drop adapter, which holds it over a whole drop.
  std::uint8_t& busy_flag() { return busy_; }
  std::int32_t tick_count() const { return tick_count_; }
  bool key_chosen() const { return key_chosen_ != 0; }
  const wxString& timefile_name() const { return timefile_name_; }
  const wxString& stamp_file() const { return stamp_file_; }
  const wxString& timing_info() const { return timing_info_; }
  const wxString& client_name() const { return client_name_; }
  const wxString& hash_name() const { return hash_name_; }
  std::int64_t stamp_time() const { return stamp_time_; }

private:
  wxString folder() const;
  bool stamp_domain(ell_domain& dom) const;
  bool refused_before_writing();
  void show_key();
  bool stamp_with(const ell_domain& dom);

  timstamp_env& env_;
  timstamp_fields f_;
  wxString stamp_file_ = "empty";
  wxString timing_info_;
  wxString client_name_ = "anonymous";
  wxString hash_name_;
  wxString timefile_name_;
  std::int32_t tick_count_ = 0;
  std::uint8_t busy_ = 0;
  std::uint8_t key_chosen_ = 0;
  std::int64_t stamp_time_ = -1;  // invalid until set
  store_io::work_folder work_;  // while a stamping runs
  store_io::work_file time_file_;
};
