// What the public-key entry dialog decides, apart from any window. It works
// on its own copy of cur_pubkey (the shown key) and shows it in five fields.
//
// open()                 the guard; false: the dialog ends at once. The
//                        shown key := a copy of cur_pubkey.
// fields()               id, holder, domain, x and y (hex, top byte first)
//                        of the shown key.
// on_save_locally(typed) the guard (refused: end, cancel code). The typed
//                        values go into the shown key (blanks of id, holder
//                        and domain as "_"; x and y through from_hex; the
//                        fields keep their text). Refused, before anything
//                        is written, with its message: an id or holder that
//                        is empty, blank-only or holds other white space; a
//                        holder over 400 bytes; a key accept_pubky refuses
//                        ("invalid public key", 2 s); an id in use by a
//                        public key (or no public name file) or by an own
//                        key. Ids over 400 characters are cut with the id
//                        check's warning. Then both public store files gain
//                        their record (or neither does) and "public key
//                        saved to \nprotected internal storage!".
//                        cur_pubkey is not changed.
// on_retrieve(chooser)   runs chooser(shown key) (the public-key chooser
//                        loads into it); then accept_pubky ("invalid public
//                        key\nwill not use!", 2 s), the guard, and
//                        cur_pubkey := the shown key.
// on_import(choose)      the guard; read_pell into the shown key from the
//                        path choose() gives ("" when cancelled); its
//                        domain must be in the domain list (cur_domain
//                        counts only when listed) and the point on its
//                        curve; any refusal puts the shown key back as it
//                        was. Then cur_pubkey := the shown key.
// on_exit()              the cancel code.
// Results: std::nullopt stay; a value ends the dialog with it.
#pragma once

#include <functional>
#include <optional>

#include <wx/string.h>

#include "keys/keys_env.h"

struct pub_fields {
  wxString id, holder, domain, x, y;
};

class load_save_pub_logic {
public:
  static constexpr int cancel_code = 5101;  // wxID_CANCEL
  static constexpr std::size_t holder_max_bytes = 400;

  load_save_pub_logic(keys_env& env, std::function<bool()> check_armed)
      : env_(env), check_armed_(std::move(check_armed)) {}

  bool open();
  pub_fields fields();
  const ell_pubkey& shown() const { return shown_; }

  std::optional<int> on_save_locally(const pub_fields& typed);
  std::optional<int> on_retrieve(const std::function<void(ell_pubkey&)>& chooser);
  std::optional<int> on_import(const std::function<wxString()>& choose);
  std::optional<int> on_exit() { return cancel_code; }
  // True once after an action that made the shown key current: the fields
  // then show it anew.
  bool take_refresh() {
    const bool r = refresh_;
    refresh_ = false;
    return r;
  }

private:
  bool guard() { return !check_armed_ || check_armed_(); }

  keys_env& env_;
  std::function<bool()> check_armed_;
  ell_pubkey shown_;
  bool refresh_ = false;
};

// True when the value can be stored as one token: not empty, not only
// blanks, no white space but the blank.
bool storable_token(const wxString& value);

namespace entry_text {
inline constexpr const char* invalid = "invalid public key";
inline constexpr const char* invalid_retrieved = "invalid public key\nwill not use!";
inline constexpr int invalid_seconds = 2;
inline constexpr const char* pub_in_use =
    "\nThis key ID is already in use for a Public Key\n Please use other ID!";
inline constexpr const char* priv_in_use =
    "\nThis key ID is already used for a Private Key\nIf this is the corresponding Public "
    "Part-> derive in \"make new key\" dialog\nElse use other ID!\n Nothing done here!";
inline constexpr int priv_in_use_seconds = 20;
inline constexpr const char* saved = "public key saved to \nprotected internal storage!";
inline constexpr const char* malformed = "malformed key\n aborting key_load!";
inline constexpr const char* domain_unknown =
    "claimed key domain is not known\n will not load!\nresetting to last key";
inline constexpr const char* off_curve =
    "key is incompatible with claimed domain\n will not load!\nresetting to last key";
inline constexpr const char* bad_token =
    "Key-ID and Name must not be empty or only blanks\nand hold no tabs or line breaks!\n"
    "Nothing done here!";
inline constexpr const char* holder_too_long =
    "Name of the keyholder is longer than 400 bytes!\nNothing done here!";
}  // namespace entry_text
