// ECDSA of a small file: ours on p256r1 with "sha2" (random k, the
// precomputed key, deterministic k, verification) beside OpenSSL's ECDSA on
// brainpoolP256r1, each reading the file and hashing it with SHA-256 per
// operation, timed by turns in one benchmark (bench/common/bench_pair.h),
// idle and with a busy loop on every processor. Prints the ratios.
//
// And the end-to-end case of the signing dialog: a 1 MiB file signed with
// "sha2" on p256r1 through the dialog's own action (hash, sign, write the
// ".ecsg"), once with a finished precomputation and once with a fresh k,
// beside `openssl dgst -sha256 -sign key.pem -out sig.bin file` run as a
// child process on the same file with a brainpoolP256r1 key made in the same
// run. Outside the timing both outputs are verified (ell_verify_file;
// `openssl dgst -sha256 -verify`).
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <wx/init.h>

#include "../common/bench_pair.h"
#include "../common/bench_quiet.h"
#include "common/report.h"
#include "ecc/builtin_domains.h"
#include "ecc/ecdsa.h"
#include "ecc/ell_mult.h"
#include "engine/file_hash.h"
#include "primitives/rand_pool.h"
#include "signing/sign_ellip_logic.h"
#include "signing/signature_text.h"
#include "signing/thread_runner.h"
#include "signing_setup.h"

namespace {

namespace fs = std::filesystem;
using bench_pair::pair_reporter;
using bench_pair::register_row;
using bench_pair::run_pair;
using bench_pair::run_pair_prepared;

constexpr std::size_t kFileBytes = 1000;
constexpr std::size_t kBigFileBytes = std::size_t(1) << 20;

struct setting {
  fs::path dir;
  std::string file;
  wxString wfile;
  wxString secrets_dir;
  signing_setup::hashed_pool pool{secrets_dir};
  ell_domain dom;
  longnumber d{8, true};
  ellpoint Q;
  std::string big_file;
};

setting* g = nullptr;

using signing_setup::write_lcg_bytes;

bool set_up(setting& s) {
  std::string pattern = (fs::temp_directory_path() / "qk_bench_ecdsa_XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) return false;
  s.dir = pattern;
  s.secrets_dir = wxString::FromUTF8(pattern);
  s.big_file = (s.dir / "big.bin").string();
  write_lcg_bytes(s.big_file, kBigFileBytes, 3);
  s.file = (s.dir / "small.bin").string();
  s.wfile = wxString::FromUTF8(s.file);
  write_lcg_bytes(s.file, kFileBytes, 1);
  if (!s.pool.prime(s.dir)) return false;
  signing_setup::fixed_key(s.dom, s.d, s.Q);
  return true;
}

std::vector<unsigned char> read_all(const std::string& path) {
  std::vector<unsigned char> b(kFileBytes + 64);
  FILE* f = std::fopen(path.c_str(), "rb");
  const std::size_t n = f ? std::fread(b.data(), 1, b.size(), f) : 0;
  if (f) std::fclose(f);
  b.resize(n);
  return b;
}

// ---- Ours and OpenSSL, by turns -------------------------------------------------------

struct ossl_key {
  EVP_PKEY* pkey = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "brainpoolP256r1");
  EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new(pkey, nullptr);
  unsigned char md[32];
  unsigned char sig[128];
  size_t len = sizeof sig;
  ossl_key() {
    sha256_of_file(md);
    EVP_PKEY_sign_init(ctx);
    EVP_PKEY_sign(ctx, sig, &len, md, 32);
  }
  ~ossl_key() {
    EVP_PKEY_CTX_free(ctx);
    EVP_PKEY_free(pkey);
  }
  static void sha256_of_file(unsigned char* out) {
    const auto b = read_all(g->file);
    unsigned int n = 0;
    EVP_Digest(b.data(), b.size(), out, &n, EVP_sha256(), nullptr);
  }
  void sign() {
    EVP_PKEY_sign_init(ctx);
    sha256_of_file(md);
    size_t l = sizeof sig;
    if (EVP_PKEY_sign(ctx, sig, &l, md, 32) != 1) std::abort();
  }
  void verify() {
    EVP_PKEY_verify_init(ctx);
    sha256_of_file(md);
    if (EVP_PKEY_verify(ctx, sig, len, md, 32) != 1) std::abort();
  }
};

void BM_sign(benchmark::State& st, std::uint8_t deterministic) {
  ossl_key peer;
  longnumber r, s;
  wxString word = "bench";
  const auto ours = [&] {
    wxString h = "sha2";
    if (ell_sign_file(g->wfile, g->dom, g->d, r, s, h, 0, deterministic, &word, g->pool.get()) != 0)
      std::abort();
  };
  ours();  // G's table, before the timing
  run_pair(st, ours, [&] { peer.sign(); });
}

void BM_sign_pre(benchmark::State& st) {
  ossl_key peer;
  sigstate ss;
  longnumber r, s;
  run_pair_prepared(
      st,
      [&] {
        ss.busy.store(1);
        prep_ephem(ss, g->dom, 1, g->pool.get());
      },
      [&] {
        wxString h = "sha2";
        if (ell_sign_pre(ss, g->wfile, g->dom, g->d, r, s, h, g->pool.get()) != 0) std::abort();
      },
      [&] { peer.sign(); });
}

void BM_verify(benchmark::State& st) {
  ossl_key peer;
  longnumber r, s;
  wxString h = "sha2";
  ell_sign_file(g->wfile, g->dom, g->d, r, s, h, 0, 0, nullptr, g->pool.get());
  run_pair(
      st,
      [&] {
        if (!ell_verify_file(g->wfile, g->dom, g->Q, r, s, h, 1)) std::abort();
      },
      [&] { peer.verify(); });
}

// ---- The signing dialog's action on 1 MiB, beside openssl dgst --------------------------

// The dialog's logic on the bench key; the recording runner runs each
// precomputation inside the join that waits for it, so a worker never runs
// beside a timed turn.
struct signing_dialog {
  ell_privkey key;
  dom_list portfolio;
  wxString def_privkey = "bench";
  std::int32_t def_hash = 0;
  wxString docpath, last_docdir;
  signing::recording_runner runner;
  std::unique_ptr<sign_env> env;
  std::unique_ptr<sign_ellip_logic> logic;

