/*
 * Feeds whole files through the Threefish-1024 key stream by handing one constant cipher
 * description to the shared fixed-stream routines, which reach the key stream through a callback
 * in it. The four entry points differ in direction and in whether the caller names the output
 * path, and pass on the result of the shared call. The key set-up works apart from them: it
 * develops 144 bytes and loads them as key and tweak.
 */
#include "engine/threefish_file.h"

#include <cstdlib>
#include <memory>
#include <string>

#include <wx/translation.h>

#include "common/secure_mem.h"
#include "primitives/gruvs_develop.h"
#include "stream_file.h"
#include "stream_sources.h"
#include "threefish_file_body.h"

namespace {

std::unique_ptr<key_stream> threefish_keys(const std::uint8_t* key, int keylen, int iv_mode,
                                           bool) {
  return make_threefish_keystream(key, keylen, iv_mode);
}

const fixed_stream_cipher threefish_cipher = {
    "threefish",
    "_tf",
    int(threefish_block),
    wxTRANSLATE("error 1 in threefish call"),
    wxTRANSLATE("blocklength error  in threefish call"),
    threefish_file_path_max,
    threefish_file_path_max,
    threefish_keys,
};

}  // namespace

bool threefish_file_key(const std::uint8_t* key, int keylen, threefish_key& ctx) {
  // The buffer is owned here until the free below. The key part comes first, so the tweak pointer
  // is m advanced by the key length.
  std::uint8_t* m = develop_o_malloc(keylen, key, 2, 2, threefish_material_bytes, 0);
  if (m == nullptr) return false;
  threefish_set_key(ctx, 1024, m, m + threefish_1024_key_bytes);
  // The wipe must follow the key set-up, which reads both parts, and precede the free, which would
  // leave the key bytes in the heap.
  secure_wipe(m, threefish_material_bytes);
  std::free(m);
  return true;
}

int encipher_threefish(pool_tap& pool, const char* path, const std::uint8_t* key,
                       int keylen, int depth, int half, int iv_mode, const wxString& name,
                       bool progress) {
  return fixed_stream_encipher(threefish_cipher, pool, path, nullptr, key, keylen, half, iv_mode, name,
                               progress);
}

int encipher_threefish_to(pool_tap& pool, const char* path, const char* out_path, const std::uint8_t* key,
                       int keylen, int depth, int half, int iv_mode, const wxString& name,
                       bool progress) {
  // Null is what encipher_threefish passes for no named output, so a missing path is turned away
  // here with 0 instead of selecting that behaviour.
  if (out_path == nullptr || *out_path == '\0') return 0;
  return fixed_stream_encipher(threefish_cipher, pool, path, out_path, key, keylen, half, iv_mode, name,
                               progress);
}

int decipher_threefish(std::uint64_t offset, const char* path, const std::uint8_t* key,
                       int keylen, int depth, int half, int iv_mode, const wxString& name,
                       bool progress) {
  return fixed_stream_decipher(threefish_cipher, offset, path, nullptr, key, keylen, half,
                               iv_mode, name, progress);
}

int decipher_threefish_to(std::uint64_t offset, const char* path, const char* out_path,
                          const std::uint8_t* key, int keylen, int depth, int half, int iv_mode,
                          const wxString& name, bool progress) {
  if (out_path == nullptr || *out_path == '\0') return 0;
  // The decipher side takes a pointer to a string; this local copy lives until the call returns.
  const std::string out(out_path);
  return fixed_stream_decipher(threefish_cipher, offset, path, &out, key, keylen, half, iv_mode,
                               name, progress);
}
