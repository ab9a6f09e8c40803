// File-hash throughput by hash name on one temporary file (256 MiB unless
// QK_BENCH_FILE_MIB says otherwise), beside `sha512sum` of the same file
// timed in the same run. Prints MB/s (10^6 bytes per second) and the ratio to
// sha512sum (above 1 is faster). The file is read once before the runs, so
// every run, the peer's included, reads it from the page cache.
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <wx/init.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bignum/longnumber.h"
#include "common/report.h"
#include "engine/file_hash.h"

namespace {

// Both globals are filled by make_file and then read by the rows and the reporter, so make_file
// has to run before either.
std::string file_path;
std::uint64_t file_bytes = 0;

void make_file() {
  const char* mib = std::getenv("QK_BENCH_FILE_MIB");
  // Mebibytes become bytes by the shift: the default 256 gives 268435456.
  file_bytes = std::uint64_t(mib ? std::atoi(mib) : 256) << 20;
  char name[] = "/tmp/qk_bench_filehash_XXXXXX";
  const int fd = ::mkstemp(name);
  if (fd < 0) std::abort();
  file_path = name;
  std::vector<std::uint8_t> block(std::size_t(1) << 20);
  // The fixed seed gives the file the same bytes on each run, so figures from different runs
  // concern the same data.
  std::mt19937_64 rng(256);
  for (std::uint64_t done = 0; done < file_bytes; done += block.size()) {
    for (std::size_t i = 0; i < block.size(); i += 8) {
      const std::uint64_t r = rng();
      // Each 64-bit draw is split low byte first, which makes the content independent of the
      // machine's byte order.
      for (int b = 0; b < 8; ++b) block[i + b] = std::uint8_t(r >> (8 * b));
    }
    if (::write(fd, block.data(), block.size()) != ssize_t(block.size())) std::abort();
  }
  ::close(fd);
  // Into the page cache.
  std::FILE* f = std::fopen(name, "rb");
  // The file is a whole number of blocks, so the loop ends on the read that returns 0 at end of
  // file; the data itself is dropped.
  while (std::fread(block.data(), 1, block.size(), f) == block.size()) {
  }
  std::fclose(f);
}

void peer_sha512sum(benchmark::State& st) {
  // The measured time includes starting the shell and the sha512sum process, a cost the in-process
  // rows do not have.
  const std::string cmd = "sha512sum '" + file_path + "' > /dev/null";
  for (auto _ : st)
    if (std::system(cmd.c_str()) != 0) st.SkipWithError("sha512sum failed");
  st.SetBytesProcessed(std::int64_t(st.iterations()) * std::int64_t(file_bytes));
}

void by_name(benchmark::State& st, const char* name, std::uint32_t L) {
  const wxString p = wxString::FromUTF8(file_path);
  for (auto _ : st) {
    // A fresh result object is built inside the timed loop, so its construction counts towards
    // each pass.
    longnumber d(8);
    if (!get_lonu_hash(d, p, L, name, false, 0)) st.SkipWithError("hash failed");
    benchmark::DoNotOptimize(d.buf);
  }
  st.SetBytesProcessed(std::int64_t(st.iterations()) * std::int64_t(file_bytes));
}

void skein_1024(benchmark::State& st) {
  const wxString p = wxString::FromUTF8(file_path);
  for (auto _ : st) {
    longnumber d(8);
    if (!get_lonu_hash_skein(d, p, false, 0)) st.SkipWithError("hash failed");
    benchmark::DoNotOptimize(d.buf);
  }
  st.SetBytesProcessed(std::int64_t(st.iterations()) * std::int64_t(file_bytes));
}

// The Gruvs names run at a few MB/s: one pass each.
constexpr std::uint32_t gruvs_L = 256;

class summary_reporter : public benchmark::ConsoleReporter {
public:
  summary_reporter() : ConsoleReporter(isatty(fileno(stdout)) ? OO_Defaults : OO_Tabular) {}
  std::map<std::string, double> mb_per_s;
  // The map sorts by name; this list keeps the order in which rows first reported, for the final
  // table.
  std::vector<std::string> order;
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& r : runs) {
      // Failed runs are left out, and a zero time never reaches the division below.
      if (r.error_occurred || r.real_accumulated_time <= 0) continue;
      if (r.run_type == Run::RT_Aggregate) continue;
      const std::string n = r.benchmark_name();
      // The accumulated time covers all iterations together, hence the multiplication: 3 passes
      // over 268435456 bytes in 2 s give about 402.7 MB/s.
      const double v = double(r.iterations) * double(file_bytes) / r.real_accumulated_time / 1e6;
      // This test must precede the operator[] below, which inserts the name with 0; when a name
      // reports repeatedly, the highest rate is kept.
      if (!mb_per_s.count(n)) order.push_back(n);
      double& best = mb_per_s[n];
      if (v > best) best = v;
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  wxInitializer init;
  if (!init.IsOk()) return 2;
  msg_dialog_on = false;
  make_file();

  // Wall-clock time is needed because sha512sum works in a child process, whose CPU time is not
  // counted in this process's own.
  benchmark::RegisterBenchmark("sha512sum", peer_sha512sum)->Unit(benchmark::kMillisecond)
      ->UseRealTime()->Iterations(5);
  const char* fast[] = {"sha4", "sha2", "JH"};
  for (const char* n : fast)
    benchmark::RegisterBenchmark(n, by_name, n, 512u)->Unit(benchmark::kMillisecond)
        ->UseRealTime()->Iterations(3);
  benchmark::RegisterBenchmark("skein-1024", skein_1024)->Unit(benchmark::kMillisecond)
      ->UseRealTime()->Iterations(3);
  const char* gruvs[] = {"Gruvs_l", "Gruvs_lc", "Gruvs_lb"};
  for (const char* n : gruvs)
    benchmark::RegisterBenchmark((std::string(n) + "/L256").c_str(), by_name, n, gruvs_L)
        ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

  summary_reporter rep;
  benchmark::RunSpecifiedBenchmarks(&rep);
  std::remove(file_path.c_str());

  // The key is the full name the library builds from the registration, so it must change along
  // with Iterations(5) or UseRealTime; if it is not found, for instance when a filter leaves the
  // peer out, the ratio column shows "-".
  const auto peer = rep.mb_per_s.find("sha512sum/iterations:5/real_time");
  std::printf("\n%llu MiB file            %10s %14s\n", (unsigned long long)(file_bytes >> 20),
              "MB/s", "vs sha512sum");
  for (const auto& n : rep.order) {
    const double v = rep.mb_per_s[n];
    // Cuts the library's suffix: "Gruvs_l/L256/iterations:1/real_time" is shown as "Gruvs_l/L256".
    const std::string shown = n.substr(0, n.find("/iterations"));
    if (peer != rep.mb_per_s.end())
      std::printf("%-24s %10.1f %14.3f\n", shown.c_str(), v, v / peer->second);
    else
      std::printf("%-24s %10.1f %14s\n", shown.c_str(), v, "-");
  }
  benchmark::Shutdown();
  return 0;
}
