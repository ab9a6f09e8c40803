/*
 * Joins a rand_pool to get_lonu_hash through a lambda that adapts the argument types, so tests can
 * prime it from chosen bytes.
 */
#include "testsupport/primed_pool.h"

#include <gtest/gtest.h>

#include "engine/file_hash.h"
#include "testsupport/files.h"

namespace testsupport {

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
  // Captures now by value because the pool, and its clock, outlive this call.
  pool->set_clock([now] { return now; });
  write_file(seed_file, content);
  // A mismatch fails the test without stopping it, so the pool is still returned.
  EXPECT_EQ(pool->prime_pool(wxString::FromUTF8(seed_file), rand_pool::prime_length), 1);
  return pool;
}

}  // namespace testsupport
