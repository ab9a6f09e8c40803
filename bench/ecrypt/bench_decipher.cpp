// Deciphering an elliptic cipher file end to end: a random file of 16 and
// 64 MiB enciphered for a p256r1 key without a cap, then deciphered through
// the Do Decipher action (ell_decipher::on_do_decipher) with "aes" (block
// path), "threefish" and "W_ryo_9h" (stream path); beside it, in the same
// run, gpg --decrypt of gpg's own cipher file of the same file (made at
// gpg's defaults and with --compress-algo none, for an ECC key made in
// batch without passphrase) in a throw-away GNUPGHOME.
// Both restored files are checked with sha256sum outside the timing.
// Prints MB/s (10^6 bytes of plain file per second), the ratio to gpg
// (above 1 is faster), the time outside the engine's body call
// (decipher_by_algo2 / decipher_hdr_file) as a share of the whole and of
// that call, and the peak resident
// memory after the 16 MiB and after the 64 MiB rows.
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <wx/init.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "../common/bench_files.h"
#include "../common/bench_quiet.h"
#include "../common/bench_reporters.h"
#include "../common/bench_taps.h"
#include "common/report.h"
#include "ecc/builtin_domains.h"
#include "ecrypt/ell_decipher.h"
#include "ecrypt/ell_encipher.h"
#include "engine/pool_tap.h"
#include "bench_key_pair.h"
#include "gpg_ecc_home.h"

namespace fs = std::filesystem;
using clock_type = std::chrono::steady_clock;

