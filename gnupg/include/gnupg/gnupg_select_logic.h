// What the version choice decides, apart from its window.
//
// The constructor probes the search path once per run of the program (while
// state.gpg_probed is false): gpg1_ok := which_prog("gpg"), and on success
// the prefix "gpg "; gpg2_ok := which_prog("gpg2"), and the prefix "gpg2 "
// when only gpg2 was found; neither: the 20-second notice. The prefix thus
// changes even when the user then cancels. At every opening the entries are
// relabelled with the version lines of the programs found, and the entry of
// the current prefix is preselected.
//
// on_pick(entry)  the choice's selection changed (-1: none); returns the
//                 entry to show: an entry whose program was not found is
//                 answered with its 1-second notice and moved to the other
//                 program, else to "disable GnuPG".
// on_ok(entry)    sets the prefix and returns the end code: 1 "gpg ",
//                 2 "gpg2 ", 10 "none " for entry 0; 0 (prefix untouched)
//                 with no selection.
// on_cancel()     0.
#pragma once

#include <wx/string.h>

#include "gnupg/gpg_run.h"

class gnupg_select_logic {
public:
  static constexpr int entry_disable = 0;
  static constexpr int entry_gpg = 1;
  static constexpr int entry_gpg2 = 2;
  static constexpr int entry_count = 3;
  static constexpr int no_entry = -1;

  static constexpr int chose_nothing = 0;
  static constexpr int chose_gpg = 1;
  static constexpr int chose_gpg2 = 2;
  static constexpr int chose_none = 10;

  explicit gnupg_select_logic(gpg_env& env);

  wxString label(int entry) const;
  int preselected() const { return preselected_; }

  int on_pick(int entry);
  int on_ok(int entry);
  int on_cancel() { return chose_nothing; }

private:
  gpg_env& env_;
  wxString labels_[entry_count];
  int preselected_ = entry_disable;
};