  signing_dialog() {
    runner.run_at_join = true;
    key.d.copy(g->d, false);
    key.id = "bench";
    key.holder = "Bench";
    key.dom_name = g->dom.name;
    ellpt_copy(key.Q, g->Q);
    ell_domain p256;
    domlist_add(portfolio, &p256, 0);
    env = std::make_unique<sign_env>(sign_env{key, g->dom, portfolio, def_privkey, def_hash,
                                              docpath, last_docdir, g->pool.get(), nullptr, nullptr,
                                              nullptr, nullptr, nullptr, nullptr, runner.port()});
    logic = std::make_unique<sign_ellip_logic>(*env);
    if (!logic->open()) std::abort();
  }
  void sign() { logic->on_sign_file(wxString::FromUTF8(g->big_file), 0, false); }
  // Waits for the worker started after the last signature.
  void finish_worker() { logic->on_exit(); }
};

bool run(const std::string& cmd) { return std::system(cmd.c_str()) == 0; }

std::string shell_arg(const fs::path& p) { return "'" + p.string() + "'"; }

struct openssl_dgst {
  fs::path key = g->dir / "key.pem";
  fs::path pub = g->dir / "pub.pem";
  fs::path sig = g->dir / "sig.bin";
  bool made = run("openssl ecparam -name brainpoolP256r1 -genkey -noout -out " + shell_arg(key)) &&
              run("openssl ec -in " + shell_arg(key) + " -pubout -out " + shell_arg(pub) +
                  " 2>/dev/null");
  void sign() {
    if (!run("openssl dgst -sha256 -sign " + shell_arg(key) + " -out " + shell_arg(sig) + " " +
             shell_arg(fs::path(g->big_file))))
      std::abort();
  }
  bool verified() const {
    return run("openssl dgst -sha256 -verify " + shell_arg(pub) + " -signature " + shell_arg(sig) +
               " " + shell_arg(fs::path(g->big_file)) + " >/dev/null");
  }
};

// The ".ecsg" written beside the big file verifies.
bool ecsg_verifies() {
  const std::string path = g->big_file + signing::kSignatureExtension;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  const signing::signature_read got = signing::read_signature(f, signing::kVerifierWidths);
  std::fclose(f);
  longnumber r(8), s(8);
  if (!got.ok() || !got.numbers(r, s) || got.hash_name() != "sha2") return false;
  return ell_verify_file(wxString::FromUTF8(g->big_file), g->dom, g->Q, r, s, "sha2", 0);
}

void BM_dialog_sign(benchmark::State& st, bool precomputed) {
  // Swallows the action's messages; "Ok" to the overwrite question.
  bench_quiet::quiet_reporter quiet;
  quiet.say_yes = true;
  const bool was_on = msg_dialog_on;
  msg_dialog_on = true;
  set_reporter(&quiet);
  {
    openssl_dgst peer;
    if (!peer.made) {
      st.SkipWithError("openssl could not make the key");
    } else {
      signing_dialog dialog;
      dialog.sign();  // G's table and the file cache, before the timing
      if (precomputed)
        run_pair_prepared(st, [&] { dialog.finish_worker(); }, [&] { dialog.sign(); },
                          [&] { peer.sign(); });
      else
        run_pair(st, [&] { dialog.sign(); }, [&] { peer.sign(); });
      if (!ecsg_verifies()) st.SkipWithError("our signature file does not verify");
      if (!peer.verified()) st.SkipWithError("openssl's signature does not verify");
    }
  }
  set_reporter(nullptr);
  msg_dialog_on = was_on;
}

}  // namespace

