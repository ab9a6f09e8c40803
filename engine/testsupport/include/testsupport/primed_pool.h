// A pool of the caller's env primed through the real file hash from a file
// of the given bytes, with a pinned clock.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "primitives/rand_pool.h"
#include "testsupport/bytes.h"

namespace testsupport {

// Writes `content` to `seed_file`, primes a new pool from it (failing the
// test when that fails) and pins its clock at `now`.
std::unique_ptr<rand_pool> primed_from_file(pool_env& env, const std::string& seed_file,
                                            const bytes& content, std::int64_t now);

}  // namespace testsupport
