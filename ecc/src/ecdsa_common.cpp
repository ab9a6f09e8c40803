// The hash-name table, the draw of a random ephemeral key and the signing
// equation, shared by the three ECDSA routines.
#include <cstring>

#include "ecc/ell_mult.h"
#include "ecc/random_range.h"
#include "ecdsa_internal.h"
#include "engine/file_hash.h"
#include "limbs.h"
#include "primitives/rand_pool.h"

namespace ecdsa_internal {

namespace {

// Digest lengths of the table.
constexpr std::uint32_t kShortGruvsBytes = 128;  // Yeffg_7_1, Gruvs_3
constexpr std::uint32_t kMidGruvsBytes = 256;    // Gruvs_4, Gruvs_5, Gruvs_x2, Gruvs_o2
constexpr std::uint32_t kLongGruvsBytes = 512;   // the eleven long block hashes
constexpr int kSha256Bits = 256;
constexpr int kSha512Bits = 512;
constexpr int kJhBits = 512;
constexpr std::uint32_t kSha256Bytes = kSha256Bits / 8;
constexpr std::uint32_t kSha512Bytes = kSha512Bits / 8;
constexpr std::uint32_t kJhBytes = kJhBits / 8;
constexpr std::uint32_t kSkeinBytes = 128;  // Skein-1024-1024

// The names the signing and verifying routines serve, in the order they are
// tried (first match wins), with the routine each one runs.
enum class digest_kind : std::uint8_t {
  yeffg, sha256, sha512, jh, gruvs_3, gruvs_4, gruvs_5, lonu_mid, lonu_long, skein
};

// The length of each kind's digest in bytes, whatever its top bytes hold.
std::uint32_t bytes_of(digest_kind kind) {
  // There is no default, so a compiler that warns about unhandled enumerators points here when a
  // new kind has no length.
  switch (kind) {
    case digest_kind::yeffg:
    case digest_kind::gruvs_3: return kShortGruvsBytes;
    case digest_kind::sha256: return kSha256Bytes;
    case digest_kind::sha512: return kSha512Bytes;
    case digest_kind::jh: return kJhBytes;
    case digest_kind::gruvs_4:
    case digest_kind::gruvs_5:
    case digest_kind::lonu_mid: return kMidGruvsBytes;
    case digest_kind::lonu_long: return kLongGruvsBytes;
    case digest_kind::skein: return kSkeinBytes;
  }
  return 0;
}
struct digest_row {
  const char* name;
  digest_kind kind;
};
// Names compare exactly, case included. Several names share a kind where one routine serves them
// all; get_lonu_hash is handed the name as well, to tell them apart.
const digest_row kDigestTable[] = {
    {"Yeffg_7_1", digest_kind::yeffg},      {"sha2", digest_kind::sha256},
    {"sha4", digest_kind::sha512},          {"JH", digest_kind::jh},
    {"Gruvs_3", digest_kind::gruvs_3},      {"Gruvs_4", digest_kind::gruvs_4},
    {"Gruvs_5", digest_kind::gruvs_5},      {"Gruvs_x2", digest_kind::lonu_mid},
    {"Gruvs_o2", digest_kind::lonu_mid},    {"Gruvs_x5", digest_kind::lonu_long},
    {"Gruvs_o5", digest_kind::lonu_long},   {"Gruvs_l", digest_kind::lonu_long},
    {"Gruvs_lx", digest_kind::lonu_long},   {"Gruvs_lx3", digest_kind::lonu_long},
    {"Gruvs_lc", digest_kind::lonu_long},   {"Gruvs_ld", digest_kind::lonu_long},
    {"Gruvs_lb", digest_kind::lonu_long},   {"Gruvs_b", digest_kind::lonu_long},
    {"Gruvs_c", digest_kind::lonu_long},    {"Gruvs_d", digest_kind::lonu_long},
    {"skein", digest_kind::skein},
};

const digest_row* find_digest(const wxString& name) {
  for (const digest_row& row : kDigestTable)
    if (name == row.name) return &row;
  return nullptr;
}

// Brings the routines' two result styles, bool and non-zero int, to one status; the int ones are
// compared with 0 at the call.
digest_status status_of(bool ok) { return ok ? digest_status::ok : digest_status::failed; }

}  // namespace

digest_status digest_by_name(longnumber& h, const wxString& file, const wxString& name,
                             bool fixed, bool progress) {
  const digest_row* row = find_digest(name);
  if (row == nullptr) return digest_status::unknown;
  switch (row->kind) {
    case digest_kind::yeffg:
      return status_of(hash_file_yeffg_7_1(h, file, kShortGruvsBytes, fixed, 0));
    case digest_kind::sha256: return status_of(sha_hash_file(h, file, kSha256Bits, fixed, 0) != 0);
    case digest_kind::sha512: return status_of(sha_hash_file(h, file, kSha512Bits, fixed, 0) != 0);
    case digest_kind::jh: return status_of(jh_hash_file(h, file, kJhBits, fixed, 0) != 0);
    case digest_kind::gruvs_3:
      return status_of(hash_file_gruvs_3(h, file, kShortGruvsBytes, fixed, 0));
    case digest_kind::gruvs_4:
      return status_of(hash_file_gruvs_4(h, file, kMidGruvsBytes, fixed, 0));
    case digest_kind::gruvs_5:
      return status_of(hash_file_gruvs_5(h, file, kMidGruvsBytes, progress, 0));
    case digest_kind::lonu_mid:
      return status_of(get_lonu_hash(h, file, kMidGruvsBytes, name, fixed, 0));
    case digest_kind::lonu_long:
      return status_of(get_lonu_hash(h, file, kLongGruvsBytes, name, progress, 0));
    case digest_kind::skein: return status_of(get_lonu_hash_skein(h, file, fixed, 0) != 0);
  }
  return digest_status::unknown;
}

// ell_sign_file compares this with the byte length of q to warn of a short digest: "sha4" gives
// 512 / 8 = 64, so a q of 66 bytes draws the warning and one of 64 does not.
std::uint32_t digest_bytes_by_name(const wxString& name) {
  const digest_row* row = find_digest(name);
  return row == nullptr ? 0 : bytes_of(row->kind);
}

bool draw_ephemeral(longnumber& k, longnumber& q, rand_pool& pool) {
  k.setzero();
  // The first test catches 0 and 1, the second 2. For these, q - 2 is zero or would wrap, and no k
  // could be drawn.
  if (q.topbit < 1 || (q.used == 1 && q.buf[0] < 3)) return false;
  longnumber bound(q.used + 8);
  // Works on a copy, because the caller goes on using q as the modulus. For q = 7 the bound
  // becomes 5, so k comes from 1 to 5.
  bound.copy(q, false);
  bound.decrement();
  bound.decrement();
  // Two less can need a byte less, as 257 - 2 = 255 does, so the used length is counted again.
  bound.setsize(true);
  // At q's width, as every signature has drawn.
  return draw_in_range(k, bound, pool, std::uint32_t(q.topbit) + 1);
}

// Example with q = 7, k = 3, h = 2, d = 4 and r = 5: d·r = 20 is 6 mod 7, adding h gives 8, which
// is 1, the inverse of 3 is 5, and so s = 5. verify_digest gets k back from these numbers.
bool sign_with_k(longnumber& r, longnumber& s, longnumber& h, const longnumber& k,
                 const longnumber& d, const ell_domain& domain, longnumber& q) {
  // P := k·G; r := its x, unreduced.
  ellpoint P;
  ellpt_copy(P, domain.G);
  // Sized once for the products below, so the secret numbers need not move to a larger block
  // midway.
  const std::uint32_t work = secret_work_bytes(q);
  longnumber kk(work, true);
  ecc_internal::copy_number(kk, k);
  ell_mult(P, kk, domain, 1);
  // The point at infinity has no x to take r from.
  if (P.inf) return false;

  // s := k^-1·(h + d·r) mod q, every intermediate in secure numbers.
  h.lonumod(q);
  // The product works with a copy, so P.x still holds the unreduced value that r receives at the
  // end.
  longnumber rr(8);
  ecc_internal::copy_number(rr, P.x);
  longnumber t(work, true);
  ecc_internal::copy_number(t, d);
  t.multmod(rr, q);
  t.addmod(h, q, 1);
  longnumber w(work, true);
  if (!kk.mod_inverse(w, q)) return false;
  // The inverse is brought below q before it serves as a factor.
  w.lonumod(q);
  t.multmod(w, q);
  t.setsize(true);
  // An s of 0 has no inverse, and verify_digest would refuse it. The results are stored only after
  // this last test.
  if (t.used == 0) return false;

  ecc_internal::copy_number(r, P.x);
  s.copy(t, false);
  return true;
}

}  // namespace ecdsa_internal

// Asks the same table that digest_by_name uses, so the two agree on every name. For a name that
// gives false, ell_sign_file falls back to "Yeffg_7_1".
bool ecdsa_hash_known(const wxString& name) {
  return ecdsa_internal::find_digest(name) != nullptr;
}
