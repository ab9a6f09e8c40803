// What the private-key list editor decides, apart from any window. Rows come
// from the private name file (" id: %500s Name: %500s\n" while both fields
// read, read-only access); the delete rewrites both private files through
// one store update (all or nothing).
//
// open()            the guard (refused: false, the dialog ends with cancel,
//                   nothing read); fills rows and key_ids.
// Every action: idle_count := 0 and nostop set for its whole run (nested
// boxes and questions included); the guard first (refused: cancel code).
// on_delete(sel)    needs a row ("Nothing selected!\nDo nothing!", 2 s);
//                   asks "Delete the private key <id> of <holder>? It
//                   cannot be undone." (No: stay, nothing touched); then
//                   reads every record of the key file (where no "id:"
//                   label stands one character is skipped; each field's
//                   message when one is missing or d holds no number; a
//                   file with a zero byte, which no token could carry
//                   whole, is refused) and
//                   removes the row's record: the record at the row's
//                   position when its id matches, else the first with that
//                   id (none: "Error, Name not found???"). Both files are
//                   rebuilt from the key file's other records in their
//                   rewritten forms; every token is carried whole and the
//                   stored d text byte for byte, so leading zero pairs kept
//                   by encode_stored_d survive. 1 when written; stay
//                   otherwise, the store as it was.
// on_import(run)    runs the import under the busy flag; 1 when it stored a
//                   key, stay otherwise.
// on_timer()        idle_count + 1; above 20 with nostop clear: wipe_keys
//                   and 0.
// on_exit()         0.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <wx/arrstr.h>

#include "keys/key_list_editor.h"

class del_imp_priv_logic : public key_list_editor {
public:
  // One record of the private key file as read, tokens as bytes.
  struct raw_record {
    std::string id, name, domain, d_hex;
  };
  enum class read_end : std::uint8_t { clean, no_file, name, domain, d, bad_d, zero_byte };

  del_imp_priv_logic(keys_env& env, std::function<bool()> check_armed)
      : key_list_editor(env, std::move(check_armed), store_file::priv_names,
                        priv_manager_list_width) {}

  std::optional<int> on_delete(int sel);
  std::optional<int> on_import(const std::function<bool()>& run);

  // The delete's reading of a plain private key file (no messages).
  static read_end read_records(const wxString& plain_path, std::vector<raw_record>& out);

  // names, keys := the rewritten records of every record but the one at
  // `skip` (-1: none), from the tokens' bytes.
  static void rewrite(const std::vector<raw_record>& recs, int skip, std::string& names,
                      std::string& keys);
};

namespace priv_editor_text {
inline constexpr const char* delete_question =
    "Delete the private key %s of %s? It cannot be undone.";
inline constexpr const char* nothing_selected = "Nothing selected!\nDo nothing!";
inline constexpr int nothing_selected_seconds = 2;
inline constexpr const char* not_found = "Error, Name not found???";
inline constexpr const char* name_error = "Name read Error!";
inline constexpr const char* domain_error = "Domain read Error!";
inline constexpr const char* d_error = "Private Key d: read Error!";
inline constexpr const char* bad_d = "error reading Key d";
inline constexpr const char* zero_byte = "Key file damaged (zero byte)\nDo nothing!";
}  // namespace priv_editor_text
