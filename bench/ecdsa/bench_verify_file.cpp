// Verifying a 1 MiB file's "sha2" signature end to end through the verify
// action (reading the ".ecsg", the domain and curve checks, the worker
// thread, ell_verify_file hashing the file), beside `openssl dgst -sha256
// -verify pub.pem -signature sig.bin file` run as a child process on the
// same file, by turns in one benchmark. Prints ms per verification and the
// ratio (our time / OpenSSL's).
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <wx/init.h>

#include "../common/bench_pair.h"
#include "../common/bench_quiet.h"
#include "common/report.h"
#include "ecc/ecdsa.h"
#include "ecc/ell_mult.h"
#include "engine/file_hash.h"
#include "engine/pool_tap.h"
#include "login/login_state.h"
#include "primitives/rand_pool.h"
#include "signing/signature_text.h"
#include "signing/verify_logic.h"
#include "signing_setup.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using bench_pair::pair_reporter;
using bench_pair::register_row;
using bench_pair::run_pair;

constexpr std::size_t kFileBytes = 1 << 20;

// The store is never written here.
class no_pool : public pool_tap {
public:
  bool next_byte(std::uint8_t&) override { return false; }
  bool get_bytes(std::uint8_t*, int) override { return false; }
};

struct setting {
  fs::path dir;
  std::string file;
  wxString wfile;
  wxString secrets_dir;
  wxString tray;
  signing_setup::hashed_pool pool{secrets_dir};

  login_state login;
  ell_domain cur;
  ell_domain stretch;
  dom_list portfolio;
  ell_privkey privkey;
  ell_pubkey pubkey;
  no_pool tap;
  keys_env keys{secrets_dir, tray, login, cur, stretch, portfolio, privkey, pubkey, tap};
  wxString def_pubkey = "signer", last_docdir, docpath;
  signing::field_store fields;
  signing::verify_env venv{keys, def_pubkey, last_docdir, docpath, nullptr, nullptr, nullptr,
                           nullptr, signing::joinable_thread_runner(), fields.port()};
  std::unique_ptr<signing::verify_logic> logic;
  std::string openssl;  // the program's path
};

setting* g = nullptr;

using signing_setup::write_lcg_bytes;

// OpenSSL's key on brainpoolP256r1, its public key as pub.pem and its
// signature of the file as sig.bin.
bool openssl_files(setting& s) {
  EVP_PKEY* pkey = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "brainpoolP256r1");
  if (pkey == nullptr) return false;
  FILE* pem = std::fopen((s.dir / "pub.pem").c_str(), "w");
  const bool pem_ok = pem != nullptr && PEM_write_PUBKEY(pem, pkey) == 1;
  if (pem) std::fclose(pem);
  std::ifstream in(s.file, std::ios::binary);
  const std::vector<unsigned char> content((std::istreambuf_iterator<char>(in)),
                                           std::istreambuf_iterator<char>());
  EVP_MD_CTX* md = EVP_MD_CTX_new();
  unsigned char sig[160];
  size_t len = sizeof sig;
  const bool signed_ok =
      EVP_DigestSignInit(md, nullptr, EVP_sha256(), nullptr, pkey) == 1 &&
      EVP_DigestSign(md, sig, &len, content.data(), content.size()) == 1;
  EVP_MD_CTX_free(md);
  EVP_PKEY_free(pkey);
  std::ofstream((s.dir / "sig.bin").string(), std::ios::binary)
      .write(reinterpret_cast<const char*>(sig), std::streamsize(len));
  return pem_ok && signed_ok;
}

