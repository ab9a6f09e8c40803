#include "hdr_block.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <wx/intl.h>

#include "aes_wrap.h"
#include "common/report.h"
#include "common/secure_mem.h"
#include "primitives/gruvs_develop.h"
#include "primitives/gruvs_feistel.h"

namespace {

// Blocks go through the cipher in runs of about this many bytes.
constexpr std::size_t chunk_target_bytes = std::size_t(1) << 16;
constexpr char size_text_head[] = "si3:";

int size_text(std::int64_t length, char* out, std::size_t cap) {
  return std::snprintf(out, cap, "%s%lld ", size_text_head, static_cast<long long>(length));
}

// Takes over a malloc'd buffer from a develop routine into wiped memory.
bool adopt(std::uint8_t* raw, int n, secure_bytes& into) {
  if (raw == nullptr) return false;
  into = secure_bytes(std::size_t(n));
  const bool ok = into.size() == std::size_t(n);
  if (ok) std::memcpy(into.data(), raw, std::size_t(n));
  secure_wipe(raw, std::size_t(n));
  std::free(raw);
  return ok;
}

// The working key and round-key bytes of one run and the AES schedule, by
// the name's key preparation (engine/cipher_table.h).
struct hdr_block_key {
  secure_bytes work;
  secure_bytes round;
  aes256 aes;

  bool prepare(const block_run& r) {
    const int kl = r.keylen;
    const std::uint8_t* key = r.key;
    const int half = r.half;
    work = secure_bytes(std::size_t(kl));
    if (work.size() != std::size_t(kl)) return false;
    std::memcpy(work.data(), key, std::size_t(kl));
    std::uint8_t* w = work.data();
    bool dev = true;
    std::uint8_t* rk = nullptr;
    int rk_len = half;
    switch (r.cipher->prep) {
      case key_prep::bytmix6:
        rk = bytmixmalloc(kl, key, 6, half);
        break;
      case key_prep::gruvs_4:
        dev = develop_c(w, kl, 2);
        rk = develop_b_malloc(kl, key, 4, half);
        break;
      case key_prep::gruvs_5:
        dev = develop_x2(w, kl, 2, 3);
        rk = develop_b_malloc(kl, key, 4, half);
        break;
      case key_prep::gruvs_x2:
        dev = develop_x(w, kl, 2, 3);
        rk = develop_x_malloc(kl, key, 4, 2, half);
        break;
      case key_prep::gruvs_x5:
        dev = develop_x(w, kl, 2, 3);
        rk = develop_x_malloc(kl, key, 4, 5, half);
        break;
      case key_prep::gruvs_o2:
        dev = develop_o(w, kl, 2, 3, 0);
        rk = develop_o_malloc(kl, key, 3, 2, half, 0);
        break;
      case key_prep::gruvs_o5:
        dev = develop_o(w, kl, 2, 3, 2);
        rk = develop_o_malloc(kl, key, 3, 5, half, 2);
        break;
      case key_prep::gruvs_l:
        dev = develop_l_mb(w, kl, 2, nullptr);
        rk = develop_l_malloc(kl, key, 3, half);
        break;
      case key_prep::aes:
        // Only the 48 round-key bytes are used: IV, then the AES key.
        rk_len = aes_key_material_bytes;
        rk = develop_o_malloc(kl, key, 3, 5, rk_len, 2);
        break;
      case key_prep::gruvs_l3:
        dev = develop_l(w, kl, 3, 3, 1, 1);
        rk = develop_l_malloc(kl, key, 3, half);
        break;
      case key_prep::gruvs_lc:
        dev = develop_ln(w, kl, 3, 3, 1, 1);
        rk = develop_l_malloc(kl, key, 3, half);
        break;
      case key_prep::gruvs_ld:
        dev = develop_ln2_mt(w, kl, 3, 3, 1, 1);
        rk = develop_l_malloc(kl, key, 4, half);
        break;
      case key_prep::gruvs_lb:
        dev = develop_ln2_mt(w, kl, 3, 3, 1, 1);
        rk = develop_l_malloc(kl, key, 2, half);
        break;
      case key_prep::none:
        return false;
    }
    // A half-developed working key would encipher under a key that the
    // reader might not reproduce: the run stops (the routine has said why).
    if (!adopt(rk, rk_len, round) || !dev) return false;
    if (r.cipher->family != cipher_family::aes) return true;
    if (!aes.set_encipher_key(round.data() + aes_iv_bytes)) {
      news_message(_("error in setting aes key context"));
      return false;
    }
    return true;
  }
};

// The block function over runs of whole blocks, in place.
class hdr_block_engine {
public:
  hdr_block_engine(const block_run& r, hdr_block_key& k)
      : r_(r), k_(k), blk_(std::size_t(2 * r.half)), chain_(blk_), tmp_(blk_) {
    is_aes_ = r.cipher->family == cipher_family::aes;
    // Gruvs CBC starts from a zero chain; "aes" from its starting vector.
    if (is_aes_ && r.cbc) std::memcpy(chain_.data(), k.round.data(), aes_iv_bytes);
  }
  bool ok() const { return chain_.size() == blk_ && tmp_.size() == blk_; }

