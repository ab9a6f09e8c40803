/*
 * Gives tests a repeatable random pool and a small RSA key. Both pools get a fixed clock before
 * priming and expect prime_pool to return 1; one is fed from a seeded generator, the other from a
 * file. The key's numbers are parsed from decimal constants by dec.
 */
#include "testsupport/test_pool.h"

#include <gtest/gtest.h>

#include "engine/file_hash.h"
#include "testsupport/files.h"

namespace testsupport {

test_pool::test_pool(std::uint64_t seed)
    : env_{dir_, login_key_, logged_in_, scratch_},
      pool(env_, [seed](longnumber& out, const wxString&, int length, const wxString&,
                        std::uint8_t, std::uint32_t) {
        // The seed is captured by value and never advanced, so each call starts again from the
        // same seed.
        const bytes b = xorshift_bytes(std::size_t(length), seed);
        return out.set_bytes(b.data(), std::int32_t(b.size()));
      }) {
  pool.set_clock([] { return std::int64_t(1700000000); });
  EXPECT_EQ(pool.prime_pool("seed", rand_pool::prime_length), 1);
}

std::unique_ptr<rand_pool> primed_from_file(pool_env& env, const std::string& seed_file,
                                            const bytes& content, std::int64_t now) {
  auto pool = std::make_unique<rand_pool>(
      env, [](longnumber& out, const wxString& path, int length, const wxString& name,
              std::uint8_t report, std::uint32_t offset) {
        return get_lonu_hash(out, path, std::uint32_t(length), name, report != 0,
                             std::int32_t(offset))
                   ? 1
                   : 0;
      });
  pool->set_clock([now] { return now; });
  // Must come before prime_pool, whose callback hashes this file.
  write_file(seed_file, content);
  EXPECT_EQ(pool->prime_pool(wxString::FromUTF8(seed_file), rand_pool::prime_length), 1);
  return pool;
}

// A failed ASSERT_EQ returns only from dec, so small_key carries on with its next field.
void dec(longnumber& x, const char* digits) { ASSERT_EQ(x.from_dec(digits), 1); }

void small_key(rsa_key& k, std::uint8_t state) {
  dec(k.e, small_e);
  dec(k.n, small_n);
  dec(k.d, small_d);
  // For any other state p and q keep what the caller had in them.
  if (state == 3) {
    dec(k.p, small_p);
    dec(k.q, small_q);
  }
  k.blosiz = 7;
  k.state = state;
  k.id = "test";
  k.name = "Test Holder";
}

}  // namespace testsupport
