// What the private-key chooser decides, apart from any window. It lists the
// private name file (" id: %500s Name: %500s \n" while both fields read,
// read-only access) and loads the chosen row's key into cur_privkey.
//
// open()         the guard; false: the chooser ends at once with 0, nothing
//                listed.
// on_load(sel)   the guard (refused: 0); no row: "nothing selected!\nDo
//                nothing!" (3 s), stay. The first record with the row's id
//                is read (widths of priv_chooser_find, each field once),
//                its d decoded under the login key (decode_stored_d), the
//                holder's "_" made blanks, and the domain settled:
//                  the current domain: silently;
//                  another one the domain list holds: a 2-second warning,
//                  the key keeps its domain name;
//                  one found nowhere: the warning, then a 20-second one,
//                  and the key is adopted into the current domain (d mod
//                  its q, the current domain's name, "x" appended to the
//                  id; the stored record is not changed).
//                cur_privkey gets d, domain name, id and holder (privky_set;
//                its point is left alone), "new private key accepted."
//                (2 s), 1. Every refusal shows its text, leaves cur_privkey
//                as it was and stays.
// on_tick()      the timer (30000 ms, never restarted): "Timeout\nWindow
//                closing." (3 s), 0; while the load runs (its boxes run
//                nested loops) a tick ends nothing and the next one closes.
// on_exit()      0.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include <wx/arrstr.h>

#include "keys/keys_env.h"

class ellky_load1_logic {
public:
  static constexpr int timer_ms = 30000;
  static constexpr int loaded_code = 1;
  static constexpr int left_code = 0;

  ellky_load1_logic(keys_env& env, std::function<bool()> check_armed)
      : env_(env), check_armed_(std::move(check_armed)) {}

  bool open();
  const wxArrayString& rows() const { return rows_; }
  const wxArrayString& ids() const { return ids_; }
  bool busy() const { return busy_ != 0; }

  std::optional<int> on_load(int sel);
  std::optional<int> on_tick();
  std::optional<int> on_exit() { return left_code; }

private:
  bool guard() { return !check_armed_ || check_armed_(); }
  bool load(const wxString& id);

  keys_env& env_;
  std::function<bool()> check_armed_;
  wxArrayString rows_;
  wxArrayString ids_;
  std::uint8_t busy_ = 0;
};

namespace priv_chooser_text {
inline constexpr const char* nothing_selected = "nothing selected!\nDo nothing!";
inline constexpr int nothing_selected_seconds = 3;
inline constexpr const char* not_found = "File read Error!";
inline constexpr const char* name_error = "Name read Error!";
inline constexpr const char* domain_error = "DomainName read Error!";
inline constexpr const char* d_error = "Privkey d read Error!";
inline constexpr const char* bad_d = "error reading d";
inline constexpr const char* other_domain =
    "warning! \n this key is intended for use with other than current domain!\nWill check if "
    "domain is accessible!";
inline constexpr int other_domain_seconds = 2;
inline constexpr const char* adopted =
    "keydomain not accessible!\nwill wrecklessly adopt for use in current domain\n I recommend "
    "NOT TO USE This KEY, however";
inline constexpr int adopted_seconds = 20;
inline constexpr const char* accepted = "new private key accepted.";
inline constexpr int accepted_seconds = 2;
inline constexpr const char* timeout = "Timeout\nWindow closing.";
inline constexpr int timeout_seconds = 3;
}  // namespace priv_chooser_text
