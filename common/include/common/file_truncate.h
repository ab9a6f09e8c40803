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
// copy_range(source, from, to_end, target)
//   target := the bytes [from, to_end) of source (to_end at or beyond the
//   end, or copy_range_to_end: up to its end), copied in blocks of at most
//   1 MiB. The target must exist: it is opened without being created, not
//   through a symbolic link, and emptied. True when every byte was read and
//   written and the target closed; false otherwise, silently (the caller
//   says what failed), with the target holding what was written.
// drop_front(path, from)
//   Drops the first `from` bytes of the file in place: the rest is moved to
//   the front in blocks of at most 4 MiB and the file cut to its new
//   length, then flushed to disk (fsync), so it may be renamed into place
//   at once. No second copy of a large file is made. The file is opened
//   without following a symbolic link. False, silently, when it cannot be
//   opened, is shorter than `from`, or a read, write, cut, fsync or close
//   fails; the file may then hold a partly moved rest (callers use it on
//   their own work files only).
//
// Offsets are byte counts from the start of the file, 0 or more; they are
// 64-bit, so the 32-bit offsets of older callers pass unchanged.
#pragma once

#include <cstdint>
#include <wx/string.h>

int read_truncate(const wxString& source, const wxString& target, std::int64_t offset);
int truncate_file(const wxString& path, std::int64_t offset);

constexpr std::uint64_t copy_range_to_end = ~std::uint64_t(0);
bool copy_range(const wxString& source, std::uint64_t from, std::uint64_t to_end,
                const wxString& target);
bool drop_front(const wxString& path, std::uint64_t from);
