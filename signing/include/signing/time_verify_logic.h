// What the timestamp checker decides, apart from any window. The window
// (signing/gui time_verify.h) copies its controls into fields() before each
// handler and shows fields() again afterwards; timer ticks are calls of
// verify_timeout().
//
// open()              signer_key := the public placeholder; the guard
//                     (refused: false, not shown); then signer_key := a copy
//                     of cur_pubkey (no default key is loaded), its fields,
//                     the current domain, "Not evaluated yet" on pending.
// pick_stamped_file() the file chooser; a missing file: "file to date does
//                     not exist!\nDo Nothing." (3 s); else find_timestamp.
// drop_stamped_file() the drop rule, then take_dropped: the field and
//                     stamped_path, then find_timestamp.
// find_timestamp(P)   last_docdir; the question for a ".ecsg"/".ects" P; the
//                     fields; T := P + ".ects"; the warning for a missing T;
//                     T over 500 characters refused; the claimed signer.
// sel_stamp_pubkey()  the public-key chooser on signer_key, then the guard
//                     (refused: cancel code), busy set only from here: the
//                     key fields, cur_pubkey := signer_key, the result reset.
// verify_stamp()      the guard (refused: cancel code); the result
//                     "Undetermined yet" on pending, shown at once; T and the stamped
//                     file must exist and be at most 1000 characters; three
//                     exclusive work files in T's folder (signature part 7,
//                     time part and digest file 9 random bytes, hex names);
//                     split at "\nstamp_data: "; the trust warning; the
//                     signature part read with the checker's widths; H1, H2,
//                     B (a failed digest rejects without the "Rejected!"
//                     box); the digest file; the domain; ell_verify_file.
//                     Valid: "Valid Time Stamp" and the summary of the time
//                     part. Rejected: "Timestamp rejected", "Invalid Time
//                     stamp!" and the "Rejected!..." box. Every way out
//                     removes the work files.
// verify_timeout()    tick_count + 1; above 10 with busy clear: wipe_keys
//                     and end with 0.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

#include <wx/arrstr.h>
#include <wx/string.h>

#include "ecc/domain_list.h"
#include "ecc/ellpoint.h"
#include "ecc/key_records.h"
#include "login/login_state.h"

struct rand_pool;

struct time_verify_env {
  login_state& login;
  ell_privkey& cur_privkey;
  ell_domain& cur_domain;
  dom_list& dom_portfolio;
  ell_pubkey& cur_pubkey;
  rand_pool& the_pool;
  wxString& last_docdir;
  const wxString& docpath;
  std::function<bool()> check_armed;
  // The file-open selector (message, start folder) -> path, empty when cancelled.
  std::function<wxString(const wxString&, const wxString&)> choose_file;
  // The public-key chooser run modally on the record.
  std::function<void(ell_pubkey&)> choose_pubkey;
};

// The result field's background.
enum class stamp_verdict_look : std::uint8_t { pending, valid, rejected };

struct time_verify_fields {
  wxString stampee = "-";                 // ID_STAMPEE_CTRL
  wxString target = "-";                  // ID_TIM_SIG_FIL_CTRL
  wxString timing_box = "empty yet";      // ID_TIM_INF_CTRL
  wxString claimed = "-";                 // ID_TEXTCTRL3
  wxString key_id = "-";                  // ID_KYID_CTRL
  wxString key_holder = "-";              // ID_KYFULLNAM_CTRL
  wxString key_domain = "-";              // ID_TEXTCTRL1
  wxString current_domain = "-";          // ID_TEXTCTRL2
  wxString result = "Not evaluated yet";  // ID_EVALCTRL
  stamp_verdict_look look = stamp_verdict_look::pending;
};

