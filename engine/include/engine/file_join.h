// Text heads, end marks and binary bodies in one file.
//
// seek_terminator(path, mark, position, limit)
//   true when the mark occurs at a start offset below limit (offset 0 alone
//   for a limit of 0 or 1; the mark may end beyond the limit), with
//   position = the offset just after the first such occurrence. A failed
//   attempt goes on one byte after the byte that started it, so overlapping
//   near misses do not hide a mark. false otherwise: position 0 when the
//   file was opened (mark not found before the limit or the end of the
//   file, or a read error), position untouched for an empty mark (the file
//   is not opened) or a file that cannot be opened ("could not open file to
//   seek terminator"). File bytes below 0x80 match the mark's characters by
//   value, the others after conversion in the locale's 8-bit character set.
//   Callers: "X:" within elliptic_header_seek_limit (engine/hdr_stream.h),
//   "end_header_info::" within 2000.
// seek_mark_from(path, mark, from, position)
//   The same search from offset `from` on, over the whole rest of the file
//   and without a message: true with position = the offset just after the
//   first mark that starts at or after `from`; false when there is none,
//   the mark is empty, or the file cannot be opened, positioned or read.
//   Caller: the inner head's cuts at "X:" in a deciphered block body.
//
// join_files(pilot, trailing, output)
//   output := pilot | trailing.
// join_files_ex(pool, pilot, trailing, output, text, count)
//   output := pilot | text in UTF-8 (no terminating zero) | count pool bytes
//   (next_byte, one at a time) | trailing.
//
// Joining reports its failures in a news box ("pilotfile could not be
// opened", "targetfile could not be opened", "trailing file could not be
// opened", a read or write failure) and returns false; every read, write
// and close is checked. The output is written under a temporary name
// beside it and takes its name only when complete: a failed join leaves no
// output file and an older file of that name as it was. The pilot and
// trailing files are only read (either may be the output file itself).
// Files are copied in blocks; sizes and offsets are 64-bit.
#pragma once

#include <cstdint>
#include <wx/string.h>

#include "engine/pool_tap.h"

struct rand_pool;

bool seek_terminator(const wxString& path, const wxString& mark, std::uint64_t& position,
                     std::uint64_t limit);
bool seek_mark_from(const wxString& path, const wxString& mark, std::uint64_t from,
                    std::uint64_t& position);

bool join_files(const wxString& pilot, const wxString& trailing, const wxString& output);
bool join_files_ex(pool_tap& pool, const wxString& pilot, const wxString& trailing,
                   const wxString& output, const wxString& text, std::uint64_t count);
// The same with the program's pool.
bool join_files_ex(rand_pool& pool, const wxString& pilot, const wxString& trailing,
                   const wxString& output, const wxString& text, std::uint64_t count);
