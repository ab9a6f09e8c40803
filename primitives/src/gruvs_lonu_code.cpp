// Keyed encoding of numbers: a balanced Feistel network over the number's
// bytes whose round function is the key development chosen by a mixer name.
#include <cstdlib>
#include <cstring>
#include <wx/intl.h>

#include "bignum/longnumber.h"
#include "gruvs_internal.h"
#include "gruvs_util.h"
#include "primitives/gruvs_develop.h"
#include "primitives/gruvs_feistel.h"
#include "primitives/lonu_code.h"

namespace {

using u8 = std::uint8_t;
using u32 = std::uint32_t;

// Working lengths: at least this many bytes, always even.
constexpr u32 min_working_length = 14;
// Rounds of the round function (n) and Feistel rounds of encode / decode.
constexpr int code_depth = 5;
constexpr int code_rounds = 3;

// The key stream of S bytes from the key bytes, by mixer name.
u8* key_stream(const wxString& name, const u8* key, int keylen, int S) {
  if (name == _("Gruvs_o2") || name == _("Gruvs_o5"))
    return develop_o_malloc(keylen, key, 4, 3, S, 0);
  if (name == _("Gruvs_l") || name == _("Gruvs_ls") || name == _("Gruvs_l3") ||
      name == _("Gruvs_lc"))
    return develop_l_malloc(keylen, key, 3, S);
  return bytmixmalloc(keylen, key, 6, S);
}

bool is_hex_digit(wxUniChar c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

}  // namespace

int longnumber::lonu_feistel(longnumber& key, int n, int rounds, const wxString& name,
                             std::uint32_t stored_len) {
  // A stored encoded value comes back recounted, shorter by its zero top
  // bytes; the length it was stored with restores its working length. A
  // fixed-size value to encode is lengthened the same way.
  if (stored_len > 0) {
    setsize(false);
    if (stored_len > used) {
      if (!ensure_capacity(stored_len)) return 0;
      used = stored_len;
    }
  }
  // Working length S: 14 for short values, else even.
  const u32 L = used;
  if (L < min_working_length) {
    if (!resize(min_working_length + 1, false)) return 0;
    used = min_working_length;
  } else if (L % 2 != 0) {
    if (!grow(4)) return 0;
    if (!resize(used + 1, false)) return 0;
    buf[used] = 0;
    ++used;
  }
  const u32 S = used;
  const u32 h = S / 2;

  longnumber K;
  if (!K.copy(key, false)) return 0;
  const int Ku = int(K.used);
  u8* stream = key_stream(name, K.buf, Ku, int(S));
  gruvs::dev_buf work(2 * std::size_t(h)), half(h);
  bool ok = stream != nullptr && work.ok() && half.ok();
  if (ok) {
    u8* lo = work.data();
    u8* hi = work.data() + h;
    u8* F = half.data();
    std::memcpy(work.data(), buf, 2 * std::size_t(h));
    const int count = rounds >= 0 ? rounds : -rounds;
    for (int r = 0; r < count && ok; ++r) {
      // Enciphering: (lo, hi) -> (hi, lo ^ F(hi)); deciphering:
      // (lo, hi) -> (F(lo) ^ hi, lo).
      std::memcpy(F, rounds > 0 ? hi : lo, h);
      if (!roundfun_byname(int(h), Ku, F, K.buf, n, int(S), stream, name)) {
        ok = false;
        break;
      }
      for (u32 i = 0; i < h; ++i) {
        const u8 l = lo[i];
        if (rounds > 0) {
          lo[i] = hi[i];
          hi[i] = u8(l ^ F[i]);
        } else {
          lo[i] = u8(F[i] ^ hi[i]);
          hi[i] = l;
        }
      }
    }
    if (ok) std::memcpy(buf, work.data(), 2 * std::size_t(h));
  }
  gruvs::free_wiped(stream, int(S));
  if (!ok) {
    gruvs::news(_("roundfun ERROR!"));
    return 0;
  }
  return 1;
}

int longnumber::lonu_encode(longnumber& key, const wxString& name, std::uint32_t value_len) {
  return lonu_feistel(key, code_depth, code_rounds, name, value_len);
}

int longnumber::lonu_decode(longnumber& key, const wxString& name, std::uint32_t stored_len) {
  return lonu_feistel(key, code_depth, -code_rounds, name, stored_len);
}

wxString lonu_coded_hex(const longnumber& x) {
  static const char digits[] = "0123456789abcdef";
  if (x.used == 0) return wxS("0");
  wxString out;
  out.reserve(2 * std::size_t(x.used));
  for (u32 i = x.used; i-- > 0;) {
    out += wxUniChar(digits[x.buf[i] >> 4]);
    out += wxUniChar(digits[x.buf[i] & 15]);
  }
  return out;
}

std::uint32_t lonu_coded_length(const wxString& text) {
  u32 count = 0;
  for (wxUniChar c : text)
    if (is_hex_digit(c)) ++count;
  return (count + 1) / 2;
}
