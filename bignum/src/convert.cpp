// Conversions: hexadecimal and binary text, characters, UTF-8, raw bytes,
// 32-bit and floating values.
#include <cmath>
#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "lonu_internal.h"

using namespace lonu;

namespace {
// At two characters a byte this allows 16383 bytes of hex, and at nine a byte 3640 bytes of binary
// text.
constexpr u32 kMaxTextChars = 32767;  // longest text a conversion produces
const char kHexDigits[] = "0123456789abcdef";

// Returns -1 for anything but an ASCII hex digit, which from_hex takes as a character to skip.
int hex_value(wxUniChar c) {
  const wxUniChar::value_type v = c.GetValue();
  if (v >= '0' && v <= '9') return int(v - '0');
  if (v >= 'a' && v <= 'f') return int(v - 'a' + 10);
  if (v >= 'A' && v <= 'F') return int(v - 'A' + 10);
  return -1;
}
}  // namespace

// Writes two digits per byte, so 10 becomes "0a", while zero is the single "0". With reversed set
// the bytes run lowest first but each keeps its digit order: 0x1234 gives "3412".
int longnumber::to_hex(wxString& out, bool reversed) {
  setsize(true);
  if (used == 0) {
    out = "0";
    return 1;
  }
  if (u64(used) * 2 > kMaxTextChars) {
    say("number too large\nfor wxString");
    return 0;
  }
  grow(4);
  std::string s(size_t(used) * 2, '0');
  for (u32 i = 0; i < used; ++i) {
    const u8 b = reversed ? buf[i] : buf[used - 1 - i];
    s[2 * i] = kHexDigits[b >> 4];
    s[2 * i + 1] = kHexDigits[b & 15];
  }
  out = wxString::FromAscii(s.data(), s.size());
  // The digits also lie in this temporary, so it is wiped before its memory is released; out keeps
  // its copy.
  secure_wipe(&s[0], s.size());
  return 1;
}

// Skips characters that are not hex digits wherever they stand, so "12:34" and "0x1234" both read
// as 0x1234. Text without a digit returns 0.
int longnumber::from_hex(const wxString& text) {
  counted = 0;
  if (text.empty()) {
    say("empty string");
    return 0;
  }
  std::vector<u8> digits;
  digits.reserve(text.length());
  for (wxString::const_iterator it = text.begin(); it != text.end(); ++it) {
    const int v = hex_value(*it);
    if (v >= 0) digits.push_back(u8(v));
  }
  if (digits.empty()) {
    say("no hex in string");
    return 0;
  }
  // Bytes from the last digit pair upward; an odd count has an implicit 0 in
  // front.
  const size_t nd = digits.size();
  const size_t nb = (nd + 1) / 2;
  std::vector<u8> bytes(nb, 0);
  for (size_t k = 0; k < nd; ++k) {
    // Counting from the end puts pairs into bytes: for "abc", c and b form byte 0 as BC, and a
    // alone forms byte 1 as 0A.
    const size_t from_end = nd - 1 - k;  // 0 for the last digit
    const u8 v = digits[k];
    bytes[from_end / 2] |= u8(from_end % 2 ? v << 4 : v);
  }
  size_t n = nb;
  while (n > 0 && bytes[n - 1] == 0) --n;
  // As a scratch number given exactly four spare bytes, then copied.
  const int ok = assign_bytes(bytes.data(), u32(n), u32(n) + 4);
  secure_wipe_vector(bytes);
  secure_wipe_vector(digits);
  return ok;
}

// Writes bits from the top one down without leading zeros and puts a space after each byte, the
// last included: 0x105 gives "1 00000101 ".
int longnumber::to_bin_string(wxString& out) {
  setsize(true);
  if (used == 0) {
    out = "0";
    return 1;
  }
  if (u64(used) * 9 > kMaxTextChars) {
    say("number too large\nfor wxString");
    return 0;
  }
  std::string s;
  s.reserve(size_t(used) * 9);
  for (s32 i = topbit; i >= 0; --i) {
    s += getbit(u32(i)) ? '1' : '0';
    if (i % 8 == 0) s += ' ';
  }
  out = wxString::FromAscii(s.data(), s.size());
  return 1;
}

// Reads the bytes from the lowest up as characters and ends at the first zero byte or at the
// capacity, so a zero byte inside the value cuts the text short.
int longnumber::to_text(wxString& out, bool show) {
  setsize(false);
  grow(4);
  out.clear();
  u32 n = 0;
  while (n < capacity && buf[n] != 0) ++n;
  wxString t;
  t.reserve(n);
  // The unsigned value is taken as a code point, so bytes from 128 up become the characters U+0080
  // to U+00FF whatever the locale.
  for (u32 i = 0; i < n; ++i) t += wxUniChar(unsigned(buf[i]));
  if (show) news_message(t);
  out = t;
  return 1;
}