int main(int argc, char** argv) {
  wxInitializer init;
  msg_dialog_on = false;
  setting s;
  if (!set_up(s)) {
    std::fprintf(stderr, "could not prime the pool\n");
    return 1;
  }
  g = &s;
  register_row("sign random k p256r1 sha2", [](benchmark::State& st) { BM_sign(st, 0); });
  register_row("sign deterministic k p256r1 sha2", [](benchmark::State& st) { BM_sign(st, 1); });
  register_row("sign precomputed k p256r1 sha2", BM_sign_pre);
  register_row("verify p256r1 sha2", BM_verify);
  register_row("dialog sign 1 MiB precomputed k", [](benchmark::State& st) {
    BM_dialog_sign(st, true);
  });
  register_row("dialog sign 1 MiB fresh k", [](benchmark::State& st) { BM_dialog_sign(st, false); });
  benchmark::Initialize(&argc, argv);
  pair_reporter rep;
  benchmark::RunSpecifiedBenchmarks(&rep);
  benchmark::Shutdown();

  std::printf("\nsmall file (%zu bytes); ratio = our time / OpenSSL's (brainpoolP256r1, SHA-256),\n"
              "median of the repetitions (targets hold idle)\n",
              kFileBytes);
  for (const char* load : {"/idle", "/loaded"}) {
    const bool idle = load[1] == 'i';
    rep.print(std::string("sign random k p256r1 sha2") + load, "OpenSSL sign", idle ? 0.5 : 0);
    // Deterministic k develops its nonce with the Gruvs functions: the
    // target holds idle and under load alike.
    rep.print(std::string("sign deterministic k p256r1 sha2") + load, "OpenSSL sign", 0.45);
    rep.print(std::string("sign precomputed k p256r1 sha2") + load, "OpenSSL sign", 0);
    rep.print(std::string("verify p256r1 sha2") + load, "OpenSSL verify", idle ? 0.8 : 0);
  }
  std::printf("\n1 MiB file signed end to end by the signing dialog's action (hash, sign, write\n"
              "the .ecsg) beside openssl dgst -sha256 -sign as a child process; ms per signature\n");
  for (const char* load : {"/idle", "/loaded"}) {
    const bool idle = load[1] == 'i';
    rep.print(std::string("dialog sign 1 MiB precomputed k") + load, "openssl dgst -sign",
              idle ? 1.0 : 0);
    rep.print(std::string("dialog sign 1 MiB fresh k") + load, "openssl dgst -sign",
              idle ? 1.5 : 0);
  }
  for (const char* row : {"dialog sign 1 MiB precomputed k/idle", "dialog sign 1 MiB fresh k/idle"}) {
    const auto it = rep.rows.find(row);
    if (it != rep.rows.end())
      std::printf("%-44s ours %.2f ms, openssl %.2f ms per signature\n", row,
                  it->second.ours_us / 1000, it->second.peer_us / 1000);
  }
  std::error_code ec;
  fs::remove_all(s.dir, ec);
  return 0;
}
