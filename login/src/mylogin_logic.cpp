// The login dialog's decisions.
#include "login/mylogin_logic.h"

#include <wx/intl.h>

#include "common/report.h"
#include "ecc/kyprep.h"

mylogin_logic::mylogin_logic(login_env& env) : env_(env) {
  // The store is repaired before read_salt(), so the salt shown and used for the login comes from
  // the files as repair() leaves them.
  env_.store.repair();
  salt_field_ = wxGetTranslation(mylogin_text::salt_label);
  // The reader shows the messages of each thing wrong with the file, in
  // the order it reads it.
  const salt_read rec = env_.store.read_salt();
  // Without a file there is no salt text to append to the label. fatal_ is only a note here: the
  // next on_timer() turns it into the end of the dialog.
  if (rec.salt == salt_state::no_file) {
    fatal_ = true;
    return;
  }
  salt_field_ += rec.salt_text;
  if (!rec.salt_ok()) fatal_ = true;
}

// Results that close the dialog pass through here. Once ended_ is set, the timer, close and login
// handlers answer stay(), so a late event cannot end the dialog twice.
action_result mylogin_logic::end(action_result r) {
  if (r.end) ended_ = true;
  return r;
}

action_result mylogin_logic::on_timer() {
  if (ended_ || !fatal_) return action_result::stay();
  return end(action_result::ended(0));
}

action_result mylogin_logic::on_close() {
  if (ended_) return action_result::stay();
  return end(action_result::ended(close_code));
}

action_result mylogin_logic::do_login(wxString& passphrase, bool legacy) {
  using namespace mylogin_text;
  if (ended_) {
    wipe_text(passphrase);
    return action_result::stay();
  }
  login_state& L = env_.login;
  if (!env_.store.check_file_exists()) {
    wipe_text(passphrase);
    news_message(wxGetTranslation(no_check_file));
    return end(action_result::ended(0));
  }
  longnumber stored(8);
  if (!env_.store.read_check(stored)) {
    wipe_text(passphrase);
    news_message(wxGetTranslation(check_unreadable));
    return end(action_result::ended(0));
  }

  action_result r;
  r.fill = filler;
  longnumber key(8, true);
  const int derived = kyprep(key, passphrase, &L.login_salt, &env_.stretch_dom, L.stretch_factor,
                             L.login_key_len, legacy ? 1 : 0);
  if (!derived) {
    wipe_text(passphrase);
    news_message(wxGetTranslation(kyprep_failed));
    return r;
  }
  copy_secret(L.login_key, key);
  // A legacy login still needs the passphrase, because convert_legacy() derives the current key
  // from it. The mismatch branch and the end of the conversion wipe it instead.
  if (!legacy) wipe_text(passphrase);

  longnumber check(8, true);
  // The check value is computed in place, so it works on a copy and key keeps the derived key.
  check.copy(key, false);
  env_.store.check_value(check);
  if (check.compare(stored) != 0) {
    wipe_text(passphrase);
    throw_msg(wxGetTranslation(wrong), wrong_seconds);
    ++failures_;
    // With max_failures at 3, the third wrong passphrase adds the legacy hint and the fourth shows
    // the forgotten-passphrase text and ends the dialog.
    if (failures_ > max_failures) {
      throw_msg(wxGetTranslation(forgot_1) + wxGetTranslation(forgot_2) + env_.secrets_dir +
                    wxGetTranslation(forgot_3),
                forgot_seconds);
      r.end = 0;
      return end(r);
    }
    if (failures_ == max_failures) throw_msg(wxGetTranslation(legacy_hint), legacy_hint_seconds);
    return r;
  }

  L.logged_in = 1;
  L.last_activity = env_.clock();
  if (legacy) {
    const bool done = convert_legacy(passphrase);
    wipe_text(passphrase);
    if (!done) return r;
  }
  r.end = 1;
  return end(r);
}

// Gives false only when the current key cannot be derived. Later failures give true, because the
// login under the legacy key still holds: L.login_key serves as the old key for recode() and is
// replaced only after the commit.
bool mylogin_logic::convert_legacy(const wxString& passphrase) {
  using namespace mylogin_text;
  login_state& L = env_.login;
  longnumber current(8, true);
  if (!kyprep(current, passphrase, &L.login_salt, &env_.stretch_dom, L.stretch_factor,
              L.login_key_len, 0)) {
    news_message(wxGetTranslation(kyprep_failed));
    return false;
  }
  throw_msg(wxGetTranslation(recoding), recoding_seconds);
  // The store and the check file move together: the next login finds both
  // under the legacy key or both under the current one.
  std::unique_ptr<login_store::staged_change> staged =
      env_.store.stage_change(nullptr, L.stretch_factor, current);
  if (!staged) {
    news_message(wxGetTranslation(conversion_undone));
    return true;
  }
  if (!env_.store.recode(current, L.login_key)) return true;  // stays legacy; reported
  if (staged->commit()) {
    copy_secret(L.login_key, current);
    return true;
  }
  news_message(wxGetTranslation(conversion_undone));
  return true;
}
