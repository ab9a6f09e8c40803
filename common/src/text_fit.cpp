#include "common/text_fit.h"

#include <algorithm>

namespace {

// Characters of `word` from `from` on that fit in `width` (at least one).
size_t fitting_prefix(const wxString& word, size_t from, int width, const text_measure& measure) {
  size_t lo = 1, hi = word.length() - from;
  while (lo < hi) {
    const size_t mid = (lo + hi + 1) / 2;
    if (measure(word.Mid(from, mid)) <= width)
      lo = mid;
    else
      hi = mid - 1;
  }
  return lo;
}

int line_count(const wxString& line, int width, const text_measure& measure) {
  if (line.empty() || measure(line) <= width) return 1;
  int lines = 1;
  wxString current;  // what the present visual line holds so far
  size_t pos = 0;
  while (pos < line.length()) {
    // The next word with the blanks that follow it.
    size_t end = pos;
    while (end < line.length() && line[end] != ' ') ++end;
    while (end < line.length() && line[end] == ' ') ++end;
    const wxString word = line.Mid(pos, end - pos);
    pos = end;
    if (measure(current + word.Strip(wxString::trailing)) <= width) {
      current += word;
      continue;
    }
    if (!current.empty()) {
      ++lines;
      current.clear();
    }
    // A word wider than a whole line is broken where the line is full; a
    // piece that is too wide even alone still takes a line of its own.
    size_t from = 0;
    for (;;) {
      const wxString rest = word.Mid(from);
      if (measure(rest.Strip(wxString::trailing)) <= width) {
        current = rest;
        break;
      }
      const size_t n = fitting_prefix(word, from, width, measure);
      if (word.Mid(from + n).Strip(wxString::trailing).empty()) {
        current = rest;
        break;
      }
      from += n;
      ++lines;
    }
  }
  return lines;
}

}  // namespace

int wrapped_line_count(const wxString& text, int width, const text_measure& measure) {
  int lines = 0;
  size_t start = 0;
  for (;;) {
    const size_t nl = text.find('\n', start);
    const wxString line = text.Mid(start, nl == wxString::npos ? wxString::npos : nl - start);
    lines += line_count(line, width, measure);
    if (nl == wxString::npos) break;
    start = nl + 1;
  }
  return lines;
}

text_box_size fit_text_box(const wxString& text, const text_box_limits& l,
                           const text_measure& measure) {
  int widest = 0;
  size_t start = 0;
  for (;;) {
    const size_t nl = text.find('\n', start);
    widest = std::max(widest, measure(text.Mid(start, nl == wxString::npos ? wxString::npos
                                                                            : nl - start)));
    if (nl == wxString::npos) break;
    start = nl + 1;
  }
  const int max_width = std::max(l.min_width, l.max_width);
  const int max_height = std::max(l.min_height, l.max_height);
  text_box_size s;
  s.width = std::clamp(widest + l.pad_width, l.min_width, max_width);
  const int text_width = std::max(1, s.width - l.pad_width);
  const int needed =
      wrapped_line_count(text, text_width, measure) * l.line_height + l.pad_height;
  s.height = std::clamp(needed, l.min_height, max_height);
  s.scrolls = needed > max_height;
  return s;
}
