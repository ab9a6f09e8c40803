// What the passphrase change decides, apart from its window.
//
// open() runs the inactivity guard first; when it refuses the dialog is not
// shown. The salt field starts with the hex of login_salt and the factor
// control with stretch_factor.
//
// new_salt(): 32 fresh bytes from the pool, shown in the salt field only
// (a failed draw leaves the field as it was).
//
// change(new, repeat, old, salt_text, factor), "Do Change" and Enter in the
// repeat field:
//   - an empty new passphrase is confirmed first (No: "Aborting ..try
//     again", stays open); new and repeat must be equal;
//   - the old passphrase is derived again (login_salt, stretch_factor) and
//     checked against the check file: wrong or unreadable, "current
//     Password was incorrect!\n changing rejected", nothing changed;
//   - the salt text must read as hex; the new key is derived from the new
//     passphrase, that salt and the factor;
//   - the store is moved from login_key to the new key (failure: "error in
//     recoding! \n +reject to change pw and coding", end 0, nothing
//     changed);
//   - the new "/salt.txt" (when the salt or the factor changed, with its
//     "/old_salts.txt" record) and the new check file are written under
//     work names before the store moves, and put in place with the moved
//     store and the list's MAC in one journalled change. When they cannot
//     be written, or the change cannot be made, nothing changes and the old
//     passphrase keeps working (end 0). Only then do login_salt,
//     stretch_factor and login_key take the new values;
//   - end 1.
// Every failure that is not named above leaves the dialog open and changes
// nothing. The passphrase texts handed in are wiped before change returns.
// on_exit ("Cancel/exit"): end 0; on_close (the close box): wxID_CANCEL.
#pragma once

#include <functional>

#include <wx/defs.h>
#include <wx/string.h>

#include "login/mylogin_env.h"

namespace chang_pasphr_text {
inline constexpr const char* ask_empty =
    "Do you really want an empty password??\nThis would be very unusual!";
inline constexpr const char* aborting = "Aborting ..try again";
inline constexpr const char* so_be_it = "Well then, so be it.....\ndon't complain to me later!";
inline constexpr const char* mismatch = "two new passphrase entries dont match";
inline constexpr const char* kyprep_failed = "Fatal error in kyprep!!";
inline constexpr const char* old_wrong = "current Password was incorrect!\n changing rejected";
inline constexpr const char* salt_unreadable = "Fatal Error!\nNew Salt could not be read properly";
inline constexpr const char* recode_failed = "error in recoding! \n +reject to change pw and coding";
inline constexpr const char* files_not_written =
    "The salt or passphrase check file could not be written.\nThe old passphrase and keys stay "
    "in force.";
}  // namespace chang_pasphr_text

class chang_pasphr_logic {
public:
  static constexpr int salt_bytes = 32;
  static constexpr int aborting_seconds = 2;
  static constexpr int factor_min = 1;
  static constexpr int factor_max = 100;
  static constexpr int close_code = wxID_CANCEL;

  chang_pasphr_logic(login_env& env, std::function<bool()> check_armed);

  // The guard; false: the dialog closes without being shown.
  bool open();

  const wxString& salt_field() const { return salt_field_; }
  int factor() const { return factor_; }  // the control's start value
  bool ended() const { return ended_; }

  void new_salt();
  action_result change(wxString& new_pw, wxString& repeat, wxString& old_pw,
                       const wxString& salt_text, int factor);
  action_result on_exit();
  action_result on_close();

private:
  action_result end(int code);
  // Puts the old salt and check files back and moves the store back to the
  // old key after the new files could not all be put in place.

  login_env& env_;
  std::function<bool()> check_armed_;
  wxString salt_field_;
  int factor_ = 1;
  bool ended_ = false;
};
