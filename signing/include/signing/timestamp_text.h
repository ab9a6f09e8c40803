// The text artefacts of a timestamp, shared by the maker and the checker,
// which must agree on them byte for byte.
//
// Timing text: four lines, no final line feed,
//   "Timestamping " file " for " client "\nat: " YYYY-MM-DD " " HH:MM:SS
//   " " zone " \nby " stamper " using_key: " keyid "\nComment: " comment
// Date and time are local time of the given clock value. The file is the
// name of the stamped file without its folder (what follows the last "/").
// Every variable part goes through timing_word(): each white-space and each
// control character becomes "_", so no part can split into words the
// checker would take for a keyword of its own (a file named
// "x\tfor\tX\tat:..." cannot pose as another client or date).
//
// Time file: star line, "\n\n", timing text, star line, "\n", where the
// star line is "\n* " + 48 '*' + " " (52 characters). UTF-8, no BOM.
//
// Timestamp file (".ects"): the signature text of the digest file
// (signature_text.h), then kStampSeparator, then the time file. The checker
// cuts it at the first kStampSplitMarker (the separator without its first
// line feed), so its signature part keeps one trailing line feed.
#pragma once

#include <cstdint>
#include <string>

#include <wx/string.h>

namespace signing {

inline constexpr const char kStampSeparator[] = "\n\nstamp_data: ";
inline constexpr const char kStampSplitMarker[] = "\nstamp_data: ";
inline constexpr const char kStampExtension[] = ".ects";
inline constexpr const char kStarLine[] = "\n* ************************************************ ";

// The fields the timing text states, as the maker's controls hold them
// (each its first line).
struct timing_fields {
  wxString stamped_path;
  wxString client;
  wxString zone;
  wxString stamper;
  wxString key_id;
  wxString comment;
};

// The text with every white-space character (ASCII white space, the Unicode
// space separators, line and paragraph separators) and every control
// character (C0, DEL, C1, the bidirectional formatting controls), and any
// character without a UTF-8 form, replaced by "_".
wxString timing_word(const wxString& text);

// The file-name part of the timing text: the name after the last "/" of
// the path, made a word.
wxString timing_file_name(const wxString& path);

// Local date "%Y-%m-%d" and time "%H:%M:%S" of a clock value.
wxString local_date(std::int64_t seconds);
wxString local_time(std::int64_t seconds);
// The system's abbreviation of its zone at a clock value (strftime "%Z":
// "UTC", "CET", "CEST", ...); empty when the system names none.
wxString zone_abbreviation(std::int64_t seconds);

// The timing text of the fields at the clock value.
wxString timing_text(const timing_fields& f, std::int64_t seconds);

// The time file's bytes for a timing text (UTF-8); false when the text has
// no UTF-8 form.
bool time_file_bytes(const wxString& timing, std::string& out);

// The timestamp file of a stamped file: path + ".ects".
wxString timestamp_path(const wxString& stamped);

}  // namespace signing
