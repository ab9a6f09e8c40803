// Enciphering one random 64 MiB file (QK_BENCH_MIB=<n> for another size) for
// a p256r1 public key through the encipher action, uncapped, with "aes",
// "threefish" and "W_ryo_9h" (the dialog's default), beside `gpg --encrypt`
// of the same file to an ECC key in the same run, at gpg's defaults and with
// --compress-algo none, in a throw-away GNUPGHOME whose key is made in batch
// without passphrase ("future-default").
//
// Prints MB/s (10^6 bytes per second), each time's ratio to gpg's at its
// defaults (target for "aes": at most 1), the share of the action's time
// spent outside the engine's body (encipher_hdr_by_algo: the key agreement,
// the header, and the flush of the complete cipher file to disk before it
// takes its name, which gpg does not do), what an intrinsic
// and a password cap add, and the peak resident memory of one "aes" run at
// 16 MiB and at the full size (each in a child process of its own: it must
// not follow the file size). "W_ryo_9h" is bound by the engine's counter
// mode; its ratio is printed, not chased.
#include <benchmark/benchmark.h>
#include <wx/init.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "../common/bench_files.h"
#include "../common/bench_quiet.h"
#include "../common/bench_reporters.h"
#include "../common/bench_taps.h"
#include "common/report.h"
#include "ecrypt/ell_encipher.h"
#include "bench_key_pair.h"
#include "gpg_ecc_home.h"

