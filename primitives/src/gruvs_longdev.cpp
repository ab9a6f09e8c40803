// Long-block develop functions: the develop_l family, develop_o, the flight
// functions and dev_longblock, with their pair and allocating wrappers.
#include <cstring>
#include <wx/intl.h>

#include "gruvs_internal.h"
#include "gruvs_util.h"
#include "primitives/gruvs_develop.h"
#include "primitives/gruvs_mixers.h"
#include "primitives/memblo.h"

using gruvs::dev_buf;
using gruvs::sz;

namespace {

// Keys and second buffers are joined up to this many bytes.
constexpr int pair_limit = 32000;

void report_add() { gruvs::news(_("error add in develop_l!")); }
void report_mult() { gruvs::news(_("error mult in develop_l!")); }

// The first layer of develop_l and develop_ln: A gets the chain once and the
// additive mixing, B the chain twice and the multiplicative mixing, C their
// XOR. D (when given) keeps B as it is right after its second chain.
bool first_layer(const std::uint8_t* buf, int len, int rounds, std::uint8_t c1, std::uint8_t c2,
                 std::uint8_t* A, std::uint8_t* B, std::uint8_t* C, std::uint8_t* D) {
  const std::size_t n = sz(len);
  std::memcpy(A, buf, n);
  add_chain(len, A, c1, c2);
  std::memcpy(B, A, n);
  add_chain(len, B, c1, c2);
  // D must be saved before bytmult changes B in place, because develop_ln continues its chain from
  // these unmixed bytes.
  if (D != nullptr) std::memcpy(D, B, n);
  if (!bytadd(len, A, A, rounds, c1, 2)) {
    report_add();
    return false;
  }
  // The sum is taken in 32 bits, so c1 = 250 gives 256 and does not wrap to 0.
  if (!bytmult(len, B, B, rounds, std::uint32_t(c1) + 6, 2)) {
    report_mult();
    return false;
  }
  for (std::size_t i = 0; i < n; ++i) C[i] = std::uint8_t(A[i] ^ B[i]);
  return true;
}

// The joined key-and-second development shared by the pair wrappers.
template <class Develop>
std::uint8_t pair_develop(std::uint8_t* key, int keylen, const std::uint8_t* second,
                          int secondlen, Develop develop) {
  if (keylen < 0) return 0;
  int n = secondlen;
  // The sum is taken in 64 bits so that two large lengths cannot overflow. The second buffer is
  // cut, never the key: keylen 31990 with secondlen 20 leaves n = 10.
  if (std::int64_t(keylen) + secondlen > pair_limit) n = pair_limit - keylen;
  // With no second bytes, or a key that already fills the limit, the key is developed alone and in
  // place.
  if (n <= 0) return develop(key, keylen);
  const int total = keylen + n;
  dev_buf w(std::size_t(total) + 2);
  if (!w.ok()) return 0;
  std::memcpy(w.data(), key, std::size_t(keylen));
  std::memcpy(w.data() + keylen, second, std::size_t(n));
  const std::uint8_t r = develop(w.data(), total);
  // Only the first keylen bytes return to the caller; the second buffer counts through the mixing
  // alone. The copy happens whatever r is, so key must not be used when the result is 0.
  std::memcpy(key, w.data(), std::size_t(keylen));
  return r;
}

// dev_flight_2 and dev_flight_3: the word mixers over a copy padded with
// zero bytes to a multiple of 4, XORed into buf.
std::uint8_t word_flight(std::uint8_t* buf, std::uint32_t len, std::uint8_t c, double factor,
                         bool both) {
  // Rounds up to whole words: 10 becomes 12, and 12 stays 12.
  const std::uint32_t L = (len + 3) & ~3u;
  dev_buf t(L);
  if (!t.ok()) {
    gruvs::news(_("error in dev_flight!\naborting! "));
    return 0;
  }
  std::uint8_t* T = t.data();
  std::memcpy(T, buf, len);
  // The 0 to 3 padding bytes take part in the mixing, so they must have fixed values for the
  // result to be repeatable.
  std::memset(T + len, 0, L - len);
  if (!wordadd_x(int(L), T, T, 1, c, factor)) return 0;
  if (both && !wordadd_x2(int(L), T, T, 1, c, factor)) return 0;
  // Only the first len bytes are folded into buf and the padding is dropped. Any earlier failure
  // leaves buf unchanged.
  gruvs::xor_into(buf, T, len);
  return 1;
}

}  // namespace

