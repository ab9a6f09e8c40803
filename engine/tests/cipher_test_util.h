// Shared fixtures of the file-cipher tests: a fresh folder per test, a pool
// tap whose bytes are fixed by a seed, a reporter that records every message
// and progress update, and file helpers.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "common/report.h"
#include "engine/pool_tap.h"

namespace cipher_test {

namespace fs = std::filesystem;
using bytes = std::vector<std::uint8_t>;

// splitmix64 bytes: the fixed "pool state" of the tests is the seed.
inline bytes seeded_bytes(std::size_t n, std::uint64_t seed) {
  bytes b(n);
  std::uint64_t x = seed;
  for (std::size_t i = 0; i < n; ++i) {
    x += 0x9E3779B97F4A7C15ull;
    std::uint64_t z = x;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    b[i] = std::uint8_t(z ^ (z >> 31));
  }
  return b;
}

// A pool whose output is the splitmix64 stream of its seed, one byte per
// draw; it records how many bytes were drawn.
class seeded_tap : public pool_tap {
public:
  explicit seeded_tap(std::uint64_t seed) : x_(seed) {}
  bool next_byte(std::uint8_t& out) override {
    if (fail_after == 0) return false;
    if (fail_after > 0) --fail_after;
    ++drawn;
    if (left_ == 0) {
      x_ += 0x9E3779B97F4A7C15ull;
      std::uint64_t z = x_;
      z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
      z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
      word_ = z ^ (z >> 31);
      left_ = 8;
    }
    out = std::uint8_t(word_);
    word_ >>= 8;
    --left_;
    return true;
  }
  bool get_bytes(std::uint8_t* out, int count) override {
    for (int i = 0; i < count; ++i)
      if (!next_byte(out[i])) return false;
    return true;
  }
  std::uint8_t next() {
    std::uint8_t b = 0;
    next_byte(b);
    return b;
  }
  // Draws left before the pool fails (negative: never).
  std::int64_t fail_after = -1;
  std::uint64_t drawn = 0;

private:
  std::uint64_t x_;
  std::uint64_t word_ = 0;
  int left_ = 0;
};

// Records messages and progress; shows nothing. While installed the message
// switch is on, so that the messages reach it instead of standard output.
class recording_reporter : public reporter {
public:
  struct gauge_log {
    wxString title;
    wxString message;
    int maximum = 0;
    std::vector<int> values;
  };

  recording_reporter() : old_switch_(msg_dialog_on) {
    msg_dialog_on = true;
    set_reporter(this);
  }
  ~recording_reporter() override {
    set_reporter(nullptr);
    msg_dialog_on = old_switch_;
  }

  int news(const wxString& text) override {
    messages.push_back(text);
    return 1;
  }
  int thrown(const wxString& text, int seconds) override {
    messages.push_back(text);
    thrown_seconds.push_back(seconds);
    return 1;
  }
  int ask_yes_no(const wxString&) override { return 0; }
  int ask_input(const wxString&, wxString& answer) override {
    answer.clear();
    return 0;
  }
  std::unique_ptr<progress_display> open_progress(const wxString& title, const wxString& message,
                                                  int maximum) override {
    gauges.push_back(std::make_shared<gauge_log>());
    gauges.back()->title = title;
    gauges.back()->message = message;
    gauges.back()->maximum = maximum;
    return std::make_unique<recording_progress>(gauges.back());
  }

  std::string all() const {
    std::string s;
    for (const wxString& m : messages) s += m.ToStdString() + "|";
    return s;
  }

  std::vector<wxString> messages;
  std::vector<int> thrown_seconds;
  std::vector<std::shared_ptr<gauge_log>> gauges;

private:
  class recording_progress : public progress_display {
  public:
    explicit recording_progress(std::shared_ptr<gauge_log> log) : log_(std::move(log)) {}
    bool update(int value, const wxString&) override {
      log_->values.push_back(value);
      return true;
    }

  private:
    std::shared_ptr<gauge_log> log_;
  };
  bool old_switch_;
};

class files_test : public ::testing::Test {
protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "qk_engine_XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  std::string path(const std::string& name) const { return (dir_ / name).string(); }

  static void put(const std::string& file, const bytes& b) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    ASSERT_TRUE(out.good()) << file;
  }
  static bytes get(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  static bool exists(const std::string& file) { return fs::exists(fs::path(file)); }
  static std::int64_t length(const std::string& file) {
    return std::int64_t(fs::file_size(fs::path(file)));
  }
  // Names in the test folder (to see that nothing is left behind).
  std::vector<std::string> listing() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path dir_;
};

// Runs a block of code inside another working folder.
class scoped_cwd {
public:
  explicit scoped_cwd(const fs::path& to) : old_(fs::current_path()) { fs::current_path(to); }
  ~scoped_cwd() { fs::current_path(old_); }

private:
  fs::path old_;
};

// The fixed key of the tests: 64 bytes, as the login key has.
inline const bytes& test_key() {
  static const bytes k = seeded_bytes(64, 0x6b6579);
  return k;
}

}  // namespace cipher_test
