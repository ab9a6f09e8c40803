// What the two key managers share: the services they are given, and what a
// handler asks of the window.
//
// file_request: one file chooser, as the window shows it; `save` without an
//   overwrite question. file_chooser returns the chosen path, or an empty
//   text when the user cancelled.
// key_manager_env: the runner's env, the program's key folder (with its
//   trailing "/"; the choosers start there) and the chooser.
// list_action: after a handler, the window refills its list box from the
//   list's display lines when `refill` is set and then selects row `select`
//   (wxNOT_FOUND: none); with `end` it ends its modal run with `code`.
//
// What both managers ask and say alike:
// export_request(folder, line): the save chooser of an export, "select
//   output filename", proposing export_file_name(line) (gpg_key_ops.h).
// key_file_request(message, folder, extension): the open chooser of an
//   import, filter "asc file (*.asc)|*.asc|all files(*.*)|*.*".
// report_export(outcome, not_exported): nothing when done; `not_exported`
//   (1 s) when gpg gave no key text; "Warning:no export!" (2 s) on failure.
#pragma once

#include <functional>
#include <wx/defs.h>
#include <wx/string.h>

#include "gnupg/gpg_key_ops.h"
#include "gnupg/gpg_run.h"

struct file_request {
  wxString message;
  wxString folder;
  wxString name;
  wxString extension;
  wxString filter;
  bool save = false;
};

using file_chooser = std::function<wxString(const file_request&)>;

struct key_manager_env {
  gpg_env& gpg;
  const wxString& key_tray_dir;
  file_chooser choose_file;
};

struct list_action {
  bool end = false;
  int code = 0;
  bool refill = false;
  int select = wxNOT_FOUND;

  static list_action refill_with(int row) {
    list_action a;
    a.refill = true;
    a.select = row;
    return a;
  }
  static list_action end_with(int result) {
    list_action a;
    a.end = true;
    a.code = result;
    return a;
  }
};

file_request export_request(const wxString& folder, const wxString& display_line);
file_request key_file_request(const wxString& message, const wxString& folder,
                              const wxString& extension);
// The chooser's answer; empty when the env has no chooser.
wxString choose_path(const key_manager_env& env, const file_request& request);
void report_export(export_outcome outcome, const wxString& not_exported);
