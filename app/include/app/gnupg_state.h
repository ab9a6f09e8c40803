// What the application keeps for the GnuPG front end until that layer brings
// its own record: the command prefix put before every gpg command line and
// the probe flags of the version choice.
#pragma once

#include <wx/string.h>

struct gnupg_state {
  wxString gpg_prefix;     // "none " at start (a blank at the end)
  bool gpg_probed = false;
  bool gpg1_ok = false;
  bool gpg2_ok = false;
};

// The value that a failed GnuPG run leaves in gpg_prefix; the menu disables
// the GnuPG operations while the prefix reads exactly this.
inline constexpr const char* gpg_prefix_failed = "none";
inline constexpr const char* gpg_prefix_initial = "none ";
