// Sizing a read-only text box to its text: how many lines a text takes when
// its long lines wrap at a given width, and the box size that shows all of
// it within limits. Widths and heights are in pixels; the caller measures
// with the font of the box (`measure` gives the width of a piece of text on
// one line). Wrapping is as the toolkit does it for multi-line fields: at
// blanks where it can, inside a word that is wider than the whole line.
#pragma once

#include <functional>
#include <wx/string.h>

using text_measure = std::function<int(const wxString&)>;

// Lines that `text` ("\n" separates lines) takes at `width`; an empty text
// and an empty line take one. A width below one character still puts one
// character on each line.
int wrapped_line_count(const wxString& text, int width, const text_measure& measure);

struct text_box_limits {
  int min_width, min_height;  // the box's given size: never smaller
  int max_width, max_height;  // what the screen leaves: never larger
  int pad_width, pad_height;  // frame, margins and scroll bar around the text
  int line_height;
};

struct text_box_size {
  int width, height;
  // The text is taller than max_height: the box scrolls.
  bool scrolls;
};

// The narrowest box of at least the minimum width that shows the widest line
// unwrapped, capped at max_width (long lines then wrap); as tall as the
// wrapped text, at least min_height and at most max_height.
text_box_size fit_text_box(const wxString& text, const text_box_limits& limits,
                           const text_measure& measure);
