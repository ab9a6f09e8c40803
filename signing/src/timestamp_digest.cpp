/*
 * Computes the digest a timestamp signature covers: the hash of the document, then the hash of the
 * time file, joined and passed through develop_o. Maker and checker each look up a row by hash
 * name, which selects the hash routine and both lengths, and hand it to stamp_digest. The two
 * sides have to arrive at identical bytes, so a length, the joining order or a develop constant
 * cannot change on one side alone.
 */
#include "signing/timestamp_digest.h"

#include "bignum/longnumber.h"
#include "engine/file_hash.h"
#include "primitives/gruvs_develop.h"
#include "primitives/rand_pool.h"

namespace signing {

namespace {

using R = stamp_routine;

// Each name here also stands in checker_rows with the same routine and lengths; without that, a
// stamp made with it would not verify. The last column affects reporting for the time file and may
// differ, as it does for skein.
constexpr stamp_digest_row maker_rows[] = {
    {"sha2", R::sha, 256, 256, true},
    {"sha4", R::sha, 512, 512, true},
    {"JH", R::jh, 512, 512, true},
    {"skein", R::skein, 128, 128, false},
    {"Gruvs_lx", R::by_name, 512, 128, false},
    {"Gruvs_lx3", R::by_name, 512, 128, false},
    {"Gruvs_c", R::by_name, 512, 128, false},
    {"Gruvs_d", R::by_name, 512, 512, false},
    {"Gruvs_b", R::by_name, 512, 512, false},
    {"Gruvs_lc", R::by_name, 512, 128, false},
};

constexpr stamp_digest_row checker_rows[] = {
    {"sha2", R::sha, 256, 256, true},
    {"sha4", R::sha, 512, 512, true},
    {"JH", R::jh, 512, 512, true},
    {"skein", R::skein, 128, 128, true},
    {"Gruvs_3", R::gruvs_3, 128, 128, true},
    {"Gruvs_o2", R::by_name, 256, 128, false},
    {"Gruvs_o5", R::by_name, 512, 128, false},
    {"Gruvs_l", R::by_name, 512, 128, false},
    {"Gruvs_lx", R::by_name, 512, 128, false},
    {"Gruvs_lx3", R::by_name, 512, 128, false},
    {"Gruvs_lc", R::by_name, 512, 128, false},
    {"Gruvs_c", R::by_name, 512, 128, false},
    {"Gruvs_ld", R::by_name, 512, 512, false},
    {"Gruvs_lb", R::by_name, 512, 512, false},
    {"Gruvs_d", R::by_name, 512, 512, false},
    {"Gruvs_b", R::by_name, 512, 512, false},
};
// Used for names without a row of their own: by_name receives the name as the signature gave it.
constexpr stamp_digest_row checker_fallback{"", R::by_name, 512, 128, false};

// develop_o as the timestamp calls it: rounds 2, paths 3, selector 2.
constexpr int develop_rounds = 2;
constexpr int develop_paths = 3;
constexpr std::int8_t develop_selector = 2;

// The sha and jh rows hold bits, the others bytes: sha2 gives 256 / 8 = 32 bytes, while skein's
// 128 stays 128.
std::uint32_t bytes_of(R routine, std::uint32_t length) {
  return (routine == R::sha || routine == R::jh) ? length / 8 : length;
}

}  // namespace

const stamp_digest_row* maker_digest_row(const wxString& name) {
  for (const stamp_digest_row& r : maker_rows)
    if (name == r.name) return &r;
  return nullptr;
}

const stamp_digest_row& checker_digest_row(const wxString& name) {
  for (const stamp_digest_row& r : checker_rows)
    if (name == r.name) return r;
  return checker_fallback;
}

std::uint32_t stamped_digest_bytes(const stamp_digest_row& row) {
  return bytes_of(row.routine, row.stamped_length);
}
std::uint32_t time_digest_bytes(const stamp_digest_row& row) {
  return bytes_of(row.routine, row.time_length);
}

// The routines report success differently, some as 1 and some as true, and this reduces them to
// one bool. The skein call takes no length, so the row's value does not reach it.
bool stamp_hash(const stamp_digest_row& row, const wxString& name, const wxString& path,
                bool time_file, longnumber& out) {
  const std::uint32_t length = time_file ? row.time_length : row.stamped_length;
  const bool verbose = time_file ? row.time_verbose : true;
  switch (row.routine) {
    case R::sha: return sha_hash_file(out, path, int(length), verbose, 0) == 1;
    case R::jh: return jh_hash_file(out, path, int(length), verbose, 0) == 1;
    case R::skein: return get_lonu_hash_skein(out, path, verbose, 0) == 1;
    case R::gruvs_3: return hash_file_gruvs_3(out, path, length, verbose, 0);
    case R::by_name: return get_lonu_hash(out, path, length, name, verbose, 0);
  }
  return false;
}

std::vector<std::uint8_t> joined_digests(longnumber& h1, longnumber& h2) {
  // setsize has to run before used is read, as used decides how many bytes are copied from each
  // buffer.
  h1.setsize(true);
  h2.setsize(true);
  std::vector<std::uint8_t> b;
  b.reserve(std::size_t(h1.used) + h2.used);
  b.insert(b.end(), h1.buf, h1.buf + h1.used);
  b.insert(b.end(), h2.buf, h2.buf + h2.used);
  return b;
}

bool develop_stamp_digest(std::vector<std::uint8_t>& b) {
  // An empty vector may have a null data pointer, so it is refused before the call.
  if (b.empty()) return false;
  return develop_o(b.data(), int(b.size()), develop_rounds, develop_paths, develop_selector) == 1;
}

// The document is hashed first, so stamped is reported when both files are unreadable. b is not
// touched until both hashes have succeeded.
stamp_digest_failure stamp_digest(const stamp_digest_row& row, const wxString& name,
                                  const wxString& stamped, const wxString& time_file,
                                  std::vector<std::uint8_t>& b) {
  longnumber h1(8);
  longnumber h2(8);
  if (!stamp_hash(row, name, stamped, false, h1)) return stamp_digest_failure::stamped;
  if (!stamp_hash(row, name, time_file, true, h2)) return stamp_digest_failure::time;
  b = joined_digests(h1, h2);
  if (!develop_stamp_digest(b)) return stamp_digest_failure::develop;
  return stamp_digest_failure::none;
}

// Returns an empty string when the pool could not deliver or the conversion failed; callers must
// test for that before using the name for a file.
wxString random_name(int n, rand_pool& pool) {
  longnumber x(8);
  x.makerand(n, pool);
  if (pool.draw_failed()) return wxString();
  wxString hex;
  if (!x.to_hex(hex, false)) return wxString();
  return hex;
}

}  // namespace signing
