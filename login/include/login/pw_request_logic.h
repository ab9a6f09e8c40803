// What the passphrase prompt decides, apart from its window.
//
// The caller owns the result text; it must outlive the logic.
//   on_submit(typed): "Submit" or Enter - result := the first line typed,
//     the field gets "kwqwizyy cr nfw wnsh bxj ijx", end 1;
//   on_tick(read): the 30-second timer - at the first two ticks nothing
//     happens; at the third (90 s after construction) result := the first
//     line typed (read() is asked only then), the field gets "nmstrupx sa
//     qmk kwpp akv cwpzx", end 0;
//   on_close: the close box - wxID_CANCEL, the result and the field stay.
// Every action after the dialog has ended does nothing.
#pragma once

#include <functional>

#include <wx/defs.h>
#include <wx/string.h>

#include "login/mylogin_env.h"

namespace pw_request_text {
inline constexpr const char* heading = "Passphrase request(autosubmit after 90s)";
inline constexpr const char* submit_filler = "kwqwizyy cr nfw wnsh bxj ijx";
inline constexpr const char* auto_filler = "nmstrupx sa qmk kwpp akv cwpzx";
}  // namespace pw_request_text

class pw_request_logic {
public:
  static constexpr int tick_ms = 30000;
  static constexpr int quiet_ticks = 2;
  static constexpr int close_code = wxID_CANCEL;

  explicit pw_request_logic(wxString* result) : result_(result) {}

  int ticks() const { return ticks_; }
  bool ended() const { return ended_; }

  action_result on_submit(const wxString& typed);
  action_result on_tick(const std::function<wxString()>& read);
  action_result on_close();

private:
  wxString* result_;
  int ticks_ = 0;
  bool ended_ = false;
};
