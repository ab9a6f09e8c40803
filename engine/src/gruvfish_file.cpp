#include "engine/gruvfish_file.h"

#include <cstring>
#include <memory>
#include <string>

#include <wx/intl.h>
#include <wx/translation.h>

#include "common/report.h"
#include "engine/cipher_table.h"
#include "stream_sources.h"

namespace {

constexpr std::size_t piece = std::size_t(gruvfish_stream_block_bytes);

bool gruvfish_checks(const wxString& name, int half) {
  if (name != wxGetTranslation("chimera")) {
    throw_msg(_("error 1 in gruvfish call"), 10);
    return false;
  }
  if (half != int(piece)) {
    throw_msg(_("blocklength error  in gruvfish call"), 10);
    return false;
  }
  return true;
}

// Both directions show the encipherment's number for the Gruvs key.
std::unique_ptr<key_stream> make_keys(const std::uint8_t* key, int keylen, int iv_mode,
                                      bool encipher) {
  gruvfish_key_texts texts;
  texts.threefish_failed =
      encipher ? _(" failed malloc in enc gruvfish(2)") : _(" failed malloc in dec gruvfish(1)");
  texts.gruvs_failed =
      encipher ? _(" failed malloc in enc gruvfish(3)") : _(" failed malloc in enc gruvfish(2)");
  return make_gruvfish_keystream(key, keylen, iv_mode, texts);
}

int gruvfish_decipher_file(std::uint64_t offset, const char* path, const std::string* out_path,
                           const std::uint8_t* key, int keylen, int half, int iv_mode,
                           const wxString& name, bool progress) {
  if (path == nullptr || key == nullptr || keylen < 1) return 0;
  if (!gruvfish_checks(name, half)) return 0;
  if (std::strlen(path) > gruvfish_decipher_path_max) return 0;
  const std::string in_path(path);
  if (!cipher_file_exists(in_path)) {
    throw_msg(_("Cipherfile does not exist!!\nAborting."), 2);
    return 0;
  }
  cipher_input in;
  if (!in.open(in_path)) return 0;
  std::string plain;
  if (!plain_path_by_marker(in_path, out_path, "_ff", plain)) return 0;
  staged_output out;
  if (!out.open(plain)) return 0;
  const std::unique_ptr<key_stream> ks = make_keys(key, keylen, iv_mode, false);
  if (ks == nullptr) return 0;
  cipher_progress gauge(wxGetTranslation(wxString::FromAscii(deciphering_title)), progress);
  if (offset > std::uint64_t(in.length()) ||
      in.length() - std::int64_t(offset) < std::int64_t(piece)) {
    report_no_iv();
    return 0;
  }
  if (!in.seek(std::int64_t(offset))) {
    report_read_failure();
    return 0;
  }
  return stream_decipher_file(*ks, in, std::int64_t(offset), out, gauge) ? 1 : 0;
}

}  // namespace

int encipher_gruvfish(pool_tap& pool, const char* path, const std::uint8_t* key, int keylen,
                      int depth, int half, int iv_mode, const wxString& name, bool progress) {
  if (path == nullptr || key == nullptr || keylen < 1) return 0;
  if (!gruvfish_checks(name, half)) return 0;
  if (std::strlen(path) > gruvfish_encipher_path_max) return 0;
  const std::string in_path(path);
  if (!cipher_file_exists(in_path)) {
    throw_msg(_("File does not exist!!\nAborting."), 2);
    return 0;
  }
  cipher_input in;
  if (!in.open(in_path)) return 0;
  staged_output out;
  if (!out.open(in_path + "_ff")) return 0;
  const std::unique_ptr<key_stream> ks = make_keys(key, keylen, iv_mode, true);
  if (ks == nullptr) return 0;
  cipher_progress gauge(wxGetTranslation(wxString::FromAscii(enciphering_title)), progress);
  return stream_encipher_file(*ks, pool, in, out, gauge) ? 1 : 0;
}

int decipher_gruvfishfish(std::uint64_t offset, const char* path, const std::uint8_t* key,
                          int keylen, int depth, int half, int iv_mode, const wxString& name,
                          bool progress) {
  return gruvfish_decipher_file(offset, path, nullptr, key, keylen, half, iv_mode, name,
                                progress);
}

int decipher_gruvfish_to(std::uint64_t offset, const char* path, const char* out_path,
                         const std::uint8_t* key, int keylen, int depth, int half, int iv_mode,
                         const wxString& name, bool progress) {
  if (out_path == nullptr || *out_path == '\0') return 0;
  const std::string out(out_path);
  return gruvfish_decipher_file(offset, path, &out, key, keylen, half, iv_mode, name, progress);
}
