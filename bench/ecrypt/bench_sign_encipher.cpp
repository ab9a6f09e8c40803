// Signing and enciphering one random 64 MiB file (QK_BENCH_MIB=<n> for
// another size) for a p256r1 public key with a p256r1 signing key through
// the sign-and-encipher action, uncapped, with "sha4" + "aes" and with the
// dialog's defaults "skein" + "W_ryo_9h", beside `gpg --sign --encrypt` of
// the same file in the same run (its one key signs and receives), at gpg's
// defaults and with --compress-algo none, in a throw-away GNUPGHOME whose
// key is made in batch without passphrase ("future-default").
//
// Prints MB/s (10^6 bytes per second), each time's ratio to gpg's at its
// defaults (target for "sha4" + "aes": at most 1), the shares of the
// action's time spent signing (the file's digest and ECDSA, timed alone on
// the same file), in the joins (compound, body source, output), in
// lock_file and in the header, and the peak resident memory of one
// "sha4" + "aes" run at 16 MiB and at the full size (each in a child
// process of its own: it must not follow the file size). The defaults are
// bound by the engine's counter mode; their ratio is printed, not chased.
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
#include "ecc/ecdsa.h"
#include "ecrypt/sign_n_encipher.h"
#include "bench_key_pair.h"
#include "gpg_ecc_home.h"
#include "testsupport/test_pool.h"

