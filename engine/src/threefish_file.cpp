#include "engine/threefish_file.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include <wx/intl.h>
#include <wx/translation.h>

#include "common/report.h"
#include "common/secure_mem.h"
#include "counter_core.h"
#include "primitives/gruvs_develop.h"
#include "threefish_file_body.h"

namespace {

// Blocks go through in runs of this many bytes.
constexpr std::size_t chunk_blocks = 512;

// The key stream E(counter), E(counter + 1), ... XORed into the next
// `blocks` whole blocks and then into `tail` bytes.
bool threefish_stream(const threefish_key& ctx, std::uint8_t* counter, std::int64_t blocks,
                      std::size_t tail, cipher_input& in, staged_output& out,
                      cipher_progress& gauge) {
  secure_bytes buf(chunk_blocks * threefish_block);
  secure_bytes ks(threefish_block);
  if (buf.size() != chunk_blocks * threefish_block || ks.size() != threefish_block) return false;
  if (blocks >= 2) gauge.set_last(blocks - 1);
  for (std::int64_t i = 0; i < blocks;) {
    const std::size_t nb = std::size_t(std::min<std::int64_t>(std::int64_t(chunk_blocks), blocks - i));
    std::uint8_t* d = buf.data();
    if (!in.read_exact(d, nb * threefish_block)) {
      report_read_failure();
      return false;
    }
    for (std::size_t k = 0; k < nb; ++k) {
      gauge.before(i + std::int64_t(k));
      threefish_encrypt_block_bytes(ctx, counter, ks.data());
      stream_counter_increment(counter, threefish_block);
      std::uint8_t* blk = d + k * threefish_block;
      for (std::size_t j = 0; j < threefish_block; ++j) blk[j] ^= ks[j];
    }
    if (!out.write(d, nb * threefish_block)) {
      report_write_failure();
      return false;
    }
    i += std::int64_t(nb);
  }
  if (tail == 0) return true;
  std::uint8_t* d = buf.data();
  if (!in.read_exact(d, tail)) {
    report_read_failure();
    return false;
  }
  threefish_encrypt_block_bytes(ctx, counter, ks.data());
  for (std::size_t j = 0; j < tail; ++j) d[j] ^= ks[j];
  if (!out.write(d, tail)) {
    report_write_failure();
    return false;
  }
  return true;
}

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

// Key and tweak in a context that is wiped when the run ends.
struct keyed_threefish {
  threefish_key ctx;
  ~keyed_threefish() { secure_wipe(&ctx, sizeof ctx); }
};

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
  keyed_threefish k;
  if (!threefish_file_key(key, keylen, k.ctx)) return 0;
  cipher_progress gauge(wxGetTranslation(wxString::FromAscii(deciphering_title)), progress);
  if (offset > std::uint64_t(in.length())) {
    report_no_iv();
    return 0;
  }
  if (!in.seek(std::int64_t(offset))) return 0;
  if (!threefish_decipher_body(k.ctx, iv_mode, in, std::int64_t(offset), out, gauge)) return 0;
  if (!out.commit()) {
    report_write_failure();
    return 0;
  }
  return 1;
}

}  // namespace

void stream_counter_increment(std::uint8_t* counter, std::size_t n) {
  counter_increment(counter, n);
}

bool threefish_file_key(const std::uint8_t* key, int keylen, threefish_key& ctx) {
  std::uint8_t* m = develop_o_malloc(keylen, key, 2, 2, threefish_material_bytes, 0);
  if (m == nullptr) return false;
  threefish_set_key(ctx, 1024, m, m + threefish_1024_key_bytes);
  secure_wipe(m, threefish_material_bytes);
  std::free(m);
  return true;
}

bool threefish_encipher_body(const threefish_key& ctx, pool_tap& pool, int iv_mode,
                             cipher_input& in, staged_output& out, cipher_progress& gauge) {
  secure_bytes iv(threefish_block), block(threefish_block);
  if (iv.size() != threefish_block || block.size() != threefish_block) return false;
  if (!pool.get_bytes(iv.data(), int(threefish_block))) return false;
  if (iv_mode > 0) threefish_encrypt_block_bytes(ctx, iv.data(), block.data());
  else std::memcpy(block.data(), iv.data(), threefish_block);
  if (!out.write(block.data(), threefish_block)) {
    report_write_failure();
    return false;
  }
  stream_counter_increment(iv.data(), threefish_block);  // the counter starts at IV + 1
  const std::int64_t L = in.length();
  const std::int64_t blocks = L / std::int64_t(threefish_block);
  return threefish_stream(ctx, iv.data(), blocks,
                          std::size_t(L - blocks * std::int64_t(threefish_block)), in, out, gauge);
}

bool threefish_decipher_body(const threefish_key& ctx, int iv_mode, cipher_input& in,
                             std::int64_t offset, staged_output& out, cipher_progress& gauge) {
  const std::int64_t available = in.length() - offset;
  if (available < std::int64_t(threefish_block)) {
    report_no_iv();
    return false;
  }
  secure_bytes iv(threefish_block), block(threefish_block);
  if (iv.size() != threefish_block || block.size() != threefish_block) return false;
  if (!in.read_exact(block.data(), threefish_block)) {
    report_read_failure();
    return false;
  }
  if (iv_mode > 0) threefish_decrypt_block_bytes(ctx, block.data(), iv.data());
  else std::memcpy(iv.data(), block.data(), threefish_block);
  stream_counter_increment(iv.data(), threefish_block);
  const std::int64_t body = available - std::int64_t(threefish_block);
  const std::int64_t blocks = body / std::int64_t(threefish_block);
  return threefish_stream(ctx, iv.data(), blocks,
                          std::size_t(body - blocks * std::int64_t(threefish_block)), in, out,
                          gauge);
}

// out_path null: the derived name.
static int threefish_encipher_file(pool_tap& pool, const char* path, const char* out_path, const std::uint8_t* key, int keylen,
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
  if (!out.open(out_path != nullptr ? std::string(out_path) : in_path + "_tf")) return 0;
  keyed_threefish k;
  if (!threefish_file_key(key, keylen, k.ctx)) return 0;
  cipher_progress gauge(wxGetTranslation(wxString::FromAscii(enciphering_title)), progress);
  if (!threefish_encipher_body(k.ctx, pool, iv_mode, in, out, gauge)) return 0;
  if (!out.commit()) {
    report_write_failure();
    return 0;
  }
  return 1;
}

int encipher_threefish(pool_tap& pool, const char* path, const std::uint8_t* key,
                       int keylen, int depth, int half, int iv_mode, const wxString& name,
                       bool progress) {
  return threefish_encipher_file(pool, path, nullptr, key, keylen, depth, half, iv_mode, name, progress);
}

int encipher_threefish_to(pool_tap& pool, const char* path, const char* out_path, const std::uint8_t* key,
                       int keylen, int depth, int half, int iv_mode, const wxString& name,
                       bool progress) {
  if (out_path == nullptr || *out_path == '\0') return 0;
  return threefish_encipher_file(pool, path, out_path, key, keylen, depth, half, iv_mode, name, progress);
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
