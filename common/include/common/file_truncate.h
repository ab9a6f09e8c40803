// Dropping the first bytes of a file. Results are 1 (success) or 0
// (failure); failures are reported here, through the reporting seam, for 3
// seconds each.
//
// read_truncate(source, target, offset)
//   target := the bytes of source from `offset` to its end (created or
//   overwritten); source is left unchanged. An offset at or beyond the end
//   gives an empty target and 1. When a write fails the partial target is
//   removed and the result is 0.
// truncate_file(path, offset)
//   Replaces `path` by its bytes from `offset` on: the shorter copy is
//   staged beside it (store_io::staged_set), keeps the file's mode, is
//   flushed to disk and renamed onto it. Any failure (copy, flush, rename)
//   gives 0, removes the staged copy and leaves `path` byte for byte; a crash
//   leaves the old or the new file whole.
//
// Offsets are byte counts from the start of the file, 0 or more; they are
// 64-bit, so the 32-bit offsets of older callers pass unchanged.
#pragma once

#include <cstdint>
#include <wx/string.h>

int read_truncate(const wxString& source, const wxString& target, std::int64_t offset);
int truncate_file(const wxString& path, std::int64_t offset);
