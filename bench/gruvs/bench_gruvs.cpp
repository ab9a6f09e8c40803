// Bytes per second of develop_l, develop_o, k_develop_f4 (numbers 9, 10, 11,
// 13) and feistel_block at the sizes the file engine uses, measured beside
// mbed TLS AES-256 (single blocks, as a block cipher's inner loop) and
// SHA-512 in the same run; a summary prints each figure with its ratio to
// the peers. The Yeffg_7_1 round (the key store's cipher) is timed per call
// beside SHA-512 over the same 129 bytes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <mbedtls/aes.h>
#include <mbedtls/sha512.h>
#include <wx/init.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "common/report.h"
#include "primitives/gruvs.h"

namespace {

using bytes = std::vector<std::uint8_t>;

bytes random_bytes(std::size_t n, std::uint32_t seed) {
  std::mt19937 g(seed);
  bytes b(n);
  for (auto& v : b) v = std::uint8_t(g());
  return b;
}

void set_rate(benchmark::State& st, std::size_t bytes_per_iteration) {
  st.SetBytesProcessed(std::int64_t(st.iterations()) * std::int64_t(bytes_per_iteration));
}

void BM_develop_l(benchmark::State& st) {
  const int n = int(st.range(0));
  bytes b = random_bytes(std::size_t(n), 1);
  for (auto _ : st) {
    develop_l(b.data(), n, 3, 3, 1, 1);
    benchmark::DoNotOptimize(b.data());
  }
  set_rate(st, std::size_t(n));
}

void BM_develop_o(benchmark::State& st) {
  const int n = int(st.range(0));
  bytes b = random_bytes(std::size_t(n), 2);
  for (auto _ : st) {
    develop_o(b.data(), n, 2, 3, 0);
    benchmark::DoNotOptimize(b.data());
  }
  set_rate(st, std::size_t(n));
}

// A key-stream block: the counter block developed with the 64-byte file key
// as extra bytes, 3 rounds.
void BM_k_develop_f4(benchmark::State& st) {
  const int algo = int(st.range(0));
  const int n = int(st.range(1));
  const bytes key = random_bytes(64, 3);
  bytes b = random_bytes(std::size_t(n), 4);
  for (auto _ : st) {
    k_develop_f4(n, b.data(), 0, nullptr, 64, key.data(), 3, algo, nullptr);
    benchmark::DoNotOptimize(b.data());
  }
  set_rate(st, std::size_t(n));
}

// One block of a Gruvs block cipher: 4 Feistel rounds of depth 2, a 64-byte
// key and round-key bytes of half a block.
void BM_feistel_block(benchmark::State& st) {
  const int code = int(st.range(0));
  const int n = int(st.range(1));
  const bytes key = random_bytes(64, 5), round_key = random_bytes(std::size_t(n / 2), 6);
  bytes b = random_bytes(std::size_t(n), 7);
  for (auto _ : st) {
    feistel_block(n, 64, b.data(), b.data(), key.data(), 4, 2, n / 2, round_key.data(), code);
    benchmark::DoNotOptimize(b.data());
  }
  set_rate(st, std::size_t(n));
}

// One round of "Yeffg_7_1" as the key store locks its files: the round
// function (code 18, kbytmixx) over a 65-byte half block joined with the
// 64-byte login key as extra bytes, 129 bytes mixed, develop depth 2, the
// 65 round-key bytes as the repeating key.
constexpr int yeffg_half = 65, yeffg_extra = 64, yeffg_depth = 2;
constexpr int yeffg_work = yeffg_half + yeffg_extra;

void BM_yeffg_round(benchmark::State& st) {
  const bytes extra = random_bytes(yeffg_extra, 11), round_key = random_bytes(yeffg_half, 12);
  bytes b = random_bytes(yeffg_half, 13);
  for (auto _ : st) {
    roundfun(yeffg_half, yeffg_extra, b.data(), extra.data(), yeffg_depth, yeffg_half,
             round_key.data(), 18);
    benchmark::DoNotOptimize(b.data());
  }
  set_rate(st, std::size_t(yeffg_work));
}

void BM_peer_aes256(benchmark::State& st) {
  const int n = int(st.range(0));
  const bytes key = random_bytes(32, 8);
  bytes b = random_bytes(std::size_t(n), 9);
  mbedtls_aes_context ctx;
  mbedtls_aes_init(&ctx);
  mbedtls_aes_setkey_enc(&ctx, key.data(), 256);
  for (auto _ : st) {
    for (int i = 0; i + 16 <= n; i += 16)
      mbedtls_aes_crypt_ecb(&ctx, MBEDTLS_AES_ENCRYPT, b.data() + i, b.data() + i);
    benchmark::DoNotOptimize(b.data());
  }
  mbedtls_aes_free(&ctx);
  set_rate(st, std::size_t(n));
}

void BM_peer_sha512(benchmark::State& st) {
  const int n = int(st.range(0));
  bytes b = random_bytes(std::size_t(n), 10);
  unsigned char out[64];
  for (auto _ : st) {
    mbedtls_sha512_ret(b.data(), std::size_t(n), out, 0);
    benchmark::DoNotOptimize(out);
  }
  set_rate(st, std::size_t(n));
}

BENCHMARK(BM_develop_l)->Arg(512)->Arg(4096);
BENCHMARK(BM_develop_o)->Arg(512)->Arg(4096);
BENCHMARK(BM_k_develop_f4)
    ->ArgsProduct({{9, 10, 11, 13}, {128, 512}})
    ->UseRealTime();
// Five repetitions each, the best kept: codes 9 and 10 are within a few per
// cent of each other at 128 bytes, closer than one run's noise on a busy
// machine.
BENCHMARK(BM_feistel_block)
    ->ArgsProduct({{9, 10, 11, 6, 4}, {128, 512}})
    ->Repetitions(5)
    ->ComputeStatistics("max", [](const std::vector<double>& v) {
      return *std::max_element(v.begin(), v.end());
    })
    ->UseRealTime();
BENCHMARK(BM_yeffg_round)->UseRealTime();
BENCHMARK(BM_peer_aes256)->Arg(4096);
BENCHMARK(BM_peer_sha512)->Arg(4096)->Arg(yeffg_work);

// Console output as usual, plus the bytes-per-second figures kept for the
// summary: of repeated runs the best one.
class summary_reporter : public benchmark::ConsoleReporter {
public:
  // The name without its "/repeats:N" part.
  static std::string plain_name(std::string name) {
    const std::size_t at = name.find("/repeats:");
    if (at != std::string::npos) name.erase(at, name.find('/', at + 1) - at);
    return name;
  }
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& r : runs) {
      if (r.run_type == Run::RT_Aggregate) continue;
      const auto it = r.counters.find("bytes_per_second");
      if (it != r.counters.end()) {
        double& kept = rates[plain_name(r.benchmark_name())];
        kept = std::max(kept, it->second.value);
      }
      if (!r.error_occurred && r.iterations > 0)
        micros[r.benchmark_name()] = r.real_accumulated_time / double(r.iterations) * 1e6;
    }
  }
  std::map<std::string, double> rates;
  std::map<std::string, double> micros;  // real time per iteration
};

}  // namespace

