// The password cipher file: plain path + "_ciph", holding
//
//   "salt: <hex> \n"
//   "algo: <name> \n"
//   "stretch: <factor> <domain name> \n"
//   "MAC: <hash>  <hex> \n"          (two blanks between hash and value)
//   "nonce: <hex> \n"
//   "plsc: <hex> \n"                 (only with size camouflage)
//   "end_header_info::"              (no line end)
//   H filler bytes from the pool     (H from the "plsc:" number; 0 without)
//   the body                         (the engine's cipher file, unchanged)
//
// The legacy form carries the first three lines only, then the mark and the
// body directly. Hex values are longnumber hex, top byte first without
// leading zero bytes ("0" for zero), except the "plsc:" value, which keeps
// its leading zero pairs so that it always decodes over its full width.
//
// symm_rows()          the 18 rows of the password tool in choice order; the
//                      marker and engine triple of each come from the engine
//                      table (symm_marker, symm_triple).
// symm_row_by_name     the row whose name equals the text exactly, or null;
//                      `legacy` leaves out the one row the legacy reader
//                      refuses ("Gruvs_lb").
// def_cip_row(code)    the preselected row of a default-cipher code, -1 for
//                      none.
// camouflage_count     H = trunc(sqrt((b1 * 256 + b2) * L / 20003)) + b3, in
//                      double precision.
// write_header(h)      the header lines as bytes (without the mark).
// read_header(f, h)    the reader's formatted-input steps on an open stream,
//                      from its current position; the result tells which
//                      step failed. Reports nothing.
// engine_path_max      the longest path the engine takes for a row, for the
//                      plain path (encipher) or the cipher path (decipher).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include <wx/string.h>

#include "engine/cipher_table.h"

class longnumber;

namespace symm_file {

constexpr const char* mark = "end_header_info::";
constexpr std::size_t mark_bytes = 17;
constexpr std::uint64_t mark_seek_limit = 2000;
constexpr const char* cipher_suffix = "_ciph";
constexpr std::size_t cipher_suffix_chars = 5;  // cut off on decipherment
constexpr const char* cipher_ending = "ciph";   // what "Do symmetric" looks for
constexpr const char* legacy_ending = ".ciph";
constexpr std::int32_t salt_bytes = 32;
constexpr std::int32_t nonce_bytes = 48;
constexpr std::uint32_t mac_keep_bytes = 48;
constexpr std::int32_t camouflage_bytes = 32;
constexpr int camouflage_count_bytes = 4;  // H, little-endian, in the lowest bytes
constexpr double camouflage_divisor = 20003.0;
constexpr const char* camouflage_mixer = "flightx";
constexpr int key_bytes = 512;
constexpr std::size_t passphrase_max_chars = 400;
constexpr std::size_t path_max_chars = 1000;
constexpr int factor_min = 0;
constexpr int factor_max = 800;
constexpr int factor_default = 40;
// Widths of the reader's tokens.
constexpr int name_width = 400;   // salt, algo, domain, MAC hash
constexpr int word_width = 10;    // the word after the domain
constexpr int value_width = 1000; // MAC value, nonce, plsc
constexpr int rows = 18;
// Rows above this one draw a new salt after an encipherment.
constexpr int last_block_row = 10;

struct row {
  int index;
  const char* label;     // in the dialog's choice
  const char* name;      // in the "algo:" line and for the engine
  const char* mac_hash;  // the hash of the "MAC:" line
};

const row* symm_rows();  // symm_file::rows entries
const row* symm_row_by_name(const wxString& name, bool legacy);
int def_cip_row(std::int32_t def_cip);
const char* symm_marker(const row& r);
cipher_triple symm_triple(const row& r);

std::size_t engine_path_max(const row& r, bool decipher);

std::uint64_t camouflage_count(std::uint8_t b1, std::uint8_t b2, std::uint8_t b3,
                               std::uint64_t plain_length);

struct header {
  std::string salt;
  std::string algo;
  int factor = 0;
  std::string domain;
  bool has_mac = false;  // false: legacy form
  std::string mac_hash;
  std::string mac;
  std::string nonce;
  bool has_plsc = false;
  std::string plsc;
};

std::string write_header(const header& h);

// A header token as text, one character per byte: tokens come from outside
// and may hold any byte, which must neither stop the comparison of names
// nor trip the toolkit's ASCII check.
wxString token_text(const std::string& token);

// The camouflage key: a copy of the file key, its significant bytes
// developed in place (develop_ln2 3, 3, 3, 3). The MAC key: a copy of the
// file key co-developed with the nonce's significant bytes (codevelop_ln2
// 2, 3, 1). False when a development fails.
bool camouflage_key(longnumber& out, longnumber& file_key);
bool mac_key(longnumber& out, longnumber& file_key, longnumber& nonce);
// Their development parameters.
constexpr int camouflage_dev[4] = {3, 3, 3, 3};
constexpr int mac_dev[3] = {2, 3, 1};

enum class read_result {
  ok,            // the full form
  legacy,        // no "MAC:" word after the domain
  broken,        // nothing after the domain
  salt_error,
  algo_error,
  stretch_error,
  domain_error,
  mac_type_error,
  mac_value_error,
  nonce_error,
};

// `legacy_reader`: the legacy operation's steps (the next word read with the
// name width, and nothing read after it).
read_result read_header(std::FILE* f, header& h, bool legacy_reader = false);

}  // namespace symm_file
