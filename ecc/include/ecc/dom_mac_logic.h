// What the dom_mac question decides, apart from any window: each of its
// three buttons and its close box ends it once with its code (see
// domlist_integrity.h); later actions do nothing.
#pragma once

#include <optional>

#include <wx/defs.h>

class dom_mac_logic {
public:
  static constexpr int close_code = wxID_CANCEL;

  bool ended() const { return ended_; }
  std::optional<int> on_accept();     // "Just accept changes ..." -> 2
  std::optional<int> on_check_all();  // "Check all domains thoroughly ..." -> 1
  std::optional<int> on_minilist();   // "Ignore domain portfolio ..." -> 0
  std::optional<int> on_close();      // the close box -> wxID_CANCEL

private:
  std::optional<int> end(int code);
  bool ended_ = false;
};
