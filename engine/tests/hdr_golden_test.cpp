// Frozen elliptic cipher files: a fixed elliptic header, a fixed
// first-level header file and a fixed 1500-byte plain file, the header
// stream of every elliptic base cipher appended under the fixed test key,
// the elliptic triple and a pool tap of fixed seed; compared byte for byte
// with data/golden/hdr_<name>.bin, and the frozen files deciphered back.
//
// To rewrite the files after a deliberate change (never to make a failure
// pass): QK_WRITE_GOLDEN=1 engine_tests --gtest_filter='*HdrGolden*'
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/cipher_dispatch.h"
#include "engine/file_join.h"
#include "engine/hdr_decipher.h"
#include "engine/hdr_stream.h"
#include "hdr_test_util.h"

namespace {

using namespace hdr_test;

constexpr std::uint64_t golden_pool_seed = 0x90;
constexpr std::size_t golden_plain_bytes = 1500;
constexpr const char* golden_stored_name = "golden_record.txt";

std::string golden_path(const std::string& name) {
  return std::string(QK_TEST_DATA) + "/golden/hdr_" + name + ".bin";
}

class HdrGolden : public folder_test, public ::testing::WithParamInterface<std::string> {};

TEST_P(HdrGolden, CipherFileIsFrozen) {
  const std::string name = GetParam();
  const cipher_triple t = triple_of(name);
  const std::string ehdr = elliptic_header(name);
  const bytes header = first_level_header("golden record.txt", 20, 0x676f6c64);
  const bytes plain = seeded_bytes(golden_plain_bytes, 0x706c61696e);
  put(path("cipher"), to_bytes(ehdr));
  put(path("hdr1"), header);
  put(path("plain"), plain);
  seeded_tap tap(golden_pool_seed);
  ASSERT_TRUE(encipher_hdr_by_algo(tap, path("cipher"), path("hdr1"), path("plain"),
                                   test_key().data(), int(test_key().size()), t.rounds, t.depth,
                                   t.half, 1, name, false));
  const bytes made = get(path("cipher"));
  if (std::getenv("QK_WRITE_GOLDEN") != nullptr) {
    put(golden_path(name), made);
    GTEST_SKIP() << "written " << golden_path(name);
  }
  const bytes frozen = get(golden_path(name));
  ASSERT_FALSE(frozen.empty()) << "missing " << golden_path(name);
  EXPECT_EQ(made.size(), frozen.size());
  EXPECT_TRUE(made == frozen) << name << ": the cipher file differs from the frozen one";

  fs::create_directory(dir_ / "frozen");
  const std::string file = (dir_ / "frozen" / "letter.ecry").string();
  put(file, frozen);
  std::uint64_t offset = 0;
  ASSERT_TRUE(seek_terminator(file, hdr_end_mark, offset, elliptic_header_seek_limit));
  ASSERT_EQ(offset, ehdr.size());
  if (is_block_family(find_cipher(name)->family)) {
    ASSERT_TRUE(decipher_by_algo2(offset, file.c_str(), path("both").c_str(), test_key().data(),
                                  int(test_key().size()), t.rounds, t.depth, t.half, 1, name,
                                  false));
    EXPECT_TRUE(get(path("both")) == cat(header, plain));
  } else {
    wxString plain_name;
    ASSERT_TRUE(decipher_hdr_file(offset, file, plain_name, test_key().data(),
                                  int(test_key().size()), t.rounds, t.depth, t.half, 1, name,
                                  false));
    const std::string restored = (dir_ / "frozen" / golden_stored_name).string();
    EXPECT_EQ(plain_name.ToStdString(), restored);
    EXPECT_TRUE(get(restored) == plain);
  }
}

INSTANTIATE_TEST_SUITE_P(Elliptic, HdrGolden, ::testing::ValuesIn(elliptic_names(true, true)),
                         [](const ::testing::TestParamInfo<std::string>& i) { return i.param; });

}  // namespace
