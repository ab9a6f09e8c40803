/*
 * Splits a command line into words by blanks, quotes and backslashes without a shell, and escapes
 * a text so that the splitter gives its characters back unchanged.
 */
#include "gnupg/command_line.h"

wxArrayString split_command_line(const wxString& line) {
  wxArrayString words;
  wxString word;
  bool in_word = false;  // a word has begun (quotes alone begin one)
  wxUniChar quote = 0;   // the open quote character, 0 outside quotes
  for (wxString::const_iterator it = line.begin(); it != line.end(); ++it) {
    const wxUniChar c = *it;
    // Tested before the quotes, so a backslash takes the next character literally even inside
    // single quotes; at the end of the line it adds nothing to the word.
    if (c == '\\') {
      in_word = true;
      if (++it == line.end()) break;
      word += *it;
    } else if (quote != 0) {
      if (c == quote) {
        quote = 0;
      } else {
        word += c;
      }
    } else if (c == '\'' || c == '"') {
      quote = c;
      in_word = true;
    } else if (c == ' ' || c == '\t') {
      if (in_word) words.Add(word);
      word.clear();
      in_word = false;
    } else {
      word += c;
      in_word = true;
    }
  }
  if (in_word) words.Add(word);
  return words;
}

wxString escape_argument(const wxString& text) {
  wxString escaped;
  for (const wxUniChar c : text) {
    if (c == ' ' || c == '\t' || c == '\'' || c == '"' || c == '\\') escaped += '\\';
    escaped += c;
  }
  return escaped;
}
