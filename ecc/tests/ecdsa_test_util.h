// What the ECDSA tests share: a temporary folder, a pool primed from a file
// in it, the recording reporter installed, key pairs, the toy domain with a
// cofactor, and a call on a worker thread.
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
#include "testsupport/bytes.h"
#include "testsupport/files.h"
#include "testsupport/folders.h"
#include "testsupport/primed_pool.h"
#include "testsupport/recording_reporter.h"
#include "testsupport/test_pool.h"

namespace ecdsa_test {

using namespace testsupport;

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
    dir_ = folder_.dir();
    ASSERT_FALSE(dir_.empty());
    secrets_dir = wxString::FromUTF8(dir_.string());
    was_on_ = msg_dialog_on;
    msg_dialog_on = true;
    set_reporter(&log);
    pool = primed_from_file(env, path("seed.bin"), lcg_bytes(5000, 77), 0x5F5E1234);
    log.clear();
  }
  void TearDown() override {
    pool.reset();
    set_reporter(nullptr);
    msg_dialog_on = was_on_;
  }

  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  wxString wpath(const std::string& name) const { return wxString::FromUTF8(path(name)); }
  // A document whose SHA-256 digest ends in a zero byte (695a…3f00): its
  // digest number's top byte is zero and counts only 31 used bytes.
  wxString make_zero_top_sha256_file(const std::string& name) {
    const std::string text = "short digest 65";
    write_file(path(name), bytes(text.begin(), text.end()));
    return wpath(name);
  }
  // A file of n pattern bytes.
  wxString make_file(const std::string& name, std::size_t n = 1000, std::uint32_t seed = 5) {
    write_file(path(name), lcg_bytes(n, seed));
    return wpath(name);
  }

  temp_folder folder_;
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
