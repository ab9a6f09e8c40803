// Recreating an incomplete key store as an empty one.
//
// For the own-key pair ("/ell_knamfile.knf", "/ell_Keyfile.kyf") and then
// the public pair ("/e_ell_knamfile.knf", "/e_ell_Keyfile.kyf"): a pair is
// complete when both files exist - in a locked form ("_c3" or "_cph") while
// the store is held locked, plain otherwise. A complete pair is left alone
// and nothing is shown. Otherwise both files are written anew holding two
// blanks, locked at once under the login key with "Yeffg_7_1" while the
// store is held locked (a failed lock is reported per file and the next
// file follows), and "resetted and blanked private keys" / "... public
// keys" is shown for 3 seconds. The public key file is locked through
// `lock_cph` into its authenticated form "_cph" under "W_ryo_9h", as the
// first-run set-up writes it; the other three through `lock` into "_c3".
//
// Nothing in the program calls these yet; they wait for the lock
// operations of the login layer, which come in as `lock`.
#pragma once

#include <functional>

#include <wx/string.h>

#include "app/context.h"
#include "app/host.h"

// lock_file(path, key, cipher name, progress flag): 1 when the plain file at
// path was locked (path + "_c3", or path + "_cph" for the authenticated
// form) and removed.
using lock_file_fn =
    std::function<int(const wxString& path, longnumber& key, const wxString& cipher, int progress)>;

struct keystore_blank_result {
  bool private_blanked = false;
  bool public_blanked = false;
};

inline constexpr const char* blank_store_content = "  ";
inline constexpr const char* store_lock_cipher = "Yeffg_7_1";
inline constexpr int blanked_seconds = 3;

keystore_blank_result reset_keystore_a(program_context& ctx, file_system& fs,
                                       const lock_file_fn& lock, const lock_file_fn& lock_cph);
// The menu-action form: runs the guard first; a refusal closes the main
// window and blanks nothing.
keystore_blank_result reset_keystore_b(program_context& ctx, file_system& fs,
                                       const lock_file_fn& lock, const lock_file_fn& lock_cph,
                                       const std::function<bool()>& check_armed,
                                       const std::function<void()>& close_main);
