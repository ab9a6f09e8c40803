// The password tool end to end: a random file enciphered into its "_ciph"
// file and deciphered back through advancd_symm_logic at the dialog's
// defaults (stretch factor 40, size camouflage on), 16 MiB with the default
// row "F_cnt_1c" and 64 MiB with "threefish" and "aes"; beside it, in the
// same run, gpg --symmetric and gpg --decrypt of the same file (at gpg's
// defaults and with --compress-algo none) in a throw-away GNUPGHOME, the
// passphrase on a pipe. Prints MB/s of encipher + decipher (10^6 bytes of
// plain file per second), the split of our time (key derivation, body, MAC,
// joining, decipherment, and the rest: the tool's own share), the peak
// memory, and the ratio to gpg (above 1 is faster).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <wx/init.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "../common/bench_files.h"
#include "../common/bench_gpg.h"
#include "../common/bench_reporters.h"
#include "common/report.h"
#include "ecc/builtin_domains.h"
#include "primitives/rand_pool.h"
#include "symmetric/advancd_symm_logic.h"

namespace fs = std::filesystem;

namespace {

// Both sides use this text: ours() puts it into the dialog fields and run_gpg() hands it to gpg.
const char* const passphrase = "bench passphrase, not a secret";
// Set by main() before the benchmarks run, because make_file() builds its paths from it.
std::string work_dir;

using clock_type = std::chrono::steady_clock;

// The real steps, each timed.
struct timed_steps : symm_steps {
  // Seconds by step name, summed over the life of the object, so a row with several iterations
  // holds their sum.
  std::map<std::string, double> seconds;
  // Runs f, adds its wall time to the entry for `what` and passes its result on unchanged. A step
  // that fails is still charged, and one that is called twice adds up: 0.2 s and 0.3 s give 0.5 s.
  template <typename F>
  bool timed(const char* what, F f) {
    const auto t0 = clock_type::now();
    const bool ok = f();
    seconds[what] += std::chrono::duration<double>(clock_type::now() - t0).count();
    return ok;
  }
  // The override keeps the signature of the base step and calls it by its qualified name; a plain
  // derive() would dispatch back here and recurse without end. The other four overrides work the
  // same way.
  bool derive(longnumber& out, const wxString& pw, longnumber& salt, const ell_domain& dom,
              int factor, bool legacy) override {
    return timed("kdf", [&] { return symm_steps::derive(out, pw, salt, dom, factor, legacy); });
  }
  bool encipher(rand_pool& pool, const std::string& path, const std::string& out,
                const std::uint8_t* key, int keylen, const cipher_triple& t,
                const wxString& name) override {
    return timed("body", [&] {
      return symm_steps::encipher(pool, path, out, key, keylen, t, name);
    });
  }
  bool decipher(std::uint64_t offset, const std::string& path, const std::string& out,
                const std::uint8_t* key, int keylen, const cipher_triple& t,
                const wxString& name) override {
    return timed("decipher", [&] {
      return symm_steps::decipher(offset, path, out, key, keylen, t, name);
    });
  }
  bool mac(longnumber& out, const wxString& path, longnumber& key, std::uint32_t L,
           const wxString& hash, std::int32_t offset) override {
    return timed("mac", [&] { return symm_steps::mac(out, path, key, L, hash, offset); });
  }
  bool join(rand_pool& pool, const wxString& pilot, const wxString& trailing,
            const wxString& output, const wxString& text, std::uint64_t count) override {
    return timed("join",
                 [&] { return symm_steps::join(pool, pilot, trailing, output, text, count); });
  }
};

// A primed pool that never asks anybody (no pool file: not logged in).
struct bench_pool {
  // Members are initialised in the order they are declared, so the four that env is built from
  // must stay above it, and env above pool.
  wxString dir;
  longnumber login_key{8};
  std::uint8_t logged_in = 0;
  longnumber scratch{8};
  pool_env env{dir, login_key, logged_in, scratch};
  // Stands in for the source of random input. The generator is seeded afresh in each call, so
  // equal lengths give equal bytes and runs can be compared. Numbers store their least significant
  // byte first, so setting a bit in the last byte keeps the top byte non-zero, and the recount in
  // set_bytes finds all `length` bytes in use.
  rand_pool pool{env, [](longnumber& out, const wxString&, int length, const wxString&,
                         std::uint8_t, std::uint32_t) {
                   std::mt19937_64 rng(2026);
                   std::vector<std::uint8_t> b(static_cast<std::size_t>(length));
                   for (auto& c : b) c = std::uint8_t(rng());
                   b.back() |= 1;
                   out.set_bytes(b.data(), length);
                   return 1;
                 }};
  bench_pool() { pool.prime_pool("bench", rand_pool::prime_length); }
};

// The random file of `bytes` bytes (seeded by its size) in the work folder.
std::string make_file(const std::string& name, std::uint64_t bytes) {
  const std::string path = work_dir + "/" + name;
  bench_files::write_random(path, bytes, bytes);
  return path;
}

// What one row of ours leaves for the table at the end of main(): seconds by step name, and the
// wall time that the steps are subtracted from.
struct row_result {
  std::map<std::string, double> split;
  double total = 0;
};
// Keyed by benchmark name; a repetition of the same row overwrites the earlier entry.
std::map<std::string, row_result> ours_results;

// One round trip per iteration: encipher the plain file, move the original aside, decipher "_ciph"
// back to the plain name, then restore the starting state. The logic object is given `steps`,
// which is how its work reaches the timers.
void ours(benchmark::State& st, const char* name, int row, std::uint64_t bytes) {
  const std::string plain = make_file("plain_" + std::to_string(row), bytes);
  const std::string kept = plain + ".orig";
  bench_pool bp;
  ell_domain dom;
  dom_stretch253(dom);
  std::int32_t def_cip = -1;
  wxString last, crypt;
  advancd_symm_env env{bp.pool, dom, def_cip, last, crypt};
  timed_steps steps;
  symm_fields f;
  advancd_symm_logic logic(env, f, &steps);
  double total = 0;
  for (auto _ : st) {
    // The path has to be set again in each iteration, since the decipher half below points it at
    // the "_ciph" file.
    f.path = wxString::FromUTF8(plain.c_str());
    f.passphrase = passphrase;
    f.cipher = row;
    const auto t0 = clock_type::now();
    if (!logic.on_encipher(f)) st.SkipWithError("encipher failed");
    st.PauseTiming();
    // Frees the plain name, so that the file found there afterwards is the one deciphering wrote,
    // and keeps the original for the next iteration.
    fs::rename(plain, kept);
    st.ResumeTiming();
    const auto t1 = clock_type::now();
    f.path = wxString::FromUTF8((plain + "_ciph").c_str());
    if (!logic.on_decipher(f)) st.SkipWithError("decipher failed");
    const auto t2 = clock_type::now();
    total += std::chrono::duration<double>((t1 - t0) + (t2 - t1)).count();
    st.PauseTiming();
    if (fs::file_size(plain) != bytes) st.SkipWithError("wrong size back");
    // Back to the state the loop began with: no "_ciph" file, and the original under its plain
    // name.
    fs::remove(plain + "_ciph");
    fs::rename(kept, plain);
    st.ResumeTiming();
  }
  fs::remove(plain);
  // The plain size counts once per iteration although the data passes through twice. A 16 MiB file
  // (16777216 bytes) that goes there and back in 0.5 s therefore rates as about 33.6 MB/s.
  st.SetBytesProcessed(std::int64_t(st.iterations()) * std::int64_t(bytes));
  row_result& r = ours_results[name];
  r.split = steps.seconds;
  r.total = total;
}

// gpg with an argument vector, GNUPGHOME set, the passphrase on stdin.
bool run_gpg(const std::string& home, const std::vector<std::string>& args) {
  return bench_gpg::run_gpg(home, args, passphrase);
}

// A GNUPGHOME of its own, its agent stopped and the folder removed at the end.
struct gnupg_home {
  std::string path;
  gnupg_home() {
    path = bench_files::make_work_dir("qk_bench_gnupg").string();
    if (path.empty()) std::abort();
  }
  // gpg leaves an agent running for this home, so gpgconf is run to stop it, and waited for,
  // before the folder is removed.
  ~gnupg_home() {
    const pid_t pid = ::fork();
    // The child silences its output and becomes gpgconf. If exec fails it leaves through _exit,
    // which skips the exit handlers and the stdio buffers copied from the parent.
    if (pid == 0) {
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 1);
      ::dup2(null, 2);
      ::setenv("GNUPGHOME", path.c_str(), 1);
      ::execlp("gpgconf", "gpgconf", "--kill", "all", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    if (pid > 0) ::waitpid(pid, nullptr, 0);
    // The error_code form does not throw on a failed removal, which matters inside a destructor.
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

// The gpg counterpart of ours(): the same round trip and the same byte count, but each direction
// is a new process, whose start is part of the measured time.
void peer_gpg(benchmark::State& st, std::uint64_t bytes, bool compress) {
  gnupg_home home;
  const std::string plain = make_file("gpg_plain", bytes);
  const std::string sealed = plain + ".gpg";
  const std::string back = plain + ".back";
  // These seven arguments serve both directions. --batch and the loopback mode avoid prompts,
  // descriptor 0 supplies the passphrase, and --yes lets a later iteration overwrite its output
  // files.
  std::vector<std::string> enc = {"gpg", "--batch", "--yes", "--pinentry-mode", "loopback",
                                  "--passphrase-fd", "0"};
  if (!compress) {
    enc.push_back("--compress-algo");
    enc.push_back("none");
  }
  std::vector<std::string> dec = enc;
  enc.insert(enc.end(), {"--symmetric", "--output", sealed, plain});
  // Cuts the copy back to the seven shared arguments: with compression off it holds nine, and the
  // last two concern only enciphering. Adding a shared argument above means changing this number
  // too.
  dec.resize(7);
  dec.insert(dec.end(), {"--decrypt", "--output", back, sealed});
  for (auto _ : st) {
    if (!run_gpg(home.path, enc)) st.SkipWithError("gpg --symmetric failed");
    if (!run_gpg(home.path, dec)) st.SkipWithError("gpg --decrypt failed");
  }
  fs::remove(plain);
  fs::remove(sealed);
  fs::remove(back);
  st.SetBytesProcessed(std::int64_t(st.iterations()) * std::int64_t(bytes));
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Initialize has removed the flags it knows, so whatever is left is a mistyped option and ends
  // the run.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  wxInitializer init;
  if (!init.IsOk()) return 2;
  msg_dialog_on = false;
  work_dir = bench_files::make_work_dir("qk_bench_password").string();
  if (work_dir.empty()) return 3;

  constexpr std::uint64_t MiB = 1 << 20;
  // `row` is the cipher index put into the dialog fields; `peer` is the name prefix of the gpg row
  // of equal file size, so threefish and aes are compared with the same one.
  struct ours_case {
    const char* name;
    int row;
    std::uint64_t bytes;
    const char* peer;
  } cases[] = {{"ours/F_cnt_1c/16MiB", 12, 16 * MiB, "gpg/16MiB"},
               {"ours/threefish/64MiB", 11, 64 * MiB, "gpg/64MiB"},
               {"ours/aes/64MiB", 0, 64 * MiB, "gpg/64MiB"}};
  // Wall time is used because gpg's work happens in child processes, which this process's CPU time
  // would miss. One iteration is fixed for each run of a row.
  for (const ours_case& c : cases)
    benchmark::RegisterBenchmark(c.name, ours, c.name, c.row, c.bytes)
        ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
  bench_gpg::register_gpg_rows(peer_gpg);

  bench_reporters::rate_reporter rep;
  benchmark::RunSpecifiedBenchmarks(&rep);
  std::error_code ec;
  fs::remove_all(work_dir, ec);

  // Looked up by prefix because the library appends its settings to the registered name, such as
  // "/iterations:1/real_time".
  const auto find = [&](const std::string& prefix) { return rep.find(prefix); };
  std::printf("\nencipher + decipher        MB/s   vs gpg   vs gpg (no compress)\n");
  for (const ours_case& c : cases) {
    const double v = find(c.name);
    const double g = find(c.peer);
    const double gn = find(std::string(c.peer) + "/no-compress");
    // A gpg row without a rate, for example one filtered out on the command line, prints 0 and
    // avoids a division by zero. With 120 MB/s against 60 the ratio is 2.000.
    std::printf("%-22s %10.1f %8.3f %8.3f\n", c.name, v, g > 0 ? v / g : 0.0,
                gn > 0 ? v / gn : 0.0);
  }
  for (const char* p : bench_gpg::gpg_row_names) std::printf("%-22s %10.1f\n", p, find(p));

  std::printf("\nsplit of our time (s)   kdf    body     mac    join  decipher  own  own %%\n");
  for (const auto& [name, r] : ours_results) {
    double steps = 0;
    for (const auto& [k, v] : r.split) steps += v;
    auto get = [&](const char* k) {
      // The map is const here, so operator[] is not available; a step that was not called prints
      // as 0.
      const auto it = r.split.find(k);
      return it == r.split.end() ? 0.0 : it->second;
    };
    // What the timed steps do not account for: a total of 2.00 s with 1.90 s in steps leaves 0.10
    // s, or 5.0 %. This holds as long as no timed step runs inside another, whose time would then
    // be subtracted twice.
    const double own = r.total - steps;
    std::printf("%-22s %6.2f %7.2f %7.2f %7.2f %8.2f %6.3f %5.1f\n", name.c_str(), get("kdf"), get("body"),
                get("mac"), get("join"), get("decipher"), own,
                r.total > 0 ? 100.0 * own / r.total : 0.0);
  }
  // One figure for the whole run, read after all the rows, so it cannot be assigned to a single
  // cipher or file size.
  std::printf("\npeak resident memory: %ld KiB (files of 16 and 64 MiB)\n",
              bench_files::peak_rss_kib());
  benchmark::Shutdown();
  return 0;
}
