// ECDSA of a small file: ours on p256r1 with "sha2" (random k, the
// precomputed key, deterministic k, verification) beside OpenSSL's ECDSA on
// brainpoolP256r1, each reading the file and hashing it with SHA-256 per
// operation, timed by turns in one benchmark (bench/common/bench_pair.h),
// idle and with a busy loop on every processor. Prints the ratios.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <wx/init.h>

#include "../common/bench_pair.h"
#include "common/report.h"
#include "ecc/builtin_domains.h"
#include "ecc/ecdsa.h"
#include "ecc/ell_mult.h"
#include "engine/file_hash.h"
#include "primitives/rand_pool.h"

namespace {

namespace fs = std::filesystem;
using bench_pair::pair_reporter;
using bench_pair::register_row;
using bench_pair::run_pair;
using bench_pair::run_pair_prepared;

constexpr std::size_t kFileBytes = 1000;

struct setting {
  fs::path dir;
  std::string file;
  wxString wfile;
  wxString secrets_dir;
  longnumber login_key{8, true};
  std::uint8_t logged_in = 0;
  longnumber scratch{8};
  pool_env env{secrets_dir, login_key, logged_in, scratch};
  std::unique_ptr<rand_pool> pool;
  ell_domain dom;
  longnumber d{8, true};
  ellpoint Q;
};

setting* g = nullptr;

void write_bytes(const std::string& path, std::size_t n, std::uint32_t seed) {
  std::vector<char> b(n);
  for (auto& c : b) {
    seed = seed * 1103515245u + 12345u;
    c = char(seed >> 16);
  }
  std::ofstream(path, std::ios::binary).write(b.data(), std::streamsize(b.size()));
}

bool set_up(setting& s) {
  std::string pattern = (fs::temp_directory_path() / "qk_bench_ecdsa_XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) return false;
  s.dir = pattern;
  s.secrets_dir = wxString::FromUTF8(pattern);
  s.file = (s.dir / "small.bin").string();
  s.wfile = wxString::FromUTF8(s.file);
  write_bytes(s.file, kFileBytes, 1);
  const std::string seed = (s.dir / "seed.bin").string();
  write_bytes(seed, 5000, 2);
  s.pool = std::make_unique<rand_pool>(
      s.env, [](longnumber& out, const wxString& path, int length, const wxString& name,
                std::uint8_t report, std::uint32_t offset) {
        return get_lonu_hash(out, path, std::uint32_t(length), name, report != 0,
                             std::int32_t(offset)) ? 1 : 0;
      });
  if (s.pool->prime_pool(wxString::FromUTF8(seed), rand_pool::prime_length) != 1) return false;
  // d: a fixed scalar below q.
  s.d.from_hex("3c1f0a9e5d7b2c4e6f8a1b3d5c7e9f0a2b4c6d8e0f1a3b5c7d9e1f2a3b4c5d6e");
  ellpt_copy(s.Q, s.dom.G);
  longnumber k;
  k.copy(s.d, false);
  ell_mult(s.Q, k, s.dom, 1);
  return true;
}

std::vector<unsigned char> read_all(const std::string& path) {
  std::vector<unsigned char> b(kFileBytes + 64);
  FILE* f = std::fopen(path.c_str(), "rb");
  const std::size_t n = f ? std::fread(b.data(), 1, b.size(), f) : 0;
  if (f) std::fclose(f);
  b.resize(n);
  return b;
}

// ---- Ours and OpenSSL, by turns -------------------------------------------------------

struct ossl_key {
  EVP_PKEY* pkey = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "brainpoolP256r1");
  EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new(pkey, nullptr);
  unsigned char md[32];
  unsigned char sig[128];
  size_t len = sizeof sig;
  ossl_key() {
    sha256_of_file(md);
    EVP_PKEY_sign_init(ctx);
    EVP_PKEY_sign(ctx, sig, &len, md, 32);
  }
  ~ossl_key() {
    EVP_PKEY_CTX_free(ctx);
    EVP_PKEY_free(pkey);
  }
  static void sha256_of_file(unsigned char* out) {
    const auto b = read_all(g->file);
    unsigned int n = 0;
    EVP_Digest(b.data(), b.size(), out, &n, EVP_sha256(), nullptr);
  }
  void sign() {
    EVP_PKEY_sign_init(ctx);
    sha256_of_file(md);
    size_t l = sizeof sig;
    if (EVP_PKEY_sign(ctx, sig, &l, md, 32) != 1) std::abort();
  }
  void verify() {
    EVP_PKEY_verify_init(ctx);
    sha256_of_file(md);
    if (EVP_PKEY_verify(ctx, sig, len, md, 32) != 1) std::abort();
  }
};

void BM_sign(benchmark::State& st, std::uint8_t deterministic) {
  ossl_key peer;
  longnumber r, s;
  wxString word = "bench";
  const auto ours = [&] {
    wxString h = "sha2";
    if (ell_sign_file(g->wfile, g->dom, g->d, r, s, h, 0, deterministic, &word, *g->pool) != 0)
      std::abort();
  };
  ours();  // G's table, before the timing
  run_pair(st, ours, [&] { peer.sign(); });
}

void BM_sign_pre(benchmark::State& st) {
  ossl_key peer;
  sigstate ss;
  longnumber r, s;
  run_pair_prepared(
      st,
      [&] {
        ss.busy.store(1);
        prep_ephem(ss, g->dom, 1, *g->pool);
      },
      [&] {
        wxString h = "sha2";
        if (ell_sign_pre(ss, g->wfile, g->dom, g->d, r, s, h, *g->pool) != 0) std::abort();
      },
      [&] { peer.sign(); });
}

void BM_verify(benchmark::State& st) {
  ossl_key peer;
  longnumber r, s;
  wxString h = "sha2";
  ell_sign_file(g->wfile, g->dom, g->d, r, s, h, 0, 0, nullptr, *g->pool);
  run_pair(
      st,
      [&] {
        if (!ell_verify_file(g->wfile, g->dom, g->Q, r, s, h, 1)) std::abort();
      },
      [&] { peer.verify(); });
}

}  // namespace

