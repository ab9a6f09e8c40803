// A file chooser that leaves no trace of the file it chose: the pool is
// primed from that file, so its name is as private as the pool.
//
// The toolkit's chooser, left to itself, selects the first file of the
// folder it opens (in the program's folder, the program's own background
// picture, so that "Open" at once primes the pool from a file everybody has),
// and records the chosen file in the desktop's list of recent files.
//
// choose_private_file(message) shows a modal chooser for an existing file,
// without parent, in the working folder, with nothing selected; returns the
// chosen path, or an empty text when the user cancels. A file that the list
// of recent files did not hold before is not in it afterwards (one it held
// already stays). Main thread only.
//
// The helpers below reach the toolkit's chooser and recent-files list
// directly; each does nothing (and answers false or empty) when the toolkit
// in use has no such thing.
//   start_unselected(dialog)   before the dialog is shown: nothing will be
//                              selected when its folder has loaded
//   chooser_selection(dialog)  the file selected in a shown chooser, if any
//   recent_has(path), recent_add(path), recent_remove(path)
//                              the desktop's list of recent files
//   choose_in(dialog, path)    selects `path` and answers "Open", as a user
//                              who picks the file does; an empty path
//                              answers "Cancel" (tests)
#pragma once

#include <wx/filedlg.h>
#include <wx/string.h>

wxString choose_private_file(const wxString& message);

namespace private_chooser {
void start_unselected(wxFileDialog& dialog);
wxString chooser_selection(wxFileDialog& dialog);
bool recent_has(const wxString& path);
bool recent_add(const wxString& path);
bool recent_remove(const wxString& path);
void choose_in(wxFileDialog& dialog, const wxString& path);
}  // namespace private_chooser
