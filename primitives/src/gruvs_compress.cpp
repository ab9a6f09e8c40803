// One-way compressors: bytmix_oneway and the routines built on it.
#include <cstdlib>
#include <cstring>
#include <wx/intl.h>

#include "gruvs_internal.h"
#include "gruvs_mixers_impl.h"
#include "gruvs_util.h"
#include "primitives/gruvs_develop.h"
#include "primitives/gruvs_mixers.h"

using gruvs::dev_buf;
using gruvs::sz;

// T is filled from src before dst is written, so src and dst may be the same buffer or overlap.
// Each copy then goes through its own mixer sequence and dst receives the XOR of both results.
// Failures after the copy leave dst already overwritten, so callers must test the result.
std::uint8_t bytmix_oneway(int len, const std::uint8_t* src, std::uint8_t* dst, int rounds) {
  const std::size_t n = sz(len);
  dev_buf t(n);
  if (!t.ok()) return 0;
  std::uint8_t* T = t.data();
  std::memcpy(T, src, n);
  if (src != dst) std::memmove(dst, src, n);
  // The two sequences (dst: add_chain 127/1, bytperm_rot, bytmix_copy_rot;
  // T: add_chain 63/7, bytmix_copy_rot, bytperm_rot, per round) never meet
  // before the XOR, so they run side by side.
  if (rounds >= 1) {
    if (len < 2) return 0;
    if (!gruvs::oneway_lanes(len, dst, T, rounds)) return 0;
  }
  // With rounds below 1 both buffers still equal src here, so the XOR gives n zero bytes and the
  // call succeeds.
  gruvs::xor_into(dst, T, n);
  return 1;
}

// Works in place in dst with a single sequence and no second copy to XOR in. It stops at the first
// failing mixer and leaves dst partly mixed; rounds below 1 only copy src and return 1.
std::uint8_t bytmix_rounds(int len, const std::uint8_t* src, std::uint8_t* dst, int rounds) {
  if (src != dst) std::memmove(dst, src, sz(len));
  std::uint8_t r = 1;
  for (int i = 0; i < rounds; ++i) {
    add_chain(len, dst, 127, 1);
    r = bytperm_rot(len, dst, dst, 1);
    if (!r) break;
    r = bytmix_copy_rot(len, dst, dst, 1);
    if (!r) break;
  }
  return r;
}

