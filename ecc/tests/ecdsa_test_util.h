// What the ECDSA tests share: a temporary folder, a primed random pool, a
// reporter that records every message (and the thread it came from), key
// pairs, the toy domain with a cofactor, and small file helpers.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include <wx/thread.h>

#include "bignum/longnumber.h"
#include "common/report.h"
#include "domain_util.h"
#include "ecc/ecdsa.h"
#include "ecc/ell_mult.h"
#include "engine/file_hash.h"
#include "primitives/rand_pool.h"

namespace ecdsa_test {

namespace fs = std::filesystem;
using bytes = std::vector<std::uint8_t>;

// Every message and question, with the way it was shown; opens nothing.
struct recording_reporter : reporter {
  struct entry {
    wxString text;
    char how;  // 'n' news, 't' thrown, 'q' question
    int seconds;
    bool main_thread;
  };
  std::mutex m;
  std::vector<entry> log;

  void add(const wxString& text, char how, int seconds) {
    std::lock_guard<std::mutex> g(m);
    log.push_back(entry{text, how, seconds, wxThread::IsMain()});
  }
  int news(const wxString& text) override {
    add(text, 'n', 0);
    return 1;
  }
  int thrown(const wxString& text, int seconds) override {
    add(text, 't', seconds);
    return 1;
  }
  int ask_yes_no(const wxString& q) override {
    add(q, 'q', 0);
    return 0;
  }
  int ask_input(const wxString& p, wxString& answer) override {
    add(p, 'q', 0);
    answer.clear();
    return 0;
  }
  std::unique_ptr<progress_display> open_progress(const wxString&, const wxString&,
                                                  int) override {
    return nullptr;
  }
  bool saw(const wxString& text) {
    std::lock_guard<std::mutex> g(m);
    for (const entry& e : log)
      if (e.text == text) return true;
    return false;
  }
  std::size_t count(const wxString& text) {
    std::lock_guard<std::mutex> g(m);
    std::size_t c = 0;
    for (const entry& e : log)
      if (e.text == text) ++c;
    return c;
  }
  void clear() {
    std::lock_guard<std::mutex> g(m);
    log.clear();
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

inline std::string hex_lower(const longnumber& x) {
  std::string h = hex_of(x);
  return h;
}

// The supersingular toy curve y^2 = x^3 + 7 over a 160-bit p = h·q - 1
// (p = 11 mod 12, so #E = p + 1), with G of the 96-bit prime order q: r is
// almost always at least q here.
inline void set_toy_domain(ell_domain& d) {
  set_hex(d.p, "87ba93c59af8754712a6128f54e03f327b408903");
  set_hex(d.a, "0");
  set_hex(d.b, "7");
  set_hex(d.q, "ba321f45cc2b70acf9b2d723");
  set_hex(d.G.x, "26a49f294fdb67af6a9f28586c6f9ae9ecd65b24");
  set_hex(d.G.y, "549e39a616d4d202832a51c7a7c075943c631714");
  d.G.inf = 0;
  d.name = "toy_cofactor_160";
  d.a_m3 = 0;
}

inline void set_domain(ell_domain& d, const std::string& name) {
  if (name == "toy_cofactor_160")
    set_toy_domain(d);
  else
    set_builtin(d, name);
}

struct key_pair {
  longnumber d{8, true};
  ellpoint Q;
};

// d uniform-ish in [256, q) from the seed, Q = d·G.
inline void make_key(key_pair& kp, const ell_domain& dom, std::uint64_t seed) {
  std::mt19937_64 rng(seed);
  longnumber q;
  q.copy(const_cast<longnumber&>(dom.q), false);
  q.setsize(true);
  for (;;) {
    const bytes b = random_bytes(rng, q.used + 8);
    kp.d.set_bytes(b.data(), std::int32_t(b.size()));
    kp.d.lonumod(q);
    kp.d.setsize(true);
    if (kp.d.used >= 2) break;
  }
  ellpt_copy(kp.Q, dom.G);
  longnumber k;
  k.copy(kp.d, false);
  ell_mult(kp.Q, k, dom, 1);
}

// A temporary folder, a pool primed from a file in it, and the recording
// reporter installed with the message boxes "on" (so that every report
// reaches the reporter instead of standard output).
class ecdsa_case : public ::testing::Test {
protected:
  void SetUp() override {
    std::string pattern_s = (fs::temp_directory_path() / "qk_ecdsa_XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern_s.data()), nullptr);
    dir_ = pattern_s;
    secrets_dir = wxString::FromUTF8(dir_.string());
    was_on_ = msg_dialog_on;
    msg_dialog_on = true;
    set_reporter(&log);
    pool = std::make_unique<rand_pool>(
        env, [](longnumber& out, const wxString& path, int length, const wxString& name,
                std::uint8_t report, std::uint32_t offset) {
          return get_lonu_hash(out, path, std::uint32_t(length), name, report != 0,
                               std::int32_t(offset))
                     ? 1
                     : 0;
        });
    pool->set_clock([] { return std::int64_t(0x5F5E1234); });
    const std::string seed = path("seed.bin");
    write_file(seed, pattern(5000, 77));
    ASSERT_EQ(pool->prime_pool(wxString::FromUTF8(seed), rand_pool::prime_length), 1);
    log.clear();
  }
  void TearDown() override {
    pool.reset();
    set_reporter(nullptr);
    msg_dialog_on = was_on_;
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  wxString wpath(const std::string& name) const { return wxString::FromUTF8(path(name)); }
  // A file of n pattern bytes.
  wxString make_file(const std::string& name, std::size_t n = 1000, std::uint32_t seed = 5) {
    write_file(path(name), pattern(n, seed));
    return wpath(name);
  }

  fs::path dir_;
  wxString secrets_dir;
  longnumber login_key{8, true};
  std::uint8_t logged_in = 0;  // no pool file is read or written
  longnumber scratch{8};
  pool_env env{secrets_dir, login_key, logged_in, scratch};
  recording_reporter log;
  std::unique_ptr<rand_pool> pool;
  bool was_on_ = false;
};

// Runs one function on a joinable wxThread and waits for it.
class fn_thread : public wxThread {
public:
  explicit fn_thread(std::function<void()> f) : wxThread(wxTHREAD_JOINABLE), f_(std::move(f)) {}
  static void run_and_wait(std::function<void()> f) {
    fn_thread t(std::move(f));
    ASSERT_EQ(t.Create(), wxTHREAD_NO_ERROR);
    ASSERT_EQ(t.Run(), wxTHREAD_NO_ERROR);
    t.Wait();
  }

protected:
  ExitCode Entry() override {
    f_();
    return nullptr;
  }

private:
  std::function<void()> f_;
};

}  // namespace ecdsa_test
