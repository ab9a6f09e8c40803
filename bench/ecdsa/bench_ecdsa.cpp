// ECDSA of a small file: ours on p256r1 with "sha2" (random k, the
// precomputed key, deterministic k, verification) beside OpenSSL's and mbed
// TLS's ECDSA on brainpoolP256r1, each reading the file and hashing it with
// SHA-256 per operation. Prints operations per second and the ratios.
#include <benchmark/benchmark.h>
#include <mbedtls/ctr_drbg.h>
#include <mbedtls/ecdsa.h>
#include <mbedtls/entropy.h>
#include <mbedtls/sha256.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <wx/init.h>

#include "common/report.h"
#include "ecc/builtin_domains.h"
#include "ecc/ecdsa.h"
#include "ecc/ell_mult.h"
#include "engine/file_hash.h"
#include "primitives/rand_pool.h"

namespace {

namespace fs = std::filesystem;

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

// ---- Ours ------------------------------------------------------------------------

void BM_ours_sign(benchmark::State& st, std::uint8_t deterministic) {
  longnumber r, s;
  wxString word = "bench";
  for (auto _ : st) {
    wxString h = "sha2";
    if (ell_sign_file(g->wfile, g->dom, g->d, r, s, h, 0, deterministic, &word, *g->pool) != 0)
      st.SkipWithError("sign failed");
  }
}

void BM_ours_sign_pre(benchmark::State& st) {
  sigstate ss;
  longnumber r, s;
  for (auto _ : st) {
    st.PauseTiming();
    ss.busy.store(1);
    prep_ephem(ss, g->dom, 1, *g->pool);
    st.ResumeTiming();
    wxString h = "sha2";
    if (ell_sign_pre(ss, g->wfile, g->dom, g->d, r, s, h, *g->pool) != 0)
      st.SkipWithError("sign failed");
  }
}

void BM_ours_prep(benchmark::State& st, std::uint8_t threads) {
  sigstate ss;
  for (auto _ : st) {
    ss.busy.store(1);
    prep_ephem(ss, g->dom, threads, *g->pool);
  }
}

void BM_ours_verify(benchmark::State& st) {
  longnumber r, s;
  wxString h = "sha2";
  ell_sign_file(g->wfile, g->dom, g->d, r, s, h, 0, 0, nullptr, *g->pool);
  for (auto _ : st)
    if (!ell_verify_file(g->wfile, g->dom, g->Q, r, s, h, 1)) st.SkipWithError("verify failed");
}

// ---- OpenSSL --------------------------------------------------------------------------

struct ossl_key {
  EVP_PKEY* pkey = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "brainpoolP256r1");
  ~ossl_key() { EVP_PKEY_free(pkey); }
};

void sha256_of_file(unsigned char* md) {
  const auto b = read_all(g->file);
  unsigned int n = 0;
  EVP_Digest(b.data(), b.size(), md, &n, EVP_sha256(), nullptr);
}

void BM_openssl_sign(benchmark::State& st) {
  ossl_key k;
  EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new(k.pkey, nullptr);
  EVP_PKEY_sign_init(ctx);
  unsigned char md[32], sig[128];
  for (auto _ : st) {
    sha256_of_file(md);
    size_t len = sizeof sig;
    if (EVP_PKEY_sign(ctx, sig, &len, md, 32) != 1) st.SkipWithError("sign failed");
  }
  EVP_PKEY_CTX_free(ctx);
}

void BM_openssl_verify(benchmark::State& st) {
  ossl_key k;
  EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new(k.pkey, nullptr);
  unsigned char md[32], sig[128];
  sha256_of_file(md);
  EVP_PKEY_sign_init(ctx);
  size_t len = sizeof sig;
  EVP_PKEY_sign(ctx, sig, &len, md, 32);
  EVP_PKEY_verify_init(ctx);
  for (auto _ : st) {
    sha256_of_file(md);
    if (EVP_PKEY_verify(ctx, sig, len, md, 32) != 1) st.SkipWithError("verify failed");
  }
  EVP_PKEY_CTX_free(ctx);
}

// ---- mbed TLS ---------------------------------------------------------------------------

struct mbed_ctx {
  mbedtls_entropy_context entropy;
  mbedtls_ctr_drbg_context drbg;
  mbedtls_ecp_group grp;
  mbedtls_mpi d, r, s;
  mbedtls_ecp_point Q;
  mbed_ctx() {
    mbedtls_entropy_init(&entropy);
    mbedtls_ctr_drbg_init(&drbg);
    mbedtls_ctr_drbg_seed(&drbg, mbedtls_entropy_func, &entropy, nullptr, 0);
    mbedtls_ecp_group_init(&grp);
    mbedtls_ecp_group_load(&grp, MBEDTLS_ECP_DP_BP256R1);
    mbedtls_mpi_init(&d);
    mbedtls_mpi_init(&r);
    mbedtls_mpi_init(&s);
    mbedtls_ecp_point_init(&Q);
    mbedtls_ecp_gen_keypair(&grp, &d, &Q, mbedtls_ctr_drbg_random, &drbg);
  }
  ~mbed_ctx() {
    mbedtls_ecp_point_free(&Q);
    mbedtls_mpi_free(&s);
    mbedtls_mpi_free(&r);
    mbedtls_mpi_free(&d);
    mbedtls_ecp_group_free(&grp);
    mbedtls_ctr_drbg_free(&drbg);
    mbedtls_entropy_free(&entropy);
  }
};

