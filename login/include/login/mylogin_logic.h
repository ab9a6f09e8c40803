// What the login dialog decides, apart from its window.
//
// Construction reads "/salt.txt" into login_salt and stretch_factor and
// reports what is wrong with it; a missing file or a salt that does not load
// sets the fatal flag, and the dialog then ends with 0 at its first timer
// tick (on_timer).
//
// do_login(passphrase, legacy), the "Login" button (and Enter):
//   - no check file: "Error in Login 8-O", end 0; unreadable: "Error 2 in
//     Login 8-O", end 0 (the field is left as typed);
//   - otherwise the field gets the filler text; the key is derived with
//     kyprep (salt, stretching domain, stretch factor, key length 64, the
//     legacy flag); a failed derivation stays open;
//   - login_key := the derived key; its check value against the check file:
//     wrong: "Wrong Passphrase!" (3 s), the legacy hint at the second, the
//     long hint with the data folder and end 0 at the third;
//     right: logged_in set, last_activity stamped, end 1 - with the legacy
//     flag after converting the login: the key of the current
//     interpretation is derived, the store recoded to it and the check file
//     rewritten, both in one journalled change. A conversion that cannot be
//     completed leaves the legacy key and the store under it, so the next
//     login needs the legacy box again.
// Before anything is read, a change of the data folder that a crash cut off
// is settled (login_store::repair).
// The passphrase text handed in is wiped before do_login returns.
// on_close: the close box, wxID_CANCEL; logged_in is left as it is.
// Every action after the dialog has ended does nothing.
#pragma once

#include <optional>

#include <wx/defs.h>
#include <wx/string.h>

#include "login/mylogin_env.h"

namespace mylogin_text {
inline constexpr const char* filler = "qqnoamxh wj sqs dtsp";
inline constexpr const char* no_check_file = "Error in Login 8-O";
inline constexpr const char* check_unreadable = "Error 2 in Login 8-O";
inline constexpr const char* kyprep_failed = "Fatal error in kyprep!!";
inline constexpr const char* wrong = "Wrong Passphrase!";
inline constexpr const char* legacy_hint =
    "If you just updated from prior ver 45\nand had special Characters in passphr,\n you may try "
    "to select legacy passphr treatment";
inline constexpr const char* forgot_1 =
    "In case you forgot your passphrase but have leftover data\nfrom a previous installation "
    "causing unwanted passphrase requests\n";
inline constexpr const char* forgot_2 = "you may manually remove or empty the (sub-)directory:\n\n";
inline constexpr const char* forgot_3 =
    "\n\n and do a fresh install to be able to reenter\ninto the regular hatching process.";
inline constexpr const char* recoding = "recoding to non-legacy!";
inline constexpr const char* salt_label = "Salt: ";
inline constexpr const char* conversion_undone =
    "the passphrase check file could not be written:\nthe login stays in legacy interpretation";
}  // namespace mylogin_text

class mylogin_logic {
public:
  static constexpr int timer_ms = 200;
  static constexpr int wrong_seconds = 3;
  static constexpr int legacy_hint_seconds = 5;
  static constexpr int forgot_seconds = 90;  // the message box caps it at 31
  static constexpr int recoding_seconds = 2;
  static constexpr int max_failures = 2;     // the third wrong passphrase ends the dialog
  static constexpr int close_code = wxID_CANCEL;

  explicit mylogin_logic(login_env& env);

  bool fatal() const { return fatal_; }
  int failures() const { return failures_; }
  bool ended() const { return ended_; }
  // "Salt: " followed by the salt text read from the file.
  const wxString& salt_field() const { return salt_field_; }

  action_result on_timer();
  action_result do_login(wxString& passphrase, bool legacy);
  action_result on_close();

private:
  action_result end(action_result r);
  // false: the current key could not be derived (the dialog stays open).
  bool convert_legacy(const wxString& passphrase);

  login_env& env_;
  wxString salt_field_;
  int failures_ = 0;
  bool fatal_ = false;
  bool ended_ = false;
};
