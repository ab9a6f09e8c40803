// The output-path form of the file cipher: for every cipher name it writes
// exactly the bytes of the derived-name form, only where it was told.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cipher_test_util.h"
#include "common/store_io.h"
#include "engine/cipher_dispatch.h"
#include "engine/cipher_table.h"

namespace {

using namespace cipher_test;

// Enciphers one input twice, first to a path the caller gives and then to the name derived from
// the input, and compares the two files. Each run has its own tap of the same seed, so the random
// bytes cannot be the cause of a difference. The parameterised test runs for every name in the
// cipher table, and a plain test on the same fixture covers the failures.
constexpr std::uint64_t pool_seed = 0x70;
constexpr std::size_t plain_bytes = 2100;  // several blocks and a partial one

std::vector<std::string> all_names() {
  std::vector<std::string> v;
  for (const cipher_info* c = cipher_table_begin(); c != cipher_table_end(); ++c)
    v.push_back(c->name);
  return v;
}

// The first caller that is offered a triple wins. The locking caller comes first and has one for
// every table name, as the cipher table tests check.
bool some_triple(const std::string& name, cipher_triple& t) {
  for (cipher_caller who :
       {cipher_caller::locking, cipher_caller::password_tool, cipher_caller::store_writer})
    if (caller_triple(name, who, t)) return true;
  return false;
}

// The fixture also serves a TEST_F, which has no parameter, so GetParam must stay out of anything
// both kinds of test run.
class EncipherTo : public folder_test, public ::testing::WithParamInterface<std::string> {};

TEST_P(EncipherTo, GivesTheBytesOfTheDerivedName) {
  const std::string name = GetParam();
  const cipher_info* c = find_cipher(name);
  cipher_triple t{};
  ASSERT_TRUE(some_triple(name, t));
  const bytes plain = seeded_bytes(plain_bytes, 0x746f);
  put(path("p"), plain);

  store_io::work_folder w;
  ASSERT_TRUE(w.create_beside(wxString(path("p").c_str(), *wxConvFileName)));
  const std::string out = store_io::local(w.file("body"));
  seeded_tap first(pool_seed);
  ASSERT_TRUE(encipher_by_algo_to(first, path("p").c_str(), out.c_str(), test_key().data(),
                                  int(test_key().size()), t.rounds, t.depth, t.half, 1, name,
                                  false));
  // This has to come before the second run, which creates that very file.
  EXPECT_FALSE(exists(path("p") + c->marker)) << "nothing beside the input";
  EXPECT_TRUE(get(path("p")) == plain);

  seeded_tap second(pool_seed);
  ASSERT_TRUE(encipher_by_algo(second, path("p").c_str(), test_key().data(),
                               int(test_key().size()), t.rounds, t.depth, t.half, 1, name, false));
  const bytes derived = get(path("p") + c->marker);
  EXPECT_EQ(second.drawn, first.drawn);
  // Two empty files would compare equal, so the derived one must hold something.
  EXPECT_FALSE(derived.empty());
  EXPECT_TRUE(get(out) == derived) << name;
}

// The cipher name becomes part of the test name, where googletest accepts only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(AllNames, EncipherTo, ::testing::ValuesIn(all_names()),
                         [](const ::testing::TestParamInfo<std::string>& i) { return i.param; });

TEST_F(EncipherTo, AFailureKeepsAnOlderOutputAndAnEmptyPathIsRefused) {
  const bytes older = seeded_bytes(40, 3);
  put(path("out"), older);
  recording_reporter rep;
  seeded_tap tap(pool_seed);
  // A missing input, and an unknown name.
  EXPECT_FALSE(encipher_by_algo_to(tap, path("absent").c_str(), path("out").c_str(),
                                   test_key().data(), int(test_key().size()), 16, 3, 240, 1,
                                   "flight", false));
  put(path("p"), seeded_bytes(100, 4));
  EXPECT_FALSE(encipher_by_algo_to(tap, path("p").c_str(), path("out").c_str(), test_key().data(),
                                   int(test_key().size()), 16, 3, 240, 1, "no_such_name", false));
  EXPECT_TRUE(get(path("out")) == older);
  EXPECT_FALSE(encipher_by_algo_to(tap, path("p").c_str(), "", test_key().data(),
                                   int(test_key().size()), 16, 3, 240, 1, "flight", false));
  EXPECT_FALSE(encipher_by_algo_to(tap, path("p").c_str(), nullptr, test_key().data(),
                                   int(test_key().size()), 16, 3, 240, 1, "flight", false));
  // An empty or null output path must not fall back to the derived name: "p_fl" would then appear
  // in this list.
  EXPECT_EQ(listing(), (std::vector<std::string>{"out", "p"}));
}

}  // namespace
