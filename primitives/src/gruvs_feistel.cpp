// The Gruvs Feistel network and its round function by algo_code.
#include <cstring>
#include <wx/intl.h>

#include "common/algo_names.h"
#include "gruvs_util.h"
#include "primitives/gruvs_develop.h"
#include "primitives/gruvs_feistel.h"

namespace {
// Work-length floor of the kbytmixx and develop_b_check round functions.
constexpr int round_minlen = 20;
}  // namespace

// Replaces buf with the round function's output. Most codes become an algorithm number for the
// common k_develop_f4 call at the end; 6, 18 and 19 return from their own branches. Codes such as
// 12 and 14 are refused here although k_develop_f4 knows those numbers.
std::uint8_t roundfun(int len, int extralen, std::uint8_t* buf, const std::uint8_t* extra,
                      int rounds, int keylen, const std::uint8_t* key, int code) {
  int number = -1;
  switch (code) {
    case 0: case 1: case 2: case 3: case 4: case 5: case 7: case 8: case 11: case 15: case 16:
      number = code;
      break;
    case 6: {
      // Only the repeating key reaches this round: the extra bytes are not
      // passed on.
      if (!k_develop_f4(len, buf, keylen, key, 0, extra, rounds, 6, nullptr)) {
        gruvs::news(_("error in k_develop_f4"));
        return 0;
      }
      return 1;
    }
    case 9: case 20: number = 9; break;
    // Number 10 is the threaded form of 13 with the same width and constants, and it gives the
    // same bytes.
    case 10: case 13: number = 10; break;
    case 18: {
      // The output goes to a separate buffer and replaces buf only after success.
      gruvs::dev_buf out(len > 0 ? std::size_t(len) : 0);
      if (!out.ok()) return 0;
      if (!kbytmixx(len, buf, out.data(), extralen, extra, rounds, round_minlen, keylen, key))
        return 0;
      std::memcpy(buf, out.data(), len > 0 ? std::size_t(len) : 0);
      return 1;
    }
    case 19:
      if (!develop_b_check(len, buf, extralen, extra, rounds, round_minlen, keylen, key)) {
        gruvs::news(_("error in kdevelop_b_f3"));
        return 0;
      }
      return 1;
    default:
      gruvs::news(_("Error: unknown algorithm number in roundfun!"));
      return 0;
  }
  if (!k_develop_f4(len, buf, keylen, key, extralen, extra, rounds, number, nullptr)) {
    gruvs::news(_("error in k_develop_f4"));
    return 0;
  }
  return 1;
}

std::uint8_t feistel_block(int len, int extralen, const std::uint8_t* src, std::uint8_t* dst,
                           const std::uint8_t* extra, std::int8_t frounds, int rounds,
                           int keylen, const std::uint8_t* key, int code) {
  if (len <= 1) {
    gruvs::news(_("block too small"));
    return 0;
  }
  // A length of 17 is handled as 16, so the last byte is neither read nor written to dst.
  if (len % 2 != 0) {
    gruvs::news(_("ERROR\nblocklen must be even!!!\n truncating!!"));
    --len;
  }
  // Zero rounds count as success and leave dst unwritten.
  if (frounds == 0) return 1;
  const std::size_t n = std::size_t(len), h = n / 2;
  gruvs::dev_buf state(n), half(h);
  if (!state.ok() || !half.ok()) return 0;
  std::uint8_t* S = state.data();
  std::uint8_t* F = half.data();
  // Working on a copy allows src and dst to be the same buffer.
  std::memcpy(S, src, n);
  const bool encipher = frounds > 0;
  // The sign of frounds gives the direction and its size the count. Widening to int before
  // negating keeps -128 valid as 128 rounds.
  const int count = encipher ? frounds : -int(frounds);
  for (int r = 0; r < count; ++r) {
    std::uint8_t* L = S;
    std::uint8_t* R = S + h;
    // Enciphering applies F to R: (L, R) -> (R, L ^ F(R)); deciphering
    // applies it to L: (L, R) -> (R ^ F(L), L).
    std::memcpy(F, encipher ? R : L, h);
    // The key, extra bytes and code are the same in each round, so deciphering needs no reversed
    // key order. F is only ever computed forwards and need not be invertible.
    if (!roundfun(int(h), extralen, F, extra, rounds, keylen, key, code)) {
      gruvs::news(_("roundfun ERROR!"));
      return 0;
    }
    // One byte per half shows the inverse: L = 5, R = 9 and F(9) = 3 encipher to (9, 6).
    // Deciphering computes F(9) = 3 again from the left half and gets (6 ^ 3, 9) = (5, 9).
    if (encipher) {
      for (std::size_t i = 0; i < h; ++i) {
        const std::uint8_t l = L[i];
        L[i] = R[i];
        R[i] = std::uint8_t(l ^ F[i]);
      }
    } else {
      for (std::size_t i = 0; i < h; ++i) {
        const std::uint8_t l = L[i];
        L[i] = std::uint8_t(R[i] ^ F[i]);
        R[i] = l;
      }
    }
    // dst follows the state after each completed round, so a later round's failure leaves an
    // intermediate state there.
    std::memcpy(dst, S, n);
  }
  return 1;
}

std::uint8_t dofeistel(int len, int extralen, const std::uint8_t* src, std::uint8_t* dst,
                       const std::uint8_t* extra, std::int8_t frounds, int rounds, int keylen,
                       const std::uint8_t* key, const wxString& name) {
  const int code = get_algo_code(name);
  // Codes above the named range are refused before any work; codes within it can still be rejected
  // by roundfun.
  if (code > max_named_algo_code) return 0;
  return feistel_block(len, extralen, src, dst, extra, frounds, rounds, keylen, key, code);
}

std::uint8_t roundfun_byname(int len, int extralen, std::uint8_t* buf, const std::uint8_t* extra,
                             int rounds, int keylen, const std::uint8_t* key,
                             const wxString& name) {
  const int code = get_algo_code(name);
  if (code > max_named_algo_code) return 0;
  return roundfun(len, extralen, buf, extra, rounds, keylen, key, code);
}
