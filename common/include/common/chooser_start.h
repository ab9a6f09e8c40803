// Where a file or folder chooser opens: the folder last used, else the
// user's working folder from the settings, else the home folder - never the
// process's own folder (the program's pictures), which is where a chooser
// given no folder opens.
#pragma once

#include <wx/string.h>
#include <wx/utils.h>

inline wxString chooser_start(const wxString& last, const wxString& setting) {
  if (!last.empty()) return last;
  if (!setting.empty()) return setting;
  return wxGetHomeDir();
}
