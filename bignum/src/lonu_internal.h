// Internal helpers of the longnumber sources: messages, word loads and the
// limb kernels the fast paths run on. Not part of the public face.
#pragma once

#include <cstdint>
#include <algorithm>
#include <vector>
#include <cstring>

#include <wx/intl.h>

#include "bignum/longnumber.h"
#include "common/bytes.h"
#include "common/report.h"
#include "common/secure_mem.h"

namespace lonu {

using u8 = std::uint8_t;
using u16 = std::uint16_t;
using u32 = std::uint32_t;
using u64 = std::uint64_t;
using s32 = std::int32_t;
using s64 = std::int64_t;
using u128 = unsigned __int128;

// Every text passes the translation lookup before it is shown.
inline int say(const char* text) { return news_message(wxGetTranslation(text)); }
inline int say_for(const char* text, const wxString& path) {
  return news_message(wxGetTranslation(text) + path);
}
inline int throw_say(const char* text, int seconds) {
  return throw_msg(wxGetTranslation(text), seconds);
}

// Wipes a scratch vector of bytes before it is released.
template <class V>
inline void secure_wipe_vector(V& v) {
  if (!v.empty()) secure_wipe(v.data(), v.size() * sizeof(v[0]));
}

// Clears a scratch area of limbs in a way the compiler keeps.
inline void wipe_words(std::uint64_t* p, std::uint32_t n) {
  std::memset(p, 0, std::size_t(n) * 8);
  __asm__ __volatile__("" : : "r"(p) : "memory");
}

// Clears a scratch area in a way the compiler keeps (word-wise).
inline void wipe_bytes(void* p, std::size_t n) {
  std::memset(p, 0, n);
  __asm__ __volatile__("" : : "r"(p) : "memory");
}

inline u32 ld32(const u8* p) { return load_le32(p); }
inline void st32(u8* p, u32 v) { store_le32(p, v); }
inline u16 ld16(const u8* p) { return u16(p[0] | (p[1] << 8)); }
inline void st16(u8* p, u16 v) {
  p[0] = u8(v);
  p[1] = u8(v >> 8);
}
inline u64 ld64(const u8* p) { return load_le64(p); }
inline void st64(u8* p, u64 v) { store_le64(p, v); }

inline std::int64_t s64_cast(s32 v) { return v; }
inline int top_bit_of_byte(u8 v) { return 31 - __builtin_clz(u32(v)); }

// ---- Limb kernels over little-endian 64-bit limbs ---------------------------
// A small vector of limbs kept on the stack up to kInline limbs.
class limbs {
public:
  static constexpr u32 kInline = 80;
  limbs() = default;
  explicit limbs(u32 n) { reset(n); }
  ~limbs();
  limbs(const limbs&) = delete;
  limbs& operator=(const limbs&) = delete;
  // n zero limbs (contents discarded). False when out of memory.
  bool reset(u32 n);
  u64* data() { return p_; }
  const u64* data() const { return p_; }
  u32 size() const { return n_; }
  u64& operator[](u32 i) { return p_[i]; }
  u64 operator[](u32 i) const { return p_[i]; }

private:
  u64 inl_[kInline];
  u64* heap_ = nullptr;
  u32 heap_n_ = 0;
  u64* p_ = inl_;
  u32 n_ = 0;
};

// Number of limbs that hold `bytes` bytes.
inline u32 limbs_for(u32 bytes) { return (bytes + 7) / 8; }
// Reads the first `bytes` bytes of src into n >= limbs_for(bytes) limbs.
void load_limbs(u64* dst, u32 n, const u8* src, u32 bytes);
// Writes the low `bytes` bytes of the limbs.
void store_limbs(u8* dst, u32 bytes, const u64* src);
// Significant limbs (top zero limbs dropped).
inline u32 norm(const u64* a, u32 n) {
  while (n > 0 && a[n - 1] == 0) --n;
  return n;
}
int cmp_n(const u64* a, u32 an, const u64* b, u32 bn);
u64 add_n(u64* r, const u64* a, const u64* b, u32 n);  // returns carry
u64 sub_n(u64* r, const u64* a, const u64* b, u32 n);  // returns borrow
// r[0..an+bn) = a * b (r distinct from a and b).
void mul(u64* r, const u64* a, u32 an, const u64* b, u32 bn);
// r[0..2n) = a^2 (r distinct from a).
void sqr(u64* r, const u64* a, u32 n);
// a[0..an) := a mod m (m[mn-1] != 0, an >= mn); the quotient is written to
// q[0..an-mn+1) when q is not null.
void divmod(u64* a, u32 an, const u64* m, u32 mn, u64* q);

// x[0..n) += y[0..n) and x[0..n) -= y[0..n); the carry or borrow out.
u32 add_bytes(u8* x, const u8* y, u32 n);
u32 sub_bytes(u8* x, const u8* y, u32 n);

// A modulus prepared for repeated reductions: normalised once, with the
// reciprocal of its top limb.
struct mod_ctx {
  mod_ctx(const u64* m, u32 mn);
  u32 mn;
  unsigned s;
  u64 v;
  limbs d;
};
// a[0..an) := a mod m (q as in divmod).
void mod_reduce(const mod_ctx& c, u64* a, u32 an, u64* q);

// Product and reduction helpers shared by the member operations.
u32 product_limbs(limbs& r, const longnumber& a, const longnumber& b);
u32 reduce_limbs(limbs& r, u32 n, const longnumber& m);
void put_limbs(longnumber& x, const limbs& r, u32 n);
int assign_limbs(longnumber& x, const limbs& r, u32 n, u32 src_cap);
// Reports and returns true for a zero modulus (m is recounted).
bool refuse_zero_modulus(longnumber& m);
// x := x mod m in place (m non-zero, both counted, x >= m); capacity kept,
// the result recounted. The quotient into q when q is not null.
void mod_in_place(longnumber& x, const longnumber& m, limbs* q);

}  // namespace lonu
