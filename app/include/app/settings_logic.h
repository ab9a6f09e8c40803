// What the Settings dialog decides, apart from its window. The dialog copies
// its fields in before each action, acts on the returned step and copies the
// fields back out.
//
//  open()            the guard; false: the dialog closes without being shown
//  on_cancel()       closes; nothing typed or chosen in the lists is taken
//                    over (a folder already set by a folder button stays)
//  on_accept(...)    the guard; refused: closes taking nothing over; else the
//                    two folders as typed and the two list indices become the
//                    program's values, and the dialog closes
//  on_select_sign_dir / on_select_ciph_dir
//                    the guard; refused: closes, no chooser; else the folder
//                    chooser starting at the present value: a confirmed
//                    choice becomes the value at once, a cancel shows
//                    "cancelled, old value retained" (3 s); either way the
//                    field then shows the value, replacing what was typed
#pragma once

#include <functional>
#include <optional>

#include <wx/string.h>

#include "app/context.h"

enum class dialog_step { stay, close };

class settings_logic {
public:
  static constexpr int cancelled_seconds = 3;

  // (message, start folder) -> the chosen folder, or nothing when cancelled.
  using folder_chooser =
      std::function<std::optional<wxString>(const wxString& message, const wxString& start)>;

  settings_logic(program_context& ctx, std::function<bool()> check_armed);

  bool open();

  const wxString& sign_field() const { return sign_field_; }
  const wxString& cipher_field() const { return cipher_field_; }
  int cipher_selection() const { return cipher_sel_; }
  int hash_selection() const { return hash_sel_; }

  dialog_step on_cancel();
  dialog_step on_accept(const wxString& sign_typed, const wxString& cipher_typed, int cipher_sel,
                        int hash_sel);
  dialog_step on_select_sign_dir(const folder_chooser& choose);
  dialog_step on_select_ciph_dir(const folder_chooser& choose);

private:
  dialog_step select_dir(const folder_chooser& choose, const wxString& message, wxString& value,
                         wxString& field);

  program_context& ctx_;
  std::function<bool()> check_armed_;
  wxString sign_field_;
  wxString cipher_field_;
  int cipher_sel_;
  int hash_sel_;
};
