// What the four GnuPG file dialogs do, apart from their windows: signing
// (gnupg_sign_logic), encipherment (gpg_enc_logic), decipherment
// (gpg_dec_logic) and the check of a detached signature (gpg_verify_logic).
// The window copies its fields into the struct of its dialog, calls the
// handler and shows the struct again afterwards; the handler says what the
// window must do next (tool_action). Messages go through the reporting
// seam, the question through ask_yes_no.
//
// gpg_tool_env: the runner's env; the program's folders (a chosen or
//   dropped file's folder, without a trailing separator, goes into
//   last_docdir or last_cipdir); the file chooser (an empty answer is a
//   cancel); pick_key runs the dialog's key manager modally and gives its
//   result; check_armed is the inactivity guard and relogin_failed the
//   login's flag, asked before a public-key manager opens.
//
// Every dialog with a timer ends at a tick once close_pending is set (only
// open() sets it: no key to offer), with 0 (signing on an empty ring: 1);
// a tick before only re-arms.
// Key fields are read through the bounded accessors, so a stale index
// shows empty fields.
//
// gnupg_sign_logic: open() offers the chosen private key; an empty key ring
//   "No private key in GnuPG yet!\nMake one under \"Manage Privkeys\"
//   first." (5 s) and the end with 1 at the next tick or exit (GnuPG stays
//   on), a failed listing "Error, got empty keylist!\ncannot sign,
//   aborting" (5 s) and the end with 0; exit ends with 0 when abandoning, else 1; pick_key shows the private
//   manager's choice on 1; go signs the document field's file into its
//   path + ".sig" (shown in the signature field first) by gpg_sign_file:
//   "GnuPG detached signature created." (3 s); a refusal (a wrong
//   passphrase) stays with its message; only gpg_failed gives gpg_fail and
//   the end with 0.
// gpg_enc_logic: open() offers the chosen public key, or "Flawed
//   installation of GnuPG\nno public keys found!\n must create one
//   first\ndirectly in GnuPG" (3 s); the cipher name is the document +
//   ".gpg", and an existing one is refused ("Cipher already exists\nPlease
//   change cipher name before enciphering!", 3 s) at choice, drop and go;
//   go shows "encoding successful\n :-))\n\n" + report (6 s) or "encoding
//   not successful\n 8-0\n\n" + report (12 s).
// gpg_dec_logic: the plaintext name is gpg_plain_name of the cipher field,
//   recomputed at go; an empty one, or the cipher path itself, gives "no
//   usable plaintext name!\nDo Nothing." (3 s) without a run; "GnuPG Cipher
//   decoded." (3 s) or "Could not decode" (10 s).
// gpg_verify_logic: pairs a document with its ".sig" (else ".asc") file,
//   asks before taking a ".ecsg", ".ects" or ".sig" document, and shows the
//   verdict of gpg_check_sig on the good or bad colour.
#pragma once

#include <cstdint>
#include <functional>
#include <wx/arrstr.h>
#include <wx/string.h>

#include "gnupg/gpg_run.h"
#include "gnupg/key_manager_env.h"

struct gpg_tool_env {
  gpg_env& gpg;
  wxString& last_docdir;
  const wxString& docpath;
  wxString& last_cipdir;
  const wxString& cryptpath;
  file_chooser choose_file;
  std::function<int()> pick_key;
  std::function<bool()> check_armed;
  const std::uint8_t& relogin_failed;
};

struct tool_action {
  enum what_t { stay, end, close };
  what_t what = stay;
  int code = 0;
  static tool_action end_with(int code) { return {end, code}; }
  static tool_action close_now() { return {close, 0}; }
};

// The timer and the abandon flag the three dialogs with a key list share.
class tool_timer_logic {
public:
  bool close_pending() const { return close_pending_; }
  tool_action on_tick() const;
  // "Exit": 0 while abandoning, else `code`.
  tool_action on_exit(int code) const;

protected:
  bool close_pending_ = false;
  int close_code_ = 0;  // what a pending close ends with
};

struct sign_fields {
  wxString key_id, key_info, document, signature;
};

class gnupg_sign_logic : public tool_timer_logic {
public:
  explicit gnupg_sign_logic(gpg_tool_env env) : env_(env) {}
  void open(sign_fields& f);
  tool_action on_exit() const { return tool_timer_logic::on_exit(1); }
  void on_pick_key(sign_fields& f);
  void on_pick_file(sign_fields& f);
  void on_drop(const wxString& path, sign_fields& f);
  tool_action on_go(sign_fields& f);

private:
  void take_document(const wxString& path, sign_fields& f);
  gpg_tool_env env_;
};

struct enc_fields {
  wxString document, cipher, recipient_id, recipient_line;
};

class gpg_enc_logic : public tool_timer_logic {
public:
  explicit gpg_enc_logic(gpg_tool_env env) : env_(env) {}
  void open(enc_fields& f);
  tool_action on_exit() const { return tool_action::end_with(1); }
  void on_pick_file(enc_fields& f);
  void on_drop(const wxString& path, enc_fields& f);
  tool_action on_pick_key(enc_fields& f);
  void on_go(enc_fields& f);

private:
  void take_document(const wxString& path, enc_fields& f);
  gpg_tool_env env_;
};

struct dec_fields {
  wxString cipher, plain;
};

class gpg_dec_logic {
public:
  explicit gpg_dec_logic(gpg_tool_env env) : env_(env) {}
  tool_action on_exit() const { return tool_action::end_with(0); }
  void on_pick_file(dec_fields& f);
  void on_drop(const wxString& path, dec_fields& f);
  void on_go(dec_fields& f);

private:
  gpg_tool_env env_;
};

enum class verdict_colour { neutral, good, bad };

struct verify_fields {
  wxString document, signature, key_id, key_line;
  wxString verdict = "Undetermined";
  verdict_colour colour = verdict_colour::neutral;
};

class gpg_verify_logic : public tool_timer_logic {
public:
  explicit gpg_verify_logic(gpg_tool_env env) : env_(env) {}
  void open(verify_fields& f);
  tool_action on_exit() const { return tool_timer_logic::on_exit(1); }
  void on_pick_doc(verify_fields& f);
  void on_drop(const wxString& path, verify_fields& f);
  void on_pick_sig(verify_fields& f);
  tool_action on_pick_key(verify_fields& f);
  void on_verify(verify_fields& f);
  static void new_job(verify_fields& f);

private:
  // The question for a document named like a signature; false on "No".
  bool take_document(const wxString& path, verify_fields& f);
  gpg_tool_env env_;
};

// The folder of a path, without a trailing separator.
wxString folder_of(const wxString& path);