namespace gruvs {

// A long source is kept whole so that all of it gets mixed before the cut, and a short one is
// repeated: srclen 3 and outlen 7 give a b c a b c a. The first return leaves work_len unset, so
// callers start it at 0.
std::uint8_t* cyclic_malloc(int srclen, const std::uint8_t* src, int outlen, int& work_len) {
  if (srclen < 1 || outlen < 0) return nullptr;
  work_len = srclen > outlen ? srclen : outlen;
  auto* w = static_cast<std::uint8_t*>(std::malloc(std::size_t(work_len)));
  if (w == nullptr) return nullptr;
  for (int i = 0, j = 0; i < work_len; ++i) {
    w[i] = src[j];
    if (++j == srclen) j = 0;
  }
  return w;
}

std::uint8_t* shrink_to(std::uint8_t* buf, int work_len, int outlen) {
  if (outlen >= work_len) return buf;
  secure_wipe(buf + outlen, std::size_t(work_len - outlen));
  // Size 0 could make realloc free the block, so at least 1 byte is kept. If realloc fails, the
  // old block is still valid and is returned instead.
  void* p = std::realloc(buf, std::size_t(outlen > 0 ? outlen : 1));
  return p != nullptr ? static_cast<std::uint8_t*>(p) : buf;
}

void free_wiped(std::uint8_t* buf, int len) {
  if (buf == nullptr) return;
  secure_wipe(buf, sz(len));
  std::free(buf);
}

// The key made exactly n bytes long: the key, then (i mod 256) XOR key[i mod
// keylen]; a key of n bytes or more is compressed by bytmixmalloc instead.
bool key_stretch(const std::uint8_t* key, int keylen, int n, std::uint8_t* out) {
  if (keylen < 1) return false;
  if (keylen < n) {
    std::memcpy(out, key, std::size_t(keylen));
    // Key bytes 10, 20, 30 with n = 5 give out[3] = 3 ^ 10 = 9 and out[4] = 4 ^ 20 = 16.
    for (int i = keylen; i < n; ++i) out[i] = std::uint8_t(std::uint8_t(i) ^ key[i % keylen]);
    return true;
  }
  std::uint8_t* k = bytmixmalloc(keylen, key, 1, n);
  if (k == nullptr) return false;
  std::memcpy(out, k, sz(n));
  free_wiped(k, n);
  return true;
}

// The kbytmixx work layout: data (plus the repeating key, added), extra,
// index bytes up to the work length.
void keyed_layout(std::uint8_t* work, std::uint32_t W, int len, const std::uint8_t* src,
                  int extralen, const std::uint8_t* extra, int keylen, const std::uint8_t* key) {
  if (keylen > 0 && key != nullptr) {
    for (int i = 0, j = 0; i < len; ++i) {
      work[i] = std::uint8_t(src[i] + key[j]);
      if (++j == keylen) j = 0;
    }
  } else {
    std::memcpy(work, src, sz(len));
  }
  if (extralen > 0) std::memcpy(work + len, extra, std::size_t(extralen));
  // With len 10, extralen 4 and W 20, positions 14 to 19 receive the values 14 to 19.
  for (std::uint32_t i = std::uint32_t(len + extralen); i < W; ++i) work[i] = std::uint8_t(i);
}

}  // namespace gruvs

std::uint8_t* bytmixmalloc(int srclen, const std::uint8_t* src, int rounds, int outlen) {
  int W = 0;
  std::uint8_t* out = gruvs::cyclic_malloc(srclen, src, outlen, W);
  if (out == nullptr || !bytmix_oneway(W, out, out, rounds)) {
    gruvs::news(_("error in bytmixmalloc"));
    gruvs::free_wiped(out, W);
    return nullptr;
  }
  return gruvs::shrink_to(out, W, outlen);
}

std::uint8_t kbytmixx(int len, const std::uint8_t* src, std::uint8_t* dst, int extralen,
                      const std::uint8_t* extra, int rounds, int minlen, int keylen,
                      const std::uint8_t* key) {
  if (len < 0 || extralen < 0) return 0;
  const std::uint32_t joined = std::uint32_t(len + extralen);
  const std::uint32_t W = joined > std::uint32_t(minlen) ? joined : std::uint32_t(minlen);
  dev_buf work(W);
  std::uint8_t r = 0;
  if (work.ok()) {
    gruvs::keyed_layout(work.data(), W, len, src, extralen, extra, keylen, key);
    r = bytmix_oneway(int(W), work.data(), work.data(), rounds);
  }
  // The window begins halfway into the extra length and always fits, since W is at least len +
  // extralen: len 10 and extralen 6 copy bytes 3 to 12. A failure leaves dst untouched.
  if (r)
    std::memcpy(dst, work.data() + extralen / 2, sz(len));
  else
    gruvs::news(_("warning, something wrong in kbytmixx"));
  return r;
}

std::uint8_t kbytmixx_2(int len, const std::uint8_t* src, std::uint8_t* dst, int keylen,
                        const std::uint8_t* key, int rounds) {
  const std::size_t n = sz(len);
  dev_buf k(n);
  if (!k.ok() || !gruvs::key_stretch(key, keylen, len, k.data())) return 0;
  // The stretched key becomes the work buffer, so src is only read.
  gruvs::xor_into(k.data(), src, n);
  const std::uint8_t r = bytmix_oneway(len, k.data(), dst, rounds);
  if (!r) gruvs::news(_("warning, something wrong in kbytmixx"));
  return r;
}
