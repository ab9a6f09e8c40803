// Cutting files at text markers. Results are 1 (success) or 0 (failure);
// failures are reported here, through the reporting seam.
//
// Markers are compared byte for byte with the file (their UTF-8 form; they
// are ASCII text). Output names: when `path` has a folder part, the head and
// tail files are put into that folder; otherwise the names are used as they
// are. Existing output files are overwritten. Output files written before a
// failure stay on disk with what they hold; the caller decides about them.
//
// split_file(path, head, tail, marker)
//   head := the bytes before the first occurrence of `marker`, tail := the
//   bytes after it (the marker goes to neither). Without the marker the head
//   holds the whole input, the tail is empty, a warning is shown and the
//   result is still 1 (callers rely on it); an input shorter than the marker
//   is copied to the head silently, result 1. An empty marker gives 0 and
//   touches nothing. A failed write or read gives 0.
//
// split_file_restart(path, head, tail, marker, restart)
//   As split_file, but the tail begins after the first `restart` that follows
//   the first `marker`; the bytes between the two are dropped. A missing
//   marker or restart marker, or an input that ends inside either, gives 0.
//
// seek_delimiter(path, delimiter, position, limit)
//   *position := the offset just past the first occurrence of `delimiter`,
//   result 1; 0 (position 0) when it does not occur, or when it ends beyond
//   `limit` bytes (an occurrence at the very start is always found).
//   Characters above 127 are taken in the locale's single-byte encoding.
#pragma once

#include <cstdint>
#include <wx/string.h>

int split_file(const wxString& path, const wxString& head_name, const wxString& tail_name,
               const wxString& marker);
int split_file_restart(const wxString& path, const wxString& head_name,
                       const wxString& tail_name, const wxString& marker,
                       const wxString& restart_marker);
int seek_delimiter(const wxString& path, const wxString& delimiter, std::int64_t* position,
                   std::uint64_t limit);
// The 32-bit form; an offset that does not fit gives 0.
int seek_delimiter(const wxString& path, const wxString& delimiter, std::int32_t* position,
                   std::uint32_t limit);

// The file the head or tail name stands for beside `path`.
wxString split_output_path(const wxString& path, const wxString& name);