// Stores one byte per character, the first in the lowest byte. Empty text sets zero and returns 0.
int longnumber::set_text(const wxString& text) {
  const size_t n = text.length();
  if (n == 0) {
    set_int(0);
    return 0;
  }
  if (n > 0xFFFFFF00u || !resize(u32(n), false)) return 0;
  u32 i = 0;
  for (wxString::const_iterator it = text.begin(); it != text.end(); ++it, ++i) {
    const wxUniChar::value_type c = (*it).GetValue();
    if (c <= 127) {
      buf[i] = u8(c);
    } else {
      char mb[MB_LEN_MAX];
      // Characters beyond ASCII depend on the current C locale. One that has no form there, or
      // needs several bytes, is stored as a question mark, so the byte count stays equal to the
      // text length.
      const int k = std::wctomb(mb, wchar_t(c));
      buf[i] = k == 1 ? u8(mb[0]) : u8(63);
    }
  }
  counted = 0;
  setsize(false);
  return 1;
}

// Stores the UTF-8 bytes up to the first NUL, the first byte lowest. Unlike set_text, a character
// may take several bytes.
int longnumber::set_utf8(const wxString& text) {
  if (text.empty()) {
    set_int(0);
    return 0;
  }
  const wxScopedCharBuffer u = text.utf8_str();
  const char* p = u.data();
  size_t n = 0;
  if (p != nullptr) {
    const size_t len = u.length();
    while (n < len && p[n] != 0) ++n;
  }
  // A text without a UTF-8 form (or starting with a NUL) yields no bytes:
  // the number becomes zero rather than keeping a stale value.
  if (n == 0) {
    set_int(0);
    return 0;
  }
  int ok = 0;
  if (n <= 0xFFFFFF00u && resize(u32(n), false)) {
    std::memcpy(buf, p, n);
    counted = 0;
    setsize(false);
    ok = 1;
  }
  secure_wipe(const_cast<char*>(p), u.length());  // passphrases pass through here
  return ok;
}

// Takes n raw bytes, lowest first. A count of zero or less is refused with 0.
int longnumber::set_bytes(const void* src, s32 n) {
  counted = 0;
  const u8* s = static_cast<const u8*>(src);
  if (n <= 0) {
    resize(0, false);  // refuses with its message
    return 0;
  }
  // The source may lie in this number's own buffer, which the resize moves.
  std::vector<u8> tmp;
  if (s >= buf && s < buf + alloc_) {
    tmp.assign(s, s + n);
    s = tmp.data();
  }
  if (!resize(u32(n), false)) return 0;
  std::memcpy(buf, s, size_t(n));
  setsize(true);
  secure_wipe_vector(tmp);
  return 1;
}

// Only the low four bytes are written below, so setzero has to come first to clear what lies above
// them.
int longnumber::set_int(u32 v) {
  setzero();
  if (capacity <= 5) resize(6, false);
  if (capacity >= 4) {
    st32(buf, v);
  } else {
    // Reached when the resize did not give four bytes; as many low bytes of v as fit are kept.
    for (u32 i = 0; i < capacity; ++i) buf[i] = u8(v >> (8 * i));
  }
  counted = 0;
  setsize(false);
  return 1;
}

// Gives the value modulo 2^32. It reads up to the capacity, not used, so bytes above the value
// have to be zero.
u32 longnumber::low_u32() const {
  u32 v = 0;
  for (u32 i = 0; i < 4 && i < capacity; ++i) v |= u32(buf[i]) << (8 * i);
  return v;
}

// Sums the bytes from the top down, rounding to the precision of long double. Returns 0 without
// touching out if the value is too large.
int longnumber::to_float(long double& out) {
  grow(4);
  if (used == 0) {
    out = 0;
    return 1;
  }
  // The test is made in double: 256^127 is still finite but 256^128 is not, so numbers of up to
  // 128 bytes pass.
  if (!std::isfinite(std::pow(256.0, double(used - 1)))) return 0;
  long double scale = std::pow(256.0L, (long double)(used - 1));
  long double sum = 0;
  for (u32 i = used; i-- > 0;) {
    sum += scale * buf[i];
    scale /= 256.0L;
  }
  out = sum;
  return 1;
}

// Drops the fraction. A negative x returns 0 and leaves the number as it was.
int longnumber::set_float(long double x) {
  if (x < 0) return 0;
  if (x < 65536.0L) {
    set_int(u32(std::floor(x)));
    return 1;
  }
  u32 L = 1;
  long double p = 256.0L;
  // Finds the smallest L with x < 256^L; 65536 needs L = 3, since it equals 256^2.
  while (!(x < p)) {
    p *= 256.0L;
    ++L;
  }
  if (!resize(L + 1, true)) return 0;
  buf[L] = 0;
  long double b = std::pow(256.0L, (long double)(L - 1));
  for (u32 i = L; i-- > 0;) {
    // As x < 256 * b at each step, the digit fits a byte. 70000 yields 1, 17 and 112 from the top,
    // since 65536 + 17 * 256 + 112 = 70000.
    const long double qd = std::floor(x / b);
    buf[i] = u8(unsigned(qd));
    x -= b * qd;
    b /= 256.0L;
  }
  counted = 0;
  setsize(false);
  return 1;
}

// Adds from the lowest byte up, so long values are rounded to double precision. There is no range
// test as in to_float; values of up to 127 bytes fit.
double longnumber::to_double() {
  grow(4);
  double sum = 0, scale = 1;
  for (u32 i = 0; i < used; ++i, scale *= 256.0) sum += buf[i] * scale;
  if (used != 0) say("longnumber converted");
  return sum;
}
