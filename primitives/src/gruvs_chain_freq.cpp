// counter_chain_freq: byte statistics of a named mixer chain applied to the
// blocks of a counter (a test facility).
#include <cstring>
#include <wx/intl.h>

#include "bignum/longnumber.h"
#include "gruvs_util.h"
#include "primitives/gruvs_develop.h"
#include "primitives/gruvs_mixers.h"

namespace {

using u8 = std::uint8_t;
using transform = bool (*)(u8* w, int len, int rounds);

// These adapters give each mixer the common transform signature and pass w as both source and
// destination, so a block is changed in place.
bool t_bytadd_solo(u8* w, int n, int r) { return bytadd_plain(n, w, w, r); }
bool t_bytadd_a_solo(u8* w, int n, int r) { return bytadd(n, w, w, r, 1, 3); }
bool t_bytmult_solo(u8* w, int n, int r) { return bytmult_plain(n, w, w, r); }
bool t_bytmult_a_solo(u8* w, int n, int r) { return bytmult(n, w, w, r, 1, 3); }
bool t_bytperm_solo(u8* w, int n, int r) { return bytperm(n, w, w, r); }
// Alternates single rounds, so r = 2 runs multiply, add, multiply, add, which is not the same as
// two multiply rounds followed by two add rounds.
bool t_mult_add(u8* w, int n, int r) {
  for (int i = 0; i < r; ++i) {
    bytmult_plain(n, w, w, 1);
    bytadd_plain(n, w, w, 1);
  }
  return true;
}
// The multiply step takes 5 and 3 here, while t_bytmult_a_solo passes 1 and 3, so their statistics
// do not compare the same multiplier settings.
bool t_mult_a_add(u8* w, int n, int r) {
  for (int i = 0; i < r; ++i) {
    bytmult(n, w, w, 1, 5, 3);
    bytadd_plain(n, w, w, 1);
  }
  return true;
}
bool t_mult_a_add_a(u8* w, int n, int r) {
  for (int i = 0; i < r; ++i) {
    bytmult(n, w, w, 1, 5, 3);
    bytadd(n, w, w, 1, 1, 3);
  }
  return true;
}
bool t_add_mult(u8* w, int n, int r) {
  for (int i = 0; i < r; ++i) {
    bytadd_plain(n, w, w, 1);
    bytmult_plain(n, w, w, 1);
  }
  return true;
}
bool t_add_a_mult_a(u8* w, int n, int r) {
  for (int i = 0; i < r; ++i) {
    bytadd(n, w, w, 1, 1, 3);
    bytmult(n, w, w, 1, 1, 3);
  }
  return true;
}
// The add_chain pass is repeated in every round, whereas t_dev_a_half runs it once before its
// mixing.
bool t_int_add(u8* w, int n, int r) {
  for (int i = 0; i < r; ++i) {
    add_chain(n, w, 17, 3);
    bytadd_plain(n, w, w, 1);
  }
  return true;
}
bool t_int_add_combl(u8* w, int n, int r) {
  for (int i = 0; i < r; ++i) {
    add_chain(n, w, 17, 3);
    bytadd_plain(n, w, w, 1);
    bytmix(n, w, 1);
  }
  return true;
}
// Here r goes to the two mixers as their own round count: all rounds of bytmix_copy finish before
// bytmix starts.
bool t_dev_a_half(u8* w, int n, int r) {
  add_chain(n, w, 17, 3);
  bytmix_copy(n, w, w, r);
  bytmix(n, w, r);
  return true;
}
bool t_dev_a_full(u8* w, int n, int r) { return develop_a(w, n, r); }
bool t_dev_e(u8* w, int n, int r) { return develop_e(w, n, r); }

// The name is compared with the translated form of each entry, so under a catalogue that
// translates these names the caller must pass the translated text. Without a translation the plain
// name matches.
transform find(const wxString& test) {
  static const struct {
    const char* name;
    transform f;
  } table[] = {
      {"bytadd_solo", t_bytadd_solo},     {"bytadd_a_solo", t_bytadd_a_solo},
      {"bytmult_solo", t_bytmult_solo},   {"bytmult_a_solo", t_bytmult_a_solo},
      {"bytperm_solo", t_bytperm_solo},   {"mult_add", t_mult_add},
      {"mult_a_add", t_mult_a_add},       {"mult_a_add_a", t_mult_a_add_a},
      {"add_mult", t_add_mult},           {"add_a_mult_a", t_add_a_mult_a},
      {"int_add", t_int_add},             {"int_add_combl", t_int_add_combl},
      {"dev_a_half", t_dev_a_half},       {"dev_a_full", t_dev_a_full},
      {"dev_e", t_dev_e},
  };
  for (const auto& e : table)
    if (test == wxGetTranslation(e.name)) return e.f;
  return nullptr;
}

}  // namespace

// Counts exactly k * 256 output bytes, so an even spread puts k in each bin. An unknown test or a
// len below 1 returns 0 before the histogram is touched.
std::uint8_t counter_chain_freq(std::int32_t* histogram, int k, int len, const wxString& test,
                                int rounds) {
  const transform f = find(test);
  if (f == nullptr) {
    gruvs::news(_("unknown test in counter chain freq"));
    return 0;
  }
  if (len < 1) return 0;
  const std::uint32_t n = std::uint32_t(len);
  longnumber counter(n);
  for (int i = 0; i < 256; ++i) histogram[i] = 0;
  // Widened before multiplying so that a large k does not overflow. A k of 0 or less succeeds with
  // a cleared histogram.
  const std::int64_t target = std::int64_t(k) * 256;
  if (target <= 0) return 1;
  gruvs::dev_buf work(n);
  if (!work.ok()) return 0;
  std::int64_t counted_bytes = 0;
  for (;;) {
    // The transform overwrites its block, so it works on a copy and the counter keeps its
    // sequence.
    std::memcpy(work.data(), counter.buf, n);
    f(work.data(), len, rounds);
    for (std::uint32_t i = 0; i < n; ++i) {
      ++histogram[work.data()[i]];
      // The last block may be counted only in part: k = 10 and len = 100 need 2560 bytes, which is
      // 25 whole blocks and 60 bytes of the next. This is the loop's only exit.
      if (++counted_bytes == target) return 1;
    }
    counter.increment();  // modulo 256^len: the capacity stays len bytes
  }
}
