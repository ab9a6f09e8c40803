// Scalar multiplication: ell_mult on each built-in domain with threads off
// and on (and, for comparison, the one-thread-per-step scheme), beside
// OpenSSL's EC_POINT_mul on brainpoolP256r1 in the same run, with ratios.
// Both sides take a full-size random scalar and end with affine coordinates.
#include <benchmark/benchmark.h>
#include <openssl/bn.h>
#include <openssl/ec.h>
#include <openssl/obj_mac.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>

#include <wx/init.h>

#include "common/report.h"
#include "ecc/builtin_domains.h"
#include "ecc/ell_mult.h"
#include "mult_engine.h"

namespace {

using ecc_internal::mult_tuning;
using ecc_internal::worker_mode;

void set_domain(ell_domain& d, int which) {
  switch (which) {
    case 1: dom_stretch253(d); break;
    case 2: dom_stretch1024(d); break;
    case 3: dom_brenic768(d); break;
    default: dom_p256r1(d); break;
  }
}

// A fixed random scalar as long as q.
void random_scalar(longnumber& k, const ell_domain& d, std::uint64_t seed) {
  std::mt19937_64 rng(seed);
  std::uint32_t n = d.q.used;
  std::string b(n, '\0');
  for (auto& c : b) c = char(rng());
  k.set_bytes(b.data(), std::int32_t(n));
  if (k.compare(const_cast<longnumber&>(d.q)) >= 0) k.lonumod(const_cast<longnumber&>(d.q));
}

void BM_ell_mult(benchmark::State& st, int which, int threads, worker_mode mode) {
  ell_domain d;
  set_domain(d, which);
  longnumber k0, k;
  random_scalar(k0, d, 42 + which);
  ellpoint P;
  mult_tuning t;
  t.mode = mode;
  for (auto _ : st) {
    k.copy(k0, false);
    ellpt_copy(P, d.G);
    ecc_internal::ell_mult_tuned(P, k, d, std::uint8_t(threads), t, nullptr);
    benchmark::DoNotOptimize(P.x.buf[0]);
  }
}

// OpenSSL: k·G (fixed base) or k·P (another point), then affine x, y.
void BM_openssl(benchmark::State& st, bool base) {
  EC_GROUP* g = EC_GROUP_new_by_curve_name(NID_brainpoolP256r1);
  BN_CTX* ctx = BN_CTX_new();
  BIGNUM* k = BN_new();
  BIGNUM* x = BN_new();
  BIGNUM* y = BN_new();
  EC_POINT* R = EC_POINT_new(g);
  EC_POINT* P = EC_POINT_new(g);
  ell_domain d;
  longnumber kl;
  random_scalar(kl, d, 42);
  BN_lebin2bn(kl.buf, int(kl.used), k);
  BIGNUM* seven = BN_new();
  BN_set_word(seven, 7);
  EC_POINT_mul(g, P, seven, nullptr, nullptr, ctx);  // some point other than G
  for (auto _ : st) {
    if (base)
      EC_POINT_mul(g, R, k, nullptr, nullptr, ctx);
    else
      EC_POINT_mul(g, R, nullptr, P, k, ctx);
    EC_POINT_get_affine_coordinates(g, R, x, y, ctx);
    benchmark::DoNotOptimize(x);
  }
  BN_free(seven);
  EC_POINT_free(P);
  EC_POINT_free(R);
  BN_free(y);
  BN_free(x);
  BN_free(k);
  BN_CTX_free(ctx);
  EC_GROUP_free(g);
}

class ratio_reporter : public benchmark::ConsoleReporter {
public:
  std::map<std::string, double> ns;
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    // One figure per benchmark: the run itself, or the median of repetitions.
    for (const auto& r : runs) {
      const bool take = r.run_type == Run::RT_Iteration
                            ? ns.count(r.run_name.function_name) == 0
                            : r.aggregate_name == "median";
      if (take)
        ns[r.run_name.function_name] =
            r.GetAdjustedRealTime() * 1e9 / benchmark::GetTimeUnitMultiplier(r.time_unit);
    }
  }
};

const char* const kNames[] = {"p256r1", "stretchdom_253", "stretchdom_1024", "brenic_768_1"};

}  // namespace

int main(int argc, char** argv) {
  wxInitializer init;
  msg_dialog_on = false;
  for (int w = 0; w < 4; ++w) {
    for (int threads = 0; threads < 2; ++threads) {
      const std::string name = std::string("ell_mult/") + kNames[w] + (threads ? "/threads_on" : "/threads_off");
      benchmark::RegisterBenchmark(name.c_str(), BM_ell_mult, w, threads, worker_mode::persistent)
          ->Unit(benchmark::kMicrosecond)
          ->UseRealTime();
    }
  }
  for (int w = 0; w < 2; ++w) {
    const std::string name = std::string("ell_mult/") + kNames[w] + "/thread_per_step";
    benchmark::RegisterBenchmark(name.c_str(), BM_ell_mult, w, 1, worker_mode::per_step)
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();
  }
  benchmark::RegisterBenchmark("openssl/brainpoolP256r1/k*G", BM_openssl, true)
      ->Unit(benchmark::kMicrosecond)
      ->UseRealTime();
  benchmark::RegisterBenchmark("openssl/brainpoolP256r1/k*P", BM_openssl, false)
      ->Unit(benchmark::kMicrosecond)
      ->UseRealTime();
  benchmark::Initialize(&argc, argv);
  ratio_reporter rep;
  benchmark::RunSpecifiedBenchmarks(&rep);
  benchmark::Shutdown();

  const auto get = [&](const std::string& n) {
    const auto it = rep.ns.find(n);
    return it == rep.ns.end() ? 0.0 : it->second;
  };
  const double ossl = get("openssl/brainpoolP256r1/k*P");
  const double ossl_g = get("openssl/brainpoolP256r1/k*G");
  std::printf("\n%-40s %12s %12s %10s\n", "operation", "ours us", "OpenSSL us", "ratio");
  for (const char* mode : {"threads_off", "threads_on", "thread_per_step"}) {
    const std::string n = std::string("ell_mult/p256r1/") + mode;
    const double v = get(n);
    if (v > 0 && ossl > 0)
      std::printf("%-40s %12.1f %12.1f %10.2f  (vs k*P)\n", n.c_str(), v / 1e3, ossl / 1e3, v / ossl);
    if (v > 0 && ossl_g > 0)
      std::printf("%-40s %12.1f %12.1f %10.2f  (vs k*G)\n", n.c_str(), v / 1e3, ossl_g / 1e3,
                  v / ossl_g);
  }
  std::printf("\nper domain (us)        %12s %12s %12s %10s\n", "threads off", "threads on",
              "per step", "on/off");
  for (const char* d : kNames) {
    const double off = get(std::string("ell_mult/") + d + "/threads_off");
    const double on = get(std::string("ell_mult/") + d + "/threads_on");
    const double step = get(std::string("ell_mult/") + d + "/thread_per_step");
    if (off > 0 && on > 0)
      std::printf("  %-20s %12.1f %12.1f %12s %10.2f\n", d, off / 1e3, on / 1e3,
                  step > 0 ? std::to_string(int(step / 1e3)).c_str() : "-", on / off);
  }
  return 0;
}
