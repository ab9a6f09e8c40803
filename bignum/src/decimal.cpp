// Decimal text of numbers. The digits are produced and read 19 at a time on
// 64-bit limbs; the record ends exactly as the digit-by-digit definition
// leaves it.
#include <string>

#include "lonu_internal.h"

using namespace lonu;

namespace {
constexpr double kDigitsPerByte = 2.40824;
constexpr double kMaxTextChars = 32767.0;
constexpr u64 kTen19 = 10000000000000000000ull;

// (hi:lo) / d with hi < d; the remainder into r.
inline u64 div_128_64(u64 hi, u64 lo, u64 d, u64& r) {
  u64 q;
  __asm__("divq %4" : "=a"(q), "=d"(r) : "a"(lo), "d"(hi), "rm"(d));
  return q;
}
}  // namespace

int longnumber::to_dec(wxString& out) {
  setsize(false);
  if (used == 0) {
    out = "0";
    return 1;
  }
  if (double(used) * kDigitsPerByte > kMaxTextChars) {
    say("number too large\nfor wxString");
    return 0;
  }
  grow(4);
  u32 n = limbs_for(used);
  limbs a(n);
  load_limbs(a.data(), n, buf, used);
  std::string rev;  // least significant digit first
  rev.reserve(size_t(used * kDigitsPerByte) + 20);
  while (n > 0) {
    u64 r = 0;
    for (u32 i = n; i-- > 0;) a[i] = div_128_64(r, a[i], kTen19, r);
    n = norm(a.data(), n);
    for (int k = 0; k < 19; ++k) {
      rev += char('0' + r % 10);
      r /= 10;
      if (n == 0 && r == 0) break;
    }
  }
  std::string s(rev.rbegin(), rev.rend());
  out = wxString::FromAscii(s.data(), s.size());
  secure_wipe(&s[0], s.size());
  secure_wipe(&rev[0], rev.size());
  return 1;
}

int longnumber::from_dec(const wxString& text) {
  if (text.empty()) {
    say("empty string");
    return 0;
  }
  counted = 0;
  const size_t len = text.length();
  // The digits after the last non-digit character.
  size_t first = len;
  while (first > 0) {
    const wxUniChar::value_type c = text[first - 1].GetValue();
    if (c < '0' || c > '9') break;
    --first;
  }
  if (first > 0) {
    const int p = int(first - 1);
    char m[80];
    std::snprintf(m, sizeof m, "non_number encountered\n at position %d", p);
    news_message(wxString::FromAscii(m));
    if (first == len) {
      set_int(0);
      return 0;
    }
  }
  // value = digits read 19 at a time, most significant chunk first
  const size_t nd = len - first;
  u32 cap_limbs = u32(nd / 19 + 2);
  limbs a(cap_limbs);
  u32 n = 0;
  size_t i = first;
  size_t chunk = nd % 19 ? nd % 19 : 19;
  while (i < len) {
    u64 v = 0, scale = 1;
    for (size_t k = 0; k < chunk; ++k, ++i) {
      v = v * 10 + u64(text[i].GetValue() - '0');
      scale *= 10;
    }
    u64 carry = v;
    for (u32 k = 0; k < n; ++k) {
      const u128 t = u128(a[k]) * scale + carry;
      a[k] = u64(t);
      carry = u64(t >> 64);
    }
    if (carry) a[n++] = carry;
    chunk = 19;
  }
  const u32 bytes = n * 8;
  std::string tmp(bytes, '\0');
  store_limbs(reinterpret_cast<u8*>(&tmp[0]), bytes, a.data());
  u32 nb = bytes;
  while (nb > 0 && tmp[nb - 1] == 0) --nb;
  // The accumulator keeps four spare bytes above its value, as the sums that
  // build it leave it.
  const u32 acc_cap = nb + 4 < 8 ? 8 : nb + 4;
  const int ok = assign_bytes(reinterpret_cast<const u8*>(tmp.data()), nb, acc_cap);
  if (!tmp.empty()) secure_wipe(&tmp[0], tmp.size());
  return ok;
}
