// The passphrase change's decisions.
#include "login/chang_pasphr_logic.h"

#include <algorithm>

#include <wx/intl.h>

#include "common/report.h"
#include "ecc/kyprep.h"

// Replaces the login passphrase and moves the key store to the key derived from the new one.
// open() must succeed first: it asks the inactivity guard, then fills in the current salt and
// factor; new_salt() only alters the salt shown. change() proves the old passphrase, derives the
// new key, then stages, recodes and commits. Up to the derivation a refusal keeps the dialog open
// for another try; from staging on, a failure ends it with 0 and success with 1.
chang_pasphr_logic::chang_pasphr_logic(login_env& env, std::function<bool()> check_armed)
    : env_(env), check_armed_(std::move(check_armed)) {}

bool chang_pasphr_logic::open() {
  if (!check_armed_ || !check_armed_()) {
    ended_ = true;
    return false;
  }
  env_.login.login_salt.to_hex(salt_field_, false);
  // A stored factor outside the range is shown clamped; if that value is handed back to change(),
  // it differs from the login state and counts as a salt change.
  factor_ = std::clamp<int>(env_.login.stretch_factor, factor_min, factor_max);
  return true;
}

void chang_pasphr_logic::new_salt() {
  if (ended_) return;
  longnumber salt(8);
  salt.makerand(salt_bytes, env_.pool);
  salt.setsize(true);
  // A failed draw (reported by the pool) leaves the salt shown before.
  if (salt.used != 0) salt.to_hex(salt_field_, false);
}

action_result chang_pasphr_logic::end(int code) {
  ended_ = true;
  return action_result::ended(code);
}

action_result chang_pasphr_logic::on_exit() {
  if (ended_) return action_result::stay();
  return end(0);
}

action_result chang_pasphr_logic::on_close() {
  if (ended_) return action_result::stay();
  return end(close_code);
}

action_result chang_pasphr_logic::change(wxString& new_pw, wxString& repeat, wxString& old_pw,
                                         const wxString& salt_text, int factor) {
  using namespace chang_pasphr_text;
  // Holds references, so the caller's own three strings are wiped on every return, including the
  // one for an ended dialog just below.
  struct wipe_on_return {
    wxString& a;
    wxString& b;
    wxString& c;
    ~wipe_on_return() {
      wipe_text(a);
      wipe_text(b);
      wipe_text(c);
    }
  } wiper{new_pw, repeat, old_pw};

  if (ended_) return action_result::stay();
  if (new_pw.empty()) {
    if (ask_yes_no(wxGetTranslation(ask_empty)) != 1) {
      throw_msg(wxGetTranslation(aborting), aborting_seconds);
      return action_result::stay();
    }
    news_message(wxGetTranslation(so_be_it));
  }
  if (new_pw != repeat) {
    news_message(wxGetTranslation(mismatch));
    return action_result::stay();
  }

  login_state& L = env_.login;
  longnumber old_key(8, true);
  if (!kyprep(old_key, old_pw, &L.login_salt, &env_.stretch_dom, L.stretch_factor,
              L.login_key_len, 0)) {
    news_message(wxGetTranslation(kyprep_failed));
    return action_result::stay();
  }
  {
    // The check value is computed in place, hence on a copy of old_key. The stored number is
    // recounted and grown by 4 to get the same form as the computed one, otherwise equal values
    // could compare as different.
    longnumber stored(8);
    longnumber check(8, true);
    check.copy(old_key, false);
    env_.store.check_value(check);
    const bool read = env_.store.read_check(stored);
    if (read) {
      stored.setsize(true);
      stored.grow(4);
    }
    if (!read || check.compare(stored) != 0) {
      news_message(wxGetTranslation(old_wrong));
      return action_result::stay();
    }
  }

  longnumber salt(8);
  if (!salt.from_hex(salt_text)) {
    news_message(wxGetTranslation(salt_unreadable));
    return action_result::stay();
  }
  longnumber new_key(8, true);
  if (!kyprep(new_key, new_pw, &salt, &env_.stretch_dom, factor, L.login_key_len, 0)) {
    news_message(wxGetTranslation(kyprep_failed));
    return action_result::stay();
  }

  // The new salt and check files are staged first and the recoded store
  // joins them: one change puts all of them in place, or none, so a failure
  // at any step (a crash included) leaves the old passphrase working.
  const bool salt_changed = salt.compare(L.login_salt) != 0 || factor != L.stretch_factor;
  // The salt is compared as a number, so other text for the same value is no change. With salt and
  // factor both unchanged a null salt text is passed, and just the key differs.
  std::unique_ptr<login_store::staged_change> staged =
      env_.store.stage_change(salt_changed ? &salt_text : nullptr, factor, new_key);
  if (!staged) {
    news_message(wxGetTranslation(files_not_written));
    return end(0);
  }
  if (!env_.store.recode(new_key, L.login_key)) {
    news_message(wxGetTranslation(recode_failed));
    return end(0);
  }
  if (!staged->commit()) {
    news_message(wxGetTranslation(files_not_written));
    return end(0);
  }

  // The login state follows only after the commit: until here it must still describe the store on
  // disk, and recode() above needs the old login_key.
  if (salt_changed) {
    L.login_salt.copy(salt, false);
    L.stretch_factor = factor;
  }
  copy_secret(L.login_key, new_key);
  return end(1);
}
