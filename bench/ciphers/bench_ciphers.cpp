// Whole-file encipherment and decipherment by cipher name on one 64 MiB file
// (QK_BENCH_MIB=<n> for another size), with `openssl enc -aes-256-cbc` run on
// the same file in the same run as the peer. Prints MB/s (10^6 bytes per
// second), the ratio of each time to openssl's (for "aes" below 1.5 is the
// target), the growth of the peak resident memory during each run (it must
// not follow the file size), and the F_cnt speed-up of the worker threads
// over a run forced onto the calling thread.
//
// Every run goes through the entry points with the locking triple of the
// name, from the file on disk to the file on disk, as the program runs them;
// the F_cnt runner comparisons call encipher_cnt_mt with the runner chosen.
// Targets printed at the end: "W_ryo_9h" encipherment at 25 MB/s or more and
// Gruvs_lb decipherment at 8 MB/s or more, both of the 64 MiB file, with the
// number of hardware threads (the decipherment runs on all of them).
// The Gruvs block names take minutes at 64 MiB; pick runs with
// --benchmark_filter (a decipherment run alone first makes its cipher file
// outside the timing).
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <wx/init.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "../common/bench_files.h"
#include "../common/bench_taps.h"
#include "common/report.h"
#include "engine/cipher_dispatch.h"
#include "engine/cipher_table.h"
#include "engine/pool_tap.h"
#include "engine/stream_cnt.h"

