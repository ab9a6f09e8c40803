// The timestamp digest B of a stamped file F and a time file T under a hash
// name N, and the tables that say how each name hashes F and T.
//
//   H1 := digest of F, H2 := digest of T, both by N's row;
//   B  := the significant bytes of H1 (least significant first, the top
//         zero bytes left out), then those of H2;
//   B  := develop_o(B, L1 + L2, 2, 3, 2)   (rounds 2, paths 3, selector 2).
// B is written raw to the digest file, which is then signed (or verified)
// by ECDSA under the same name N: B itself is not signed.
//
// Maker's rows (the ten names it writes):
//   sha2  sha 256 / 256 bits     sha4  sha 512 / 512    JH  jh 512 / 512
//   skein skein 128 / 128 bytes
//   Gruvs_lx, Gruvs_lx3, Gruvs_c, Gruvs_lc   by name 512 / 128 bytes
//   Gruvs_d, Gruvs_b                         by name 512 / 512 bytes
// T is hashed verbose for sha2, sha4 and JH, quietly otherwise.
// Checker's rows: the same for those names (T verbose also for skein), and
//   Gruvs_3 gruvs_3 128 / 128 verbose; Gruvs_o2 by name 256 / 128;
//   Gruvs_o5, Gruvs_l 512 / 128; Gruvs_ld, Gruvs_lb 512 / 512;
//   any other name by name 512 / 128 (the by-name routine's fallback).
// F is always hashed verbose.
#pragma once

#include <cstdint>
#include <vector>

#include <wx/string.h>

class longnumber;
struct rand_pool;

namespace signing {

enum class stamp_routine : std::uint8_t { sha, jh, skein, gruvs_3, by_name };

struct stamp_digest_row {
  const char* name;
  stamp_routine routine;
  std::uint32_t stamped_length;  // bits for sha and jh, bytes for the others
  std::uint32_t time_length;
  bool time_verbose;
};

// The maker's row of a name; null for a name it never writes.
const stamp_digest_row* maker_digest_row(const wxString& name);
// The checker's row of a name (the fallback row for unknown names).
const stamp_digest_row& checker_digest_row(const wxString& name);

// The digest bytes each row gives (H1, H2).
std::uint32_t stamped_digest_bytes(const stamp_digest_row& row);
std::uint32_t time_digest_bytes(const stamp_digest_row& row);

// H := the digest of `path` by the row's routine for the stamped file (F)
// or the time file. The routine's result.
bool stamp_hash(const stamp_digest_row& row, const wxString& name, const wxString& path,
                bool time_file, longnumber& out);

// B before development: the significant bytes of h1, then those of h2 (both
// recounted first).
std::vector<std::uint8_t> joined_digests(longnumber& h1, longnumber& h2);

// develop_o(B, size, 2, 3, 2) in place; false when it refuses (B unchanged).
bool develop_stamp_digest(std::vector<std::uint8_t>& b);

enum class stamp_digest_failure : std::uint8_t { none, stamped, time, develop };

// The whole of B for F and T under the name by the row.
stamp_digest_failure stamp_digest(const stamp_digest_row& row, const wxString& name,
                                  const wxString& stamped, const wxString& time_file,
                                  std::vector<std::uint8_t>& b);

// The hex name of n fresh pool bytes (the maker's and the checker's work
// files are named so); empty when the pool gives none.
wxString random_name(int n, rand_pool& pool);

}  // namespace signing
