// Stand-ins for what the random pool is given by the application: a data
// folder of its own, a fixed 64-byte login key, the logged-in flag, scripted
// answers to the file selector and the typed-characters input, a file hash
// that can be made to fail and a pinned clock; messages go to the common
// recording reporter.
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

#include "primitives/rand_pool.h"
#include "testsupport/bytes.h"
#include "testsupport/files.h"
#include "testsupport/folders.h"
#include "testsupport/recording_reporter.h"

namespace pool_test {

using namespace testsupport;

constexpr std::int64_t pinned_time = 0x5F5E1234;
constexpr std::uint32_t key_bytes = 64;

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

// Every buffer byte of a number (its spare room included).
inline bytes capacity_bytes(const longnumber& x) { return bytes(x.buf, x.buf + x.capacity); }

// A fresh data folder, the program-wide objects the pool uses, and a pool
// wired to the stand-ins. Messages are recorded while the test runs.
class pool_case : public ::testing::Test {
protected:
  void SetUp() override {
    dir_ = folder_.dir();
    ASSERT_FALSE(dir_.empty());
    secrets_dir = wxString::FromUTF8(dir_.string());
    const bytes k = lcg_bytes(key_bytes, 64);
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
    write_file(f, lcg_bytes(n, seed));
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

  temp_folder folder_;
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