namespace {

namespace fs = std::filesystem;

using ::bench_files::data_bytes;
using ::bench_files::peak_rss_kib;

struct bench_tap : bench_taps::mt_tap {
  bench_tap() : mt_tap(7) {}
};

struct bench_files {
  fs::path dir;
  std::string plain;
  std::vector<std::uint8_t> key;
  bench_files() {
    dir = ::bench_files::make_work_dir("qk_bench_ciphers");
    if (dir.empty()) std::abort();
    plain = (dir / "plain.bin").string();
    ::bench_files::write_random(plain, data_bytes(), 64);
    key.resize(64);
    for (int i = 0; i < 64; ++i) key[i] = std::uint8_t(i * 37 + 11);
  }
  ~bench_files() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

bench_files& files() {
  static bench_files f;
  return f;
}

// Growth of the peak resident memory per benchmark, in KiB.
std::map<std::string, long>& rss_growth() {
  static std::map<std::string, long> m;
  return m;
}

const char* openssl_key = "603DEB1015CA71BE2B73AEF0857D77811F352C073B6108D72D9810A30914DFF4";
const char* openssl_iv = "000102030405060708090A0B0C0D0E0F";

void openssl_cbc(benchmark::State& st, bool encipher) {
  const std::string in = encipher ? files().plain : files().plain + ".ossl";
  const std::string out = encipher ? files().plain + ".ossl" : files().plain + ".ossl.out";
  const auto command = [](bool enc, const std::string& from, const std::string& to) {
    return std::string("openssl enc ") + (enc ? "" : "-d ") + "-aes-256-cbc -K " + openssl_key +
           " -iv " + openssl_iv + " -in '" + from + "' -out '" + to + "'";
  };
  // A decipherment run on its own (--benchmark_filter) makes its cipher file
  // first, outside the timing.
  if (!encipher && !fs::exists(in) &&
      std::system(command(true, files().plain, in).c_str()) != 0) {
    st.SkipWithError("openssl enc failed");
    return;
  }
  const std::string cmd = command(encipher, in, out);
  for (auto _ : st) {
    if (std::system(cmd.c_str()) != 0) {
      st.SkipWithError("openssl enc failed");
      return;
    }
  }
  st.SetBytesProcessed(std::int64_t(st.iterations()) * std::int64_t(data_bytes()));
}

void by_name(benchmark::State& st, const char* name, bool encipher) {
  cipher_triple t{};
  caller_triple(name, cipher_caller::locking, t);
  const cipher_info* c = find_cipher(name);
  const std::string cipher = files().plain + c->marker;
  const std::string out = files().plain + ".out";
  bench_tap tap;
  const auto& key = files().key;
  // A decipherment run on its own (--benchmark_filter) makes its cipher file
  // first, outside the timing.
  if (!encipher && !fs::exists(cipher) &&
      !encipher_by_algo(tap, files().plain.c_str(), key.data(), int(key.size()), t.rounds, t.depth,
                        t.half, 1, name, false)) {
    st.SkipWithError("the cipher failed");
    return;
  }
  const long before = peak_rss_kib();
  for (auto _ : st) {
    const bool ok = encipher ? encipher_by_algo(tap, files().plain.c_str(), key.data(),
                                                int(key.size()), t.rounds, t.depth, t.half, 1,
                                                name, false)
                             : decipher_by_algo2(0, cipher.c_str(), out.c_str(), key.data(),
                                                 int(key.size()), t.rounds, t.depth, t.half, 1,
                                                 name, false);
    if (!ok) {
      st.SkipWithError("the cipher failed");
      return;
    }
  }
  rss_growth()[std::string(encipher ? "enc:" : "dec:") + name] = peak_rss_kib() - before;
  st.SetBytesProcessed(std::int64_t(st.iterations()) * std::int64_t(data_bytes()));
}

// F_cnt_1c enciphered with a chosen runner: 0 the calling thread alone, 1 a
// kdev_thr per key-stream block, 2 the persistent workers (the default).
void fcnt_runner(benchmark::State& st, const char* name, int kind) {
  cipher_triple t{};
  caller_triple(name, cipher_caller::locking, t);
  bench_tap tap;
  const auto& key = files().key;
  for (auto _ : st) {
    kdev_inline_runner single;
    kdev_thread_runner per_block;
    kdev_pool_runner pool;
    kdev_runner* r = kind == 0 ? static_cast<kdev_runner*>(&single)
                               : kind == 1 ? static_cast<kdev_runner*>(&per_block) : &pool;
    if (encipher_cnt_mt(tap, files().plain.c_str(), key.data(), int(key.size()), t.depth, t.half,
                        2, name, false, r) != 1) {
      st.SkipWithError("the cipher failed");
      return;
    }
  }
  st.SetBytesProcessed(std::int64_t(st.iterations()) * std::int64_t(data_bytes()));
}

void openssl_enc(benchmark::State& st) { openssl_cbc(st, true); }
void openssl_dec(benchmark::State& st) { openssl_cbc(st, false); }
void aes_enc(benchmark::State& st) { by_name(st, "aes", true); }
void aes_dec(benchmark::State& st) { by_name(st, "aes", false); }
void gruvs_l_enc(benchmark::State& st) { by_name(st, "Gruvs_l", true); }
void gruvs_lb_enc(benchmark::State& st) { by_name(st, "Gruvs_lb", true); }
void gruvs_lc_enc(benchmark::State& st) { by_name(st, "Gruvs_lc", true); }
void gruvs_lb_dec(benchmark::State& st) { by_name(st, "Gruvs_lb", false); }
void fcnt_1c_enc(benchmark::State& st) { by_name(st, "F_cnt_1c", true); }
void fcnt_1c_dec(benchmark::State& st) { by_name(st, "F_cnt_1c", false); }
void w_ryo_9h_enc(benchmark::State& st) { by_name(st, "W_ryo_9h", true); }
void flight_enc(benchmark::State& st) { by_name(st, "flight", true); }
void flight_dec(benchmark::State& st) { by_name(st, "flight", false); }
void threefish_enc(benchmark::State& st) { by_name(st, "threefish", true); }
void threefish_dec(benchmark::State& st) { by_name(st, "threefish", false); }
void chimera_enc(benchmark::State& st) { by_name(st, "chimera", true); }
void chimera_dec(benchmark::State& st) { by_name(st, "chimera", false); }
void fcnt_1c_single(benchmark::State& st) { fcnt_runner(st, "F_cnt_1c", 0); }
void fcnt_1c_per_block(benchmark::State& st) { fcnt_runner(st, "F_cnt_1c", 1); }
void fcnt_1c_workers(benchmark::State& st) { fcnt_runner(st, "F_cnt_1c", 2); }
void w_ryo_9h_single(benchmark::State& st) { fcnt_runner(st, "W_ryo_9h", 0); }

// AES and openssl take turns so that both see the same machine load.
BENCHMARK(openssl_enc)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5)->Repetitions(3);
BENCHMARK(aes_enc)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5)->Repetitions(3);
BENCHMARK(openssl_dec)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5)->Repetitions(3);
BENCHMARK(aes_dec)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5)->Repetitions(3);
// The Gruvs ciphers run at a few MB/s: one run each.
BENCHMARK(gruvs_l_enc)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK(gruvs_lb_enc)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK(gruvs_lb_dec)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK(gruvs_lc_enc)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
// The stream ciphers.
BENCHMARK(fcnt_1c_enc)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK(fcnt_1c_dec)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK(fcnt_1c_single)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK(fcnt_1c_per_block)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK(fcnt_1c_workers)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK(w_ryo_9h_enc)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK(w_ryo_9h_single)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK(flight_enc)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK(flight_dec)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK(threefish_enc)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(threefish_dec)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(chimera_enc)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK(chimera_dec)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

