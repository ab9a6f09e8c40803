// One own key carried to another installation: the export (two password
// answers, salt, kyprep with factor 50 on stretchdom_253, body, Gruvs_o5
// lock, head, join, no-replace move) and the key pair editor's import
// (copy, split, head, kyprep, unlock, body, d decoded, id checks against
// the locked name files, the key made current), each timed by turns
// against OpenSSL writing (resp. reading) the same brainpoolP256r1 private
// key as an encrypted PKCS#8 PEM: PBES2 with PBKDF2-HMAC-SHA256 at
// OpenSSL's default iteration count and AES-256-CBC. Prints both times and
// the ratio ours / OpenSSL.
#include <benchmark/benchmark.h>
#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/obj_mac.h>
#include <openssl/pem.h>
#include <openssl/core_names.h>
#include <openssl/param_build.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include <wx/init.h>

#include "../common/bench_pair.h"
#include "../common/bench_quiet.h"
#include "../common/bench_store.h"
#include "common/report.h"
#include "common/store_io.h"
#include "ecc/builtin_domains.h"
#include "ecc/domain_list.h"
#include "keys/priv_export.h"
#include "keys/priv_import.h"

namespace {

namespace fs = std::filesystem;
using bench_pair::pair_reporter;
using bench_pair::register_row;
using bench_pair::run_pair_prepared;

constexpr const char* kPassword = "carry this key over";
constexpr const char* kD = "7e2b9a4c1d03f5e6a8b7c9d0e1f2a3b4c5d6e7f8091a2b3c4d5e6f708192a3b4";

// The tap (xorshift) gives the salts, padding and nonces.
struct setting : bench_store::store_setting {
  int serial = 0;
};

bool set_up(setting& s) {
  if (!bench_store::open_store(s, "qk_bench_keyexport", "/out/")) return false;
  fs::create_directory(s.dir / "out");
  dom_p256r1(s.cur);
  dom_stretch253(s.stretch);
  domlist_add(s.portfolio, &s.cur, 0);
  for (store_file f : {store_file::priv_names, store_file::priv_keys, store_file::pub_names,
                       store_file::pub_keys}) {
    if (!bench_store::write_locked(s, f, "  ", 2)) return false;
  }
  return true;
}

setting* g = nullptr;

export_ports scripted(const wxString& chosen) {
  export_ports p;
  p.ask_password = [](const wxString&, wxString& answer) {
    answer = kPassword;
    return true;
  };
  p.choose_path = [chosen](const wxString&) { return chosen; };
  return p;
}

const export_fields kFields{kD, "bench-7e2b", "Bench Holder", "p256r1", false};

// ---- OpenSSL: the same key as an encrypted PKCS#8 PEM --------------------------
EVP_PKEY* brainpool_key() {
  BIGNUM* d = nullptr;
  BN_hex2bn(&d, kD);
  EC_GROUP* grp = EC_GROUP_new_by_curve_name(NID_brainpoolP256r1);
  EC_POINT* Q = EC_POINT_new(grp);
  EC_POINT_mul(grp, Q, d, nullptr, nullptr, nullptr);
  unsigned char pub[65];
  const std::size_t pub_len =
      EC_POINT_point2oct(grp, Q, POINT_CONVERSION_UNCOMPRESSED, pub, sizeof pub, nullptr);
  OSSL_PARAM_BLD* bld = OSSL_PARAM_BLD_new();
  OSSL_PARAM_BLD_push_utf8_string(bld, OSSL_PKEY_PARAM_GROUP_NAME, "brainpoolP256r1", 0);
  OSSL_PARAM_BLD_push_BN(bld, OSSL_PKEY_PARAM_PRIV_KEY, d);
  OSSL_PARAM_BLD_push_octet_string(bld, OSSL_PKEY_PARAM_PUB_KEY, pub, pub_len);
  OSSL_PARAM* params = OSSL_PARAM_BLD_to_param(bld);
  EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_from_name(nullptr, "EC", nullptr);
  EVP_PKEY* pkey = nullptr;
  EVP_PKEY_fromdata_init(ctx);
  EVP_PKEY_fromdata(ctx, &pkey, EVP_PKEY_KEYPAIR, params);
  EVP_PKEY_CTX_free(ctx);
  OSSL_PARAM_free(params);
  OSSL_PARAM_BLD_free(bld);
  EC_POINT_free(Q);
  EC_GROUP_free(grp);
  BN_free(d);
  return pkey;
}

void openssl_write(EVP_PKEY* key, const std::string& path) {
  BIO* out = BIO_new_file(path.c_str(), "w");
  if (out == nullptr ||
      PEM_write_bio_PKCS8PrivateKey(out, key, EVP_aes_256_cbc(), const_cast<char*>(kPassword),
                                    int(std::strlen(kPassword)), nullptr, nullptr) != 1)
    std::abort();
  BIO_free(out);
}

void openssl_read(const std::string& path) {
  BIO* in = BIO_new_file(path.c_str(), "r");
  EVP_PKEY* k = in ? PEM_read_bio_PrivateKey(in, nullptr, nullptr, const_cast<char*>(kPassword))
                   : nullptr;
  if (k == nullptr) std::abort();
  EVP_PKEY_free(k);
  BIO_free(in);
}

void BM_export(benchmark::State& st) {
  EVP_PKEY* key = brainpool_key();
  const std::string pem = (g->dir / "out" / "peer.pem").string();
  const wxString chosen = g->secrets_dir + "/out/exported";
  run_pair_prepared(
      st,
      [&] {
        store_io::remove(chosen + ".ciph");
        std::remove(pem.c_str());
      },
      [&] {
        if (!export_secret_key(g->env, kFields, scripted(chosen))) std::abort();
      },
      [&] { openssl_write(key, pem); });
  EVP_PKEY_free(key);
}

void BM_import(benchmark::State& st) {
  EVP_PKEY* key = brainpool_key();
  const std::string pem = (g->dir / "out" / "read.pem").string();
  openssl_write(key, pem);
  const wxString chosen = g->secrets_dir + "/out/to_import";
  store_io::remove(chosen + ".ciph");
  if (!export_secret_key(g->env, kFields, scripted(chosen))) std::abort();
  const passphrase_source ask = [](const char*) { return wxString(kPassword); };
  run_pair_prepared(
      st, [] {},
      [&] {
        if (!import_priv_key(g->env, chosen + ".ciph", ask, editor_import_row)) std::abort();
      },
      [&] { openssl_read(pem); });
  EVP_PKEY_free(key);
}

}  // namespace

