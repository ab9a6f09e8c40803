// Single-domain files (".elps"), read only.
//
// domfile_read(domain, path) -> 1 when the file gave a domain whose base
// point is on its curve (or was replaced by one that is, see below), else 0.
// The file is read into a scratch record; the caller's record is replaced
// only on success and is left exactly as it was on every failure.
//
// Layout, as the reader takes it (C formatted-input rules):
//   "ID: %300s" at the very first byte: the name (UTF-8);
//   then for p, a, b, q, x of G, y of G the labels " MODUL:", " coeff_A:",
//   " coeff_B:", " q_MODUL:", " X0:", " Y0:", each followed by a byte run
//   of read_hex_bytes (two-digit hex tokens, top byte first, at most
//   elps_value_max_bytes). A label that does not match is passed over
//   without error (its first differing byte stays unread); only the end of
//   the file before a label fails ("error, could not read ..."). A run of 3
//   bytes or fewer is warned about and reading goes on.
// Completing the record: a_m3 := 0, then elldom_check_a3. A base point off
// the curve is reported and replaced through find_prim_point; the search's
// result is the result. The infinity flag of G is the caller's.
#pragma once

#include <wx/string.h>

#include "ecc/ellpoint.h"

constexpr int elps_name_max = 300;
constexpr int elps_value_max_bytes = 199;
constexpr int elps_low_byte_count = 3;  // runs of this many bytes or fewer are warned about

int domfile_read(ell_domain& domain, const wxString& path);