namespace {

namespace fs = std::filesystem;
using clock_type = std::chrono::steady_clock;

double since(clock_type::time_point t0) {
  return std::chrono::duration<double>(clock_type::now() - t0).count();
}

using bench_files::data_bytes;
using bench_key_pair::key_pair;
using bench_gpg::gpg_home;

struct bench_tap : bench_taps::mt_tap {
  bench_tap() : mt_tap(7) {}
};

// Each engine contact timed, so the shares can be printed.
class timed_steps : public ecipher_steps {
public:
  double joins = 0, lock_s = 0, writes = 0;
  bool join_ex(pool_tap& pool, const wxString& pilot, const wxString& trailing,
               const wxString& output, const wxString& text, std::uint64_t count) override {
    const auto t0 = clock_type::now();
    const bool ok = ecipher_steps::join_ex(pool, pilot, trailing, output, text, count);
    joins += since(t0);
    return ok;
  }
  bool join(const wxString& pilot, const wxString& trailing, const wxString& output) override {
    const auto t0 = clock_type::now();
    const bool ok = ecipher_steps::join(pilot, trailing, output);
    joins += since(t0);
    return ok;
  }
  bool lock(pool_tap& pool, const wxString& path, longnumber& key, const wxString& name,
            bool progress) override {
    const auto t0 = clock_type::now();
    const bool ok = ecipher_steps::lock(pool, path, key, name, progress);
    lock_s += since(t0);
    return ok;
  }
  bool write(const wxString& path, const void* data, std::size_t n) override {
    const auto t0 = clock_type::now();
    const bool ok = ecipher_steps::write(path, data, n);
    writes += since(t0);
    return ok;
  }
};

struct bench_world {
  fs::path dir;
  std::string plain, plain16;
  ell_domain cur;
  dom_list portfolio;
  ell_pubkey recipient;
  ell_privkey signer;
  testsupport::test_pool signer_pool{9};
  bench_world() {
    dir = bench_files::make_work_dir("qk_bench_sne");
    if (dir.empty()) std::abort();
    plain = (dir / "plain.bin").string();
    plain16 = (dir / "plain16.bin").string();
    bench_files::write_random(plain, data_bytes(), 64);
    bench_files::write_random(plain16, std::size_t(16) << 20, 64);
    bench_tap tap;
    longnumber dr(40, true), ds(40, true);
    ellpoint Qr, Qs;
    key_pair(cur, tap, dr, Qr);
    key_pair(cur, tap, ds, Qs);
    pubky_set(recipient, Qr, cur.name, "bench_key", "Bench");
    privky_set(signer, ds, cur.name, "bench_signer", "Signer");
    ellpt_copy(signer.Q, Qs);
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

struct combo {
  int hash, cipher;  // indices of the dialog's choices
  const char* hash_name;
};
const combo sha4_aes{1, 4, "sha4"};
const combo skein_w_ryo{3, 6, "skein"};

// One run of the action (random k); false when it did not succeed.
bool sign_encipher_once(const std::string& plain, const combo& c, timed_steps& steps,
                        bench_tap& tap) {
  bench_world& w = world();
  ell_encipher_env enc{w.cur, w.portfolio, tap, {}, {}};
  wxString def_priv, def_pub;
  sign_n_encipher_env env{enc, w.signer_pool.get(), def_priv, def_pub};
  sign_n_encipher_request q;
  q.document = wxString::FromUTF8(plain);
  q.output = wxString::FromUTF8(plain + ".ec");
  q.recipient = &w.recipient;
  q.signer = &w.signer;
  q.hash = c.hash;
  q.cipher = c.cipher;
  sign_n_encipher action(env, &steps);
  return action.run(q) == sign_n_encipher::enciphered;
}

void remove_output(const std::string& plain) {
  std::error_code ec;
  fs::remove(plain + ".ec", ec);
}

struct our_figures {
  double total = 0, sign = 0, joins = 0, lock = 0, header = 0;
  std::int64_t runs = 0;
};
std::map<std::string, our_figures>& ours() {
  static std::map<std::string, our_figures> m;
  return m;
}

void ours_row(benchmark::State& st, const char* row, const combo& c) {
  bench_tap tap;
  timed_steps steps;
  our_figures& f = ours()[row];
  for (auto _ : st) {
    const auto t0 = clock_type::now();
    if (!sign_encipher_once(world().plain, c, steps, tap)) {
      st.SkipWithError("sign-and-encipher failed");
      return;
    }
    f.total += since(t0);
    ++f.runs;
    st.PauseTiming();
    remove_output(world().plain);
    // The signature alone on the same file, for its share.
    longnumber r, s;
    wxString hash = c.hash_name;
    const auto t1 = clock_type::now();
    ell_sign_file(wxString::FromUTF8(world().plain), world().cur, world().signer.d, r, s, hash, 1,
                  0, nullptr, world().signer_pool.get());
    f.sign += since(t1);
    st.ResumeTiming();
  }
  f.joins += steps.joins;
  f.lock += steps.lock_s;
  f.header += steps.writes;
  st.SetBytesProcessed(std::int64_t(st.iterations()) * std::int64_t(data_bytes()));
}

void gpg_row(benchmark::State& st, bool compress) {
  const std::string out = world().plain + ".gpg";
  std::vector<std::string> args = {"gpg",         "--batch",  "--yes",
                                   "--pinentry-mode", "loopback", "--passphrase",
                                   "",            "--trust-model", "always",
                                   "--local-user", bench_gpg::gpg_email, "--recipient",
                                   bench_gpg::gpg_email};
  if (!compress) args.insert(args.end(), {"--compress-algo", "none"});
  args.insert(args.end(), {"--output", out, "--sign", "--encrypt", world().plain});
  bench_gpg::gpg_file_row(st, args, out, data_bytes(), "gpg --sign --encrypt failed");
}

void gpg_default(benchmark::State& st) { gpg_row(st, true); }
void gpg_no_compress(benchmark::State& st) { gpg_row(st, false); }
void sha4_aes_plain(benchmark::State& st) { ours_row(st, "sha4_aes_plain", sha4_aes); }
void skein_w_ryo_9h_plain(benchmark::State& st) {
  ours_row(st, "skein_w_ryo_9h_plain", skein_w_ryo);
}

// gpg and "sha4" + "aes" take turns in the registration order so both meet
// one load.
BENCHMARK(gpg_default)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(sha4_aes_plain)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(gpg_no_compress)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(skein_w_ryo_9h_plain)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

// The peak resident memory (KiB) of a child process that signs and
// enciphers the file once with "sha4" + "aes"; -1 when the child failed.
long child_peak_kib(const std::string& plain) {
  return bench_files::child_peak_kib([&] {
    bench_tap tap;
    timed_steps steps;
    const bool ok = sign_encipher_once(plain, sha4_aes, steps, tap);
    remove_output(plain);
    return ok;
  });
}

std::string percent(double part, double whole) {
  if (whole <= 0) return "-";
  char b[32];
  std::snprintf(b, sizeof b, "%.1f%%", 100.0 * part / whole);
  return b;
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
  std::printf("\n%zu MiB, p256r1 keys, uncapped        %8s %12s %8s %8s %8s %8s\n",
              data_bytes() >> 20, "MB/s", "time vs gpg", "signing", "joins", "lock", "header");
  struct row {
    const char* label;
    const char* fn;
  };
  const row rows[] = {
      {"gpg --sign --encrypt (defaults)", "gpg_default"},
      {"gpg --sign --encrypt, no compression", "gpg_no_compress"},
      {"sha4 + aes", "sha4_aes_plain"},
      {"skein + W_ryo_9h (the dialog's)", "skein_w_ryo_9h_plain"},
  };
  for (const row& r : rows) {
    const double s = secs(r.fn);
    if (s <= 0) continue;
    char ratio[32] = "-";
    if (gpg > 0) std::snprintf(ratio, sizeof ratio, "%.2f", s / gpg);
    std::string sign = "-", joins = "-", lock = "-", header = "-";
    const auto it = ours().find(r.fn);
    if (it != ours().end() && it->second.total > 0) {
      const our_figures& f = it->second;
      sign = percent(f.sign, f.total);
      joins = percent(f.joins, f.total);
      lock = percent(f.lock, f.total);
      header = percent(f.header, f.total);
    }
    std::printf("%-38s %8.1f %12s %8s %8s %8s %8s\n", r.label, mb / s, ratio, sign.c_str(),
                joins.c_str(), lock.c_str(), header.c_str());
  }
  if (gpg > 0 && secs("sha4_aes_plain") > 0)
    std::printf("sha4 + aes against gpg at its defaults: ratio %.2f (target <= 1: %s)\n",
                secs("sha4_aes_plain") / gpg, secs("sha4_aes_plain") <= gpg ? "met" : "missed");
  const long peak16 = child_peak_kib(world().plain16);
  const long peak_full = child_peak_kib(world().plain);
  std::printf("peak resident memory of one sha4 + aes run: 16 MiB %ld KiB, %zu MiB %ld KiB\n",
              peak16, data_bytes() >> 20, peak_full);
  benchmark::Shutdown();
  set_reporter(nullptr);
  return 0;
}
