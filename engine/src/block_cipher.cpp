#include "block_cipher.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <wx/intl.h>
#include <wx/translation.h>

#include "aes_wrap.h"
#include "common/report.h"
#include "common/secure_mem.h"
#include "primitives/gruvs_develop.h"
#include "primitives/gruvs_feistel.h"

namespace {

// Blocks go through the cipher in runs of about this many bytes.
constexpr std::size_t chunk_target_bytes = std::size_t(1) << 16;
// "aes" writes at most ten size digits: the size text then leaves the first
// block at least one byte of padding.
constexpr char size_text_head[] = "si3:";
constexpr int size_text_head_len = 4;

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

// The working key and round-key bytes of one run, and the AES schedule.
struct block_key {
  secure_bytes work;
  secure_bytes round;
  aes256 aes;

  bool prepare(const block_run& r, bool encipher) {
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
        // AES uses only the 48 round-key bytes; its working key would be
        // developed and never read, so it is not made at all.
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
    // A working key left half developed would encipher under a key that a
    // later run might not reproduce: the run stops (the routine has said why).
    if (!adopt(rk, rk_len, round) || !dev) return false;
    if (r.cipher->family != cipher_family::aes) return true;
    const std::uint8_t* aes_key = round.data() + aes_iv_bytes;
    const bool keyed = encipher ? aes.set_encipher_key(aes_key) : aes.set_decipher_key(aes_key);
    if (!keyed) {
      news_message(_("error in setting aes key context"));
      return false;
    }
    return true;
  }
};

// One direction of the block function over whole runs of blocks.
class block_engine {
public:
  block_engine(const block_run& r, block_key& k, bool encipher)
      : r_(r), k_(k), enc_(encipher), blk_(std::size_t(2 * r.half)), chain_(blk_, 0),
        tmp_(blk_) {
    is_aes_ = r.cipher->family == cipher_family::aes;
    if (is_aes_ && r.cbc)
      std::memcpy(chain_.data(), k.round.data(), aes_iv_bytes);
  }
  ~block_engine() {
    secure_wipe(chain_.data(), chain_.size());
    secure_wipe(tmp_.data(), tmp_.size());
  }

  // In place over `count` blocks of buf.
  bool run(std::uint8_t* buf, std::size_t count) {
    if (is_aes_) return run_aes(buf, count);
    for (std::size_t b = 0; b < count; ++b) {
      std::uint8_t* blk = buf + b * blk_;
      if (!(enc_ ? enc_block(blk) : dec_block(blk))) return false;
    }
    return true;
  }

private:
  bool feistel(const std::uint8_t* src, std::uint8_t* dst) {
    const std::int8_t rounds = std::int8_t(enc_ ? r_.rounds : -r_.rounds);
    if (feistel_block(int(blk_), r_.keylen, src, dst, k_.work.data(), rounds, r_.depth, r_.half,
                      k_.round.data(), r_.cipher->code))
      return true;
    print_bare(_("Error in dofeistel"), stdout);
    return false;
  }

  bool enc_block(std::uint8_t* blk) {
    // Gruvs CBC has no starting vector: the chain starts as zeros.
    if (r_.cbc) xor_into(blk, chain_.data());
    if (!feistel(blk, tmp_.data())) return false;
    std::memcpy(blk, tmp_.data(), blk_);
    if (r_.cbc) std::memcpy(chain_.data(), blk, blk_);
    return true;
  }

  bool dec_block(std::uint8_t* blk) {
    if (!feistel(blk, tmp_.data())) return false;
    if (r_.cbc) {
      xor_into(tmp_.data(), chain_.data());
      std::memcpy(chain_.data(), blk, blk_);
    }
    std::memcpy(blk, tmp_.data(), blk_);
    return true;
  }

