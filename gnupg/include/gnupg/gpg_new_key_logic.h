// What the key-generation dialog does, apart from its window.
//
// new_key_fields: the first lines of the text fields, the selections of the
// two choices (wxNOT_FOUND for none) and the slider's value.
// on_go(fields)    passphrase and repeat differ: "Passphrases don't
//                  match!\n enter anew." (2 s), both emptied, the dialog
//                  stays. Else gpg_make_key with RSA/DSA (RSA with no
//                  choice), the length ("2048" with no choice) and "<n>y";
//                  ends with 1 when a key was made, else 0 after "No GnuPG
//                  key made!\n\n" and gpg's error lines (12 s). The passphrase
//                  texts are wiped (wipe_text) in every case.
// on_cancel()      ends with 0.
#pragma once

#include <wx/defs.h>
#include <wx/string.h>

#include "gnupg/gpg_run.h"

struct new_key_fields {
  wxString name;
  wxString comment;
  wxString email;
  int algorithm = 0;  // 0 RSA, 1 DSA
  int length = 2;     // index into gpg_new_key_logic::lengths
  int validity = 5;   // years
  wxString passphrase;
  wxString repeat;
};

struct new_key_action {
  bool end = false;
  int code = 0;
  bool clear_passphrases = false;
};

class gpg_new_key_logic {
public:
  static constexpr int made = 1;
  static constexpr int not_made = 0;
  static constexpr int validity_min = 1;
  static constexpr int validity_max = 20;
  static constexpr int validity_default = 5;
  static constexpr const char* algorithms[] = {"RSA", "DSA"};
  static constexpr const char* lengths[] = {"1024", "2048", "3072", "4096"};
  static constexpr int algorithm_default = 0;
  static constexpr int length_default = 2;

  explicit gpg_new_key_logic(gpg_env& env) : env_(env) {}

  new_key_action on_go(new_key_fields& f);
  new_key_action on_cancel() const { return {true, not_made, false}; }

private:
  gpg_env& env_;
};