namespace {

namespace fs = std::filesystem;
using clock_type = std::chrono::steady_clock;

using bench_files::data_bytes;
using bench_gpg::gpg_home;

struct bench_tap : bench_taps::mt_tap {
  bench_tap() : mt_tap(7) {}
};

// The engine step timed, so the share outside the body can be printed.
class timed_steps : public ecipher_steps {
public:
  double body_seconds = 0;
  bool append_body(pool_tap& pool, const wxString& cipher_path, const wxString& header_path,
                   const wxString& plain_path, const std::uint8_t* key, int keylen, int rounds,
                   int depth, int half, int chaining, const wxString& name,
                   bool progress) override {
    const auto t0 = clock_type::now();
    const bool ok = ecipher_steps::append_body(pool, cipher_path, header_path, plain_path, key,
                                               keylen, rounds, depth, half, chaining, name,
                                               progress);
    body_seconds += std::chrono::duration<double>(clock_type::now() - t0).count();
    return ok;
  }
};

struct bench_world {
  fs::path dir;
  std::string plain, plain16;
  ell_domain cur, work;
  dom_list portfolio;
  ell_pubkey recipient;
  wxString ax, ay;
  bench_world() {
    dir = bench_files::make_work_dir("qk_bench_encipher");
    if (dir.empty()) std::abort();
    plain = (dir / "plain.bin").string();
    plain16 = (dir / "plain16.bin").string();
    bench_files::write_random(plain, data_bytes(), 64);
    bench_files::write_random(plain16, std::size_t(16) << 20, 64);
    // The recipient's key.
    longnumber d(40, true);
    bench_tap tap;
    bench_key_pair::key_pair(cur, tap, d, recipient.Q);
    recipient.id = "bench_key";
    recipient.holder = "Bench";
    recipient.dom_name = cur.name;
    recipient.Q.x.to_hex(ax, false);
    recipient.Q.y.to_hex(ay, false);
  }
  ~bench_world() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

bench_world& world() {
  static bench_world w;
  return w;
}

// One run of the action; false when it did not report "enciphered".
bool encipher_once(const std::string& plain, const char* algo, const char* cap_text,
                   timed_steps& steps, bench_tap& tap) {
  bench_world& w = world();
  ell_encipher_env env{w.cur, w.portfolio, tap, {}, [cap_text](wxString& text, bool& legacy) {
                         if (cap_text) text = cap_text;
                         legacy = false;
                         return 1;
                       }};
  ell_encipher_request q;
  q.file = wxString::FromUTF8(plain);
  q.domain = w.cur.name;
  q.recipient = &w.recipient;
  q.ax = w.ax;
  q.ay = w.ay;
  q.algo = algo;
  q.cap = cap_text != nullptr;
  q.output = wxString::FromUTF8(plain + ".ec");
  ell_encipher action(env, &steps);
  return action.run(q, w.work) == ell_encipher::enciphered;
}

void remove_output(const std::string& plain) {
  std::error_code ec;
  fs::remove(plain + ".ec", ec);
}

struct our_figures {
  double total = 0, body = 0;
  std::int64_t runs = 0;
};
std::map<std::string, our_figures>& ours() {
  static std::map<std::string, our_figures> m;
  return m;
}

void ours_row(benchmark::State& st, const char* row, const char* algo, const char* cap_text) {
  bench_tap tap;
  timed_steps steps;
  our_figures& f = ours()[row];
  for (auto _ : st) {
    const auto t0 = clock_type::now();
    if (!encipher_once(world().plain, algo, cap_text, steps, tap)) {
      st.SkipWithError("the encipherment failed");
      return;
    }
    f.total += std::chrono::duration<double>(clock_type::now() - t0).count();
    ++f.runs;
    st.PauseTiming();
    remove_output(world().plain);
    st.ResumeTiming();
  }
  f.body += steps.body_seconds;
  st.SetBytesProcessed(std::int64_t(st.iterations()) * std::int64_t(data_bytes()));
}

void gpg_row(benchmark::State& st, bool compress) {
  const std::string out = world().plain + ".gpg";
  std::vector<std::string> args = {"gpg",     "--batch",  "--yes",          "--trust-model",
                                   "always",  "--recipient", bench_gpg::gpg_email};
  if (!compress) args.insert(args.end(), {"--compress-algo", "none"});
  args.insert(args.end(), {"--output", out, "--encrypt", world().plain});
  bench_gpg::gpg_file_row(st, args, out, data_bytes(), "gpg --encrypt failed");
}

void gpg_default(benchmark::State& st) { gpg_row(st, true); }
void gpg_no_compress(benchmark::State& st) { gpg_row(st, false); }
void aes_plain(benchmark::State& st) { ours_row(st, "aes_plain", "aes", nullptr); }
void threefish_plain(benchmark::State& st) { ours_row(st, "threefish_plain", "threefish", nullptr); }
void w_ryo_9h_plain(benchmark::State& st) { ours_row(st, "w_ryo_9h_plain", "W_ryo_9h", nullptr); }
void aes_intrinsic_cap(benchmark::State& st) { ours_row(st, "aes_intrinsic_cap", "aes", "intrinsic"); }
void aes_password_cap(benchmark::State& st) { ours_row(st, "aes_password_cap", "aes", "bench password"); }

// gpg and aes take turns in the registration order so both meet one load.
BENCHMARK(gpg_default)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(aes_plain)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(gpg_no_compress)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(threefish_plain)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(w_ryo_9h_plain)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK(aes_intrinsic_cap)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(aes_password_cap)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

// The peak resident memory (KiB) of a child process that enciphers the file
// once with "aes"; -1 when the child failed.
long child_peak_kib(const std::string& plain) {
  return bench_files::child_peak_kib([&] {
    bench_tap tap;
    timed_steps steps;
    const bool ok = encipher_once(plain, "aes", nullptr, steps, tap);
    remove_output(plain);
    return ok;
  });
}

}  // namespace

int main(int argc, char** argv) {
  wxInitializer init(argc, argv);
  bench_quiet::quiet_reporter quiet;
  set_reporter(&quiet);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  world();
  gpg_home();
  bench_reporters::seconds_reporter rep;
  benchmark::RunSpecifiedBenchmarks(&rep);

  const double mb = double(data_bytes()) / 1e6;
  const auto secs = [&](const char* n) { return rep.of(n); };
  const double gpg = secs("gpg_default");
  std::printf("\n%zu MiB for a p256r1 key, uncapped   %10s %14s %16s\n", data_bytes() >> 20,
              "MB/s", "time vs gpg", "outside body");
  struct row {
    const char* label;
    const char* fn;
  };
  const row rows[] = {
      {"gpg --encrypt (defaults)", "gpg_default"},
      {"gpg --encrypt --compress-algo none", "gpg_no_compress"},
      {"aes", "aes_plain"},
      {"threefish", "threefish_plain"},
      {"W_ryo_9h (the dialog's default)", "w_ryo_9h_plain"},
  };
  for (const row& r : rows) {
    const double s = secs(r.fn);
    if (s <= 0) continue;
    char ratio[32] = "-", share[32] = "-";
    if (gpg > 0) std::snprintf(ratio, sizeof ratio, "%.2f", s / gpg);
    const auto it = ours().find(r.fn);
    if (it != ours().end() && it->second.total > 0)
      std::snprintf(share, sizeof share, "%.2f%%",
                    100.0 * (it->second.total - it->second.body) / it->second.total);
    std::printf("%-38s %10.1f %14s %16s\n", r.label, mb / s, ratio, share);
  }
  if (gpg > 0 && secs("aes_plain") > 0)
    std::printf("aes against gpg at its defaults: ratio %.2f (target <= 1: %s)\n",
                secs("aes_plain") / gpg, secs("aes_plain") <= gpg ? "met" : "missed");
  const double base = secs("aes_plain");
  if (base > 0) {
    if (secs("aes_intrinsic_cap") > 0)
      std::printf("an intrinsic cap adds %.1f ms per file (aes)\n",
                  1e3 * (secs("aes_intrinsic_cap") - base));
    if (secs("aes_password_cap") > 0)
      std::printf("a password cap adds %.1f ms per file (aes)\n",
                  1e3 * (secs("aes_password_cap") - base));
  }
  const long peak16 = child_peak_kib(world().plain16);
  const long peak_full = child_peak_kib(world().plain);
  std::printf("peak resident memory of one aes encipherment: 16 MiB %ld KiB, %zu MiB %ld KiB\n",
              peak16, data_bytes() >> 20, peak_full);
  benchmark::Shutdown();
  set_reporter(nullptr);
  return 0;
}
