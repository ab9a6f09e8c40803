// Scalar multiplication beside OpenSSL's EC_POINT_mul on brainpoolP256r1,
// timed by turns in one benchmark (bench/common/bench_pair.h), idle and
// with a busy loop on every processor:
//   - a public key d·G on p256r1 (G's table) against OpenSSL's k·G,
//   - k·P for another point than G on p256r1 against OpenSSL's k·P,
//   - per built-in domain, k·P with the thread flag set against the flag
//     clear (the width from which the doubling worker runs is read off
//     these rows),
//   - k·P with the thread flag set on stretchdom_1024 (its doublings on the
//     worker pool) against OpenSSL's k·P on the same curve.
// Both sides take a full-size random scalar and end with affine coordinates.
#include <benchmark/benchmark.h>
#include <openssl/bn.h>
#include <openssl/ec.h>
#include <openssl/obj_mac.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>

#include <wx/init.h>

#include "../common/bench_pair.h"
#include "common/report.h"
#include "ecc/builtin_domains.h"
#include "ecc/ell_mult.h"
#include "limbs.h"
#include "mult_engine.h"

namespace {

using bench_pair::run_pair;

void set_domain(ell_domain& d, int which) {
  switch (which) {
    case 1: dom_stretch253(d); break;
    case 2: dom_stretch1024(d); break;
    case 3: dom_brenic768(d); break;
    default: dom_p256r1(d); break;
  }
}

// A fixed random scalar as long as q.
void random_scalar(longnumber& k, const ell_domain& d, std::uint64_t seed) {
  std::mt19937_64 rng(seed);
  std::uint32_t n = d.q.used;
  std::string b(n, '\0');
  for (auto& c : b) c = char(rng());
  k.set_bytes(b.data(), std::int32_t(n));
  if (k.compare(const_cast<longnumber&>(d.q)) >= 0) k.lonumod(const_cast<longnumber&>(d.q));
}

// One of our multiplications: k·P for P = G or P = 7G.
struct ours_mult {
  ell_domain d;
  longnumber k0, k;
  ellpoint base, P;
  ours_mult(int which, bool of_g) {
    set_domain(d, which);
    random_scalar(k0, d, 42 + std::uint64_t(which));
    ellpt_copy(base, d.G);
    if (!of_g) {
      longnumber seven;
      seven.set_int(7);
      ell_mult(base, seven, d, 0);
    }
  }
  void run(int threads) {
    k.copy(k0, false);
    ellpt_copy(P, base);
    ell_mult(P, k, d, std::uint8_t(threads));
    benchmark::DoNotOptimize(P.x.buf[0]);
  }
};

struct ossl_mult {
  EC_GROUP* g = EC_GROUP_new_by_curve_name(NID_brainpoolP256r1);
  BN_CTX* ctx = BN_CTX_new();
  BIGNUM* k = BN_new();
  BIGNUM* x = BN_new();
  BIGNUM* y = BN_new();
  EC_POINT* R = EC_POINT_new(g);
  EC_POINT* P = EC_POINT_new(g);
  ossl_mult() {
    ell_domain d;
    longnumber kl;
    random_scalar(kl, d, 42);
    BN_lebin2bn(kl.buf, int(kl.used), k);
    BIGNUM* seven = BN_new();
    BN_set_word(seven, 7);
    EC_POINT_mul(g, P, seven, nullptr, nullptr, ctx);
    BN_free(seven);
  }
  ~ossl_mult() {
    EC_POINT_free(P);
    EC_POINT_free(R);
    BN_free(y);
    BN_free(x);
    BN_free(k);
    BN_CTX_free(ctx);
    EC_GROUP_free(g);
  }
  void run(bool base) {
    if (base)
      EC_POINT_mul(g, R, k, nullptr, nullptr, ctx);
    else
      EC_POINT_mul(g, R, nullptr, P, k, ctx);
    EC_POINT_get_affine_coordinates(g, R, x, y, ctx);
    benchmark::DoNotOptimize(x);
  }
};

// OpenSSL's k·P on one of our domains (its generic prime-field code), P
// and k as ours_mult has them.
struct ossl_domain_mult {
  BN_CTX* ctx = BN_CTX_new();
  EC_GROUP* g = nullptr;
  BIGNUM* k = BN_new();
  BIGNUM* x = BN_new();
  BIGNUM* y = BN_new();
  EC_POINT* R = nullptr;
  EC_POINT* P = nullptr;
  static BIGNUM* bn(const longnumber& v) {
    return BN_lebin2bn(v.buf, int(v.used), nullptr);
  }
  explicit ossl_domain_mult(const ours_mult& o) {
    BIGNUM* p = bn(o.d.p);
    BIGNUM* a = bn(o.d.a);
    BIGNUM* b = bn(o.d.b);
    BIGNUM* q = bn(o.d.q);
    BIGNUM* gx = bn(o.d.G.x);
    BIGNUM* gy = bn(o.d.G.y);
    BIGNUM* px = bn(o.base.x);
    BIGNUM* py = bn(o.base.y);
    g = EC_GROUP_new_curve_GFp(p, a, b, ctx);
    if (g == nullptr) std::abort();
    EC_POINT* G = EC_POINT_new(g);
    if (!EC_POINT_set_affine_coordinates(g, G, gx, gy, ctx) ||
        !EC_GROUP_set_generator(g, G, q, nullptr))
      std::abort();
    R = EC_POINT_new(g);
    P = EC_POINT_new(g);
    if (!EC_POINT_set_affine_coordinates(g, P, px, py, ctx)) std::abort();
    BN_lebin2bn(o.k0.buf, int(o.k0.used), k);
    EC_POINT_free(G);
    for (BIGNUM* v : {p, a, b, q, gx, gy, px, py}) BN_free(v);
  }
  ~ossl_domain_mult() {
    EC_POINT_free(P);
    EC_POINT_free(R);
    BN_free(y);
    BN_free(x);
    BN_free(k);
    EC_GROUP_free(g);
    BN_CTX_free(ctx);
  }
  void run() {
    EC_POINT_mul(g, R, nullptr, P, k, ctx);
    EC_POINT_get_affine_coordinates(g, R, x, y, ctx);
    benchmark::DoNotOptimize(x);
  }
};

// Both sides' point must be the same before their times say anything.
void BM_wide_vs_openssl(benchmark::State& st) {
  auto ours = std::make_unique<ours_mult>(2, false);
  auto peer = std::make_unique<ossl_domain_mult>(*ours);
  ours->run(1);
  peer->run();
  BIGNUM* ox = BN_lebin2bn(ours->P.x.buf, int(ours->P.x.used), nullptr);
  const bool agree = BN_cmp(ox, peer->x) == 0;
  BN_free(ox);
  if (!agree) {
    st.SkipWithError("OpenSSL's k*P differs from ours");
    return;
  }
  run_pair(st, [&] { ours->run(1); }, [&] { peer->run(); });
}

void BM_vs_openssl(benchmark::State& st, bool of_g) {
  auto ours = std::make_unique<ours_mult>(0, of_g);
  auto peer = std::make_unique<ossl_mult>();
  ours->run(1);  // builds G's table before the timing
  run_pair(st, [&] { ours->run(1); }, [&] { peer->run(of_g); });
}

void BM_flag(benchmark::State& st, int which) {
  auto ours = std::make_unique<ours_mult>(which, false);
  run_pair(st, [&] { ours->run(1); }, [&] { ours->run(0); });
}

const char* const kNames[] = {"p256r1", "stretchdom_253", "stretchdom_1024", "brenic_768_1"};

}  // namespace

