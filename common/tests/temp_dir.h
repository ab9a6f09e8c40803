// A fresh folder per test, removed with everything in it afterwards, and
// small helpers to write and read whole test files.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

class temp_dir_test : public ::testing::Test {
protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "qk_common_XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  std::string path(const std::string& name) const { return (dir_ / name).string(); }

  static void put(const std::string& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    ASSERT_TRUE(out.good()) << file;
  }
  static std::string get(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  static bool exists(const std::string& file) { return fs::exists(fs::path(file)); }

  // Bytes that repeat only after a long period, so misplaced copies show.
  static std::string pattern_bytes(std::size_t n, unsigned seed = 1) {
    std::string s(n, '\0');
    std::uint32_t x = seed * 2654435761u + 1;
    for (std::size_t i = 0; i < n; ++i) {
      x = x * 1103515245u + 12345u;
      s[i] = char('a' + (x >> 16) % 26);
    }
    return s;
  }

  fs::path dir_;
};

// Runs the test body inside another working folder.
class scoped_cwd {
public:
  explicit scoped_cwd(const fs::path& to) : old_(fs::current_path()) { fs::current_path(to); }
  ~scoped_cwd() { fs::current_path(old_); }

private:
  fs::path old_;
};