  bool run(std::uint8_t* buf, std::size_t count) {
    if (is_aes_) return run_aes(buf, count);
    for (std::size_t b = 0; b < count; ++b) {
      std::uint8_t* blk = buf + b * blk_;
      if (r_.cbc)
        for (std::size_t i = 0; i < blk_; ++i) blk[i] ^= chain_[i];
      if (!feistel_block(int(blk_), r_.keylen, blk, tmp_.data(), k_.work.data(),
                         std::int8_t(r_.rounds), r_.depth, r_.half, k_.round.data(),
                         r_.cipher->code)) {
        print_bare(_("Error in dofeistel"), stdout);
        return false;
      }
      std::memcpy(blk, tmp_.data(), blk_);
      if (r_.cbc) std::memcpy(chain_.data(), blk, blk_);
    }
    return true;
  }

private:
  bool run_aes(std::uint8_t* buf, std::size_t count) {
    bool ok = true;
    if (r_.cbc) {
      ok = k_.aes.cbc_encipher(chain_.data(), buf, buf, count * blk_);
    } else {
      for (std::size_t b = 0; ok && b < count; ++b)
        ok = k_.aes.encipher_block(buf + b * blk_, buf + b * blk_);
    }
    if (!ok) news_message(_("error in aes transformation"));
    return ok;
  }

  const block_run& r_;
  hdr_block_key& k_;
  bool is_aes_ = false;
  std::size_t blk_;
  secure_bytes chain_;
  secure_bytes tmp_;
};

}  // namespace

bool hdr_block_size_fits(std::int64_t length, int half) {
  char text[block_size_text_max + 8];
  const int n = size_text(length, text, sizeof text);
  return n > 0 && n < 2 * half;
}

bool hdr_block_encipher(const block_run& run, pool_tap& pool, hdr_source& src,
                        std::int64_t length, hdr_sink& sink, cipher_progress& gauge) {
  const int blk = 2 * run.half;
  char text[block_size_text_max + 8];
  const int text_len = size_text(length, text, sizeof text);
  if (text_len < 0 || text_len >= blk) {
    news_message(_("File too large for this cipher!\nAborting."));
    return false;
  }
  hdr_block_key key;
  if (!key.prepare(run)) return false;
  hdr_block_engine engine(run, key);
  if (!engine.ok()) return false;

  const block_layout lay = block_layout_for(length, blk);
  gauge.set_last(lay.blocks - 1);
  const std::size_t ub = std::size_t(blk);
  const std::size_t per_chunk = std::max<std::size_t>(1, chunk_target_bytes / ub);
  secure_bytes chunk(per_chunk * ub);
  if (chunk.size() != per_chunk * ub) return false;

  const std::int64_t L = text_len;
  for (std::int64_t i = 0; i < lay.blocks;) {
    const std::size_t nb =
        std::size_t(std::min<std::int64_t>(std::int64_t(per_chunk), lay.blocks - i));
    const std::int64_t a = i * blk;
    const std::int64_t b = a + std::int64_t(nb) * blk;
    std::uint8_t* c = chunk.data();
    // Size text, pool bytes below pad, then the data: positions count
    // across the whole plain stream.
    for (std::int64_t p = a; p < std::min(b, L); ++p) c[p - a] = std::uint8_t(text[p]);
    for (std::int64_t p = std::max(a, L); p < std::min(b, lay.pad); ++p)
      if (!pool.next_byte(c[p - a])) return false;
    const std::int64_t data_from = std::max(a, lay.pad);
    if (data_from < b && !src.read(c + (data_from - a), std::size_t(b - data_from))) return false;
    for (std::size_t k = 0; k < nb; ++k)
      if (i + std::int64_t(k) >= 1) gauge.before(i + std::int64_t(k));
    if (!engine.run(c, nb)) return false;
    if (!sink.write(c, nb * ub)) return false;
    i += std::int64_t(nb);
  }
  return true;
}