int main(int argc, char** argv) {
  wxInitializer init;  // the ln2 workers are wxThreads
  if (!init.IsOk()) return 2;
  msg_dialog_on = false;
  benchmark::Initialize(&argc, argv);
  summary_reporter rep;
  benchmark::RunSpecifiedBenchmarks(&rep);
  double aes = 0, sha = 0;
  for (const auto& [name, rate] : rep.rates) {
    if (name == "BM_peer_aes256/4096") aes = rate;
    if (name == "BM_peer_sha512/4096") sha = rate;
  }
  std::printf("\n%-40s %12s %12s %12s\n", "Gruvs figure", "MB/s", "/ AES-256", "/ SHA-512");
  for (const auto& [name, rate] : rep.rates) {
    if (name.rfind("BM_peer", 0) == 0) continue;
    std::printf("%-40s %12.3f %12.5f %12.5f\n", name.c_str(), rate / 1e6,
                aes > 0 ? rate / aes : 0.0, sha > 0 ? rate / sha : 0.0);
  }
  // Code 10 (the four-variant ln2 development) against code 9 per block
  // size: the target is no slower.
  for (const char* size : {"128", "512"}) {
    const auto rate = [&](const char* code) {
      const auto it = rep.rates.find(std::string("BM_feistel_block/") + code + "/" + size +
                                     "/real_time");
      return it == rep.rates.end() ? 0.0 : it->second;
    };
    const double c9 = rate("9"), c10 = rate("10");
    if (c9 > 0 && c10 > 0)
      std::printf("%-40s %12.3f  target >= 1: %s\n",
                  (std::string("feistel_block code 10 / code 9, ") + size + " B").c_str(),
                  c10 / c9, c10 >= c9 ? "met" : "missed");
  }
  // The Yeffg_7_1 round per call, and its time as a multiple of SHA-512's
  // over the same bytes.
  const auto us = [&](const std::string& name) {
    const auto it = rep.micros.find(name);
    return it == rep.micros.end() ? 0.0 : it->second;
  };
  const double round_us = us("BM_yeffg_round/real_time");
  const double sha_us = us("BM_peer_sha512/" + std::to_string(yeffg_work));
  if (round_us > 0) {
    std::printf("%-40s %9.2f us = %6.1f x SHA-512 (%d B)  target <= 26 us: %s\n",
                "Yeffg_7_1 round, 129 B", round_us, sha_us > 0 ? round_us / sha_us : 0.0,
                yeffg_work, round_us <= 26.0 ? "met" : "missed");
    if (sha_us > 0)
      std::printf("%-40s %9.2f us\n", "peer mbed TLS SHA-512, 129 B", sha_us);
  }
  std::printf("%-40s %12.3f\n%-40s %12.3f\n", "peer mbed TLS AES-256 (ECB blocks)", aes / 1e6,
              "peer mbed TLS SHA-512", sha / 1e6);
  benchmark::Shutdown();
  return 0;
}
