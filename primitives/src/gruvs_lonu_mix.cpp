// Mixing and absorbing numbers: the byte scramblers of longnumber and the
// developments built on them. One-way; every byte position is part of the
// stored values derived here (the passphrase check value, derived keys, the
// pool state).
#include <cstring>
#include <wx/intl.h>

#include "bignum/longnumber.h"
#include "gruvs_util.h"
#include "primitives/gruvs_develop.h"

namespace {

using u8 = std::uint8_t;
using u32 = std::uint32_t;

// Numbers this short or shorter give weak random values.
constexpr u32 short_number_bytes = 24;
// lonu_develop_ln2 works on 2 to this many bytes.
constexpr u32 ln2_max_bytes = 32000;

const wxString& short_warning() {
  static const wxString text = wxS("Warning!!!\n Random Longnumber too short\n WEAK random numbers!");
  return text;
}

// Step 3 of both scramblers: a rotation walk of 2m steps from position a
// with the byte accumulators B and C (only their low 3 bits matter).
void rotation_walk(u8* buf, u32 m, const gruvs::mod_fast& mod, u32 a, u32 B, u32 C) {
  for (u32 l = 0; l < 2 * m; ++l) {
    const u32 d = buf[mod(a + l)];
    const u32 ei = mod(d);
    const u8 e = buf[ei];
    if ((e >> (l % 8)) & 1) {
      B += e;
      buf[ei] = gruvs::ror8(e, C);
    } else {
      C += e;
      buf[ei] = gruvs::ror8(e, B);
    }
    a = ei;
  }
}

}  // namespace

int longnumber::lonu_mix_add(std::uint8_t a, std::uint8_t b, std::uint8_t mode) {
  if (capacity == 0 || used == 0) return 0;
  buf[0] = u8(buf[0] + a);
  for (u32 i = 1; i + 1 < capacity; ++i) buf[i] = u8(buf[i] + b + buf[i - 1]);
  if (mode == 2) {
    buf[used - 1] = u8(buf[used - 1] + a);
    for (std::int64_t j = std::int64_t(capacity) - 3; j >= 0; --j)
      buf[j] = u8(buf[j] + b + buf[j + 1]);
  }
  counted = 0;
  return 1;
}

int longnumber::lonu_mix_a(int count) {
  if (used < 2) return 0;
  const u32 m = capacity - 1;  // the top byte is never read or changed
  if (m == 0) return 1;
  const gruvs::mod_fast mod(m);
  for (int c = 0; c < count; ++c) {
    for (u32 j = 0; j < m; ++j) {
      const u8 s = buf[j];
      const u8 t = buf[mod(j + 1)];
      const u8 u = buf[mod(u32(t) * s)];
      const u32 q = mod(u);
      if (q != j) buf[j] = u8(s + gruvs::ror8(buf[q], j + q));
      buf[j] = u8(buf[j] + j + 63);
      if (j % 2 == 0) buf[q] = u8(~buf[q]);
    }
    u32 a = 0, p = 0;
    for (u32 k = 0; k < m; ++k) {
      const u8 s = buf[a];
      p = mod(s);
      if (p != a) buf[a] = u8(s + gruvs::ror8(buf[p], a + p));
      buf[a] = u8(buf[a] + k + 63);
      if (k % 2 == 1) buf[p] = u8(~buf[p]);
      a = mod(a + k + p);
    }
    rotation_walk(buf, m, mod, a, p + a, a);
  }
  counted = 0;
  return 1;
}

