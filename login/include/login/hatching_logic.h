// What the first-run set-up decides, apart from its window.
//
// Construction draws a new login salt (32 bytes from the pool) into
// login_salt, writes "/salt.txt" afresh with it and the present stretch
// factor, appends it to "/old_salts.txt", and offers its hex for the salt
// field. When the salt cannot be drawn or recorded the set-up cannot be
// completed: hatch_and_imprint then ends the dialog with 0 and changes
// nothing.
//
// hatch_and_imprint(first, second), the button and Enter in the second
// field:
//   - entries that differ: "two passphrase entries dont match", stays open,
//     fields unchanged;
//   - both fields get the filler; an empty passphrase ends with 0;
//   - the key is derived (kyprep: login_salt, stretching domain, stretch
//     factor, 64 bytes, UTF-8); a failed derivation stays open with both
//     fields emptied;
//   - a fresh data folder (none of the four store files in any form) gets
//     its blank store under login_key (the placeholder) without a word: the
//     three "_c3" files and the public key file in its "_cph" form, and,
//     when there is no "/ellipse_list.els", the list of the built-in domains
//     with its MAC under the placeholder (both then move with the store);
//   - the key store is moved from login_key (the placeholder) to the new
//     key. When that fails the user is asked "Secret files seem damaged or
//     missing\n overwrite with blank(OK) or Cancel?": Ok resets the store to
//     blank locked files under login_key (the public key file in "_cph"),
//     Cancel changes nothing; either way the dialog ends with 0 and the next
//     start runs the set-up again;
//     The moved store and the check file of the new key are put in place
//     as one journalled change (when it cannot be made, the store stays
//     under the placeholder and the dialog ends with 0), and login_key :=
//     the new key;
//   - "Should a new private/public keypair be generated ?": Ok makes a key
//     pair on brenic_768_1 for a holder name asked for, checks its id and
//     stores it in the four store files (a store file that cannot be
//     unlocked or opened ends the storing and leaves the dialog open with
//     both fields emptied);
//   - logged_in set, last_activity stamped, end 1.
// The passphrase texts handed in are wiped before the action returns.
// on_close: the close box, wxID_CANCEL.
#pragma once

#include <wx/defs.h>
#include <wx/string.h>

#include "ecc/random_range.h"
#include "login/mylogin_env.h"

namespace hatching_text {
inline constexpr const char* filler = "qqnoamxh wj sqs dtsp";
inline constexpr const char* mismatch = "two passphrase entries dont match";
inline constexpr const char* empty =
    "empty passphrase\nerror recoding file structure\n no changes and exiting.";
inline constexpr const char* kyprep_failed = "Fatal error in kyprep!!";
inline constexpr const char* damaged =
    "Secret files seem damaged or missing\n overwrite with blank(OK) or Cancel?";
inline constexpr const char* no_changes = "error recoding file structure\n no changes and exiting";
inline constexpr const char* ask_keypair = "Should a new private/public keypair be generated ?";
inline constexpr const char* ask_name =
    "Please give the name, by which your comm-partners will refer to you.";
inline constexpr const char* default_holder = "John Doe";
inline constexpr const char* id_private =
    "ID in use already for private key\nYou should try another Key ID!";
inline constexpr const char* id_public =
    "ID in use already for public key\nYou should try another Key ID!";
inline constexpr const char* priv_stored = "Private key securely stored\n in internal storage";
inline constexpr const char* pub_stored =
    "public key also file saved to \nprotected internal storage!";
inline constexpr const char* lock_priv_names = "error locking ell_knamfile";
inline constexpr const char* lock_priv_keys = "error locking ell_Keyfile";
inline constexpr const char* lock_pub_names = "error locking e_ell_knamfile";
inline constexpr const char* lock_pub_keys = "error locking e_ell_Keyfile";
inline constexpr const char* blanked_private = "resetted and blanked private keys";
inline constexpr const char* blanked_public = "resetted and blanked public keys";
inline constexpr const char* salt_not_recorded =
    "The new salt could not be recorded in the data folder.\nno changes and exiting";
inline constexpr const char* check_not_written =
    "The passphrase check file could not be written.\nno changes and exiting";
}  // namespace hatching_text

class hatching_logic {
public:
  static constexpr int salt_bytes = 32;
  static constexpr int id_in_use_seconds = 20;
  static constexpr int priv_stored_seconds = 3;
  static constexpr int pub_stored_seconds = 2;
  static constexpr int scramble_rounds = key_scalar_rounds;
  static constexpr int extra_scalar_bytes = key_scalar_extra_bytes;  // drawn beyond q's length
  static constexpr std::uint8_t scalar_grow = 4;
  static constexpr int id_coord_digits = 4;
  static constexpr int close_code = wxID_CANCEL;
  static constexpr const char* blank_content = "  ";

  explicit hatching_logic(login_env& env);

  bool ended() const { return ended_; }
  bool salt_recorded() const { return salt_recorded_; }
  const wxString& salt_hex() const { return salt_hex_; }
  // The id of the key pair stored by the last action (empty when none).
  const wxString& stored_id() const { return stored_id_; }

  action_result hatch_and_imprint(wxString& first, wxString& second);
  action_result on_close();

  // The reset of an incomplete key store to blank files locked under
  // login_key (public: the recovery the set-up offers).
  void reset_store();

private:
  enum class pair_outcome { done, none, store_failed };
  action_result end(action_result r);
  pair_outcome make_first_pair();
  bool fresh_store();
  void write_blank(store_file f, const char* lock_msg);
  // False when the blank store could not be written as one change
  // (reported; nothing was written).
  bool make_blank_store();
  void reset_pair(store_file names, store_file keys, const char* names_msg, const char* keys_msg,
                  const char* blanked_msg);

  login_env& env_;
  wxString salt_hex_;
  wxString stored_id_;
  bool salt_recorded_ = false;
  bool ended_ = false;
};

// The stem of a key id made from a holder name: the first two characters of
// each word (clean_blanks), blanks replaced by "_" ("John Doe" -> "JoDo").
wxString key_id_stem(const wxString& holder);