void mbed_sha256_of_file(unsigned char* md) {
  const auto b = read_all(g->file);
  mbedtls_sha256_ret(b.data(), b.size(), md, 0);
}

void BM_mbedtls_sign(benchmark::State& st) {
  mbed_ctx m;
  unsigned char md[32];
  for (auto _ : st) {
    mbed_sha256_of_file(md);
    if (mbedtls_ecdsa_sign(&m.grp, &m.r, &m.s, &m.d, md, 32, mbedtls_ctr_drbg_random, &m.drbg) != 0)
      st.SkipWithError("sign failed");
  }
}

void BM_mbedtls_verify(benchmark::State& st) {
  mbed_ctx m;
  unsigned char md[32];
  mbed_sha256_of_file(md);
  mbedtls_ecdsa_sign(&m.grp, &m.r, &m.s, &m.d, md, 32, mbedtls_ctr_drbg_random, &m.drbg);
  for (auto _ : st) {
    mbed_sha256_of_file(md);
    if (mbedtls_ecdsa_verify(&m.grp, md, 32, &m.Q, &m.r, &m.s) != 0)
      st.SkipWithError("verify failed");
  }
}

class ratio_reporter : public benchmark::ConsoleReporter {
public:
  std::map<std::string, double> ns;
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& r : runs)
      if (r.run_type == Run::RT_Iteration)
        ns[r.run_name.function_name] =
            r.GetAdjustedRealTime() * 1e9 / benchmark::GetTimeUnitMultiplier(r.time_unit);
  }
};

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
  auto reg = [](const char* name, auto fn, auto... args) {
    benchmark::RegisterBenchmark(name, fn, args...)->Unit(benchmark::kMicrosecond)->UseRealTime();
  };
  reg("ours/p256r1/sha2/sign", BM_ours_sign, std::uint8_t(0));
  reg("ours/p256r1/sha2/sign_precomputed", BM_ours_sign_pre);
  reg("ours/p256r1/sha2/sign_deterministic", BM_ours_sign, std::uint8_t(1));
  reg("ours/p256r1/prep_ephem/threads_on", BM_ours_prep, std::uint8_t(1));
  reg("ours/p256r1/prep_ephem/threads_off", BM_ours_prep, std::uint8_t(0));
  reg("ours/p256r1/sha2/verify", BM_ours_verify);
  reg("openssl/brainpoolP256r1/sha256/sign", BM_openssl_sign);
  reg("openssl/brainpoolP256r1/sha256/verify", BM_openssl_verify);
  reg("mbedtls/brainpoolP256r1/sha256/sign", BM_mbedtls_sign);
  reg("mbedtls/brainpoolP256r1/sha256/verify", BM_mbedtls_verify);
  benchmark::Initialize(&argc, argv);
  ratio_reporter rep;
  benchmark::RunSpecifiedBenchmarks(&rep);
  benchmark::Shutdown();

  const auto get = [&](const std::string& n) {
    const auto it = rep.ns.find(n);
    return it == rep.ns.end() ? 0.0 : it->second;
  };
  const auto per_s = [](double ns) { return ns > 0 ? 1e9 / ns : 0.0; };
  std::printf("\nsmall file (%zu bytes), per second (ratio = our time / peer's time)\n", kFileBytes);
  std::printf("%-36s %10s %12s %8s %12s %8s\n", "operation", "ours/s", "OpenSSL/s", "ratio",
              "mbedTLS/s", "ratio");
  const struct {
    const char* ours;
    const char* peer;
  } rows[] = {{"ours/p256r1/sha2/sign", "sign"},
              {"ours/p256r1/sha2/sign_precomputed", "sign"},
              {"ours/p256r1/sha2/sign_deterministic", "sign"},
              {"ours/p256r1/sha2/verify", "verify"}};
  for (const auto& row : rows) {
    const double o = get(row.ours);
    const double os = get(std::string("openssl/brainpoolP256r1/sha256/") + row.peer);
    const double mb = get(std::string("mbedtls/brainpoolP256r1/sha256/") + row.peer);
    if (o <= 0) continue;
    std::printf("%-36s %10.0f %12.0f %8.2f %12.0f %8.2f\n", row.ours, per_s(o), per_s(os),
                os > 0 ? o / os : 0.0, per_s(mb), mb > 0 ? o / mb : 0.0);
  }
  std::error_code ec;
  fs::remove_all(s.dir, ec);
  return 0;
}
