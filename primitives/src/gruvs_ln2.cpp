// ln2 development (chained variants mixed one-way and XORed), its threaded
// form, codevelop_ln2, the threaded develop_l variant, and the worker
// threads' entries. The threaded forms give the bytes of the plain ones;
// short blocks run inline (two variants side by side in one loop), long ones
// on the process's worker pool.
#include <atomic>
#include <cstring>
#include <vector>
#include <wx/intl.h>

#include "gruvs_internal.h"
#include "gruvs_mixers_impl.h"
#include "gruvs_util.h"
#include "primitives/gruvs_develop.h"
#include "primitives/gruvs_mixers.h"
#include "primitives/gruvs_threads.h"
#include "primitives/work_pool.h"

using gruvs::sz;

wxThread::ExitCode oneway_thr::Entry() {
  *result = use_add ? bytadd(int(len), src, dst, int(rounds), parameter, std::uint8_t(factor))
                    : bytmult(int(len), src, dst, int(rounds), parameter, std::uint8_t(factor));
  return nullptr;
}

wxThread::ExitCode badd_thr::Entry() {
  *result = bytadd(int(len), src, dst, int(rounds), parameter, std::uint8_t(factor));
  return nullptr;
}

wxThread::ExitCode bmul_thr::Entry() {
  *result = bytmult(int(len), src, dst, int(rounds), parameter, std::uint8_t(factor));
  return nullptr;
}

wxThread::ExitCode kdev_thr::Entry() {
  *result = k_develop_f4(int(length), buffer, int(keylen), key, int(extralen), extra,
                         int(rounds), int(algo), nullptr);
  return nullptr;
}

namespace {

using block_buf = gruvs::work_buf<4096>;

// The variants of the ln2 development: block 0 is buf with the chain (c1,
// c2), block i a copy of block i - 1 with the chain (c1 + i, c2 + i).
void make_variants(std::uint8_t* base, const std::uint8_t* buf, std::size_t n, int len,
                   std::uint32_t width, std::uint8_t c1, std::uint8_t c2) {
  std::memcpy(base, buf, n);
  add_chain(len, base, c1, c2);
  for (std::uint32_t i = 1; i < width; ++i) {
    std::uint8_t* blk = base + i * n;
    std::memcpy(blk, blk - n, n);
    add_chain(len, blk, c1 + i, c2 + i);
  }
}

void xor_variants(std::uint8_t* base, std::size_t n, std::uint32_t width) {
  std::uint8_t* sum = base + width * n;
  std::memcpy(sum, base, n);
  for (std::uint32_t i = 1; i < width; ++i) gruvs::xor_into(sum, base + i * n, n);
}

// Mixes variants [from, to) of the ln2 development: bytmult on the even
// ones, bytadd on the odd ones, each even variant beside the odd one after
// it (independent chains, one loop).
bool mix_variants(std::uint8_t* base, std::size_t n, int len, int rounds, std::uint32_t width,
                  std::uint8_t c1, std::uint32_t from, std::uint32_t to) {
  for (std::uint32_t i = from; i < to; ++i) {
    std::uint8_t* blk = base + i * n;
    if (i % 2 == 0 && i + 1 < to) {
      if (!gruvs::ln2_pair(len, blk, std::uint32_t(c1) + 6, blk + n, c1, rounds)) return false;
      ++i;
      continue;
    }
    const std::uint8_t r = (i % 2 == 0) ? bytmult(len, blk, blk, rounds, std::uint32_t(c1) + 6, 2)
                                        : bytadd(len, blk, blk, rounds, c1, 2);
    if (!r) return false;
  }
  return true;
}

// Below this many bytes per variant the "threaded" developments run inline.
// Measured on the 15-core development machine under a load of 12, 3 rounds:
// a fused bytmult + bytadd pair takes 40 us at 512 bytes, 0.31 ms at 4096,
// 1.35 ms at 16384, and the same two mixers on two pool workers are no
// faster (60 us, 0.32 ms, 1.23 ms: the pair already runs both chains at
// once); four variants as two pairs on two workers against inline: 0.67 ms
// both at 4096, 2.46 against 2.88 ms at 16384, 9.7 against 17.6 ms at 65536.
// The same bound as the file hash's threaded_ln2_min_bytes.
constexpr int ln2_pool_min_bytes = 16384;

// bytmult (parameter am) on M and bytadd (parameter aa) on A, factor 2:
// fused inline below the bound, two pool tasks from it on.
bool mult_and_add(int len, std::uint8_t* M, std::uint32_t am, std::uint8_t* A, std::uint32_t aa,
                  int rounds) {
  if (len < ln2_pool_min_bytes) return gruvs::ln2_pair(len, M, am, A, aa, rounds) != 0;
  std::atomic<bool> ok{true};
  work_pool_for(2, [&](std::size_t i) {
    const std::uint8_t r =
        i == 0 ? bytmult(len, M, M, rounds, am, 2) : bytadd(len, A, A, rounds, aa, 2);
    if (!r) ok = false;
  });
  return ok;
}

}  // namespace

