// The login key derivation at the largest stretch factor (kyprep, 400
// rounds on stretchdom_253, 64-byte key, with a salt) beside OpenSSL in the
// same run:
//   - 400 EC_POINT_mul of random 256-bit scalars by the generator of
//     brainpoolP256r1 (the same work: one scalar multiplication a round, on
//     a curve of the same size), and
//   - PBKDF2-HMAC-SHA512, whose iteration count of the same wall time is
//     printed.
// Prints the times and the ratio kyprep / OpenSSL (below 1 is faster).
#include <benchmark/benchmark.h>
#include <openssl/bn.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/obj_mac.h>
#include <wx/init.h>

#include <cstdio>
#include <map>
#include <string>

#include "common/report.h"
#include "ecc/builtin_domains.h"
#include "ecc/kyprep.h"

namespace {

constexpr int kRounds = 400;
constexpr int kKeyLen = 64;
constexpr int kPbkdf2Iterations = 100000;

void ours_kyprep(benchmark::State& st) {
  ell_domain d;
  dom_stretch253(d);
  longnumber salt(8);
  salt.from_hex("9f1c2a7e44b0d6e3a5c8b1f0e2d4c6a8b0e1f2a3c4d5e6f708192a3b4c5d6e7f");
  longnumber key(8, true);
  for (auto _ : st) {
    if (kyprep(key, "correct horse battery staple", &salt, &d, kRounds, kKeyLen, 0) != 1)
      st.SkipWithError("kyprep failed");
    benchmark::DoNotOptimize(key.buf);
  }
}

void openssl_ec_mul(benchmark::State& st) {
  EC_GROUP* g = EC_GROUP_new_by_curve_name(NID_brainpoolP256r1);
  EC_POINT* P = EC_POINT_new(g);
  BIGNUM* k = BN_new();
  BN_CTX* ctx = BN_CTX_new();
  BN_rand(k, 256, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY);
  for (auto _ : st) {
    for (int i = 0; i < kRounds; ++i) {
      EC_POINT_mul(g, P, k, nullptr, nullptr, ctx);
      // Feed the point back, as kyprep does, so no round can be skipped.
      EC_POINT_get_affine_coordinates(g, P, k, nullptr, ctx);
    }
    benchmark::DoNotOptimize(k);
  }
  BN_CTX_free(ctx);
  BN_free(k);
  EC_POINT_free(P);
  EC_GROUP_free(g);
}

void openssl_pbkdf2(benchmark::State& st) {
  unsigned char out[kKeyLen];
  const unsigned char salt[32] = {1, 2, 3};
  for (auto _ : st) {
    PKCS5_PBKDF2_HMAC("correct horse battery staple", 28, salt, sizeof salt, kPbkdf2Iterations,
                      EVP_sha512(), kKeyLen, out);
    benchmark::DoNotOptimize(out);
  }
}

// Wall times in milliseconds (the unit the three are registered with).
class time_reporter : public benchmark::ConsoleReporter {
public:
  std::map<std::string, double> ms;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& r : runs) ms[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  wxInitializer init;
  msg_dialog_on = false;
  benchmark::RegisterBenchmark("kyprep/400/stretchdom_253", ours_kyprep)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  benchmark::RegisterBenchmark("openssl/EC_POINT_mul x400/brainpoolP256r1", openssl_ec_mul)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  benchmark::RegisterBenchmark("openssl/PBKDF2-HMAC-SHA512/100000", openssl_pbkdf2)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  benchmark::Initialize(&argc, argv);
  time_reporter rep;
  benchmark::RunSpecifiedBenchmarks(&rep);

  const double ours = rep.ms["kyprep/400/stretchdom_253/real_time"];
  const double ec = rep.ms["openssl/EC_POINT_mul x400/brainpoolP256r1/real_time"];
  const double pb = rep.ms["openssl/PBKDF2-HMAC-SHA512/100000/real_time"];
  if (ours <= 0 || ec <= 0 || pb <= 0) return 1;
  std::printf("\nkyprep factor 400 on stretchdom_253:      %9.1f ms (target below 1000 ms)\n",
              ours);
  std::printf("OpenSSL 400 EC_POINT_mul, brainpoolP256r1: %9.1f ms   ratio kyprep/OpenSSL %.2f\n",
              ec, ours / ec);
  std::printf("PBKDF2-HMAC-SHA512 of the same wall time:  %9.0f iterations\n",
              double(kPbkdf2Iterations) * ours / pb);
  return 0;
}
