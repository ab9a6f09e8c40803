// The login key derivation at the largest stretch factor (kyprep, 400
// rounds on stretchdom_253, 64-byte key, with a salt) beside OpenSSL in the
// same run:
//   - 400 EC_POINT_mul of random 256-bit scalars by the generator of
//     brainpoolP256r1 (the same work: one scalar multiplication a round, on
//     a curve of the same size), and
//   - PBKDF2-HMAC-SHA512, whose iteration count of the same wall time is
//     printed.
// Timed by turns in one benchmark (bench/common/bench_pair.h), idle and with
// a busy loop on every processor. Prints the ratio kyprep / OpenSSL (below 1
// is faster).
#include <benchmark/benchmark.h>
#include <openssl/bn.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/obj_mac.h>
#include <wx/init.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "../common/bench_pair.h"
#include "common/report.h"
#include "ecc/builtin_domains.h"
#include "ecc/kyprep.h"

namespace {

constexpr int kRounds = 400;
constexpr int kKeyLen = 64;
constexpr int kPbkdf2Iterations = 100000;

using bench_pair::pair_reporter;
using bench_pair::register_row;
using bench_pair::run_pair;

struct ours {
  ell_domain d;
  longnumber salt{8};
  longnumber key{8, true};
  ours() {
    dom_stretch253(d);
    salt.from_hex("9f1c2a7e44b0d6e3a5c8b1f0e2d4c6a8b0e1f2a3c4d5e6f708192a3b4c5d6e7f");
  }
  void run() {
    if (kyprep(key, "correct horse battery staple", &salt, &d, kRounds, kKeyLen, 0) != 1)
      std::abort();
    benchmark::DoNotOptimize(key.buf);
  }
};

struct ossl_ec {
  EC_GROUP* g = EC_GROUP_new_by_curve_name(NID_brainpoolP256r1);
  EC_POINT* P = EC_POINT_new(g);
  BIGNUM* k = BN_new();
  BN_CTX* ctx = BN_CTX_new();
  ossl_ec() { BN_rand(k, 256, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY); }
  ~ossl_ec() {
    BN_CTX_free(ctx);
    BN_free(k);
    EC_POINT_free(P);
    EC_GROUP_free(g);
  }
  void run() {
    for (int i = 0; i < kRounds; ++i) {
      EC_POINT_mul(g, P, k, nullptr, nullptr, ctx);
      // Feed the point back, as kyprep does, so no round can be skipped.
      EC_POINT_get_affine_coordinates(g, P, k, nullptr, ctx);
    }
    benchmark::DoNotOptimize(k);
  }
};

void openssl_pbkdf2() {
  unsigned char out[kKeyLen];
  const unsigned char salt[32] = {1, 2, 3};
  PKCS5_PBKDF2_HMAC("correct horse battery staple", 28, salt, sizeof salt, kPbkdf2Iterations,
                    EVP_sha512(), kKeyLen, out);
  benchmark::DoNotOptimize(out);
}

// The domain record lives as long as the program's does, so G's table is
// built once, by the first derivation (not timed here; see bench/ecc).
void BM_vs_ec(benchmark::State& st) {
  static ours o;
  ossl_ec peer;
  o.run();
  run_pair(st, [&] { o.run(); }, [&] { peer.run(); });
}

void BM_vs_pbkdf2(benchmark::State& st) {
  static ours o;
  o.run();
  run_pair(st, [&] { o.run(); }, openssl_pbkdf2);
}

}  // namespace

int main(int argc, char** argv) {
  wxInitializer init;
  msg_dialog_on = false;
  register_row("kyprep 400 stretchdom_253 vs EC_POINT_mul x400", BM_vs_ec, 0.05);
  register_row("kyprep 400 stretchdom_253 vs PBKDF2", BM_vs_pbkdf2, 0.05);
  benchmark::Initialize(&argc, argv);
  pair_reporter rep;
  benchmark::RunSpecifiedBenchmarks(&rep);
  benchmark::Shutdown();

  std::printf("\nratio = kyprep's time / OpenSSL's, median of the repetitions (target holds idle)\n");
  for (const char* load : {"/idle", "/loaded"}) {
    const bool idle = load[1] == 'i';
    const std::string ec = std::string("kyprep 400 stretchdom_253 vs EC_POINT_mul x400") + load;
    rep.print(ec, "OpenSSL 400 k*G", idle ? 0.6 : 0);
    const auto it = rep.rows.find(std::string("kyprep 400 stretchdom_253 vs PBKDF2") + load);
    if (it != rep.rows.end())
      std::printf("%-44s PBKDF2-HMAC-SHA512 of the same wall time: %.0f iterations\n", load + 1,
                  double(kPbkdf2Iterations) * it->second.ratio);
  }
  return 0;
}