std::uint8_t develop_ln2(std::uint8_t* buf, int len, int rounds, std::uint32_t width,
                         std::uint8_t c1, std::uint8_t c2) {
  if (width == 0) return 0;
  const std::size_t n = sz(len);
  block_buf blocks(n * (std::size_t(width) + 1));
  if (!blocks.ok()) {
    gruvs::thrown(_("allocation error  (1) in developln2"), 5);
    return 0;
  }
  std::uint8_t* base = blocks.data();
  make_variants(base, buf, n, len, width, c1, c2);
  if (!mix_variants(base, n, len, rounds, width, c1, 0, width)) {
    gruvs::thrown(_("bytadd error in develop_ln2"), 5);
    return 0;
  }
  xor_variants(base, n, width);
  std::memcpy(buf, base + width * n, n);
  return 1;
}

std::uint8_t develop_ln2_mt(std::uint8_t* buf, int len, int rounds, std::uint32_t width,
                            std::uint8_t c1, std::uint8_t c2) {
  if (width == 0) return 0;
  if (len < ln2_pool_min_bytes || width == 1) return develop_ln2(buf, len, rounds, width, c1, c2);
  const std::size_t n = sz(len);
  block_buf blocks(n * (std::size_t(width) + 1));
  if (!blocks.ok()) {
    gruvs::thrown(_("allocation error  (1) in developln2"), 5);
    return 0;
  }
  std::uint8_t* base = blocks.data();
  make_variants(base, buf, n, len, width, c1, c2);
  // One task per variant for two variants, else one per fused pair.
  const std::uint32_t per_task = width == 2 ? 1 : 2;
  const std::uint32_t tasks = (width + per_task - 1) / per_task;
  std::atomic<bool> ok{true};
  work_pool_for(tasks, [&](std::size_t k) {
    const std::uint32_t from = std::uint32_t(k) * per_task;
    const std::uint32_t to = from + per_task < width ? from + per_task : width;
    if (!mix_variants(base, n, len, rounds, width, c1, from, to)) ok = false;
  });
  if (!ok) {
    gruvs::thrown(_("bytadd error in develop_ln2"), 5);
    return 0;
  }
  xor_variants(base, n, width);
  std::memcpy(buf, base + width * n, n);
  return 1;
}

std::uint8_t codevelop_ln2(std::uint8_t* key, int keylen, const std::uint8_t* second,
                           int secondlen, int rounds, std::uint32_t width, std::uint8_t c1) {
  if (keylen <= 0 || secondlen < 0) return 0;
  constexpr int limit = 32000;
  int n = secondlen;
  if (std::int64_t(keylen) + secondlen > limit) n = limit - keylen;
  if (n <= 0) return develop_ln2_mt(key, keylen, rounds, width, c1, 1);
  const int total = keylen + n;
  gruvs::dev_buf w(std::size_t(total) + 2);
  if (!w.ok()) return 0;
  std::memcpy(w.data(), key, std::size_t(keylen));
  std::memcpy(w.data() + keylen, second, std::size_t(n));
  const std::uint8_t r = develop_ln2_mt(w.data(), total, rounds, width, c1, 1);
  std::memcpy(key, w.data(), std::size_t(keylen));
  return r;
}

std::uint8_t develop_l_thr(std::uint8_t* buf, int len, int rounds, int width, std::uint8_t c1,
                           std::uint8_t c2) {
  const std::size_t n = sz(len);
  gruvs::dev_buf a(n), b(n), c(n);
  if (!a.ok() || !b.ok() || !c.ok()) {
    gruvs::news(_("error1 in develop_l!"));
    return 0;
  }
  std::uint8_t *A = a.data(), *B = b.data(), *C = c.data();
  std::memcpy(A, buf, n);
  add_chain(len, A, c1, c2);
  std::memcpy(B, A, n);
  add_chain(len, B, c1, c2);

  if (!mult_and_add(len, B, c1, A, c1, rounds)) {
    gruvs::news(_("error mult in develop_l!"));
    return 0;
  }
  for (std::size_t i = 0; i < n; ++i) C[i] = std::uint8_t(A[i] ^ B[i]);

  const int h = (width + 1) / 2;
  for (int j = c1 + 1; j <= c1 + h - 1; ++j) {
    const std::uint8_t t = std::uint8_t(c2 - c1 + j);
    std::memcpy(A, buf, n);
    add_chain(len, A, std::uint32_t(j), t);
    if (width % 2 != 0) {
      if (!bytadd(len, A, A, rounds, std::uint32_t(j), 2)) {
        gruvs::news(_("error add in develop_l!"));
        return 0;
      }
      gruvs::xor_into(C, A, n);
    } else {
      // B is A chained once more before A is mixed: the two mixers are
      // independent.
      std::memcpy(B, A, n);
      add_chain(len, B, std::uint32_t(j), t);
      if (!mult_and_add(len, B, std::uint32_t(j) + 6, A, std::uint32_t(j), rounds)) {
        gruvs::news(_("error add in develop_l!"));
        return 0;
      }
      for (std::size_t i = 0; i < n; ++i) C[i] ^= std::uint8_t(A[i] ^ B[i]);
    }
  }
  std::memcpy(buf, C, n);
  return 1;
}
