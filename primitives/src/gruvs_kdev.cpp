// Key development by algorithm number: the block (with the repeating key
// XORed in) joined with the extra bytes, developed by the numbered one-way
// function, and a block-sized window from offset extralen / 2 written back.
#include <cstring>
#include <wx/intl.h>

#include "gruvs_internal.h"
#include "gruvs_util.h"
#include "primitives/gruvs_develop.h"
#include "primitives/gruvs_mixers.h"

namespace {

constexpr std::uint32_t last_algo = 16;

// Numbers 4, 5 and 6 develop power-of-two lengths where the block allows:
// all of W when its length is one; else, for a power-of-two block longer
// than the extra bytes, the first and then the last len bytes of W (the
// second window starting from bytes the first already changed).
template <class Develop>
std::uint8_t pow2_windows(std::uint8_t* W, int len, int extralen, Develop develop) {
  const int total = len + extralen;
  if (ispowof2(total)) return develop(W, total);
  if (len > extralen && ispowof2(len)) {
    const std::uint8_t r1 = develop(W, len);
    const std::uint8_t r2 = develop(W + extralen, len);
    return std::uint8_t(r1 && r2);
  }
  return develop(W, total);
}

std::uint8_t develop_by_number(std::uint32_t algo, std::uint8_t* W, int len, int extralen,
                               int rounds, memblo* blockset) {
  const int total = len + extralen;
  switch (algo) {
    case 0: return develop_e(W, len, rounds);
    case 1: return develop_x2(W, len, rounds, 5);
    case 2: return develop_x(W, len, rounds, 2);
    case 3: return develop_x(W, len, rounds, 5);
    case 4:
      return pow2_windows(W, len, extralen,
                          [&](std::uint8_t* p, int n) { return develop_o(p, n, rounds, 2, 0); });
    case 5:
      return pow2_windows(W, len, extralen,
                          [&](std::uint8_t* p, int n) { return develop_o(p, n, rounds, 5, 2); });
    case 6:
      return pow2_windows(W, len, extralen, [&](std::uint8_t* p, int n) {
        return develop_l_mb(p, n, rounds, blockset);
      });
    case 7: return develop_l(W, total, rounds, 2, 1, 1);
    case 8: return develop_l(W, total, rounds, 3, 1, 1);
    case 9:
    case 12: return develop_ln(W, total, rounds, 3, 1, 1);
    case 10: return develop_ln2_mt(W, total, rounds, 4, 1, 1);
    case 11: return develop_ln2(W, total, rounds, 2, 1, 1);
    case 13: return develop_ln2(W, total, rounds, 4, 1, 1);
    case 14: return develop_ln2_mt(W, total, rounds, 2, 1, 1);
    case 15: return dev_flight(W, total, 1);
    case 16: return dev_flight_3(W, std::uint32_t(total), 1, 1.5f);
    default: return 0;
  }
}

}  // namespace

std::uint8_t k_develop_f4(int len, std::uint8_t* buf, int keylen, const std::uint8_t* key,
                          int extralen, const std::uint8_t* extra, int rounds, int algo,
                          memblo* blockset) {
  const std::uint32_t number = std::uint32_t(algo);
  if (number > last_algo) {
    gruvs::news(_("unknown algorithm in k_develop_f4"));
    return 0;
  }
  if (len < 0 || extralen < 0) return 0;
  const std::size_t total = std::size_t(len) + std::size_t(extralen);
  gruvs::dev_buf work(total);
  if (!work.ok()) return 0;
  std::uint8_t* W = work.data();
  if (keylen > 0 && key != nullptr) {
    for (int i = 0, j = 0; i < len; ++i) {
      W[i] = std::uint8_t(buf[i] ^ key[j]);
      if (++j == keylen) j = 0;
    }
  } else {
    std::memcpy(W, buf, std::size_t(len));
  }
  if (extralen > 0) std::memcpy(W + len, extra, std::size_t(extralen));

  const std::uint8_t r = develop_by_number(number, W, len, extralen, rounds, blockset);
  if (!r) gruvs::news(_("error in applying oneway-fn in k_develop_f4"));
  std::memcpy(buf, W + extralen / 2, std::size_t(len));
  return r;
}
