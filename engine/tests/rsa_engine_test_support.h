// Helpers of the engine's RSA and file-name tests: a primed, deterministic
// random pool, the small test key pair, a fresh folder per test, whole-file
// reads and writes, and a reporter that records the messages.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <wx/string.h>

#include "bignum/longnumber.h"
#include "common/report.h"
#include "primitives/rand_pool.h"
#include "primitives/rsa_key.h"

namespace rsa_engine_test {

namespace fs = std::filesystem;
using bytes = std::vector<std::uint8_t>;

inline std::string to_hex(const std::uint8_t* p, std::size_t n) {
  static const char* digits = "0123456789abcdef";
  std::string s;
  for (std::size_t i = 0; i < n; ++i) {
    s += digits[p[i] >> 4];
    s += digits[p[i] & 15];
  }
  return s;
}

// Bytes that repeat only after a long period.
inline bytes pattern_bytes(std::size_t n, unsigned seed) {
  bytes s(n);
  std::uint32_t x = seed * 2654435761u + 1;
  for (std::size_t i = 0; i < n; ++i) {
    x = x * 1103515245u + 12345u;
    s[i] = std::uint8_t(x >> 16);
  }
  return s;
}

// The used bytes of a number, least significant first.
inline bytes number_bytes(longnumber& x) {
  x.setsize(false);
  return bytes(x.buf, x.buf + x.used);
}

inline void put_file(const std::string& file, const std::string& s) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(s.data(), std::streamsize(s.size()));
  ASSERT_TRUE(out.good()) << file;
}
inline std::string get_file(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class temp_dir_test : public ::testing::Test {
protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "qk_rsa_engine_XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  wxString wpath(const std::string& name) const { return wxString::FromUTF8(path(name)); }

  fs::path dir_;
};

// Records the texts of news_message and throw_msg while installed (the
// message switch is on meanwhile, so they reach the reporter).
class recording_reporter : public reporter {
public:
  recording_reporter() : old_switch_(msg_dialog_on) {
    msg_dialog_on = true;
    set_reporter(this);
  }
  ~recording_reporter() override {
    set_reporter(nullptr);
    msg_dialog_on = old_switch_;
  }
  int news(const wxString& text) override { return texts_.push_back(text.utf8_string()), 1; }
  int thrown(const wxString& text, int) override {
    return texts_.push_back(text.utf8_string()), 1;
  }
  int ask_yes_no(const wxString&) override { return 0; }
  int ask_input(const wxString&, wxString& answer) override {
    answer.clear();
    return 0;
  }
  std::unique_ptr<progress_display> open_progress(const wxString&, const wxString&,
                                                  int) override {
    return nullptr;
  }
  const std::vector<std::string>& texts() const { return texts_; }

private:
  bool old_switch_;
  std::vector<std::string> texts_;
};

// p, q < 2^32, n = pq of 8 bytes, e d = 1 mod lcm(p - 1, q - 1).
constexpr const char* small_p = "4294967291";
constexpr const char* small_q = "4294967279";
constexpr const char* small_n = "18446743979220271189";
constexpr const char* small_e = "65537";
constexpr const char* small_d = "9331878932546167513";
constexpr std::uint64_t n64 = 18446743979220271189ull;
constexpr std::uint64_t e64 = 65537;
constexpr std::uint64_t d64 = 9331878932546167513ull;

inline std::uint64_t powmod64(std::uint64_t x, std::uint64_t e, std::uint64_t m) {
  std::uint64_t r = 1 % m;
  x %= m;
  while (e) {
    if (e & 1) r = std::uint64_t((unsigned __int128)r * x % m);
    x = std::uint64_t((unsigned __int128)x * x % m);
    e >>= 1;
  }
  return r;
}

// A pool primed from fixed bytes with a pinned clock: pools of one seed draw
// the same bytes.
class test_pool {
public:
  explicit test_pool(std::uint64_t seed = 1)
      : env_{dir_, login_key_, logged_in_, scratch_},
        pool_(env_, [seed](longnumber& out, const wxString&, int length, const wxString&,
                           std::uint8_t, std::uint32_t) {
          std::vector<std::uint8_t> b(static_cast<std::size_t>(length));
          std::uint64_t x = seed * 0x9E3779B97F4A7C15ull + 1;
          for (auto& v : b) {
            x ^= x << 13;
            x ^= x >> 7;
            x ^= x << 17;
            v = std::uint8_t(x >> 24);
          }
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

inline void dec(longnumber& x, const char* digits) { ASSERT_EQ(x.from_dec(digits), 1); }

}  // namespace rsa_engine_test