namespace time_verify_text {
inline constexpr const char* not_evaluated = "Not evaluated yet";
inline constexpr const char* undetermined = "Undetermined yet";
inline constexpr const char* valid = "Valid Time Stamp";
inline constexpr const char* rejected = "Timestamp rejected";
inline constexpr const char* invalid = "Invalid Time stamp!";
inline constexpr const char* choose_file = "Choose a file for inspecting its Timestamp";
inline constexpr const char* no_file_to_date = "file to date does not exist!\nDo Nothing.";
inline constexpr const char* unusual =
    "Do you really want to verify timestamp\nof a signature file or timestamp ?\nThis would be "
    "very unusual!";
inline constexpr const char* no_stamp_of_name =
    "Warning!\nTime Stamp of the stated name does not exist!";
inline constexpr const char* long_derived =
    "Alert!\nmalformed overly long Filename\n rejecting verification!";
inline constexpr const char* open_error = "file opening error";
inline constexpr const char* no_stampfile = "stampfile does not exist!\nDo Nothing.";
inline constexpr const char* no_stamped = "stamped file does not exist!\nDo Nothing.";
inline constexpr const char* long_stampfile = "ECCS-Stampfile-Filename too long\naborting";
inline constexpr const char* long_stamped = "ECCS-Stampee-Filename too long\naborting";
inline constexpr const char* split_failed = "Splitting ects-file not successful\nAborting";
inline constexpr const char* trust =
    "Make sure You trust the\nSource of the Public Key!!!!\n\nTrust in the Signature depends on "
    "\ntrust in the authenticity of the Public Key!";
inline constexpr const char* no_signature_part = "ECCS-Signature-File does not exist";
inline constexpr const char* no_time_part = "ECTS-Timing file does not exist";
inline constexpr const char* long_signature_part = "ECCS-Signature-Filename malformed\naborting";
inline constexpr const char* long_time_part = "timefile-Filename malformed\naborting";
inline constexpr const char* domain_read = "Domnam read error";
inline constexpr const char* r_read = "Parameter r read error";
inline constexpr const char* s_read = "Parameter s read error";
inline constexpr const char* hash_read = "Warning, \ncould not read Hash specifier";
inline constexpr const char* fallback_hash = "Yeffg_7_1";
inline constexpr const char* unknown_hash = "warning: unknown Hash specifier!";
inline constexpr const char* hash_failed = "Hash calculation failed for\n";
inline constexpr const char* develop_failed = "Alarm! Error in timstamp!";
inline constexpr const char* no_random =
    "The random pool gives no bytes:\ncannot name the work files.\nNothing checked.";
inline constexpr const char* no_work_file = "Could not write a work file in\n";
inline constexpr const char* conflict_1 = "Domain name conflict!\nSignature claimed domain: ";
inline constexpr const char* conflict_2 = "\n                  key claimed domain: ";
inline constexpr const char* conflict_3 =
    "\n You Must get this straight! \nWill not prove in ambiguous domain!";
inline constexpr const char* no_domain =
    "key/signature_domain doesn't match any in the ellipse portfolio\n\nCAN NOT VERIFY "
    "!\n\nPlease import domain matching key-domain!";
inline constexpr const char* rejected_box =
    "Rejected!\nSignature does not correspond\n to File and/or public Key.";
inline constexpr const char* time_part_open = "timefile opening error";
}  // namespace time_verify_text

class time_verify_logic {
public:
  static constexpr int timer_ms = 30000;
  static constexpr std::int32_t tick_limit = 10;
  static constexpr int end_code = 0;
  static constexpr int cancel_code = 5101;  // wxID_CANCEL
  static constexpr std::size_t max_path_chars = 1000;
  static constexpr std::size_t max_part_chars = 800;
  static constexpr std::size_t max_derived_chars = 500;
  static constexpr int signature_name_bytes = 7;
  static constexpr int part_name_bytes = 9;

  explicit time_verify_logic(time_verify_env& env) : env_(env) {}
  ~time_verify_logic();
  time_verify_logic(const time_verify_logic&) = delete;
  time_verify_logic& operator=(const time_verify_logic&) = delete;

  bool open();
  time_verify_fields& fields() { return f_; }

  void pick_stamped_file();
  bool drop_stamped_file(const wxArrayString& files);
  void take_dropped(const wxString& path);
  std::optional<int> sel_stamp_pubkey();
  std::optional<int> verify_stamp();
  std::optional<int> verify_timeout();
  // Seconds until the timer ends the dialog (at the tick after tick_limit).
  long long seconds_left() const {
    return (long long)(tick_limit + 1 - tick_count_) * (timer_ms / 1000);
  }
  std::optional<int> on_exit() { return end_code; }

  // Shows fields() at once, in the middle of a handler (the window's own
  // showing; empty: none). A check calls it as it starts, so that no box of
  // the check stands beside the verdict of an earlier one.
  void set_show(std::function<void()> show) { show_ = std::move(show); }

  std::uint8_t busy() const { return busy_; }
  // For the drop adapter, which holds it over a whole drop.
  std::uint8_t& busy_flag() { return busy_; }
  std::int32_t tick_count() const { return tick_count_; }
  const wxString& stamped_path() const { return stamped_path_; }
  const wxString& time_part_path() const { return time_part_path_; }
  const ell_pubkey& signer_key() const { return signer_key_; }

private:
  void find_timestamp(wxString p);
  void check(const wxString& stamp_file);
  void reject();

  time_verify_env& env_;
  time_verify_fields f_;
  ell_pubkey signer_key_;
  std::function<void()> show_;
  wxString time_part_path_;
  wxString stamped_path_;
  std::int32_t tick_count_ = 0;
  std::uint8_t busy_ = 0;
};