bool set_up(setting& s) {
  std::string pattern = (fs::temp_directory_path() / "qk_bench_verify_XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) return false;
  s.dir = pattern;
  s.secrets_dir = wxString::FromUTF8(pattern);
  s.tray = s.secrets_dir + "/";
  s.file = (s.dir / "doc.bin").string();
  s.wfile = wxString::FromUTF8(s.file);
  write_lcg_bytes(s.file, kFileBytes, 1);
  if (!s.pool.prime(s.dir)) return false;

  // Our key and signature, written by the signature writer.
  longnumber d(8, true);
  ellpoint Q;
  signing_setup::fixed_key(s.cur, d, Q);
  longnumber r, sv;
  wxString h = "sha2";
  if (ell_sign_file(s.wfile, s.cur, d, r, sv, h, 0, 0, nullptr, s.pool.get()) != 0) return false;
  std::string text;
  if (!signing::signature_text(s.cur.name, r, sv, h, text)) return false;
  std::ofstream(s.file + ".ecsg", std::ios::binary).write(text.data(), std::streamsize(text.size()));

  pubky_set(s.pubkey, Q, s.cur.name, "signer", "Bench_Signer");
  s.logic = std::make_unique<signing::verify_logic>(s.venv);
  if (!s.logic->open()) return false;
  using signing::verify_field;
  s.fields[verify_field::document] = s.wfile;
  s.fields[verify_field::signature] = s.wfile + ".ecsg";

  for (const char* p : {"/usr/bin/openssl", "/usr/local/bin/openssl"})
    if (::access(p, X_OK) == 0) s.openssl = p;
  return !s.openssl.empty() && openssl_files(s);
}

void ours() {
  g->logic->ecsg_verify();
  if (g->fields[signing::verify_field::result] != signing::verify_text::verified) std::abort();
}

// openssl dgst -sha256 -verify pub.pem -signature sig.bin file, its output
// to /dev/null; exit status 0 is "Verified OK".
void peer() {
  const std::string pem = (g->dir / "pub.pem").string();
  const std::string sig = (g->dir / "sig.bin").string();
  const char* argv[] = {g->openssl.c_str(), "dgst",      "-sha256",   "-verify", pem.c_str(),
                        "-signature",       sig.c_str(), g->file.c_str(), nullptr};
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], &fa, nullptr, const_cast<char* const*>(argv), environ) != 0)
    std::abort();
  posix_spawn_file_actions_destroy(&fa);
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    std::abort();
}

void BM_verify_file(benchmark::State& st) {
  ours();  // G's table, before the timing
  peer();
  run_pair(st, ours, peer);
}

}  // namespace

int main(int argc, char** argv) {
  wxInitializer init;
  // Shows nothing; the action's messages (the trust warning among them)
  // return at once.
  bench_quiet::quiet_reporter quiet;
  quiet.quiet_titled = true;
  set_reporter(&quiet);
  setting s;
  if (!set_up(s)) {
    std::fprintf(stderr, "could not set up the files, the pool or find openssl\n");
    return 1;
  }
  g = &s;
  register_row("verify 1 MiB file p256r1 sha2", BM_verify_file);
  benchmark::Initialize(&argc, argv);
  pair_reporter rep;
  benchmark::RunSpecifiedBenchmarks(&rep);
  benchmark::Shutdown();

  std::printf("\n1 MiB file, end to end; ratio = our time / openssl dgst -verify (child process,\n"
              "brainpoolP256r1, SHA-256), median of the repetitions (target holds idle)\n");
  for (const char* load : {"/idle", "/loaded"}) {
    const std::string name = std::string("verify 1 MiB file p256r1 sha2") + load;
    const auto it = rep.rows.find(name);
    if (it == rep.rows.end()) continue;
    const auto& f = it->second;
    std::printf("%-40s ours %8.3f ms  openssl dgst -verify %8.3f ms  ratio %6.3f", name.c_str(),
                f.ours_us / 1000.0, f.peer_us / 1000.0, f.ratio);
    if (load[1] == 'i') std::printf("  (target <= 1.00: %s)", f.ratio <= 1.0 ? "met" : "missed");
    std::printf("\n");
  }
  s.logic.reset();
  set_reporter(nullptr);
  std::error_code ec;
  fs::remove_all(s.dir, ec);
  return 0;
}
