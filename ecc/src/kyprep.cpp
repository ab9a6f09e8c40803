// Passphrase stretching (kyprep, keyprep_long).
#include "ecc/kyprep.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include <wx/intl.h>

#include "common/report.h"
#include "common/secure_mem.h"
#include "ecc/ell_mult.h"
#include "primitives/gruvs_develop.h"

namespace {

using u8 = std::uint8_t;
using u32 = std::uint32_t;

constexpr int block_warn_seconds = 2;
constexpr int no_memory_seconds = 3;
constexpr int block_fail_seconds = 10;

// The buffers develop_o_malloc hands out are plain heap memory; what they
// held is wiped before they go back.
struct developed {
  u8* p = nullptr;
  int n = 0;
  developed(int srclen, const u8* src, int outlen)
      : p(develop_o_malloc(srclen, src, kyprep_dev_rounds, kyprep_dev_paths, outlen,
                           kyprep_dev_selector)),
        n(outlen) {}
  ~developed() {
    if (p == nullptr) return;
    secure_wipe(p, std::size_t(n));
    std::free(p);
  }
  developed(const developed&) = delete;
  developed& operator=(const developed&) = delete;
};

// Writes n raw bytes at the bottom of x (n <= capacity) and recounts.
void put_low_bytes(longnumber& x, const u8* src, u32 n) {
  std::memcpy(x.buf, src, n);
  x.counted = 0;
  x.setsize(true);
}

// x := the bytes of lo, one zero byte, the bytes of hi: a number of exactly
// used(lo) + 1 + used(hi) bytes.
bool join_bytes(longnumber& x, longnumber& lo, longnumber& hi) {
  lo.setsize(true);
  hi.setsize(true);
  const u32 a = lo.used;
  const u32 b = hi.used;
  x.setzero();
  if (!x.resize_quiet(a + 1 + b)) return false;
  std::memcpy(x.buf, lo.buf, a);
  x.buf[a] = 0;
  std::memcpy(x.buf + a + 1, hi.buf, b);
  x.counted = 0;
  x.setsize(true);
  return true;
}

enum class variant { plain, long_block };

int stretch(longnumber& out, const wxString& passphrase, longnumber* salt, const ell_domain* domain,
            int rounds, int key_len, std::uint8_t legacy, variant v, int block_len) {
  // 1. The passphrase's bytes.
  if (v == variant::plain && legacy != 0)
    out.set_text(passphrase);
  else
    out.set_utf8(passphrase);
  out.setsize(true);

  // 2. Nothing to stretch with.
  if (salt == nullptr && rounds == 0) return 1;

  if (v == variant::long_block && key_len >= block_len) {
    throw_msg(_("Warning, hugeblock smaller than keylength\nadjusting to keylength!"),
              block_warn_seconds);
    block_len = key_len;
  }

  // 3. The salt joined above the passphrase bytes and one zero byte.
  if (salt != nullptr) {
    salt->setsize(true);
    const u32 n = out.used;
    if (!out.resize_quiet(n + 1 + (salt->used > 0 ? salt->used : 1))) return 0;
    std::memcpy(out.buf + n + 1, salt->buf, salt->used);
    out.counted = 0;
    out.setsize(true);
  }

  // 4.
  if (key_len < kyprep_min_key_len || key_len > kyprep_max_key_len) {
    news_message(_("Fatal error!\nkeylength > 2000 bytes or <5 byte is crazy\n aborting!"));
    return 0;
  }
  const u32 K = u32(key_len);

  // 5. The first development.
  longnumber W(K + 2, true);
  {
    const developed first(int(out.used), out.buf, key_len);
    if (first.p == nullptr) return 0;
    put_low_bytes(W, first.p, K);
  }

  // 6. The stretching rounds.
  if (domain != nullptr && rounds > 0) {
    secure_bytes block;
    if (v == variant::long_block) {
      block = secure_bytes(std::size_t(block_len));
      if (block.empty()) {
        throw_msg(_("insufficient memory error!\n Aborting"), no_memory_seconds);
        return 0;
      }
    }
    // The reduction needs a modulus it may recount; the domain stays as it is.
    longnumber q(8);
    q.set_bytes(domain->q.buf, std::int32_t(domain->q.capacity));
    ellpoint P;
    P.x.set_secure(true);
    P.y.set_secure(true);
    std::unique_ptr<progress_display> progress =
        open_progress(_("stretching"), _("elliptic curve stretching in progress\nplease wait!"),
                      rounds);
    for (int i = 1; i <= rounds; ++i) {
      if (progress) progress->update(i);
      W.lonumod(q);
      ellpt_copy(P, domain->G);
      ell_mult(P, W, *domain, 1);
      if (!join_bytes(W, P.y, P.x)) return 0;
      if (v == variant::long_block) {
        const u32 L = W.used;
        if (L >= 2) {
          const u32 period = L - 1;
          for (std::size_t j = 0; j < block.size(); ++j) block[j] = W.buf[j % period];
          if (!dev_longblock(block.data(), u32(block.size()), kyprep_longblock_mode)) {
            progress.reset();
            throw_msg(_("Error in develop longblock\n Aborting!"), block_fail_seconds);
            return 0;
          }
          put_low_bytes(W, block.data(), L < block.size() ? L : u32(block.size()));
        }
      }
    }
  }

  // 7. The salt once more, or a development of W alone.
  const int mixed = salt != nullptr ? W.lonu_absorb(kyprep_absorb_rounds, salt, K, 0, 0)
                                    : W.lonu_develop_b(kyprep_absorb_rounds, 0);
  if (mixed != 1) return 0;

  // 8. key_len + 2 bytes.
  if (!W.resize_quiet(K + 2)) return 0;
  W.setsize(true);

  // 9. The final development over W's used bytes.
  {
    const developed last(int(W.used), W.buf, key_len);
    if (last.p == nullptr) return 0;
    put_low_bytes(W, last.p, K);
  }

  // 10.
  return out.copy(W, false) ? 1 : 0;
}

}  // namespace

int kyprep(longnumber& out, const wxString& passphrase, longnumber* salt, const ell_domain* domain,
           int rounds, int key_len, std::uint8_t legacy) {
  return stretch(out, passphrase, salt, domain, rounds, key_len, legacy, variant::plain, 0);
}

int keyprep_long(longnumber& out, const wxString& passphrase, longnumber* salt,
                 const ell_domain* domain, int rounds, int key_len, int block_len) {
  return stretch(out, passphrase, salt, domain, rounds, key_len, 0, variant::long_block,
                 block_len);
}