int main(int argc, char** argv) {
  wxInitializer init;
  // The program's messages go to the quiet reporter (counted, not printed);
  // with the message switch off they would print between the rows.
  msg_dialog_on = true;
  bench_quiet::quiet_reporter quiet;
  set_reporter(&quiet);
  setting s;
  if (!set_up(s)) {
    std::fprintf(stderr, "could not build the store\n");
    return 1;
  }
  g = &s;
  register_row("export one key vs PKCS#8 PEM write", BM_export, 0.5);
  register_row("import one key vs PKCS#8 PEM read", BM_import, 0.5);
  benchmark::Initialize(&argc, argv);
  pair_reporter rep;
  benchmark::RunSpecifiedBenchmarks(&rep);
  benchmark::Shutdown();

  std::printf("\nratio = our time / OpenSSL's (PBKDF2-HMAC-SHA256 %d iterations, AES-256-CBC),"
              " median of the repetitions\n",
              PKCS5_DEFAULT_ITER);
  for (const char* load : {"/idle", "/loaded"}) {
    rep.print(std::string("export one key vs PKCS#8 PEM write") + load, "OpenSSL PEM write", 0);
    rep.print(std::string("import one key vs PKCS#8 PEM read") + load, "OpenSSL PEM read", 0);
  }
  std::error_code ec;
  fs::remove_all(s.dir, ec);
  domlist_free(s.portfolio);
  set_reporter(nullptr);
  return 0;
}
