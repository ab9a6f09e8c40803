#include "engine/threefish_file.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <wx/intl.h>
#include <wx/translation.h>

#include "common/report.h"
#include "common/secure_mem.h"
#include "primitives/gruvs_develop.h"
#include "stream_sources.h"
#include "threefish_file_body.h"

namespace {

bool threefish_checks(const wxString& name, int half) {
  if (name != wxGetTranslation("threefish")) {
    throw_msg(_("error 1 in threefish call"), 10);
    return false;
  }
  if (half != int(threefish_block)) {
    throw_msg(_("blocklength error  in threefish call"), 10);
    return false;
  }
  return true;
}

int threefish_decipher_file(std::uint64_t offset, const char* path, const std::string* out_path,
                            const std::uint8_t* key, int keylen, int half, int iv_mode,
                            const wxString& name, bool progress) {
  if (path == nullptr || key == nullptr || keylen < 1) return 0;
  if (!threefish_checks(name, half)) return 0;
  if (std::strlen(path) > threefish_file_path_max) return 0;
  const std::string in_path(path);
  if (!cipher_file_exists(in_path)) {
    throw_msg(_("Cipherfile does not exist!!\nAborting."), 2);
    return 0;
  }
  cipher_input in;
  if (!in.open(in_path)) return 0;
  std::string plain;
  if (!plain_path_by_marker(in_path, out_path, "_tf", plain)) return 0;
  staged_output out;
  if (!out.open(plain)) return 0;
  const std::unique_ptr<key_stream> ks = make_threefish_keystream(key, keylen, iv_mode);
  if (ks == nullptr) return 0;
  cipher_progress gauge(wxGetTranslation(wxString::FromAscii(deciphering_title)), progress);
  if (offset > std::uint64_t(in.length())) {
    report_no_iv();
    return 0;
  }
  if (!in.seek(std::int64_t(offset))) return 0;
  return stream_decipher_file(*ks, in, std::int64_t(offset), out, gauge) ? 1 : 0;
}

}  // namespace

bool threefish_file_key(const std::uint8_t* key, int keylen, threefish_key& ctx) {
  std::uint8_t* m = develop_o_malloc(keylen, key, 2, 2, threefish_material_bytes, 0);
  if (m == nullptr) return false;
  threefish_set_key(ctx, 1024, m, m + threefish_1024_key_bytes);
  secure_wipe(m, threefish_material_bytes);
  std::free(m);
  return true;
}

int encipher_threefish(pool_tap& pool, const char* path, const std::uint8_t* key, int keylen,
                       int depth, int half, int iv_mode, const wxString& name, bool progress) {
  if (path == nullptr || key == nullptr || keylen < 1) return 0;
  if (!threefish_checks(name, half)) return 0;
  if (std::strlen(path) > threefish_file_path_max) return 0;
  const std::string in_path(path);
  if (!cipher_file_exists(in_path)) {
    throw_msg(_("File does not exist!!\nAborting."), 2);
    return 0;
  }
  cipher_input in;
  if (!in.open(in_path)) return 0;
  staged_output out;
  if (!out.open(in_path + "_tf")) return 0;
  const std::unique_ptr<key_stream> ks = make_threefish_keystream(key, keylen, iv_mode);
  if (ks == nullptr) return 0;
  cipher_progress gauge(wxGetTranslation(wxString::FromAscii(enciphering_title)), progress);
  return stream_encipher_file(*ks, pool, in, out, gauge) ? 1 : 0;
}

int decipher_threefish(std::uint64_t offset, const char* path, const std::uint8_t* key,
                       int keylen, int depth, int half, int iv_mode, const wxString& name,
                       bool progress) {
  return threefish_decipher_file(offset, path, nullptr, key, keylen, half, iv_mode, name,
                                 progress);
}

int decipher_threefish_to(std::uint64_t offset, const char* path, const char* out_path,
                          const std::uint8_t* key, int keylen, int depth, int half, int iv_mode,
                          const wxString& name, bool progress) {
  if (out_path == nullptr || *out_path == '\0') return 0;
  const std::string out(out_path);
  return threefish_decipher_file(offset, path, &out, key, keylen, half, iv_mode, name, progress);
}