// The first layer supplies two mixed copies, and widths of 4 and more add further layers made from
// the original buf. Everything gathers in C, and buf is written only at the end, so a failure
// leaves it intact.
std::uint8_t develop_l(std::uint8_t* buf, int len, int rounds, int width, std::uint8_t c1,
                       std::uint8_t c2) {
  const std::size_t n = sz(len);
  dev_buf a(n), b(n), c(n);
  if (!a.ok() || !b.ok() || !c.ok()) {
    gruvs::news(_("error1 in develop_l!"));
    return 0;
  }
  std::uint8_t *A = a.data(), *B = b.data(), *C = c.data();
  if (!first_layer(buf, len, rounds, c1, c2, A, B, C, nullptr)) return 0;
  // Widths 2 and 3 give h = 1 and stop after the first layer; width 4 gives h = 2 and one pass
  // with j = c1 + 1.
  const int h = width / 2;
  if (h > 1) {
    for (int j = c1 + 1; j <= c1 + h - 1; ++j) {
      // The second chain constant moves in step with the first: c1 = 3, c2 = 1 and j = 4 give t =
      // 2. The cast wraps it at 256.
      const std::uint8_t t = std::uint8_t(c2 - c1 + j);
      std::memcpy(A, buf, n);
      add_chain(len, A, std::uint32_t(j), t);
      // B has to be copied before A is mixed, since the multiplicative side starts from the
      // chained bytes and not from the additive result.
      std::memcpy(B, A, n);
      if (!bytadd(len, A, A, rounds, std::uint32_t(j), 2)) {
        report_add();
        return 0;
      }
      // An odd width folds in only the additive copy of a pass; an even width chains B once more
      // and folds in both.
      if (width % 2 != 0) {
        gruvs::xor_into(C, A, n);
      } else {
        add_chain(len, B, std::uint32_t(j), t);
        if (!bytmult(len, B, B, rounds, std::uint32_t(j) + 6, 2)) {
          report_mult();
          return 0;
        }
        for (std::size_t i = 0; i < n; ++i) C[i] ^= std::uint8_t(A[i] ^ B[i]);
      }
    }
  }
  std::memcpy(buf, C, n);
  return 1;
}

// Unlike develop_l, later variants do not restart from buf: D is chained further on each pass and
// stays unmixed, while A takes a copy of it for mixing. Up to width 2 the result equals that of
// develop_l with width 2.
std::uint8_t develop_ln(std::uint8_t* buf, int len, int rounds, int width, std::uint8_t c1,
                        std::uint8_t c2) {
  const std::size_t n = sz(len);
  dev_buf a(n), b(n), d(n), c(n);
  if (!a.ok() || !b.ok() || !d.ok() || !c.ok()) {
    gruvs::news(_("error1 in develop_ln!"));
    return 0;
  }
  std::uint8_t *A = a.data(), *B = b.data(), *D = d.data(), *C = c.data();
  // D is read only by the loop below, which does not run for widths up to 2, so the copy is
  // skipped then.
  if (!first_layer(buf, len, rounds, c1, c2, A, B, C, width > 2 ? D : nullptr)) return 0;
  for (int k = 3; k <= width; ++k) {
    add_chain(len, D, std::uint32_t(c1 + k), std::uint32_t(c2 + k));
    std::memcpy(A, D, n);
    // With c1 = c2 = 1, pass 3 chains D with (4, 4) and mixes by bytmult with 4; pass 4 chains
    // with (5, 5) and mixes by bytadd with 5.
    const std::uint8_t r = (k % 2 != 0) ? bytmult(len, A, A, rounds, std::uint32_t(c1 + k), 2)
                                        : bytadd(len, A, A, rounds, std::uint32_t(c1 + k), 2);
    if (!r) {
      report_add();
      return 0;
    }
    gruvs::xor_into(C, A, n);
  }
  std::memcpy(buf, C, n);
  return 1;
}

