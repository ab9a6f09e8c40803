/*
 * Runs whole-file encipherment and decipherment for a cipher described by a fixed_stream_cipher
 * record. Both directions check the arguments, open the input, open a staged output, get the key
 * stream from the record's function pointer and pass everything to the loop in stream_loop.cpp.
 * That last call is the one that commits the output, so an earlier return of 0 commits nothing.
 */
#include "stream_file.h"

#include <cstring>

#include <wx/intl.h>
#include <wx/translation.h>

#include "common/report.h"
#include "counter_core.h"

namespace {

wxString translated(const char* text) { return wxGetTranslation(wxString::FromAscii(text)); }

bool fixed_checks(const fixed_stream_cipher& c, const char* path, const std::uint8_t* key,
                  int keylen, int half, const wxString& name, std::size_t path_max) {
  if (path == nullptr || key == nullptr || keylen < 1) return false;
  // The comparison is with the translated name, so a caller must pass the name as it reads in the
  // current language.
  if (name != translated(c.name)) {
    throw_msg(translated(c.wrong_name), 10);
    return false;
  }
  if (half != c.block) {
    throw_msg(translated(c.wrong_block), 10);
    return false;
  }
  // The limit is inclusive: a path of exactly path_max bytes still passes.
  return std::strlen(path) <= path_max;
}

}  // namespace

bool open_stream_input(const std::string& path, bool cipher_file, cipher_input& in) {
  if (!cipher_file_exists(path)) {
    throw_msg(cipher_file ? _("Cipherfile does not exist!!\nAborting.")
                          : _("File does not exist!!\nAborting."),
              2);
    return false;
  }
  return in.open(path);
}

int fixed_stream_encipher(const fixed_stream_cipher& c, pool_tap& pool, const char* path,
                          const char* out_path, const std::uint8_t* key, int keylen, int half, int iv_mode,
                          const wxString& name, bool progress) {
  if (!fixed_checks(c, path, key, keylen, half, name, c.encipher_path_max)) return 0;
  const std::string in_path(path);
  cipher_input in;
  if (!open_stream_input(in_path, false, in)) return 0;
  staged_output out;
  if (!out.open(out_path != nullptr ? std::string(out_path) : in_path + c.marker)) return 0;
  const std::unique_ptr<key_stream> ks = c.keys(key, keylen, iv_mode, true);
  if (ks == nullptr) return 0;
  cipher_progress gauge(translated(enciphering_title), progress);
  return stream_encipher_file(*ks, pool, in, out, gauge) ? 1 : 0;
}

int fixed_stream_decipher(const fixed_stream_cipher& c, std::uint64_t offset, const char* path,
                          const std::string* out_path, const std::uint8_t* key, int keylen,
                          int half, int iv_mode, const wxString& name, bool progress) {
  if (!fixed_checks(c, path, key, keylen, half, name, c.decipher_path_max)) return 0;
  const std::string in_path(path);
  cipher_input in;
  if (!open_stream_input(in_path, true, in)) return 0;
  std::string plain;
  if (!plain_path_by_marker(in_path, out_path, c.marker, plain)) return 0;
  staged_output out;
  if (!out.open(plain)) return 0;
  const std::unique_ptr<key_stream> ks = c.keys(key, keylen, iv_mode, false);
  if (ks == nullptr) return 0;
  cipher_progress gauge(translated(deciphering_title), progress);
  // The unsigned comparison comes first, so a huge offset is refused before the cast could turn it
  // negative. With a 512-byte block, a 1000-byte file and offset 600, only 400 bytes remain and
  // the IV block does not fit.
  if (offset > std::uint64_t(in.length()) ||
      in.length() - std::int64_t(offset) < std::int64_t(c.block)) {
    report_no_iv();
    return 0;
  }
  // The loop reads from the current position, so the input must stand on the IV block before it
  // starts.
  if (!in.seek(std::int64_t(offset))) {
    report_read_failure();
    return 0;
  }
  return stream_decipher_file(*ks, in, std::int64_t(offset), out, gauge) ? 1 : 0;
}
