// Frozen cipher files of every block name: a fixed 1500-byte file under the
// fixed test key, the locking triple and a pool tap of fixed seed, compared
// byte for byte with data/golden/block_<name>.bin, and deciphered back. A
// round trip passes with any invertible transform; these files catch a
// changed argument, key step or stream layout.
//
// To rewrite the files after a deliberate change (never to make a failure
// pass): QK_WRITE_GOLDEN=1 engine_tests --gtest_filter='BlockGolden*'
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "cipher_test_util.h"
#include "engine/cipher_dispatch.h"
#include "engine/cipher_table.h"

namespace {

using namespace cipher_test;

constexpr std::uint64_t golden_pool_seed = 0x90;
constexpr std::size_t golden_plain_bytes = 1500;

std::string golden_path(const std::string& name) {
  return std::string(QK_TEST_DATA) + "/golden/block_" + name + ".bin";
}

std::vector<std::string> block_names() {
  std::vector<std::string> v;
  for (const cipher_info* c = cipher_table_begin(); c != cipher_table_end(); ++c)
    if (is_block_family(c->family)) v.push_back(c->name);
  return v;
}

class BlockGolden : public folder_test, public ::testing::WithParamInterface<std::string> {};

TEST_P(BlockGolden, CipherFileIsFrozen) {
  const std::string name = GetParam();
  const cipher_info* c = find_cipher(name);
  cipher_triple t{};
  ASSERT_TRUE(caller_triple(name, cipher_caller::locking, t));
  const bytes plain = seeded_bytes(golden_plain_bytes, 0x706c61696e);
  put(path("golden"), plain);
  seeded_tap tap(golden_pool_seed);
  ASSERT_TRUE(encipher_by_algo(tap, path("golden").c_str(), test_key().data(),
                               int(test_key().size()), t.rounds, t.depth, t.half, 1, name, false));
  const bytes made = get(path("golden") + c->marker);
  if (std::getenv("QK_WRITE_GOLDEN") != nullptr) {
    put(golden_path(name), made);
    GTEST_SKIP() << "written " << golden_path(name);
  }
  const bytes frozen = get(golden_path(name));
  ASSERT_FALSE(frozen.empty()) << "missing " << golden_path(name);
  EXPECT_EQ(made.size(), frozen.size());
  EXPECT_TRUE(made == frozen) << name << ": the cipher file differs from the frozen one";

  put(path("frozen") + c->marker, frozen);
  ASSERT_TRUE(decipher_by_algo((path("frozen") + c->marker).c_str(), test_key().data(),
                               int(test_key().size()), t.rounds, t.depth, t.half, 1, name, false));
  EXPECT_TRUE(get(path("frozen")) == plain);
}

INSTANTIATE_TEST_SUITE_P(AllBlockNames, BlockGolden, ::testing::ValuesIn(block_names()),
                         [](const ::testing::TestParamInfo<std::string>& i) { return i.param; });

}  // namespace
