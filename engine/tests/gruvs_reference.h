// Plain in-memory forms of the Gruvs file hashes, written straight from their
// description: the whole message in memory, the blocks cut first, no stream,
// no early exits. The file routines must give the same bytes.
#pragma once

#include <cstring>

#include "hash_test_util.h"
#include "primitives/gruvs_develop.h"
#include "primitives/memblo.h"

namespace ref {

using namespace hash_test;

inline void mirror(bytes& a, const bytes& x) {
  const std::size_t L = a.size();
  for (std::size_t i = 0; i < L; ++i) a[i] ^= x[L - 1 - i];
}

// The message cut into blocks of L; the first one holds the remainder and is
// padded: byte i becomes (i mod 256) XOR byte (i mod k).
inline std::vector<bytes> cut(const bytes& m, std::uint32_t L, std::uint32_t& pad_count) {
  const std::size_t n = (m.size() + L - 1) / L;
  pad_count = std::uint32_t(L * n - m.size());
  const std::size_t k = L - pad_count;
  std::vector<bytes> blocks;
  bytes first(m.begin(), m.begin() + std::ptrdiff_t(k));
  for (std::size_t i = k; i < L; ++i) first.push_back(std::uint8_t(i & 255) ^ first[i % k]);
  blocks.push_back(first);
  for (std::size_t at = k; at < m.size(); at += L)
    blocks.emplace_back(m.begin() + std::ptrdiff_t(at), m.begin() + std::ptrdiff_t(at + L));
  return blocks;
}

// The block hash of the numbers 2 to 14; with keys, the keyed form (raw key
// whole buffer into the first block, developed key whole buffer at the end).
inline bytes block_hash(const bytes& m, std::uint32_t L, int num, const bytes* raw_key = nullptr,
                        const bytes* dev_key = nullptr) {
  std::uint32_t P = 0;
  std::vector<bytes> blocks = cut(m, L, P);
  const std::uint8_t p4[4] = {std::uint8_t(P), std::uint8_t(P >> 8), std::uint8_t(P >> 16),
                              std::uint8_t(P >> 24)};
  const int len = int(L);
  const bool one = blocks.size() == 1;
  bytes A = blocks[0];
  if (raw_key) codevelop_ln2(A.data(), len, raw_key->data(), int(raw_key->size()), 2, 3, 1);
  bytes B = A;
  const int tail = one ? 1 : 2;
  for (int round = 0; round < 3; ++round) {
    switch (num) {
      case 2: develop_x(A.data(), len, 2, 2); break;
      case 3: develop_x(A.data(), len, 2, 5); break;
      case 4: develop_o(A.data(), len, 2, 2, 0); break;
      case 5: develop_o(A.data(), len, 2, 5, 2); break;
      case 6: develop_l_mb(A.data(), len, 2, nullptr); break;
      case 7:
        develop_l_mb_pair(A.data(), len, p4, 4, 2);
        mirror(A, B);
        develop_l_mb(A.data(), len, tail, nullptr);
        break;
      case 8:
        develop_l_pair2(A.data(), len, p4, 4, 3, 3, 1);
        mirror(A, B);
        develop_l_mb(A.data(), len, tail, nullptr);
        break;
      case 9:
      case 12:
        if (one)
          codevelop_ln2(A.data(), len, p4, 4, 3, 3, 1);
        else
          develop_l_pair(A.data(), len, p4, 4, 3, 3, 1);
        mirror(A, B);
        develop_l_mb(A.data(), len, tail, nullptr);
        break;
      case 10:
      case 13:
        codevelop_ln2(A.data(), len, p4, 4, 3, 4, 1);
        mirror(A, B);
        develop_l_mb(A.data(), len, tail, nullptr);
        break;
      default:
        codevelop_ln2(A.data(), len, p4, 4, 3, 2, 1);
        mirror(A, B);
        develop_ln2_mt(A.data(), len, 1, 2, 1, 1);
        break;
    }
  }
  if (!one) {
    B = A;
    for (std::size_t i = 1; i < blocks.size(); ++i) {
      A = blocks[i];
      const int r = i + 1 == blocks.size() ? 3 : 2;
      if (num <= 5) {
        k_develop_f4(len, A.data(), len, B.data(), len, B.data(), r, num, nullptr);
        B = A;
      } else if (num == 6) {
        k_develop_f4(len, A.data(), len, B.data(), 0, B.data(), r, 6, nullptr);
        B = A;
      } else if (num <= 11) {
        k_develop_f4(len, A.data(), 0, nullptr, len, B.data(), r, num, nullptr);
        mirror(A, B);
        if (num == 11)
          develop_ln2_mt(A.data(), len, 2, 1, 1, 1);
        else
          develop_l_mb(A.data(), len, num == 7 ? 1 : 2, nullptr);
        B = A;
      } else {
        const bytes C = A;
        develop_ln2_mt(A.data(), len, r, num == 14 ? 2 : std::uint32_t(num - 9), 1, 1);
        mirror(A, C);
        k_develop_f4(len, B.data(), 0, nullptr, len, A.data(), r, num, nullptr);
      }
    }
  }
  if (num >= 12 && (raw_key || !one)) return B;
  if (dev_key) codevelop_ln2(A.data(), len, dev_key->data(), int(dev_key->size()), 2, 3, 1);
  return A;
}

enum class fixed { yeffg_7_1, gruvs_3, gruvs_4, gruvs_5, doc, s65 };

// The fixed drivers: the compressor chains (two blocks taking turns) and the
// in-place developments.
inline bytes fixed_hash(const bytes& m, std::uint32_t L, fixed f) {
  std::uint32_t P = 0;
  std::vector<bytes> blocks = cut(m, L, P);
  const int len = int(L);
  const bool one = blocks.size() == 1;
  bytes C;
  if (f == fixed::yeffg_7_1 || f == fixed::doc || f == fixed::s65) {
    const int a = f == fixed::s65 ? 2 : 1;
    const bool yeffg = f == fixed::yeffg_7_1;
    const int calls = yeffg ? (one ? 3 : 2) : (one ? 4 : 3);
    bytes x = blocks[0], y(L);
    for (int i = 0; i < calls; ++i) {
      if (yeffg)
        bytmix_oneway(len, x.data(), y.data(), a);
      else
        bytmix_rounds(len, x.data(), y.data(), a);
      std::swap(x, y);
    }
    C = x;
    for (std::size_t i = 1; i < blocks.size(); ++i) {
      const bool last = i + 1 == blocks.size();
      const int r = (yeffg ? 2 : 3) + (last ? 1 : 0);
      x = blocks[i];
      for (int j = 0; j < r; ++j) {
        kbytmixx_2(len, x.data(), y.data(), len, C.data(), a);
        std::swap(x, y);
      }
      C = x;
    }
    return C;
  }
  bytes A = blocks[0];
  for (int i = 0; i < (one ? 3 : 1); ++i) {
    if (f == fixed::gruvs_3) develop_b(A.data(), len, 2);
    if (f == fixed::gruvs_4) develop_e(A.data(), len, 2);
    if (f == fixed::gruvs_5) develop_x2(A.data(), len, 2, 5);
  }
  C = A;
  for (std::size_t i = 1; i < blocks.size(); ++i) {
    const int r = i + 1 == blocks.size() ? 3 : 2;
    A = blocks[i];
    if (f == fixed::gruvs_3) k_develop_b(A.data(), len, C.data(), len, r);
    if (f == fixed::gruvs_4) k_develop_f4(len, A.data(), len, C.data(), len, C.data(), r, 0, nullptr);
    if (f == fixed::gruvs_5) k_develop_f4(len, A.data(), len, C.data(), len, C.data(), r, 1, nullptr);
    C = A;
  }
  return C;
}

// A digest as the number holds it: top zero bytes dropped.
inline bytes as_number(bytes b) {
  while (!b.empty() && b.back() == 0) b.pop_back();
  return b;
}

}  // namespace ref