int longnumber::lonu_mix_b(int count) {
  if (used < 2) return 0;
  const u32 m = capacity - 1;
  if (m == 0) return 1;
  const gruvs::mod_fast mod(m);
  gruvs::dev_buf copy(m);
  if (!copy.ok()) return 0;
  u8* T = copy.data();
  for (int c = 0; c < count; ++c) {
    for (u32 j = 0; j < m; ++j) {
      const u8 s = buf[j];
      const u32 v = mod(mod(buf[mod(s)]) + j);
      if (v & 4) buf[j] = u8(~buf[j]);
      u32 z = ((u32(buf[v]) * buf[j] + j) % 257) + j;
      if (v & 1) z = ~z;
      buf[j] = u8(z);
      buf[v] = gruvs::ror8(buf[v], j);
    }
    std::memcpy(T, buf, m);
    u32 h = m / 2, w = 0;
    for (u32 k = 0; k < m; ++k) {
      const u8 a1 = buf[mod(k + h)];
      const u8 a2 = buf[mod(a1)];
      w = mod(mod(a2) + k);
      if (w & 4) buf[k] = u8(~buf[k]);
      const u32 y = (u32(buf[w]) * buf[h] + k) % 257;
      u32 z = y + k + (y == 256 ? 1 : 0);
      if (w & 1) z = ~z;
      T[h] = gruvs::ror8(u8(z), h);
      h = w;
    }
    std::memcpy(buf, T, m);
    rotation_walk(buf, m, mod, w, 2 * w, w);
  }
  counted = 0;
  return 1;
}

int longnumber::lonu_develop_o(std::uint32_t rounds, std::int8_t paths, std::int8_t selector) {
  if (used < 2) return 0;
  counted = 0;
  return develop_o(buf, int(used), int(rounds), paths, selector);
}

namespace {

// The scrambles keep the used length L: a top byte that came out zero is
// replaced, by (new used * L) mod 256 or else by 42.
void keep_used_length(longnumber& x, u32 L) {
  x.setsize(true);
  if (x.used >= L) return;
  x.buf[L - 1] = u8(x.used * L);
  x.setsize(true);
  if (x.used >= L) return;
  x.buf[L - 1] = 42;
  x.setsize(true);
}

}  // namespace

int longnumber::lonu_scramble(int count, std::uint8_t warn) {
  setsize(true);
  const u32 L = used;
  if (L < 2) return 0;
  if (warn == 1 && L <= short_number_bytes) gruvs::news(wxGetTranslation(short_warning()));
  for (int c = 0; c < count; ++c) {
    if (!lonu_mix_add(127, 1, 2)) return 0;
    if (!lonu_mix_b(1)) return 0;
    if (!lonu_mix_a(1)) return 0;
  }
  keep_used_length(*this, L);
  return 1;
}

int longnumber::lonu_develop_b(int count, std::uint8_t warn) {
  setsize(true);
  const u32 L = used;
  if (L < 2) return 0;
  if (warn == 1 && L <= short_number_bytes) gruvs::news(wxGetTranslation(short_warning()));
  longnumber C;  // a scratch number: 8 bytes until the copy sizes it
  if (!C.copy(*this, false)) return 0;
  for (int c = 0; c < count; ++c) {
    if (!lonu_mix_add(127, 1, 2)) return 0;
    if (!lonu_mix_b(1)) return 0;
    if (!lonu_mix_a(1)) return 0;
  }
  for (int c = 0; c < count; ++c) {
    if (!C.lonu_mix_add(63, 7, 2)) return 0;
    if (!C.lonu_mix_a(1)) return 0;
    if (!C.lonu_mix_b(1)) return 0;
  }
  for (u32 i = 0; i < capacity; ++i) buf[i] ^= (i < C.capacity ? C.buf[i] : u8(0));
  counted = 0;
  keep_used_length(*this, L);
  return 1;
}

