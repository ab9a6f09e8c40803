// What the public-key list editor decides, apart from any window. Rows come
// from the public name file (" id: %500s Name: %500s\n" while both fields
// read), keys from the public key file through the key list; every change
// rewrites both files through pub_rewrite (all or nothing).
//
// open()                 the guard (refused: false, the dialog ends with
//                        cancel, nothing read); fills rows and key_ids.
// Every action: idle_count := 0 and nostop set for its whole run (nested
// boxes and choosers included); the guard first (refused: cancel code).
// Delete, export and the moves need a row ("Nothing selected!\nDo
// nothing!", 2 s) and read the key list ("error, could not read keylist",
// 4 s, nothing changed).
// on_delete(sel)         asks "Delete the public key <id> of <holder>? It
//                        cannot be undone." (No: stay, nothing read or
//                        written); then removes the row's record (the record at the row's
//                        position when its id matches, else the first with
//                        that id; none: "Error, Name not found???", nothing
//                        written). When it was cur_pubkey's id, cur_pubkey
//                        := the first remaining record, or "warning messed
//                        up default key :-/" (5 s) when none remains. 1 when
//                        written; stay otherwise.
// on_export(sel, choose) the same record to a ".pell" file (write_pell) at
//                        choose(proposed name) ("" = cancelled); the store
//                        is not changed; stay.
// on_import(choose)      a ".pell" from choose() ("" = cancelled) checked
//                        (domain listed, on its curve, finite, accept_pubky,
//                        id free in both name files) and appended to both
//                        files; 1 when stored, stay after a refusal.
// on_move_up/down/top/bottom(sel)  the first record with the row's id
//                        moved; at most one record: nothing; refusals "Already
//                        on top\ndo nothing" / "Already on bottom\ndo
//                        nothing" / "Error, Name not found???"; 1 when the
//                        store was rewritten, stay otherwise.
// on_timer()             idle_count + 1; above 20 with nostop clear:
//                        wipe_keys and 0.
// on_exit()              0.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include <wx/arrstr.h>

#include "keys/key_list_editor.h"
#include "keys/pub_keylist.h"

class pub_rewrite;

class delete_pub_logic : public key_list_editor {
public:
  using save_chooser = std::function<wxString(const wxString& proposed_name)>;
  using open_chooser = std::function<wxString()>;

  delete_pub_logic(keys_env& env, std::function<bool()> check_armed)
      : key_list_editor(env, std::move(check_armed), store_file::pub_names,
                        pub_editor_list_width) {}

  std::optional<int> on_delete(int sel);
  std::optional<int> on_export(int sel, const save_chooser& choose);
  std::optional<int> on_import(const open_chooser& choose);
  std::optional<int> on_move_up(int sel) { return move(sel, move_kind::up); }
  std::optional<int> on_move_down(int sel) { return move(sel, move_kind::down); }
  std::optional<int> on_move_top(int sel) { return move(sel, move_kind::top); }
  std::optional<int> on_move_bottom(int sel) { return move(sel, move_kind::bottom); }

private:
  enum class move_kind { up, down, top, bottom };
  // The frame of delete, export and the moves: the count reset, nostop set
  // for the whole run, the guard, a selected row and the key list read from
  // work copies; then the action's own work on them.
  using row_work = std::function<std::optional<int>(pub_rewrite& rw, const wxString& id)>;
  // question: asked (with the row's id and holder) before the key list is
  // read; anything but Ok ends the action there. Null: none.
  std::optional<int> row_action(int sel, const row_work& work, const char* question = nullptr);
  std::optional<int> remove(pub_rewrite& rw, int sel, const wxString& id);
  std::optional<int> reorder(pub_rewrite& rw, const wxString& id, move_kind kind);
  std::optional<int> move(int sel, move_kind kind);
  bool selected(int sel) const;
  // Index of the row's record: `position` when the record there has the id
  // (none: -1), else the first record with the id; -1 when none (after its
  // message).
  static int record_of_row(const keylist& list, const wxString& id, int position);
};

namespace editor_text {
inline constexpr const char* delete_question =
    "Delete the public key %s of %s? It cannot be undone.";
inline constexpr const char* nothing_selected = "Nothing selected!\nDo nothing!";
inline constexpr int nothing_selected_seconds = 2;
inline constexpr const char* not_found = "Error, Name not found???";
inline constexpr const char* on_top = "Already on top\ndo nothing";
inline constexpr const char* on_bottom = "Already on bottom\ndo nothing";
inline constexpr const char* messed_up = "warning messed up default key :-/";
inline constexpr int messed_up_seconds = 5;
inline constexpr const char* no_importfile = "importfile doesn't exist!\nDo nothing!";
inline constexpr const char* invalid_importfile = "invalid importfile\nDo nothing!";
inline constexpr const char* domain_unknown = "claimed key domain is not known\n will not load!";
inline constexpr const char* off_curve = "key is incompatible with claimed domain\n will not load!";
inline constexpr const char* neutral = "key is neutral element\n will not load!";
}  // namespace editor_text