// Develops with fixed constants, using blocks 0 and 1 of the caller's table as scratch when they
// can serve. Their old contents are overwritten, so the table must not be in use elsewhere during
// the call.
std::uint8_t develop_l_mb(std::uint8_t* buf, int len, int rounds, memblo* blocks) {
  const std::size_t n = sz(len);
  std::uint8_t *A = nullptr, *B = nullptr;
  // A table whose blocks are too short for this length cannot serve; the
  // call then works on copies of its own (the bytes are the same).
  const bool lend = blocks != nullptr && (blocks->assigned == 0 || blocks->blosiz >= len);
  dev_buf a(lend ? 0 : n), b(lend ? 0 : n);
  if (lend) {
    A = blocks->block(0);
    B = blocks->block(1);
  } else if (a.ok() && b.ok()) {
    A = a.data();
    B = b.data();
  }
  // Catches both a table that yields no block and a failed allocation of the local copies.
  if (A == nullptr || B == nullptr) {
    gruvs::news(_("error1 in develop_l!"));
    return 0;
  }
  std::memcpy(A, buf, n);
  add_chain(len, A, 3, 1);
  // B starts from the same single chain as A; the first layer of develop_l chains it a second
  // time, so the two functions give different bytes.
  std::memcpy(B, A, n);
  if (!bytadd(len, A, A, rounds, 1, 2)) {
    report_add();
    return 0;
  }
  if (!bytmult(len, B, B, rounds, 7, 2)) {
    report_mult();
    return 0;
  }
  // buf is first written here, after both mixers have succeeded.
  for (std::size_t i = 0; i < n; ++i) buf[i] = std::uint8_t(A[i] ^ B[i]);
  return 1;
}

std::uint8_t develop_l_2(std::uint8_t* buf, int len, int rounds) {
  return develop_l_mb(buf, len, rounds, nullptr);
}

// The second chain constant is fixed at 1; only c1 is left to the caller.
std::uint8_t develop_l_pair(std::uint8_t* key, int keylen, const std::uint8_t* second,
                            int secondlen, int rounds, int width, std::uint8_t c1) {
  return pair_develop(key, keylen, second, secondlen, [&](std::uint8_t* w, int n) {
    return develop_l(w, n, rounds, width, c1, 1);
  });
}

std::uint8_t develop_l_pair2(std::uint8_t* key, int keylen, const std::uint8_t* second,
                             int secondlen, int rounds, int width, std::uint8_t c1) {
  return develop_l_pair(key, keylen, second, secondlen, rounds, width, c1);
}

std::uint8_t develop_l_mb_pair(std::uint8_t* key, int keylen, const std::uint8_t* second,
                               int secondlen, int rounds) {
  return pair_develop(key, keylen, second, secondlen, [&](std::uint8_t* w, int n) {
    return develop_l_mb(w, n, rounds, nullptr);
  });
}

// The whole work length is developed before the cut to outlen. The caller owns the result and gets
// null on failure.
std::uint8_t* develop_l_malloc(int srclen, const std::uint8_t* src, int rounds, int outlen) {
  int W = 0;
  std::uint8_t* work = gruvs::cyclic_malloc(srclen, src, outlen, W);
  if (work == nullptr || !develop_l_mb(work, W, rounds, nullptr)) {
    gruvs::news(_("error in develop_l_malloc"));
    gruvs::free_wiped(work, W);
    return nullptr;
  }
  return gruvs::shrink_to(work, W, outlen);
}

