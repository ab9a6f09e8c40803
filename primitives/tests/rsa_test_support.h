// Helpers of the RSA tests: a primed, deterministic random pool, the small
// test key pair, a fresh folder per test and whole-file reads and writes.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <wx/string.h>

#include "bignum/longnumber.h"
#include "primitives/rand_pool.h"
#include "primitives/rsa_key.h"

namespace rsa_test {

namespace fs = std::filesystem;
using bytes = std::vector<std::uint8_t>;

// p, q < 2^32, n = pq of 8 bytes, e d = 1 mod lcm(p - 1, q - 1).
constexpr const char* small_p = "4294967291";
constexpr const char* small_q = "4294967279";
constexpr const char* small_n = "18446743979220271189";
constexpr const char* small_e = "65537";
constexpr const char* small_d = "9331878932546167513";

inline bytes pattern(std::size_t n, std::uint64_t seed) {
  bytes b(n);
  std::uint64_t x = seed * 0x9E3779B97F4A7C15ull + 1;
  for (std::size_t i = 0; i < n; ++i) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    b[i] = std::uint8_t(x >> 24);
  }
  return b;
}

inline void dec(longnumber& x, const char* digits) { ASSERT_EQ(x.from_dec(digits), 1); }

// A pool primed from fixed bytes with a pinned clock: the same draws in
// every run and for every pool made with the same seed.
class test_pool {
public:
  explicit test_pool(std::uint64_t seed = 1)
      : env_{dir_, login_key_, logged_in_, scratch_},
        pool_(env_, [seed](longnumber& out, const wxString&, int length, const wxString&,
                           std::uint8_t, std::uint32_t) {
          const bytes b = pattern(std::size_t(length), seed);
          return out.set_bytes(b.data(), std::int32_t(b.size()));
        }) {
    pool_.set_clock([] { return std::int64_t(1700000000); });
    EXPECT_EQ(pool_.prime_pool("seed", rand_pool::prime_length), 1);
  }
  rand_pool& get() { return pool_; }

private:
  wxString dir_;
  longnumber login_key_{8};
  std::uint8_t logged_in_ = 0;
  longnumber scratch_{8};
  pool_env env_;
  rand_pool pool_;
};

// The small pair as a record of the given state (2: powers modulo n; 3: also
// p and q), blosiz 7.
inline void small_key(rsa_key& k, std::uint8_t state) {
  dec(k.e, small_e);
  dec(k.n, small_n);
  dec(k.d, small_d);
  if (state == 3) {
    dec(k.p, small_p);
    dec(k.q, small_q);
  }
  k.blosiz = 7;
  k.state = state;
  k.id = "test";
  k.name = "Test Holder";
}

class temp_folder : public ::testing::Test {
protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "qk_rsa_XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  wxString wpath(const std::string& name) const { return wxString::FromUTF8(path(name)); }
  // Names in the folder, sorted.
  std::vector<std::string> listing() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path dir_;
};

inline void put_file(const std::string& file, const bytes& b) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
  ASSERT_TRUE(out.good()) << file;
}
inline bytes get_file(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string s = ss.str();
  return bytes(s.begin(), s.end());
}

}  // namespace rsa_test