namespace {

// The work copy of both absorbs (their steps 3 to 5). o_work is the other
// number's length used for the work length, o_fill the one used by the fill.
// On return T holds W bytes; t_used is T's used length before the fill.
bool absorb_work(longnumber& x, longnumber* other, u32 W, u32 o_fill, longnumber& T,
                 u32& t_used) {
  if (!T.copy(x, false)) return false;
  if (T.capacity < 8 && !T.resize(8, false)) return false;
  if (other != nullptr) {
    if (!T.append_bytes(*other)) return false;
    T.setsize(true);
  }
  if (!T.resize(W, true)) return false;
  t_used = T.used;
  const u32 start = x.capacity + o_fill;
  for (u32 i = start; i < W; ++i) {
    u8 v = x.used != 0 ? x.buf[i % x.used] : 0;
    if (other != nullptr && o_fill != 0) v ^= other->buf[i % o_fill];
    T.buf[i] = v;
  }
  T.counted = 0;
  return true;
}

// Keeps the middle keep bytes of the work copy.
void keep_middle(longnumber& x, const longnumber& T, u32 W, u32 keep) {
  if (keep == 0) return;
  if (!x.resize(keep, false)) return;
  std::memcpy(x.buf, T.buf + (W - keep) / 2, keep);
  x.counted = 0;
}

}  // namespace

int longnumber::lonu_absorb(int rounds, longnumber* other, std::uint32_t keep,
                            std::uint32_t min_work, std::uint8_t warn) {
  u32 o = 0;
  if (other != nullptr) {
    other->setsize(true);
    o = other->used;
  }
  std::uint64_t w64 = std::uint64_t(capacity) + o;
  if (keep > w64) w64 = keep;
  if (min_work > w64) w64 = min_work;
  const u32 W = u32(w64);
  setsize(true);
  if (W < 2) return 0;
  longnumber T;
  u32 U = 0;
  if (!absorb_work(*this, other, W, o, T, U)) return 0;
  if (warn == 1 && W <= short_number_bytes) gruvs::news(wxGetTranslation(short_warning()));
  // The fill bytes beyond U are not developed: stored values depend on it.
  const int r = U < 2 ? 0 : develop_o(T.buf, int(U), rounds, 2, 0);
  keep_middle(*this, T, W, keep);
  return r;
}

int longnumber::lonu_absorb_b(int count, longnumber* other, std::uint32_t keep,
                              std::uint32_t min_work, std::uint8_t warn) {
  u32 o_recorded = 0, o = 0;
  if (other != nullptr) {
    o_recorded = other->used;
    other->setsize(true);
    o = other->used;
  }
  std::uint64_t w64 = std::uint64_t(capacity) + o_recorded;
  if (keep > w64) w64 = keep;
  if (min_work > w64) w64 = min_work;
  const u32 W = u32(w64);
  setsize(true);
  if (W < 2) return 0;
  longnumber T;
  u32 U = 0;
  if (!absorb_work(*this, other, W, o, T, U)) return 0;
  if (warn == 1 && W <= short_number_bytes) gruvs::news(wxGetTranslation(short_warning()));
  const int r = T.lonu_develop_b(count, 0);
  keep_middle(*this, T, W, keep);
  return r;
}

int longnumber::lonu_develop_ln2(int, std::uint8_t warn) {
  setsize(true);
  const u32 L = used;
  if (L < 2 || L > ln2_max_bytes) {
    gruvs::thrown(_("irregular lonu-size, aborting"), 8);
    return 0;
  }
  if (warn == 1 && L <= short_number_bytes) gruvs::thrown(wxGetTranslation(short_warning()), 5);
  if (!develop_ln2_mt(buf, int(L), 2, 3, 1, 1)) {
    gruvs::thrown(_("error in develop_ln2!!!, aborting"), 3);
    return 0;
  }
  if (buf[L - 1] == 0) {
    u32 i = 0;
    while (i + 1 < L && buf[i] == 0) ++i;
    if (i + 1 < L) {
      buf[L - 1] = buf[i];
    } else {
      gruvs::thrown(_("Intruder Alert!! \nZero as random number encountered!"), 2);
      buf[L - 1] = 0xFD;
    }
  }
  counted = 0;
  setsize(true);
  return 1;
}
