/*
 * Enciphers and deciphers files with the gruvfish stream cipher by handing the work to the shared
 * fixed_stream functions, which take the cipher's particulars from one constant table. That table
 * names gruvfish_keys as the maker of the key stream, which passes key, keylen and iv_mode on
 * alike for both directions. Callers either leave the output path to the shared code or name it
 * through the `_to` variants.
 */
#include "engine/gruvfish_file.h"

#include <memory>
#include <string>

#include <wx/intl.h>
#include <wx/translation.h>

#include "engine/cipher_table.h"
#include "stream_file.h"
#include "stream_sources.h"

namespace {

// Both directions show the encipherment's number for the Gruvs key.
std::unique_ptr<key_stream> gruvfish_keys(const std::uint8_t* key, int keylen, int iv_mode,
                                          bool encipher) {
  // The encipher flag changes only the error texts. It must not touch the key material, because
  // decipherment needs the very stream that encipherment used.
  gruvfish_key_texts texts;
  texts.threefish_failed =
      encipher ? _(" failed malloc in enc gruvfish(2)") : _(" failed malloc in dec gruvfish(1)");
  texts.gruvs_failed =
      encipher ? _(" failed malloc in enc gruvfish(3)") : _(" failed malloc in enc gruvfish(2)");
  return make_gruvfish_keystream(key, keylen, iv_mode, texts);
}

// wxTRANSLATE marks the two texts for the catalogue without translating them, since a constant
// table cannot follow the language chosen at run time.
const fixed_stream_cipher gruvfish_cipher = {
    "chimera",
    "_ff",
    gruvfish_stream_block_bytes,
    wxTRANSLATE("error 1 in gruvfish call"),
    wxTRANSLATE("blocklength error  in gruvfish call"),
    gruvfish_encipher_path_max,
    gruvfish_decipher_path_max,
    gruvfish_keys,
};

}  // namespace

int encipher_gruvfish(pool_tap& pool, const char* path, const std::uint8_t* key,
                      int keylen, int depth, int half, int iv_mode, const wxString& name,
                      bool progress) {
  return fixed_stream_encipher(gruvfish_cipher, pool, path, nullptr, key, keylen, half, iv_mode, name,
                               progress);
}

int encipher_gruvfish_to(pool_tap& pool, const char* path, const char* out_path, const std::uint8_t* key,
                      int keylen, int depth, int half, int iv_mode, const wxString& name,
                      bool progress) {
  // A null path would otherwise turn this call into encipher_gruvfish, which passes nullptr for
  // the output.
  if (out_path == nullptr || *out_path == '\0') return 0;
  return fixed_stream_encipher(gruvfish_cipher, pool, path, out_path, key, keylen, half, iv_mode, name,
                               progress);
}

int decipher_gruvfishfish(std::uint64_t offset, const char* path, const std::uint8_t* key,
                          int keylen, int depth, int half, int iv_mode, const wxString& name,
                          bool progress) {
  return fixed_stream_decipher(gruvfish_cipher, offset, path, nullptr, key, keylen, half,
                               iv_mode, name, progress);
}

int decipher_gruvfish_to(std::uint64_t offset, const char* path, const char* out_path,
                         const std::uint8_t* key, int keylen, int depth, int half, int iv_mode,
                         const wxString& name, bool progress) {
  // This test must precede the std::string, which cannot be built from a null pointer.
  if (out_path == nullptr || *out_path == '\0') return 0;
  const std::string out(out_path);
  return fixed_stream_decipher(gruvfish_cipher, offset, path, &out, key, keylen, half, iv_mode,
                               name, progress);
}
