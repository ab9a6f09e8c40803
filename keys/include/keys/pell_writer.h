// The writer of public-key exchange files (".pell"; reader: read_pell in
// ecc/key_records.h). Five lines, each the label, one blank, the value, one
// blank and a line feed:
//   "ID_of_key: %s \n" "Name_of_Keyholder: %s \n"
//   "EllipCurve_Domain_Name: %s \n" "Ax: %s \n" "Ay: %s \n"
// text values in UTF-8, coordinates lowercase hex, top byte first.
//
// write_pell(path, values) runs the writer's steps on the path the save
// chooser gave:
//   ""                      "cancelled\naborting." (3 s)        cancelled
//   over 800 characters     "more than 800 byte Filename! ..."  path_too_long
//   a value read_pell cannot read back (empty, holding white space, a text
//   over pell_text_max bytes, a coordinate over pell_coord_max digits or
//   holding a non-hex character)  pell_value_refused            refused
//   the file cannot be made beside the target, written or closed
//                           "Error!\nCannot open file in selected
//                           directory..." + path + "\naborting!" not_written
//   written                 "Public key exported to \n\n" + path (5 s)
// The file is staged beside its target (store_io::staged_set) and renamed
// onto it only when every byte was written and the file closed, so an
// existing file survives every failure unchanged.
#pragma once

#include <cstddef>

#include <wx/string.h>

struct pell_values {
  wxString id, holder, domain, x_hex, y_hex;
};

enum class pell_result { written, cancelled, path_too_long, refused, not_written };

constexpr std::size_t pell_write_path_max = 800;

pell_result write_pell(const wxString& path, const pell_values& values);

// The save chooser's answer with ".pell" added to a file name typed
// without it (empty, the chooser cancelled, stays empty).
wxString with_pell_extension(const wxString& path);

// The five lines (UTF-8), or empty when a value cannot be read back.
std::string pell_text(const pell_values& values);

namespace pell_text_msg {
inline constexpr const char* cancelled = "cancelled\naborting.";
inline constexpr int cancelled_seconds = 3;
inline constexpr const char* too_long = "more than 800 byte Filename! Are you nuts?\naborting.";
inline constexpr int too_long_seconds = 5;
inline constexpr const char* open_head =
    "Error!\nCannot open file in selected directory\nPlease check if directory exists!\n"
    "expected: ";
inline constexpr const char* open_tail = "\naborting!";
inline constexpr const char* exported = "Public key exported to \n\n";
inline constexpr int exported_seconds = 5;
inline constexpr const char* refused =
    "Error!\nThis key cannot be written to a pell file:\nan id, name or domain name that is empty, "
    "holds white space or is longer than 300 bytes,\nor a coordinate of more than 600 digits.\n"
    "aborting!";
}  // namespace pell_text_msg
