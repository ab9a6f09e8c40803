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
#include "common/report.h"
#include "common/store_io.h"
#include "ecc/builtin_domains.h"
#include "ecc/domain_list.h"
#include "engine/pool_tap.h"
#include "keys/priv_export.h"
#include "keys/priv_import.h"
#include "login/locked_cph.h"
#include "login/locked_file.h"

namespace {

namespace fs = std::filesystem;
using bench_pair::pair_reporter;
using bench_pair::register_row;
using bench_pair::run_pair_prepared;

constexpr const char* kPassword = "carry this key over";
constexpr const char* kD = "7e2b9a4c1d03f5e6a8b7c9d0e1f2a3b4c5d6e7f8091a2b3c4d5e6f708192a3b4";

// Deterministic bytes for salts, padding and nonces (xorshift).
class counter_tap : public pool_tap {
public:
  bool next_byte(std::uint8_t& out) override {
    x_ ^= x_ << 13;
    x_ ^= x_ >> 7;
    x_ ^= x_ << 17;
    out = std::uint8_t(x_);
    return true;
  }
  bool get_bytes(std::uint8_t* out, int count) override {
    for (int i = 0; i < count; ++i) next_byte(out[i]);
    return true;
  }

private:
  std::uint64_t x_ = 88172645463325252ull;
};

// Our messages would print on every run.
class quiet_reporter : public headless_reporter {
public:
  int news(const wxString&) override { return 1; }
  int thrown(const wxString&, int) override { return 1; }
  int box(const wxString&) override { return 1; }
};

struct setting {
  fs::path dir;
  wxString secrets_dir, tray;
  login_state login;
  counter_tap tap;
  ell_domain cur, stretch;
  dom_list portfolio;
  ell_privkey cur_privkey;
  ell_pubkey cur_pubkey;
  keys_env env{secrets_dir, tray, login, cur, stretch, portfolio, cur_privkey, cur_pubkey, tap};
  int serial = 0;
};

bool set_up(setting& s) {
  std::string pattern = (fs::temp_directory_path() / "qk_bench_keyexport_XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) return false;
  s.dir = pattern;
  fs::create_directory(s.dir / "out");
  s.secrets_dir = wxString::FromUTF8(pattern);
  s.tray = s.secrets_dir + "/out/";
  std::uint8_t key[64];
  for (int i = 0; i < 64; ++i) key[i] = std::uint8_t(i * 37 + 11);
  s.login.login_key.set_bytes(key, 64);
  s.login.logged_in = 1;
  dom_p256r1(s.cur);
  dom_stretch253(s.stretch);
  domlist_add(s.portfolio, &s.cur, 0);
  for (store_file f : {store_file::priv_names, store_file::priv_keys, store_file::pub_names,
                       store_file::pub_keys}) {
    const wxString p = store_path(s.secrets_dir, f);
    if (!store_io::write_bytes(p, "  ", 2, false)) return false;
    const bool ok = f == store_file::pub_keys
                        ? lock_file_cph(s.tap, s.secrets_dir, p, s.login.login_key, pub_key_cipher,
                                        false)
                        : lock_file(s.tap, p, s.login.login_key, store_cipher, false);
    if (!ok) return false;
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
  msg_dialog_on = false;
  quiet_reporter quiet;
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
