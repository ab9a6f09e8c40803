// Throughput of the published primitives over 64 MiB in memory, beside
// mbed TLS SHA-512 measured in the same run. Prints MB/s (10^6 bytes per
// second) and the ratio to SHA-512 (above 1 is faster than SHA-512).
#include <benchmark/benchmark.h>
#include <mbedtls/sha512.h>

#include <cstdint>
#include <cstdio>
#include <unistd.h>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "primitives/jh.h"
#include "primitives/skein.h"
#include "primitives/threefish.h"

namespace {

// Four benchmarks each run one primitive over the same 64 MiB of pseudo-random bytes, and the
// reporter turns their runs into one best rate per function name. After the runs, main divides
// each rate by the SHA-512 one. The size, 67,108,864 bytes, must stay a multiple of 8 for the fill
// loop and of 128 for the Threefish loop, since neither handles a shorter tail.
constexpr std::size_t data_bytes = std::size_t(64) << 20;

const std::vector<std::uint8_t>& data() {
  static const std::vector<std::uint8_t> d = [] {
    std::vector<std::uint8_t> v(data_bytes);
    std::mt19937_64 rng(64);
    // Each draw fills eight bytes, lowest first, so the fixed seed gives the same data whatever
    // the machine's byte order.
    for (std::size_t i = 0; i < v.size(); i += 8) {
      const std::uint64_t r = rng();
      for (int b = 0; b < 8; ++b) v[i + b] = std::uint8_t(r >> (8 * b));
    }
    return v;
  }();
  return d;
}

void sha512_mbedtls(benchmark::State& st) {
  const auto& d = data();
  unsigned char out[64];
  for (auto _ : st) {
    // The last argument 0 selects SHA-512; 1 would give SHA-384.
    mbedtls_sha512_ret(d.data(), d.size(), out, 0);
    benchmark::DoNotOptimize(out);
  }
  st.SetBytesProcessed(std::int64_t(st.iterations()) * std::int64_t(d.size()));
}

void skein_1024_1024(benchmark::State& st) {
  const auto& d = data();
  std::uint8_t out[128];
  for (auto _ : st) {
    skein_ctx ctx;
    skein_ctx_prepare(ctx, 1024);
    skein_init(ctx, 1024);
    skein_update(ctx, d.data(), d.size());
    skein_final(ctx, out);
    benchmark::DoNotOptimize(out);
  }
  st.SetBytesProcessed(std::int64_t(st.iterations()) * std::int64_t(d.size()));
}

void jh_512(benchmark::State& st) {
  const auto& d = data();
  std::uint8_t out[64];
  for (auto _ : st) {
    jh_state s;
    jh_init(s, 512);
    // The length goes in as bits, here 536,870,912, widened to 64 bits before the multiplication.
    jh_update(s, d.data(), std::uint64_t(d.size()) * 8);
    jh_final(s, out);
    benchmark::DoNotOptimize(out);
  }
  st.SetBytesProcessed(std::int64_t(st.iterations()) * std::int64_t(d.size()));
}

// Threefish-1024 enciphering every 128-byte block of the data, as bytes.
void threefish_1024(benchmark::State& st) {
  // Encryption works in place, so it needs its own copy; the shared buffer stays unchanged for the
  // other benchmarks.
  std::vector<std::uint8_t> buf = data();
  std::uint8_t key[threefish_1024_key_tweak_bytes];
  for (int i = 0; i < threefish_1024_key_tweak_bytes; ++i) key[i] = std::uint8_t(i);
  threefish_key ctx;
  // The tweak lies directly behind the key in the same array. The key set-up stays outside the
  // timed loop, which covers just the 524,288 block encryptions per iteration.
  threefish_set_key(ctx, 1024, key, key + threefish_1024_key_bytes);
  for (auto _ : st) {
    for (std::size_t off = 0; off < buf.size(); off += 128)
      threefish_encrypt_block_bytes(ctx, buf.data() + off, buf.data() + off);
    benchmark::DoNotOptimize(buf.data());
    benchmark::ClobberMemory();
  }
  st.SetBytesProcessed(std::int64_t(st.iterations()) * std::int64_t(buf.size()));
}

BENCHMARK(sha512_mbedtls)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(skein_1024_1024)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(jh_512)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(threefish_1024)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Keeps the console output and records MB/s per benchmark for the summary.
class summary_reporter : public benchmark::ConsoleReporter {
 public:
  // Colour codes are left out when the output goes to a file or pipe.
  summary_reporter()
      : ConsoleReporter(isatty(fileno(stdout)) ? OO_Defaults : OO_Tabular) {}
  std::map<std::string, double> mb_per_s;
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& r : runs) {
      // A zero time would make the division below fail. As an example, 10 iterations in 2 s give
      // 335.5 MB/s.
      if (r.error_occurred || r.real_accumulated_time <= 0) continue;
      if (r.run_type == Run::RT_Aggregate) continue;
      // With --benchmark_repetitions the best run counts (the one least
      // disturbed by other load on the machine).
      const double v = double(r.iterations) * double(data_bytes) / r.real_accumulated_time / 1e6;
      // The bare function name lacks the "/min_time" suffix of the full name, so main can look it
      // up. A new entry starts at 0.
      double& best = mb_per_s[r.run_name.function_name];
      if (v > best) best = v;
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  data();
  summary_reporter rep;
  benchmark::RunSpecifiedBenchmarks(&rep);
  const auto peer = rep.mb_per_s.find("sha512_mbedtls");
  std::printf("\n%-20s %10s %10s\n", "64 MiB in memory", "MB/s", "vs SHA-512");
  // These names must match the registered functions; one left out by a filter gets no row.
  for (const char* name : {"sha512_mbedtls", "skein_1024_1024", "jh_512", "threefish_1024"}) {
    const auto it = rep.mb_per_s.find(name);
    if (it == rep.mb_per_s.end()) continue;
    // Without a SHA-512 run there is nothing to divide by, so the ratio prints as a dash.
    if (peer != rep.mb_per_s.end())
      std::printf("%-20s %10.1f %10.2f\n", name, it->second, it->second / peer->second);
    else
      std::printf("%-20s %10.1f %10s\n", name, it->second, "-");
  }
  benchmark::Shutdown();
  return 0;
}
