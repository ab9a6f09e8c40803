// A random pool for the fuzz targets: the program-wide objects it reads,
// a priming hash that gives fixed bytes and a pinned clock, so that every
// run draws the same bytes (fuzz_support.h has the rest).
#pragma once

#include "bignum/longnumber.h"
#include "fuzz_support.h"
#include "primitives/rand_pool.h"

namespace fuzz {

struct pool_parts {
  wxString dir;
  longnumber login_key{8, true};
  std::uint8_t logged_in;
  longnumber scratch{8};
  pool_env env{dir, login_key, logged_in, scratch};
  rand_pool pool;

  // dir: the data folder (the pool file's folder); logged_in: whether the
  // pool may read and write its file there.
  pool_parts(const fs::path& data_dir, bool logged)
      : dir(wxString::FromUTF8(data_dir.string())),
        logged_in(logged ? 1 : 0),
        pool(env, [](longnumber& out, const wxString&, int length, const wxString&, std::uint8_t,
                     std::uint32_t) {
          const bytes b = seeded_bytes(std::size_t(length), 0x7072696d65);
          return out.set_bytes(b.data(), std::int32_t(b.size()));
        }) {
    const bytes k = seeded_bytes(64, 0x6b6579);
    login_key.set_bytes(k.data(), std::int32_t(k.size()));
    pool.set_clock([] { return std::int64_t(1700000000); });
  }
  void prime() { promise(pool.prime_pool("seed", 2011) == 1, "the pool primes"); }
};

}  // namespace fuzz
