// Pieces of the paths and field values the ecrypt actions and dialogs read.
//
// first_line(text)
//   The first line of a text field's value (all before the first '\n').
// folder_part(path, bare)
//   The folder part of a path without a trailing "/": "/" for a file in the
//   root folder, `bare` for a name without a folder.
#pragma once

#include <wx/string.h>

wxString first_line(const wxString& text);
wxString folder_part(const wxString& path, const wxString& bare);
