// The signed compound: a document and its detached signature carried as one
// file inside a cipher file.
//
//   signature text  "  end_sig:"  Z blanks  "split_here:"  document
//
// compound_filler(r16, length, r8)
//   floor(sqrt(r16 * length / 16003.0)) + r8 (a length below 1 counts 0).
// write_compound(pool, sig_text, document, output)
//   Draws b1, b2 (r16 = 256 b1 + b2) and R8 before the document is read,
//   writes sig_text "  end_sig:" and the blanks into a work file beside the
//   output and joins it, "split_here:" and the document into the output.
//   False after the join's or our own message; the work file is removed.
// compound_names(restored, doc, sig)
//   False unless the name ends in ".sf" (case counts); doc := the name
//   without it, sig := doc + ".ecsg".
// split_compound(path)
//   Splits by the two markers, falling back to the first "split_here:"
//   alone (an older compound). The parts are written into work files in
//   the compound's folder and only then take their names, by the rule of
//   stored names (engine/old_placement.h): a taken name's file becomes
//   name + "_old", and when that exists too the user is asked; a refusal
//   leaves every file as it was. 1 when both parts have their names (the
//   compound is then removed), else 0 and only the compound is left.
// split_compound_parts(path, end_sig_first)
//   The same split, saying how it went: end_sig_first false looks for
//   "split_here:" alone. no_marker when there is no "split_here:" at all.
#pragma once

#include <cstdint>

#include <wx/string.h>

#include "engine/pool_tap.h"

constexpr const char* compound_suffix = ".sf";
constexpr const char* compound_sig_suffix = ".ecsg";
constexpr const char* compound_end_sig = "end_sig:";
constexpr const char* compound_split_here = "split_here:";
constexpr double compound_filler_divisor = 16003.0;

std::uint64_t compound_filler(unsigned r16, std::int64_t length, unsigned r8);
class ecipher_steps;
// stem: the signature work file's name in the output's folder; steps: the
// write and the join go through it when given.
bool write_compound(pool_tap& pool, const wxString& sig_text, const wxString& document,
                    const wxString& output, const wxString& stem = "sigwork",
                    ecipher_steps* steps = nullptr);
bool compound_names(const wxString& restored, wxString& doc, wxString& sig);
int split_compound(const wxString& path);
enum class compound_split { failed, no_marker, two_markers, split_here_alone };
compound_split split_compound_parts(const wxString& path, bool end_sig_first);
