// What the two key list editors (own private keys, public keys) share: the
// rows read from one names file of the store at opening, the idle count
// the timer raises (each action resets it and holds the busy flag), and the
// codes they end with.
//
// open()      the guard; false when it refuses. Then the rows ("id  holder")
//             of the names file, none when the store does not open.
// on_timer()  idle_count + 1; above idle_limit with nostop clear: wipe_keys
//             and left_code.
// on_exit()   left_code.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include <wx/arrstr.h>

#include "keys/keys_env.h"
#include "login/keystore.h"

// The key lists' rows ("id  holder") of the store's names file `names`,
// read at `width` with read-only access, added to rows, ids and (when
// given) holders; none when the store does not open.
void list_store_names(keys_env& env, store_file names, int width, wxArrayString& rows,
                      wxArrayString& ids, wxArrayString* holders = nullptr);

class key_list_editor {
public:
  static constexpr int timer_ms = 6000;
  static constexpr std::int32_t idle_limit = 20;
  static constexpr int cancel_code = 5101;  // wxID_CANCEL
  static constexpr int changed_code = 1;
  static constexpr int left_code = 0;

  bool open();
  const wxArrayString& rows() const { return rows_; }
  const wxArrayString& key_ids() const { return key_ids_; }
  std::int32_t idle_count() const { return idle_count_; }
  bool nostop() const { return nostop_ != 0; }

  std::optional<int> on_exit() { return left_code; }
  std::optional<int> on_timer();

protected:
  // names: the names file listed; width: its reader's width.
  key_list_editor(keys_env& env, std::function<bool()> check_armed, store_file names,
                  int width)
      : env_(env), check_armed_(std::move(check_armed)), names_(names), width_(width) {}

  bool guard() { return !check_armed_ || check_armed_(); }

  keys_env& env_;
  std::function<bool()> check_armed_;
  wxArrayString rows_;
  wxArrayString key_ids_;
  wxArrayString holders_;  // the rows' holder names, for the delete's question
  std::int32_t idle_count_ = 0;
  std::uint8_t nostop_ = 0;

private:
  store_file names_;
  int width_;
};
