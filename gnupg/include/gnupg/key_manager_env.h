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
#pragma once

#include <functional>
#include <wx/defs.h>
#include <wx/string.h>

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
};
