// Frozen outputs of every hash name and keyed-hash name, the fixed drivers and
// the ".mac" value on a small fixed corpus, so that no later change can move a
// byte unnoticed. data/hash_golden.txt holds one line per output:
//   <kind> <name> <L> <corpus file> <digest number, bottom-first hex>
// Set QK_ENGINE_WRITE_GOLDEN to a path to write the table computed now.
#include <cstdlib>

#include "engine/file_hash.h"
#include "engine/keyed_hash.h"
#include "engine/mac_file.h"
#include "hash_test_util.h"

namespace {

using namespace hash_test;

const char* const hash_names[] = {"Yeffg_7_1", "Gruvs_3",  "sha2",     "sha4",    "JH",
                                  "Gruvs_x2",  "Gruvs_x5", "Gruvs_o2", "Gruvs_o5", "Gruvs_l",
                                  "Gruvs_lx",  "Gruvs_lx3", "Gruvs_lc", "Gruvs_ld", "Gruvs_lb",
                                  "Gruvs_c",   "Gruvs_d",  "Gruvs_b",  "Gruvs_4"};

struct corpus_file {
  const char* name;
  std::size_t size;
};
const corpus_file corpus[] = {{"c1", 1}, {"c63", 63}, {"c64", 64}, {"c65", 65}, {"c300", 300}};
constexpr std::uint32_t block_L = 64;

class HashGolden : public folder_test {
protected:
  void SetUp() override {
    folder_test::SetUp();
    for (const auto& c : corpus) file(c.name, pattern_bytes(c.size, 1000 + unsigned(c.size)));
    bytes k = pattern_bytes(64, 77);
    k.back() = 0x5a;
    key_.set_bytes(k.data(), 64);
    key_.resize(70, false);  // zero bytes above the value: part of the whole buffer
  }

  // Every output of the table, computed now, in table order.
  std::vector<std::string> compute() {
    std::vector<std::string> lines;
    auto add = [&](const char* kind, const std::string& name, std::uint32_t L, const char* f,
                   longnumber& x) {
      lines.push_back(std::string(kind) + " " + name + " " + std::to_string(L) + " " + f + " " +
                      digest_hex(x));
    };
    for (const auto& c : corpus) {
      const wxString p = wpath(c.name);
      for (const char* name : hash_names) {
        longnumber d(8);
        EXPECT_TRUE(get_lonu_hash(d, p, block_L, name, false, 0)) << name << " " << c.name;
        add("hash", name, block_L, c.name, d);
      }
      for (const char* name : hash_names) {
        longnumber m(8);
        EXPECT_TRUE(get_lonu_mac(m, p, key_, block_L, name, false, 0)) << name << " " << c.name;
        add("mac", name, block_L, c.name, m);
      }
      longnumber m(8);
      EXPECT_TRUE(get_lonu_mac(m, p, key_, block_L, "skein", false, 0));
      add("mac", "skein", block_L, c.name, m);
      longnumber d(8);
      EXPECT_TRUE(get_lonu_hash_skein(d, p, false, 0));
      add("hash", "skein", 128, c.name, d);
      EXPECT_TRUE(hash_file_gruvs_4(d, p, 256, false, 0));
      add("fixed", "gruvs_4", 256, c.name, d);
      EXPECT_TRUE(hash_file_gruvs_5(d, p, 256, false, 0));
      add("fixed", "gruvs_5", 256, c.name, d);
      EXPECT_TRUE(hash_doc_gruvs(p, d, block_L));
      add("fixed", "doc_gruvs", block_L, c.name, d);
      wxString s65;
      EXPECT_TRUE(hash_file_s65(s65, p, 0, false));
      d.from_dec(s65);
      add("fixed", "s65", 65, c.name, d);
      for (const char* h : {"sha4", "Gruvs_o2"}) {
        longnumber mac(8);
        EXPECT_TRUE(make_mac(mac, p, key_, h, "Gruvs_l3"));
        add("dotmac", h, 0, c.name, mac);
      }
    }
    return lines;
  }

  longnumber key_{8};
};

TEST_F(HashGolden, EveryNameGivesItsFrozenOutput) {
  const std::vector<std::string> now = compute();
  if (const char* out = std::getenv("QK_ENGINE_WRITE_GOLDEN")) {
    std::string text =
        "# Frozen outputs of the engine's file hashes and keyed hashes (see hash_golden_test.cpp).\n"
        "# kind name L corpus-file digest-number-bottom-first-hex\n";
    for (const auto& l : now) text += l + "\n";
    write_file(out, text);
  }
  std::vector<std::string> frozen;
  {
    std::istringstream in(read_text(QK_TEST_DATA "/hash_golden.txt"));
    std::string line;
    while (std::getline(in, line))
      if (!line.empty() && line[0] != '#') frozen.push_back(line);
  }
  ASSERT_EQ(frozen.size(), now.size());
  for (std::size_t i = 0; i < now.size(); ++i) EXPECT_EQ(now[i], frozen[i]);
}

}  // namespace
