// Command lines given as one text (the probes of the version choice) and the
// escape that makes any text arrive as exactly one argument.
//
// split_command_line(line) -> the program name followed by its arguments.
//   Words are separated by blanks and tabs; text between a pair of single or
//   double quotes belongs to the word, blanks included, and the quotes are
//   dropped (an unclosed quote runs to the end of the line); a backslash,
//   inside quotes too, is dropped and makes the next character literal. A
//   line break is an ordinary character, so a trailing "\n" after a blank is
//   a word of its own. A quoted empty text ('' or "") is an empty word.
// escape_argument(text) -> text with a backslash put before each blank, tab,
//   quote character and backslash, so that splitting it gives back exactly
//   `text` as one word (an empty text gives no word at all).
//
// No shell ever reads these lines: the words become the child's argument
// vector as they are.
#pragma once

#include <wx/arrstr.h>
#include <wx/string.h>

wxArrayString split_command_line(const wxString& line);
wxString escape_argument(const wxString& text);
