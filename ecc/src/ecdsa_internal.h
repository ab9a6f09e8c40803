// The pieces the signing, precomputing and verifying routines share, and
// the seams their tests use. Internal to qk_ecc.
#pragma once

#include <cstdint>
#include <functional>

#include <wx/string.h>

#include "ecc/ecdsa.h"

namespace ecdsa_internal {

// Capacity for the secret work numbers of one signature: a product of two
// residues plus the slack the modular products ask for. Locked memory costs
// two system calls per block, so each secret number gets its block once.
inline std::uint32_t secret_work_bytes(const longnumber& q) { return 2 * q.used + 32; }

enum class digest_status : std::uint8_t { ok, failed, unknown };

// h := the digest of the whole file by the hash-name table. `fixed` is the
// flag handed to the routines whose flag does not follow the caller's
// progress flag, `progress` the one handed to "Gruvs_5" and the 512-byte
// Gruvs names. An unknown name runs nothing.
digest_status digest_by_name(longnumber& h, const wxString& file, const wxString& name,
                             bool fixed, bool progress);

// The length in bytes of the digest the table gives `name` (0 for a name
// not in the table). A digest number whose top bytes are zero counts fewer
// used bytes; the digest itself is as long as this.
std::uint32_t digest_bytes_by_name(const wxString& name);

// k := uniform in [1, q-2] (draw_in_range, ecc/random_range.h, at the bit
// length of q); k is left with q's used length + 2 bytes of capacity. q
// must be counted. False when the pool could not give the bytes or q < 3
// (k is then zero).
bool draw_ephemeral(longnumber& k, longnumber& q, rand_pool& pool);

// The signing equation after the ephemeral key is known:
//   r := x(k·G) (not reduced), s := k^-1·(h + d·r) mod q,
// with the digest number h (reduced here, in place). k is not changed.
// False when k·G is O, k has no inverse or s is 0 (r and s then untouched).
bool sign_with_k(longnumber& r, longnumber& s, longnumber& h, const longnumber& k,
                 const longnumber& d, const ell_domain& domain, longnumber& q);

// The knobs the verification tests turn.
struct verify_tuning {
  // u1·G and u2·Q by two plain multiplications and an addition, the way
  // taken where the joint one does not apply.
  bool two_products = false;
};

// The verification after the digest: h (reduced here, in place) against
// (r, s) under Q, on the calling thread.
bool verify_digest(longnumber& h, const ell_domain& domain, const ellpoint& Q,
                   const longnumber& r, const longnumber& s, const verify_tuning& tuning);

bool ell_verify_file_tuned(const wxString& file, const ell_domain& domain, const ellpoint& Q,
                           const longnumber& r, const longnumber& s, const wxString& hash_name,
                           std::uint8_t reporting, verify_notes* notes,
                           const verify_tuning& tuning);

}  // namespace ecdsa_internal
