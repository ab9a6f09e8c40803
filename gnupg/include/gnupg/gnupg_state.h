// What the program keeps for the GnuPG front end: the command prefix put
// before every gpg command line, the probe flags and version texts of the
// version choice, and the two key lists with their chosen keys.
//
// The key lists are parallel arrays: entry i of every array of a list
// belongs to the i-th key of gpg's listing. The chosen indexes are not
// adjusted when a list is reloaded, so read a list only through the bounded
// accessors of gnupg/gpg_keylist.h.
#pragma once

#include <cstdint>
#include <wx/arrstr.h>
#include <wx/string.h>

struct gnupg_state {
  wxString gpg_prefix;     // "none " at start (a blank at the end)
  bool gpg_probed = false;
  bool gpg1_ok = false;
  bool gpg2_ok = false;
  // The first line of "gpg --version" / "gpg2 --version" as last asked, or
  // "not present"; empty until asked.
  wxString gpg1_version;
  wxString gpg2_version;

  wxArrayString gpg_priv_len;
  wxArrayString gpg_priv_algo;
  wxArrayString gpg_priv_kid;
  wxArrayString gpg_priv_uid;
  wxArrayString gpg_priv_fpr;
  wxArrayString gpg_priv_lines;
  std::int32_t gpg_priv_sel = 0;
  wxString gpg_priv_id;

  wxArrayString gpg_pub_len;
  wxArrayString gpg_pub_algo;
  wxArrayString gpg_pub_kid;
  wxArrayString gpg_pub_uid;
  wxArrayString gpg_pub_lines;
  std::int32_t gpg_pub_sel = 0;
  wxString gpg_pub_id;

  // Set while a gpg child runs; a second run asked for meanwhile (from an
  // event handled inside the passphrase prompt's modal loop) is refused.
  bool gpg_running = false;
};

// The value that a failed GnuPG run leaves in gpg_prefix; the menu disables
// the GnuPG operations while the prefix reads exactly this.
inline constexpr const char* gpg_prefix_failed = "none";
inline constexpr const char* gpg_prefix_initial = "none ";
