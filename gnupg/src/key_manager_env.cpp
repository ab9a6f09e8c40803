/*
 * Describes to a file chooser which file is wanted, for an export or for reading a key, and turns
 * an export's outcome into a message. The chooser is a callback in the environment, so the logic
 * needs no dialog of its own.
 */
#include "gnupg/key_manager_env.h"

#include <wx/intl.h>

#include "common/report.h"

namespace {
constexpr int not_exported_seconds = 1;
constexpr int failed_seconds = 2;
}  // namespace

file_request export_request(const wxString& folder, const wxString& display_line) {
  file_request r;
  r.message = wxGetTranslation("select output filename");
  r.folder = folder;
  r.name = export_file_name(display_line);
  r.extension = "asc";
  r.filter = wxGetTranslation("asc files (*.asc)|*.asc|All files (*.*)|*.*");
  // Set for the export only; key_file_request leaves the field at its default.
  r.save = true;
  return r;
}

file_request key_file_request(const wxString& message, const wxString& folder,
                              const wxString& extension) {
  file_request r;
  r.message = message;
  r.folder = folder;
  r.extension = extension;
  r.filter = wxGetTranslation("asc file (*.asc)|*.asc|all files(*.*)|*.*");
  return r;
}

wxString choose_path(const key_manager_env& env, const file_request& request) {
  // No chooser gives an empty path, the same answer callers treat as nothing chosen.
  return env.choose_file ? env.choose_file(request) : wxString();
}

void report_export(export_outcome outcome, const wxString& not_exported) {
  switch (outcome) {
    // Success is silent.
    case export_outcome::done:
      break;
    case export_outcome::empty:
      throw_msg(not_exported, not_exported_seconds);
      break;
    case export_outcome::failed:
      throw_msg(wxGetTranslation("Warning:no export!"), failed_seconds);
      break;
  }
}
