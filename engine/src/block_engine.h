// The key preparation and the block function of the block file cipher,
// shared by the cipher files and the header streams.
//
// block_key::prepare(run, encipher) develops the working key and the
// round-key bytes by the name's key preparation (and keys AES for the given
// direction); false when a development failed (already reported).
// block_engine runs one direction in place over whole blocks, chaining when
// the run says so; false after a failed block (already reported).
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <wx/intl.h>

#include "aes_wrap.h"
#include "block_cipher.h"
#include "common/report.h"
#include "common/secure_mem.h"
#include "primitives/gruvs_develop.h"
#include "primitives/gruvs_feistel.h"
#include "primitives/work_pool.h"

namespace block_detail {

// Blocks go through the cipher in runs of about this many bytes.
constexpr std::size_t chunk_target_bytes = std::size_t(1) << 16;

// Takes over a malloc'd buffer from a develop routine into wiped memory.
inline bool adopt(std::uint8_t* raw, int n, secure_bytes& into) {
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
    secure_wipe(plain_.data(), plain_.size());
  }

  // In place over `count` blocks of buf.
  bool run(std::uint8_t* buf, std::size_t count) {
    // AES stays with the library's serial CBC: at about 1.4 GB/s per core a
    // run is over before pool workers are awake, and measured on the 15-core
    // machine the split run deciphered a 16 MiB file at 280-300 MB/s
    // against 335-420 MB/s serial (64 KiB and 1 MiB runs alike).
    if (!enc_ && r_.cbc && count > 1 && !is_aes_) return cbc_decipher_parallel(buf, count);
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

  // CBC decipherment of a run of Feistel blocks: plain block b is the decipherment
  // of cipher block b XOR cipher block b - 1 (the chain for the first), so
  // every block depends on cipher bytes only and the run splits into slices
  // deciphered at once on the worker pool into plain_, then copied back in
  // order. (Encipherment chains through its own output and stays serial.)
  bool cbc_decipher_parallel(std::uint8_t* buf, std::size_t count) {
    const std::size_t bytes = count * blk_;
    if (plain_.size() < bytes) plain_.resize(bytes);
    std::uint8_t* plain = plain_.data();
    const std::size_t tasks = std::min(count, work_pool_size() + 1);
    // The blocks are handed out a few at a time rather than in one slice
    // per task: on a shared machine a worker that loses its core would
    // otherwise hold up the whole run with its slice.
    const std::size_t grain = std::max<std::size_t>(1, count / (tasks * 8));
    std::atomic<std::size_t> next{0};
    std::atomic<bool> ok{true};
    work_pool_for(tasks, [&](std::size_t) {
      for (;;) {
        const std::size_t lo = next.fetch_add(grain, std::memory_order_relaxed);
        if (lo >= count) return;
        const std::size_t hi = std::min(count, lo + grain);
        for (std::size_t b = lo; b < hi; ++b) {
          if (!ok.load(std::memory_order_relaxed)) return;
          const std::uint8_t* cb = buf + b * blk_;
          std::uint8_t* pb = plain + b * blk_;
          if (!decipher_one(cb, pb)) {
            ok = false;
            return;
          }
          const std::uint8_t* prev = b == 0 ? chain_.data() : cb - blk_;
          for (std::size_t i = 0; i < blk_; ++i) pb[i] ^= prev[i];
        }
      }
    });
    if (!ok) {
      print_bare(_("Error in dofeistel"), stdout);
      return false;
    }
    std::memcpy(chain_.data(), buf + bytes - blk_, blk_);
    std::memcpy(buf, plain, bytes);
    return true;
  }

  // One Feistel block without chaining, callable from any thread (shows
  // nothing).
  bool decipher_one(const std::uint8_t* src, std::uint8_t* dst) {
    return feistel_block(int(blk_), r_.keylen, src, dst, k_.work.data(), std::int8_t(-r_.rounds),
                         r_.depth, r_.half, k_.round.data(), r_.cipher->code) != 0;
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
  std::vector<std::uint8_t> plain_;  // the plain run of a parallel decipherment
};

inline std::size_t chunk_blocks_for(std::size_t blk) {
  return std::max<std::size_t>(1, chunk_target_bytes / blk);
}

}  // namespace block_detail
