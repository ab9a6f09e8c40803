// What the signing benchmarks set up alike.
//
// write_lcg_bytes(path, n, seed): a file of n bytes, each the bits 16..23 of
//   the next state of the LCG x = x * 1103515245 + 12345 from `seed`.
// hashed_pool(secrets_dir): a pool environment that is not logged in (no
//   pool file is read or written) and, after prime(dir), its pool, primed
//   through the engine's file hash (get_lonu_hash) from the 5000 bytes of
//   write_lcg_bytes(seed 2) written as dir/seed.bin; prime is false when
//   priming failed. get() is the pool (after a prime that succeeded).
// fixed_key(dom, d, Q): the benchmarks' signing key, d a fixed scalar below
//   q (d's capacity the caller's), Q = d·G.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ecc/ell_mult.h"
#include "engine/file_hash.h"
#include "primitives/rand_pool.h"

namespace signing_setup {

inline void write_lcg_bytes(const std::string& path, std::size_t n, std::uint32_t seed) {
  std::vector<char> b(n);
  for (auto& c : b) {
    seed = seed * 1103515245u + 12345u;
    c = char(seed >> 16);
  }
  std::ofstream(path, std::ios::binary).write(b.data(), std::streamsize(b.size()));
}

struct hashed_pool {
  explicit hashed_pool(wxString& secrets_dir) : env{secrets_dir, login_key, logged_in, scratch} {}
  hashed_pool(const hashed_pool&) = delete;
  hashed_pool& operator=(const hashed_pool&) = delete;

  bool prime(const std::filesystem::path& dir) {
    const std::string seed = (dir / "seed.bin").string();
    write_lcg_bytes(seed, 5000, 2);
    pool = std::make_unique<rand_pool>(
        env, [](longnumber& out, const wxString& path, int length, const wxString& name,
                std::uint8_t report, std::uint32_t offset) {
          return get_lonu_hash(out, path, std::uint32_t(length), name, report != 0,
                               std::int32_t(offset)) ? 1 : 0;
        });
    return pool->prime_pool(wxString::FromUTF8(seed), rand_pool::prime_length) == 1;
  }
  rand_pool& get() { return *pool; }

  longnumber login_key{8, true};
  std::uint8_t logged_in = 0;
  longnumber scratch{8};
  pool_env env;
  std::unique_ptr<rand_pool> pool;
};

inline void fixed_key(ell_domain& dom, longnumber& d, ellpoint& Q) {
  d.from_hex("3c1f0a9e5d7b2c4e6f8a1b3d5c7e9f0a2b4c6d8e0f1a3b5c7d9e1f2a3b4c5d6e");
  ellpt_copy(Q, dom.G);
  longnumber k;
  k.copy(d, false);
  ell_mult(Q, k, dom, 1);
}

}  // namespace signing_setup
