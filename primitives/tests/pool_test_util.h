// Stand-ins for what the random pool is given by the application: a data
// folder of its own, a fixed 64-byte login key, the logged-in flag, scripted
// answers to the file selector and the typed-characters input, a file hash
// that can be made to fail, a pinned clock, and a reporter that records
// every message.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "common/report.h"
#include "primitives/rand_pool.h"

namespace pool_test {

namespace fs = std::filesystem;
using bytes = std::vector<std::uint8_t>;

constexpr std::int64_t pinned_time = 0x5F5E1234;
constexpr std::uint32_t key_bytes = 64;

// Records every message and question; opens nothing.
struct recording_reporter : reporter {
  std::vector<wxString> messages;
  int news(const wxString& text) override {
    messages.push_back(text);
    return 1;
  }
  int thrown(const wxString& text, int) override {
    messages.push_back(text);
    return 1;
  }
  int ask_yes_no(const wxString& q) override {
    messages.push_back(q);
    return 0;
  }
  int ask_input(const wxString& p, wxString& answer) override {
    messages.push_back(p);
    answer.clear();
    return 0;
  }
  std::unique_ptr<progress_display> open_progress(const wxString&, const wxString&,
                                                  int) override {
    return nullptr;
  }
  bool saw(const wxString& text) const {
    for (const wxString& m : messages)
      if (m == text) return true;
    return false;
  }
};

// Answers the pool's questions from queues; an empty queue chooses nothing
// and cancels.
struct scripted_prompts : pool_prompts {
  std::deque<wxString> files;
  std::deque<wxString> typed;
  int selections = 0;
  int inputs = 0;
  std::function<void()> on_select;  // runs at each selection, before the answer
  wxString select_file(const wxString&) override {
    ++selections;
    if (on_select) on_select();
    if (files.empty()) return wxString();
    wxString f = files.front();
    files.pop_front();
    return f;
  }
  int ask_input(const wxString&, wxString& answer) override {
    ++inputs;
    if (typed.empty()) {
      answer.clear();
      return 0;
    }
    answer = typed.front();
    typed.pop_front();
    return 1;
  }
};

// A stand-in for the file hash: the file's bytes spread over `length` bytes
// with a position-dependent stir (the top byte kept non-zero); fails when
// told to, or for a file it cannot read.
struct standin_hash {
  int calls = 0;
  int fail_next = 0;  // this many calls fail
  bool fail_always = false;
  int operator()(longnumber& out, const wxString& path, int length, const wxString& name,
                 std::uint8_t, std::uint32_t offset) {
    ++calls;
    EXPECT_EQ(name, "Gruvs_lb");
    EXPECT_EQ(offset, 0u);
    if (fail_always || fail_next > 0) {
      if (fail_next > 0) --fail_next;
      out.setzero();
      return 0;
    }
    std::ifstream in(std::string(path.utf8_str()), std::ios::binary);
    const std::string content((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
    if (content.empty()) return 0;
    bytes h(static_cast<std::size_t>(length));
    std::uint32_t acc = 0x9E3779B9u;
    for (std::size_t i = 0; i < h.size(); ++i) {
      acc = acc * 1664525u + 1013904223u + std::uint8_t(content[i % content.size()]);
      h[i] = std::uint8_t(acc >> 24);
    }
    h.back() |= 0x80;
    out.set_bytes(h.data(), length);
    return 1;
  }
};

inline bytes read_file(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void write_file(const std::string& file, const bytes& content) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(content.data()), std::streamsize(content.size()));
}

inline bytes pattern(std::size_t n, std::uint32_t seed) {
  bytes b(n);
  for (std::size_t i = 0; i < n; ++i) {
    seed = seed * 1103515245u + 12345u;
    b[i] = std::uint8_t(seed >> 16);
  }
  return b;
}

inline bytes number_bytes(const longnumber& x) { return bytes(x.buf, x.buf + x.capacity); }

// A fresh data folder, the program-wide objects the pool uses, and a pool
// wired to the stand-ins. Messages are recorded while the test runs.
class pool_case : public ::testing::Test {
protected:
  void SetUp() override {
    std::string pattern_s = (fs::temp_directory_path() / "qk_pool_XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern_s.data()), nullptr);
    dir_ = pattern_s;
    secrets_dir = wxString::FromUTF8(dir_.string());
    const bytes k = pattern(key_bytes, 64);
    login_key.set_bytes(k.data(), std::int32_t(k.size()));
    was_on_ = msg_dialog_on;
    msg_dialog_on = true;
    set_reporter(&log);
    pool = make_pool();
  }
  void TearDown() override {
    pool.reset();
    set_reporter(nullptr);
    msg_dialog_on = was_on_;
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  std::unique_ptr<rand_pool> make_pool() {
    auto p = std::make_unique<rand_pool>(
        env, [this](longnumber& out, const wxString& path, int length, const wxString& name,
                    std::uint8_t report, std::uint32_t offset) {
          return hash(out, path, length, name, report, offset);
        },
        &prompts);
    p->set_clock([] { return pinned_time; });
    return p;
  }

  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  std::string pool_file() const { return path("randpool.rnpl"); }

  // A file to prime from, its content chosen by seed.
  wxString prime_file(std::uint32_t seed = 1, std::size_t n = 4096) {
    const std::string f = path("picture_" + std::to_string(seed) + ".jpg");
    write_file(f, pattern(n, seed));
    return wxString::FromUTF8(f);
  }

  // Primes `p` from a fresh file with typed characters.
  // (Any pool file is removed first: it would be loaded instead.)
  void prime(rand_pool& p, std::uint32_t seed = 1) {
    std::error_code ec;
    fs::remove(pool_file(), ec);
    prompts.files.push_back(prime_file(seed));
    prompts.typed.push_back("some typed characters");
    ASSERT_EQ(p.init_pool(), 1);
    ASSERT_EQ(p.needs_init, 0);
  }

  fs::path dir_;
  wxString secrets_dir;
  longnumber login_key{8, true};
  std::uint8_t logged_in = 1;
  longnumber scratch{8};
  pool_env env{secrets_dir, login_key, logged_in, scratch};
  scripted_prompts prompts;
  standin_hash hash;
  recording_reporter log;
  std::unique_ptr<rand_pool> pool;
  bool was_on_ = false;
};

}  // namespace pool_test
