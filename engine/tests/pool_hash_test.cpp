// The random pool primed by the real "Gruvs_lb" file hash, wired the way the
// application wires it.
#include <gtest/gtest.h>

#include "engine/file_hash.h"
#include "testsupport/pool_test_util.h"

using namespace pool_test;

namespace {

int real_hash(longnumber& out, const wxString& path, int length, const wxString& name,
              std::uint8_t report, std::uint32_t offset) {
  return get_lonu_hash(out, path, std::uint32_t(length), name, report != 0,
                       std::int32_t(offset))
             ? 1
             : 0;
}

}  // namespace

class PoolWithFileHash : public pool_case {
protected:
  std::unique_ptr<rand_pool> real_pool() {
    auto p = std::make_unique<rand_pool>(env, real_hash, &prompts);
    p->set_clock([] { return pinned_time; });
    return p;
  }
};

TEST_F(PoolWithFileHash, PrimedStateIsTheFilesGruvsLbHash) {
  const wxString file = prime_file(11, 10000);
  longnumber want(8);
  ASSERT_TRUE(get_lonu_hash(want, file, 2011, "Gruvs_lb", true, 0));
  want.setsize(true);
  auto p = real_pool();
  bool checked = false;
  // The typed characters are asked for right after the hash: the state is
  // then the file's hash and nothing else.
  struct checking_prompts : scripted_prompts {
    std::function<void()> before_input;
    int ask_input(const wxString& prompt, wxString& answer) override {
      if (before_input) before_input();
      return scripted_prompts::ask_input(prompt, answer);
    }
  } checking;
  checking.files.push_back(file);
  checking.typed.push_back("typed");
  checking.before_input = [&] {
    // (A digest number: capacity used + 4.)
    EXPECT_EQ(p->state.capacity, want.capacity);
    EXPECT_EQ(capacity_bytes(p->state), capacity_bytes(want));
    checked = true;
  };
  p->set_prompts(&checking);
  logged_in = 0;
  ASSERT_EQ(p->init_pool(), 1);
  EXPECT_TRUE(checked);
  EXPECT_TRUE(p->ready());
  EXPECT_NE(capacity_bytes(p->state), capacity_bytes(want));
}

TEST_F(PoolWithFileHash, ThreeByteFileIsAcceptedAndAMissingOneIsNot) {
  const std::string three = path("three.bin");
  write_file(three, {7, 8, 9});
  auto p = real_pool();
  prompts.files = {wxString::FromUTF8(path("gone.bin")), wxString::FromUTF8(three)};
  EXPECT_EQ(p->init_pool(), 1);
  EXPECT_EQ(prompts.selections, 2);
  EXPECT_TRUE(log.saw("Error, File does not exist!\nSelect somethin reasonable!!"));
}
