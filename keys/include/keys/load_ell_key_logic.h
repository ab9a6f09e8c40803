// What the public-key chooser decides, apart from any window. It lists the
// public name file ("id  holder" rows, " id: %1000s Name: %1000s" per row
// while both fields read) and loads the chosen row's key from the public key
// file into the opener's record.
//
// open()         the guard; false: the dialog ends at once (cancel), nothing
//                listed. Otherwise the rows are read (read-only access: the
//                locked copy stays; a missing or unreadable file lists
//                nothing).
// on_load(sel)   the guard (refused: close); no row: "nothing selected!\nDo
//                nothing!" (3 s), stay. The first record with the row's id
//                is read (widths of pub_chooser_find) and checked: domain
//                known (cur_domain or the list), point on its curve, not at
//                infinity (the flag the target held). Every refusal shows
//                its text and leaves the target as it was when the load
//                began; the dialog stays. Success: the target holds the key,
//                "new public key accepted" (2 s), close.
// on_tick()      the timer (31000 ms, repeating): "timeout\nclosing window
//                now" (4 s), close; while an action runs (a nested box open)
//                the tick does nothing and the next one closes.
// Closing always ends with the toolkit's cancel code: the opener looks at
// its record.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include <wx/arrstr.h>

#include "keys/keys_env.h"

class load_ell_key_logic {
public:
  static constexpr int timer_ms = 31000;
  static constexpr int close_code = 5101;  // wxID_CANCEL

  load_ell_key_logic(keys_env& env, ell_pubkey& target, std::function<bool()> check_armed)
      : env_(env), target_(target), check_armed_(std::move(check_armed)) {}

  bool open();
  const wxArrayString& rows() const { return rows_; }
  const wxArrayString& ids() const { return ids_; }
  bool busy() const { return busy_ != 0; }

  std::optional<int> on_load(int sel);
  std::optional<int> on_tick();
  std::optional<int> on_cancel() { return close_code; }

private:
  bool load(const wxString& id);

  keys_env& env_;
  ell_pubkey& target_;
  std::function<bool()> check_armed_;
  wxArrayString rows_;
  wxArrayString ids_;
  std::uint8_t busy_ = 0;
};

namespace chooser_text {
inline constexpr const char* nothing_selected = "nothing selected!\nDo nothing!";
inline constexpr int nothing_selected_seconds = 3;
inline constexpr const char* unlock_failed = "unlocking public key file failed, aborting";
inline constexpr int unlock_failed_seconds = 3;
inline constexpr const char* not_found = "File read Error!";
inline constexpr const char* unknown_domain =
    "unknown key domain => key not usable!\nMust import domain first\nkey loading rejected!";
inline constexpr const char* neutral =
    "key is neutral element!?!\n will not load!\nresetting to last valid key";
inline constexpr const char* accepted = "new public key accepted";
inline constexpr int accepted_seconds = 2;
inline constexpr const char* timeout = "timeout\nclosing window now";
inline constexpr int timeout_seconds = 4;
}  // namespace chooser_text