// XORs together paths that each start from the unchanged buf. selector 0 uses only bytadd, 1 only
// bytmult, and other values run bytadd and then bytmult.
std::uint8_t develop_o(std::uint8_t* buf, int len, int rounds, int paths, std::int8_t selector) {
  if (paths < 2 || paths > 128) {
    gruvs::news(_("path parameter in develop_x\ndoes not make sense"));
    return 0;
  }
  const std::size_t n = sz(len);
  dev_buf a(n), c(n);
  if (!a.ok() || !c.ok()) {
    gruvs::news(_("error1 in develop_o!"));
    return 0;
  }
  std::uint8_t *A = a.data(), *C = c.data();
  std::memset(C, 0, n);
  const std::uint8_t sel = std::uint8_t(selector);
  for (int m = 0; m < paths; ++m) {
    std::memcpy(A, buf, n);
    // Path m = 0 uses the constants 3 and 1, and m = 4 uses 7 and 5, the same series as in
    // develop_x, which counts its paths from 1.
    if (!add_chain(len, A, std::uint32_t(m + 3), std::uint32_t(m + 1))) {
      gruvs::news(_("error 1 in develop_o!"));
      return 0;
    }
    if (sel != 1 && !bytadd(len, A, A, rounds, std::uint32_t(m), 3)) {
      gruvs::news(_("error 2 in develop_o!"));
      return 0;
    }
    if (sel != 0 && !bytmult(len, A, A, rounds, std::uint32_t(m), 3)) {
      gruvs::news(_("error 3 in develop_o!"));
      return 0;
    }
    if (!bytmix(len, A, rounds)) {
      gruvs::news(_("error 4 in develop_o!"));
      return 0;
    }
    gruvs::xor_into(C, A, n);
  }
  // Reached only when all paths succeeded, so buf keeps its bytes on failure.
  std::memcpy(buf, C, n);
  return 1;
}

std::uint8_t* develop_o_malloc(int srclen, const std::uint8_t* src, int rounds, int paths,
                               int outlen, std::int8_t selector) {
  int W = 0;
  std::uint8_t* work = gruvs::cyclic_malloc(srclen, src, outlen, W);
  // A paths value outside 2 to 128 fails inside develop_o and returns null from here.
  if (work == nullptr || !develop_o(work, W, rounds, paths, selector)) {
    gruvs::news(_("error in bytmixmalloc"));
    gruvs::free_wiped(work, W);
    return nullptr;
  }
  return gruvs::shrink_to(work, W, outlen);
}

std::uint8_t dev_longblock(std::uint8_t* buf, std::uint32_t len, std::uint8_t c) {
  dev_buf t(len);
  if (!t.ok()) {
    gruvs::news(_("error in dev_longblock!\nmemory shortage?\naborting! "));
    return 0;
  }
  std::uint8_t* T = t.data();
  std::memcpy(T, buf, len);
  if (!bytadd_lx(int(len), T, T, 1, c, 1.5)) return 0;
  // buf is mixed in place with the next parameter, which is why T had to be copied first. A
  // failure in this call can leave buf changed, while one in the call before cannot.
  if (!bytadd_lx(int(len), buf, buf, 1, std::uint32_t(c) + 1, 1.5)) return 0;
  gruvs::xor_into(buf, T, len);
  return 1;
}

// Mixes the copy additively with c and buf itself multiplicatively with c + 1, then XORs them. The
// increment is done in 32 bits, so c = 255 gives 256.
std::uint8_t dev_flight(std::uint8_t* buf, int len, std::uint8_t c) {
  const std::size_t n = sz(len);
  dev_buf t(n);
  if (!t.ok()) {
    gruvs::news(_("error in dev_flight!\naborting! "));
    return 0;
  }
  std::uint8_t* T = t.data();
  std::memcpy(T, buf, n);
  if (!bytadd_x(len, T, T, 1, c, 1.5)) return 0;
  if (!bytmult_x(len, buf, buf, 1, std::uint32_t(c) + 1, 1.5)) return 0;
  gruvs::xor_into(buf, T, n);
  return 1;
}

// Runs only the first word mixer, with the factor fixed at 1.5; dev_flight_3 adds the second mixer
// and takes the factor from its caller.
std::uint8_t dev_flight_2(std::uint8_t* buf, std::uint32_t len, std::uint8_t c) {
  return word_flight(buf, len, c, 1.5, false);
}

std::uint8_t dev_flight_3(std::uint8_t* buf, std::uint32_t len, std::uint8_t c, float factor) {
  return word_flight(buf, len, c, double(factor), true);
}