class summary_reporter : public benchmark::ConsoleReporter {
public:
  summary_reporter() : ConsoleReporter(isatty(fileno(stdout)) ? OO_Defaults : OO_Tabular) {}
  std::map<std::string, double> mb_per_s;
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& r : runs) {
      if (r.error_occurred || r.real_accumulated_time <= 0) continue;
      if (r.run_type == Run::RT_Aggregate) continue;
      const double v = double(r.iterations) * double(data_bytes()) / r.real_accumulated_time / 1e6;
      double& best = mb_per_s[r.run_name.function_name];
      if (v > best) best = v;
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  wxInitializer init(argc, argv);
  msg_dialog_on = false;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  files();
  summary_reporter rep;
  benchmark::RunSpecifiedBenchmarks(&rep);
  auto peer = [&](const char* n) {
    const auto it = rep.mb_per_s.find(n);
    return it == rep.mb_per_s.end() ? 0.0 : it->second;
  };
  std::printf("\n%zu MiB file to file               %10s %16s %12s\n", data_bytes() >> 20,
              "MB/s", "time vs openssl", "peak +KiB");
  struct row {
    const char* label;
    const char* fn;
    const char* peer;
    const char* rss;
  };
  const row rows[] = {
      {"openssl enc -aes-256-cbc", "openssl_enc", nullptr, nullptr},
      {"aes encipher", "aes_enc", "openssl_enc", "enc:aes"},
      {"openssl enc -d -aes-256-cbc", "openssl_dec", nullptr, nullptr},
      {"aes decipher", "aes_dec", "openssl_dec", "dec:aes"},
      {"Gruvs_l encipher (4,2,512)", "gruvs_l_enc", "openssl_enc", "enc:Gruvs_l"},
      {"Gruvs_lb encipher (4,3,480)", "gruvs_lb_enc", "openssl_enc", "enc:Gruvs_lb"},
      {"Gruvs_lb decipher (4,3,480)", "gruvs_lb_dec", "openssl_dec", "dec:Gruvs_lb"},
      {"Gruvs_lc encipher (4,3,480)", "gruvs_lc_enc", "openssl_enc", "enc:Gruvs_lc"},
      {"F_cnt_1c encipher (4,3,480)", "fcnt_1c_enc", "openssl_enc", "enc:F_cnt_1c"},
      {"F_cnt_1c decipher", "fcnt_1c_dec", "openssl_dec", "dec:F_cnt_1c"},
      {"F_cnt_1c calling thread only", "fcnt_1c_single", "openssl_enc", nullptr},
      {"F_cnt_1c kdev_thr per block", "fcnt_1c_per_block", "openssl_enc", nullptr},
      {"F_cnt_1c persistent workers", "fcnt_1c_workers", "openssl_enc", nullptr},
      {"W_ryo_9h encipher (4,3,480)", "w_ryo_9h_enc", "openssl_enc", "enc:W_ryo_9h"},
      {"W_ryo_9h calling thread only", "w_ryo_9h_single", "openssl_enc", nullptr},
      {"flight encipher (4,3,480)", "flight_enc", "openssl_enc", "enc:flight"},
      {"flight decipher", "flight_dec", "openssl_dec", "dec:flight"},
      {"threefish encipher (0,0,128)", "threefish_enc", "openssl_enc", "enc:threefish"},
      {"threefish decipher", "threefish_dec", "openssl_dec", "dec:threefish"},
      {"chimera encipher (4,3,512)", "chimera_enc", "openssl_enc", "enc:chimera"},
      {"chimera decipher", "chimera_dec", "openssl_dec", "dec:chimera"},
  };
  for (const row& r : rows) {
    const double v = peer(r.fn);
    if (v <= 0) continue;
    const double p = r.peer != nullptr ? peer(r.peer) : 0.0;
    char ratio[32] = "-", rss[32] = "-";
    if (p > 0) std::snprintf(ratio, sizeof ratio, "%.2f", p / v);
    if (r.rss != nullptr && rss_growth().count(r.rss) != 0)
      std::snprintf(rss, sizeof rss, "%ld", rss_growth()[r.rss]);
    std::printf("%-35s %10.1f %16s %12s\n", r.label, v, ratio, rss);
  }
  // Speed targets of the counter-mode default and the parallel CBC
  // decipherment (the latter depends on the cores there are).
  const struct {
    const char* label;
    const char* fn;
    const char* peer;
    double min_mb_per_s;
  } targets[] = {{"W_ryo_9h encipher", "w_ryo_9h_enc", "openssl_enc", 25},
                 {"Gruvs_lb decipher", "gruvs_lb_dec", "openssl_dec", 8}};
  for (const auto& t : targets) {
    const double v = peer(t.fn);
    if (v <= 0) continue;
    char ratio[48] = "";
    if (peer(t.peer) > 0)
      std::snprintf(ratio, sizeof ratio, " (%.2fx openssl's time)", peer(t.peer) / v);
    // The targets are of the 64 MiB file; a smaller one says nothing of them.
    const char* verdict = data_bytes() != (std::size_t(64) << 20) ? "not judged (not 64 MiB)"
                          : v >= t.min_mb_per_s                   ? "met"
                                                                  : "missed";
    std::printf("%-35s %10.1f MB/s%s, %zu MiB, target >= %.0f MB/s: %s  (%u hardware threads)\n",
                t.label, v, ratio, data_bytes() >> 20, t.min_mb_per_s, verdict,
                std::thread::hardware_concurrency());
  }
  const auto speedup = [&](const char* threaded, const char* single, const char* label) {
    if (peer(threaded) > 0 && peer(single) > 0)
      std::printf("%-35s %10.2fx  (%u hardware threads)\n", label, peer(threaded) / peer(single),
                  std::thread::hardware_concurrency());
  };
  speedup("fcnt_1c_enc", "fcnt_1c_single", "F_cnt_1c threads / single");
  speedup("fcnt_1c_per_block", "fcnt_1c_single", "F_cnt_1c kdev_thr / single");
  speedup("fcnt_1c_workers", "fcnt_1c_single", "F_cnt_1c workers / single");
  speedup("w_ryo_9h_enc", "w_ryo_9h_single", "W_ryo_9h threads / single");
  std::printf("peak resident memory of the whole run: %ld KiB\n", peak_rss_kib());
  benchmark::Shutdown();
  return 0;
}