  bool run_aes(std::uint8_t* buf, std::size_t count) {
    bool ok = true;
    if (r_.cbc) {
      ok = enc_ ? k_.aes.cbc_encipher(chain_.data(), buf, buf, count * blk_)
                : k_.aes.cbc_decipher(chain_.data(), buf, buf, count * blk_);
    } else {
      for (std::size_t b = 0; ok && b < count; ++b) {
        std::uint8_t* blk = buf + b * blk_;
        ok = enc_ ? k_.aes.encipher_block(blk, blk) : k_.aes.decipher_block(blk, blk);
      }
    }
    if (!ok) news_message(_("error in aes transformation"));
    return ok;
  }

  void xor_into(std::uint8_t* dst, const std::uint8_t* src) const {
    for (std::size_t i = 0; i < blk_; ++i) dst[i] ^= src[i];
  }

  const block_run& r_;
  block_key& k_;
  bool enc_;
  bool is_aes_ = false;
  std::size_t blk_;
  std::vector<std::uint8_t> chain_;
  std::vector<std::uint8_t> tmp_;
};

std::size_t chunk_blocks_for(std::size_t blk) {
  return std::max<std::size_t>(1, chunk_target_bytes / blk);
}

// Parses "si3:" and a decimal 64-bit number (as %lld reads it: blanks, an
// optional sign, digits) within the block. end gets the index after the
// digits.
bool parse_size_text(const std::uint8_t* p, std::size_t len, std::int64_t& size,
                     std::size_t& end) {
  if (len < std::size_t(size_text_head_len) ||
      std::memcmp(p, size_text_head, std::size_t(size_text_head_len)) != 0)
    return false;
  std::size_t i = std::size_t(size_text_head_len);
  while (i < len && (p[i] == ' ' || (p[i] >= '\t' && p[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < len && (p[i] == '+' || p[i] == '-')) negative = p[i++] == '-';
  const std::size_t first = i;
  // Accumulated as a negative number so that the most negative value fits.
  std::int64_t v = 0;
  bool overflow = false;
  for (; i < len && p[i] >= '0' && p[i] <= '9'; ++i) {
    const int d = p[i] - '0';
    if (v < (INT64_MIN + d) / 10) overflow = true;
    else v = v * 10 - d;
  }
  if (i == first || overflow) return false;
  if (!negative) {
    if (v == INT64_MIN) return false;
    v = -v;
  }
  size = v;
  end = i;
  return true;
}

}  // namespace

block_layout block_layout_for(std::int64_t size, int blk) {
  const std::int64_t b = blk;
  const std::int64_t blocks = (size + block_min_padding + b - 1) / b;
  return {blocks, blocks * b - size};
}

bool block_encipher(const block_run& run, pool_tap& pool, cipher_input& in,
                    const std::string& out_path) {
  staged_output out;
  if (!out.open(out_path)) return false;
  cipher_progress gauge(wxGetTranslation(wxString::FromAscii(enciphering_title)), run.progress);

  const int blk = 2 * run.half;
  const std::int64_t size = in.length();
  const block_layout lay = block_layout_for(size, blk);
  char text[block_size_text_max + 8];
  const int text_len = std::snprintf(text, sizeof text, "%s%lld ", size_text_head,
                                     static_cast<long long>(size));
  // The size text must leave the first block room; only "aes" (16-byte
  // blocks) can meet a size this long: ten digits or more.
  if (text_len < 0 || text_len >= blk) {
    news_message(_("File too large for this cipher!\nAborting."));
    return false;
  }

  block_key key;
  if (!key.prepare(run, true)) return false;
  block_engine engine(run, key, true);
  gauge.set_last(lay.blocks - 1);

  const std::size_t ub = std::size_t(blk);
  const std::size_t per_chunk = chunk_blocks_for(ub);
  secure_bytes chunk(per_chunk * ub);
  if (chunk.size() != per_chunk * ub) return false;

  const std::int64_t L = text_len;
  for (std::int64_t i = 0; i < lay.blocks;) {
    const std::size_t nb = std::size_t(std::min<std::int64_t>(std::int64_t(per_chunk), lay.blocks - i));
    const std::int64_t a = i * blk;
    const std::int64_t b = a + std::int64_t(nb) * blk;
    std::uint8_t* c = chunk.data();
    // Size text, then pool bytes below pad, then the file's bytes: the
    // positions count across the whole plain stream.
    for (std::int64_t p = a; p < std::min(b, L); ++p) c[p - a] = std::uint8_t(text[p]);
    for (std::int64_t p = std::max(a, L); p < std::min(b, lay.pad); ++p)
      if (!pool.next_byte(c[p - a])) return false;
    const std::int64_t data_from = std::max(a, lay.pad);
    if (data_from < b && !in.read_exact(c + (data_from - a), std::size_t(b - data_from))) {
      report_read_failure();
      return false;
    }
    for (std::size_t k = 0; k < nb; ++k)
      if (i + std::int64_t(k) >= 1) gauge.before(i + std::int64_t(k));
    if (!engine.run(c, nb)) return false;
    if (!out.write(c, nb * ub)) {
      report_write_failure();
      return false;
    }
    i += std::int64_t(nb);
  }
  if (!out.commit()) {
    report_write_failure();
    return false;
  }
  return true;
}

bool block_decipher(const block_run& run, cipher_input& in, std::int64_t offset,
                    const std::string& out_path) {
  cipher_progress gauge(wxGetTranslation(wxString::FromAscii(deciphering_title)), run.progress);
  block_key key;
  if (!key.prepare(run, false)) return false;
  block_engine engine(run, key, false);

  const int blk = 2 * run.half;
  const std::size_t ub = std::size_t(blk);
  const std::int64_t available = in.length() - offset;
  const std::size_t per_chunk = chunk_blocks_for(ub);
  secure_bytes chunk(per_chunk * ub);
  if (chunk.size() != per_chunk * ub) return false;
  std::uint8_t* c = chunk.data();

  if (available < blk) {
    news_message(_("Could not decipher file"));
    return false;
  }
  if (!in.read_exact(c, ub)) {
    report_read_failure();
    return false;
  }
  if (!engine.run(c, 1)) return false;
  std::int64_t size = 0;
  std::size_t text_end = 0;
  if (!parse_size_text(c, ub, size, text_end) || size < 0) {
    news_message(_("Could not decipher file"));
    return false;
  }
  // The size must fit the body that is there: n whole blocks after the
  // offset, its size text inside the padding.
  const block_layout lay =
      size <= available - block_min_padding ? block_layout_for(size, blk) : block_layout{-1, 0};
  if (lay.blocks < 1 || lay.blocks > available / blk || std::int64_t(text_end) > lay.pad) {
    news_message(_("Could not decipher file\nthe cipher file is truncated or damaged"));
    return false;
  }

  staged_output out;
  if (!out.open(out_path)) return false;
  gauge.set_last(lay.blocks - 1);

  // Writes the plain bytes of the stream positions [a, a + len) that lie at
  // or after pad.
  auto emit = [&](const std::uint8_t* p, std::int64_t a, std::size_t len) {
    const std::int64_t from = std::max(a, lay.pad);
    const std::int64_t to = a + std::int64_t(len);
    if (from >= to) return true;
    return out.write(p + (from - a), std::size_t(to - from));
  };
  if (!emit(c, 0, ub)) {
    report_write_failure();
    return false;
  }
  for (std::int64_t i = 1; i < lay.blocks;) {
    const std::size_t nb = std::size_t(std::min<std::int64_t>(std::int64_t(per_chunk), lay.blocks - i));
    if (!in.read_exact(c, nb * ub)) {
      report_read_failure();
      return false;
    }
    for (std::size_t k = 0; k < nb; ++k) gauge.before(i + std::int64_t(k));
    if (!engine.run(c, nb)) return false;
    if (!emit(c, i * blk, nb * ub)) {
      report_write_failure();
      return false;
    }
    i += std::int64_t(nb);
  }
  if (!out.commit()) {
    report_write_failure();
    return false;
  }
  return true;
}