int main(int argc, char** argv) {
  wxInitializer init;
  msg_dialog_on = false;
  setting s;
  if (!set_up(s)) {
    std::fprintf(stderr, "could not prime the pool\n");
    return 1;
  }
  g = &s;
  register_row("sign random k p256r1 sha2", [](benchmark::State& st) { BM_sign(st, 0); });
  register_row("sign deterministic k p256r1 sha2", [](benchmark::State& st) { BM_sign(st, 1); });
  register_row("sign precomputed k p256r1 sha2", BM_sign_pre);
  register_row("verify p256r1 sha2", BM_verify);
  benchmark::Initialize(&argc, argv);
  pair_reporter rep;
  benchmark::RunSpecifiedBenchmarks(&rep);
  benchmark::Shutdown();

  std::printf("\nsmall file (%zu bytes); ratio = our time / OpenSSL's (brainpoolP256r1, SHA-256),\n"
              "median of the repetitions (targets hold idle)\n",
              kFileBytes);
  for (const char* load : {"/idle", "/loaded"}) {
    const bool idle = load[1] == 'i';
    rep.print(std::string("sign random k p256r1 sha2") + load, "OpenSSL sign", idle ? 0.5 : 0);
    rep.print(std::string("sign deterministic k p256r1 sha2") + load, "OpenSSL sign", 0);
    rep.print(std::string("sign precomputed k p256r1 sha2") + load, "OpenSSL sign", 0);
    rep.print(std::string("verify p256r1 sha2") + load, "OpenSSL verify", idle ? 0.8 : 0);
  }
  std::error_code ec;
  fs::remove_all(s.dir, ec);
  return 0;
}
