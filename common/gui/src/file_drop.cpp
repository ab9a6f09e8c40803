/*
 * Handles a drop on a file field: it puts up the guards, checks the names and passes an accepted
 * path to the callback.
 */
#include "common/file_drop.h"

#include <optional>

#include <wx/busyinfo.h>
#include <wx/intl.h>
#include <wx/utils.h>

#include "common/dialog_logic.h"

bool single_file_drop_target::OnDropFiles(wxCoord, wxCoord, const wxArrayString& files) {
  if (files.empty()) return false;
  // Declared before the other guards and so destroyed last: the flag outlasts the notice.
  std::optional<busy_scope> held;
  if (busy_ != nullptr) held.emplace(*busy_);
  wxBusyCursor cursor;
  wxWindowDisabler disabled;
  wxBusyInfo notice(_("Adding file, wait please..."));
  wxString path;
  if (!single_file_drop(files, path)) return false;
  if (on_file_) on_file_(path);
  return true;
}
