/*
 * Ties cipher names to their settings, writes and parses the text header in front of a cipher
 * body, and develops the separate keys for camouflage and MAC. read_header takes the fields in the
 * order write_header puts them, so the two must be changed together. A table row pairs an
 * algorithm with its MAC hash, and the engine is asked by the row's name for marker, triple and
 * path limit. Both key functions work on a copy of the file key.
 */
#include "symmetric/cipher_file.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "bignum/longnumber.h"
#include "engine/cipher_dispatch.h"
#include "engine/gruvfish_file.h"
#include "engine/stream_cnt.h"
#include "engine/stream_flight.h"
#include "engine/threefish_file.h"
#include "primitives/gruvs_develop.h"

namespace symm_file {

namespace {

// Callers use the table position as the cipher number, so each row's first value must equal its
// position. The names are written into headers and looked up again from there; renaming one would
// make existing ciphers unknown.
constexpr row table[rows] = {
    {0, "AES", "aes", "sha2"},
    {1, "Yeffg_7_1", "Yeffg_7_1", "Gruvs_c"},
    {2, "Gruvs_3", "Gruvs_3", "Gruvs_c"},
    {3, "Gruvs_o2", "Gruvs_o2", "Gruvs_c"},
    {4, "Gruvs_o5", "Gruvs_o5", "Gruvs_c"},
    {5, "Gruvs_l", "Gruvs_l", "Gruvs_b"},
    {6, "Gruvs_ls", "Gruvs_ls", "Gruvs_c"},
    {7, "Gruvs_l3", "Gruvs_l3", "Gruvs_c"},
    {8, "Gruvs_lb", "Gruvs_lb", "Gruvs_b"},
    {9, "Gruvs_lc", "Gruvs_lc", "Gruvs_c"},
    {10, "Gruvs_ld", "Gruvs_ld", "Gruvs_d"},
    {11, "Threefish", "threefish", "skein"},
    {12, "F_cnt_1c", "F_cnt_1c", "Gruvs_c"},
    {13, "F_cnt_1d", "F_cnt_1d", "Gruvs_d"},
    {14, "W_ryo_9h", "W_ryo_9h", "Gruvs_b"},
    {15, "flight", "flight", "JH"},
    {16, "flight_x", "flightx", "JH"},
    {17, "chimera", "chimera", "skein"},
};

// The one row the legacy reader does not know.
constexpr const char* legacy_refused = "Gruvs_lb";

// def_cip 0..8 in order.
constexpr int def_cip_rows[] = {0, 11, 16, 14, 12, 13, 5, 9, 17};

// One scanf step; the buffer is sized from the width, the token moved out.
template <int W>
bool scan_token(std::FILE* f, const char* pattern, std::string& out) {
  // W characters and the closing zero. The width in the pattern must equal W, or fscanf could
  // write past the buffer. On failure out is left unchanged.
  std::vector<char> buf(std::size_t(W + 1), '\0');
  if (std::fscanf(f, pattern, buf.data()) != 1) return false;
  out.assign(buf.data());
  return true;
}

}  // namespace

const row* symm_rows() { return table; }

// The match is exact, so "aes" does not find "AES". The pointer leads into the static table and
// stays valid; null means unknown.
const row* symm_row_by_name(const wxString& name, bool legacy) {
  for (const row& r : table) {
    if (legacy && std::strcmp(r.name, legacy_refused) == 0) continue;
    if (name == wxString::FromAscii(r.name)) return &r;
  }
  return nullptr;
}

// Turns a def_cip value into a table row: 2 gives row 16, flight_x, and 8 gives row 17, chimera.
// Anything outside 0..8 gives -1.
int def_cip_row(std::int32_t def_cip) {
  if (def_cip < 0 || def_cip >= std::int32_t(sizeof def_cip_rows / sizeof def_cip_rows[0]))
    return -1;
  return def_cip_rows[def_cip];
}

const char* symm_marker(const row& r) {
  const cipher_info* c = find_cipher(wxString::FromAscii(r.name));
  return c != nullptr ? c->marker : "";
}

cipher_triple symm_triple(const row& r) {
  cipher_triple t{-1, -1, -1};
  caller_triple(wxString::FromAscii(r.name), cipher_caller::password_tool, t);
  return t;
}

std::size_t engine_path_max(const row& r, bool decipher) {
  const cipher_info* c = find_cipher(wxString::FromAscii(r.name));
  // A limit of 0 makes the callers refuse any path that is not empty.
  if (c == nullptr) return 0;
  switch (c->family) {
    case cipher_family::counter_mt:
      return counter_cipher_path_max;
    case cipher_family::flight:
      return flight_cipher_path_max;
    case cipher_family::threefish:
      return threefish_file_path_max;
    case cipher_family::gruvfish:
      return decipher ? gruvfish_decipher_path_max : gruvfish_encipher_path_max;
    case cipher_family::feistel:
    case cipher_family::aes:
      // The block engine limits the plain path only.
      return decipher ? path_max_chars : block_cipher_path_max;
  }
  return 0;
}

std::uint64_t camouflage_count(std::uint8_t b1, std::uint8_t b2, std::uint8_t b3,
                               std::uint64_t plain_length) {
  // R ranges from 0 to 65535, for example b1 = 1 and b2 = 4 give 260. Working in double keeps the
  // product with a long file's length from overflowing. The root is cut to a whole number and b3
  // adds 0 to 255: four times the length doubles the root, and an empty file gets b3 bytes.
  const double R = double(b1) * 256.0 + double(b2);
  const double root = std::trunc(std::sqrt(R * double(plain_length) / camouflage_divisor));
  return std::uint64_t(root) + b3;
}

std::string write_header(const header& h) {
  std::string s;
  s.reserve(64 + h.salt.size() + h.mac.size() + h.nonce.size() + h.plsc.size());
  s += "salt: " + h.salt + " \n";
  s += "algo: " + h.algo + " \n";
  // Factor 7 with a domain D gives "stretch: 7 D ". The blanks keep the tokens apart for the
  // reader, which splits at white space.
  s += "stretch: " + std::to_string(h.factor) + " " + h.domain + " \n";
  s += "MAC: " + h.mac_hash + "  " + h.mac + " \n";
  s += "nonce: " + h.nonce + " \n";
  if (h.has_plsc) s += "plsc: " + h.plsc + " \n";
  return s;
}

wxString token_text(const std::string& token) {
  // Latin-1 has a character for every byte value, so any token converts; a UTF-8 conversion would
  // fail on invalid bytes.
  return wxString(token.data(), wxConvISO8859_1, token.size());
}

bool camouflage_key(longnumber& out, longnumber& file_key) {
  out.copy(file_key, false);
  // used is passed on as the length of the key, so it must be set before the call. It is set again
  // afterwards because the bytes have changed.
  out.setsize(true);
  if (!develop_ln2(out.buf, int(out.used), camouflage_dev[0], std::uint32_t(camouflage_dev[1]),
                   std::uint8_t(camouflage_dev[2]), std::uint8_t(camouflage_dev[3]))) return false;
  out.setsize(true);
  return true;
}

// Mixes the nonce into a copy of the file key, so files under the same key get different MAC keys.
// The nonce's size is set here too, which both directions rely on to feed in the same length.
bool mac_key(longnumber& out, longnumber& file_key, longnumber& nonce) {
  out.copy(file_key, false);
  out.setsize(true);
  nonce.setsize(true);
  if (!codevelop_ln2(out.buf, int(out.used), nonce.buf, int(nonce.used), mac_dev[0],
                     std::uint32_t(mac_dev[1]), std::uint8_t(mac_dev[2]))) return false;
  out.setsize(true);
  return true;
}

read_result read_header(std::FILE* f, header& h, bool legacy_reader) {
  // Clears leftovers first. After a failure the fields read before that step are filled, which
  // callers use for salt and domain.
  h = header{};
  if (!scan_token<name_width>(f, "salt: %400s ", h.salt)) return read_result::salt_error;
  if (!scan_token<name_width>(f, "algo: %400s ", h.algo)) return read_result::algo_error;
  // The writer writes factor_min..factor_max only; anything else would have
  // the key stretched for as long as the file asks before the MAC is judged.
  if (std::fscanf(f, "stretch: %i ", &h.factor) != 1 || h.factor < factor_min ||
      h.factor > factor_max)
    return read_result::stretch_error;
  if (!scan_token<name_width>(f, "%400s ", h.domain)) return read_result::domain_error;
  std::string word;
  if (legacy_reader) {
    // Whether a further word follows makes no difference: the result is legacy either way.
    scan_token<name_width>(f, "%400s ", word);
    return read_result::legacy;
  }
  if (!scan_token<word_width>(f, "%10s ", word)) return read_result::broken;
  // A missing word was a broken header, while a different word means a header without a MAC line.
  if (word != "MAC:") return read_result::legacy;
  h.has_mac = true;
  if (!scan_token<name_width>(f, "%400s ", h.mac_hash)) return read_result::mac_type_error;
  if (!scan_token<value_width>(f, "%1000s ", h.mac)) return read_result::mac_value_error;
  if (!scan_token<value_width>(f, " nonce: %1000s ", h.nonce)) return read_result::nonce_error;
  // The plsc line is optional, so a scan that fails here is no error. It just means that no filler
  // stands before the body.
  h.has_plsc = scan_token<value_width>(f, " plsc: %1000s ", h.plsc);
  if (!h.has_plsc) h.plsc.clear();
  return read_result::ok;
}

}  // namespace symm_file