namespace {

std::string work_dir;

using bench_gpg::gpg_home;
using bench_gpg::run_gpg;

// A pool stand-in: a fixed stream (the benchmark needs no secrecy).
struct bench_tap : bench_taps::mt_tap {
  bench_tap() : mt_tap(20261228) {}
};

// The random file of `bytes` bytes (seeded by its size) in the work folder.
std::string make_file(const std::string& name, std::uint64_t bytes) {
  const std::string p = work_dir + "/" + name;
  bench_files::write_random(p, bytes, bytes);
  return p;
}

std::string sha256_of(const std::string& path) {
  const std::string cmd = "sha256sum '" + path + "'";
  std::FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return std::string();
  char buf[65] = {};
  const std::size_t n = std::fread(buf, 1, 64, p);
  ::pclose(p);
  return std::string(buf, n);
}

// The engine's body calls, timed.
class timed_steps : public decipher_steps {
public:
  double seconds = 0;
  bool block_body(std::uint64_t offset, const wxString& cipher_path, const wxString& out_path,
                  const std::uint8_t* key, int keylen, int rounds, int depth, int half,
                  const wxString& name) override {
    const auto t0 = clock_type::now();
    const bool ok = decipher_steps::block_body(offset, cipher_path, out_path, key, keylen, rounds,
                                               depth, half, name);
    seconds += std::chrono::duration<double>(clock_type::now() - t0).count();
    return ok;
  }
  bool stream_body(std::uint64_t offset, const wxString& cipher_path, wxString& restored,
                   const std::uint8_t* key, int keylen, int rounds, int depth, int half,
                   const wxString& name) override {
    const auto t0 = clock_type::now();
    const bool ok = decipher_steps::stream_body(offset, cipher_path, restored, key, keylen,
                                                rounds, depth, half, name);
    seconds += std::chrono::duration<double>(clock_type::now() - t0).count();
    return ok;
  }
};

struct row_result {
  double total = 0;
  double engine = 0;
};
std::map<std::string, row_result> ours_results;
std::map<std::string, long> peak_kib;

void ours(benchmark::State& st, const char* name, const char* algo, std::uint64_t bytes) {
  const std::string folder = work_dir + "/" + algo + std::to_string(bytes);
  fs::create_directories(folder);
  const std::string plain = make_file(std::string("src_") + algo + std::to_string(bytes), bytes);
  const std::string want = sha256_of(plain);
  bench_tap tap;
  ell_domain cur;
  dom_list portfolio;
  ell_privkey key;
  ell_pubkey pub;
  {
    longnumber d(40, true);
    bench_key_pair::key_pair(cur, tap, d, pub.Q);
    privky_set(key, d, cur.name, "bench_key", "Bench");
    pub.id = key.id;
    pub.dom_name = cur.name;
  }
  ell_encipher_env enc{cur, portfolio, tap, {}, {}};
  ell_encipher_request q;
  q.file = wxString::FromUTF8(plain.c_str());
  q.domain = cur.name;
  q.recipient = &pub;
  pub.Q.x.to_hex(q.ax, false);
  pub.Q.y.to_hex(q.ay, false);
  q.algo = algo;
  q.output = wxString::FromUTF8((folder + "/cipher").c_str());
  ell_domain work;
  ell_encipher writer(enc);
  if (writer.run(q, work) != ell_encipher::enciphered) {
    st.SkipWithError("encipher failed");
    return;
  }
  const wxString secrets = wxString::FromUTF8(work_dir.c_str());
  login_state login;
  store_env store{secrets, login, tap};
  wxString def_privkey;
  ell_decipher_env env{enc, store, key, def_privkey, {}};
  timed_steps steps;
  double total = 0;
  ::sync();  // the set-up's writes are not ours to wait for
  const std::string restored = folder + "/" + fs::path(plain).filename().string();
  for (auto _ : st) {
    ell_decipher dec(env, &steps);
    const auto t0 = clock_type::now();
    const ell_decipher::outcome got = dec.on_do_decipher(q.output, true);
    total += std::chrono::duration<double>(clock_type::now() - t0).count();
    st.PauseTiming();
    if (got != ell_decipher::restored || sha256_of(restored) != want)
      st.SkipWithError("restored file differs");
    fs::remove(restored);
    ::sync();
    st.ResumeTiming();
  }
  fs::remove_all(folder);
  fs::remove(plain);
  st.SetBytesProcessed(std::int64_t(st.iterations()) * std::int64_t(bytes));
  ours_results[name] = {total, steps.seconds};
  peak_kib[std::to_string(bytes >> 20) + " MiB"] = bench_files::peak_rss_kib();
}

void peer_gpg(benchmark::State& st, std::uint64_t bytes, bool compress) {
  const std::string& home = gpg_home().path();
  const std::string plain = make_file("gpg_plain", bytes);
  const std::string want = sha256_of(plain);
  const std::string sealed = plain + ".gpg";
  const std::string back = plain + ".back";
  std::vector<std::string> enc = {"gpg",    "--batch",     "--yes",
                                  "--trust-model", "always", "--recipient",
                                  bench_gpg::gpg_email};
  if (!compress) enc.insert(enc.end(), {"--compress-algo", "none"});
  enc.insert(enc.end(), {"--output", sealed, "--encrypt", plain});
  const std::vector<std::string> dec = {"gpg",      "--batch", "--yes", "--output",
                                        back,       "--decrypt", sealed};
  if (!run_gpg(home, enc)) {
    st.SkipWithError("gpg --encrypt failed");
    return;
  }
  ::sync();
  for (auto _ : st) {
    if (!run_gpg(home, dec)) st.SkipWithError("gpg --decrypt failed");
    st.PauseTiming();
    if (sha256_of(back) != want) st.SkipWithError("gpg restored another file");
    fs::remove(back);
    ::sync();
    st.ResumeTiming();
  }
  fs::remove(plain);
  fs::remove(sealed);
  st.SetBytesProcessed(std::int64_t(st.iterations()) * std::int64_t(bytes));
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  wxInitializer init;
  if (!init.IsOk()) return 2;
  bench_quiet::quiet_reporter quiet;
  quiet.quiet_titled = true;
  quiet.say_yes = true;
  msg_dialog_on = true;
  set_reporter(&quiet);
  work_dir = bench_files::make_work_dir("qk_bench_decipher").string();
  if (work_dir.empty()) return 3;

  constexpr std::uint64_t MiB = 1 << 20;
  struct ours_case {
    const char* name;
    const char* algo;
    std::uint64_t bytes;
    const char* peer;
  } cases[] = {{"ours/aes/16MiB", "aes", 16 * MiB, "gpg/16MiB"},
               {"ours/threefish/16MiB", "threefish", 16 * MiB, "gpg/16MiB"},
               {"ours/W_ryo_9h/16MiB", "W_ryo_9h", 16 * MiB, "gpg/16MiB"},
               {"ours/aes/64MiB", "aes", 64 * MiB, "gpg/64MiB"},
               {"ours/threefish/64MiB", "threefish", 64 * MiB, "gpg/64MiB"},
               {"ours/W_ryo_9h/64MiB", "W_ryo_9h", 64 * MiB, "gpg/64MiB"}};
  for (const ours_case& c : cases)
    benchmark::RegisterBenchmark(c.name, ours, c.name, c.algo, c.bytes)
        ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
  bench_gpg::register_gpg_rows(peer_gpg);

  bench_reporters::rate_reporter rep;
  benchmark::RunSpecifiedBenchmarks(&rep);
  std::error_code ec;
  fs::remove_all(work_dir, ec);

  const auto find = [&](const std::string& prefix) { return rep.find(prefix); };
  std::printf("\ndecipher                   MB/s   vs gpg   vs gpg (no compress)   outside engine %% of total / of engine\n");
  for (const ours_case& c : cases) {
    const double v = find(c.name);
    const double g = find(c.peer);
    const double gn = find(std::string(c.peer) + "/no-compress");
    const row_result& r = ours_results[c.name];
    std::printf("%-22s %10.1f %8.3f %8.3f %22.1f %10.1f\n", c.name, v, g > 0 ? v / g : 0.0,
                gn > 0 ? v / gn : 0.0, r.total > 0 ? 100.0 * (r.total - r.engine) / r.total : 0.0,
                r.engine > 0 ? 100.0 * (r.total - r.engine) / r.engine : 0.0);
  }
  for (const char* p : bench_gpg::gpg_row_names) std::printf("%-22s %10.1f\n", p, find(p));
  std::printf("\npeak resident memory: %ld KiB after the 16 MiB rows, %ld KiB after the 64 MiB rows\n",
              peak_kib["16 MiB"], peak_kib["64 MiB"]);
  set_reporter(nullptr);
  benchmark::Shutdown();
  return 0;
}
