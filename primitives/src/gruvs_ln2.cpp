// ln2 development (chained variants mixed one-way and XORed), its threaded
// form, codevelop_ln2, the threaded develop_l variant, and the worker
// threads' entries.
#include <cstring>
#include <vector>
#include <wx/intl.h>

#include "gruvs_internal.h"
#include "gruvs_mixers_impl.h"
#include "gruvs_util.h"
#include "primitives/gruvs_develop.h"
#include "primitives/gruvs_mixers.h"
#include "primitives/gruvs_threads.h"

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

// Starts a worker; on a failure reports it and deletes the object.
template <class T>
bool start(T* t) {
  if (t->Create() != wxTHREAD_NO_ERROR) {
    gruvs::thrown(_("Can't create the thread!"), 3);
    delete t;
    return false;
  }
  if (t->Run() != wxTHREAD_NO_ERROR) {
    gruvs::thrown(_("Can't Run the thread!"), 3);
    delete t;
    return false;
  }
  return true;
}

template <class T>
void join(T* t) {
  t->Wait(wxTHREAD_WAIT_BLOCK);
  delete t;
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
  const std::size_t n = sz(len);
  block_buf blocks(n * (std::size_t(width) + 1));
  if (!blocks.ok()) {
    gruvs::thrown(_("allocation error  (1) in developln2"), 5);
    return 0;
  }
  std::vector<oneway_thr*> workers;
  std::vector<std::uint8_t> results(width, 0);
  workers.reserve(width);
  std::uint8_t* base = blocks.data();
  make_variants(base, buf, n, len, width, c1, c2);

  for (std::uint32_t i = 0; i < width; ++i) {
    auto* t = new oneway_thr;
    t->len = std::uint32_t(n);
    t->src = t->dst = base + i * n;
    t->rounds = std::uint32_t(rounds);
    t->use_add = (i % 2 != 0) ? 1 : 0;
    t->parameter = (i % 2 != 0) ? c1 : std::uint32_t(c1) + 6;
    t->factor = 2;
    t->result = &results[i];
    if (!start(t)) {
      for (oneway_thr* w : workers) join(w);
      return 0;
    }
    workers.push_back(t);
  }
  for (oneway_thr* w : workers) join(w);
  for (std::uint8_t r : results) {
    if (r == 0) {
      gruvs::thrown(_("bytadd error in develop_ln2"), 5);
      return 0;
    }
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

  std::uint8_t radd = 0, rmul = 0;
  auto* ta = new badd_thr;
  ta->len = std::uint32_t(n);
  ta->src = ta->dst = A;
  ta->rounds = std::uint32_t(rounds);
  ta->parameter = c1;
  ta->factor = 2;
  ta->result = &radd;
  auto* tm = new bmul_thr;
  tm->len = std::uint32_t(n);
  tm->src = tm->dst = B;
  tm->rounds = std::uint32_t(rounds);
  tm->parameter = c1;
  tm->factor = 2;
  tm->result = &rmul;
  if (ta->Create() != wxTHREAD_NO_ERROR || ta->Run() != wxTHREAD_NO_ERROR) {
    gruvs::thrown(_("Can't create the thread!"), 3);
    delete ta;
    delete tm;
    return 0;
  }
  if (tm->Create() != wxTHREAD_NO_ERROR || tm->Run() != wxTHREAD_NO_ERROR) {
    gruvs::thrown(_("Can't create the thread!"), 3);
    join(ta);
    delete tm;
    return 0;
  }
  join(ta);
  join(tm);
  if (radd == 0 || rmul == 0) {
    gruvs::news(_("error mult in develop_l!"));
    return 0;
  }
  for (std::size_t i = 0; i < n; ++i) C[i] = std::uint8_t(A[i] ^ B[i]);

  const int h = (width + 1) / 2;
  for (int j = c1 + 1; j <= c1 + h - 1; ++j) {
    const std::uint8_t t = std::uint8_t(c2 - c1 + j);
    std::memcpy(A, buf, n);
    add_chain(len, A, std::uint32_t(j), t);
    std::memcpy(B, A, n);
    if (!bytadd(len, A, A, rounds, std::uint32_t(j), 2)) {
      gruvs::news(_("error add in develop_l!"));
      return 0;
    }
    if (width % 2 != 0) {
      gruvs::xor_into(C, A, n);
    } else {
      add_chain(len, B, std::uint32_t(j), t);
      if (!bytmult(len, B, B, rounds, std::uint32_t(j) + 6, 2)) {
        gruvs::news(_("error mult in develop_l!"));
        return 0;
      }
      for (std::size_t i = 0; i < n; ++i) C[i] ^= std::uint8_t(A[i] ^ B[i]);
    }
  }
  std::memcpy(buf, C, n);
  return 1;
}