int main(int argc, char** argv) {
  wxInitializer init;
  msg_dialog_on = false;
  bench_pair::register_row("public key d*G p256r1", [](benchmark::State& st) { BM_vs_openssl(st, true); });
  bench_pair::register_row("k*P p256r1", [](benchmark::State& st) { BM_vs_openssl(st, false); });
  for (int w = 0; w < 4; ++w)
    bench_pair::register_row(std::string("flag set/clear ") + kNames[w],
                             [w](benchmark::State& st) { BM_flag(st, w); });
  bench_pair::register_row("k*P flag set stretchdom_1024", BM_wide_vs_openssl);
  benchmark::Initialize(&argc, argv);
  bench_pair::pair_reporter rep;
  benchmark::RunSpecifiedBenchmarks(&rep);
  benchmark::Shutdown();

  std::printf("\nratio = our time / the peer's, median of the repetitions (targets hold idle)\n");
  for (const char* load : {"/idle", "/loaded"}) {
    const bool idle = load[1] == 'i';
    rep.print(std::string("public key d*G p256r1") + load, "OpenSSL k*G", idle ? 0.4 : 0);
    rep.print(std::string("k*P p256r1") + load, "OpenSSL k*P", 0);
    for (int w = 0; w < 4; ++w) {
      ell_domain d;
      set_domain(d, w);
      const bool wide = ecc_internal::sig_limbs(d.p) >= ecc_internal::kWorkerMinLimbs;
      rep.print(std::string("flag set/clear ") + kNames[w] + load, "flag clear",
                idle && wide ? 1.0 : 0);
    }
    rep.print(std::string("k*P flag set stretchdom_1024") + load, "OpenSSL k*P", 0);
  }
  return 0;
}
