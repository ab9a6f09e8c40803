// Times longnumber's modular products, squares, powers and inverses beside
// GMP doing the same work (mpz_mul + mpz_mod, mpz_powm, mpz_invert) in the
// same run, on 256-, 521- and 1024-bit moduli, dense and sparse (the sparse
// ones carry their reduction tables), and prints the ratios.
#include <benchmark/benchmark.h>
#include <gmp.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bignum/longnumber.h"
#include "common/report.h"

namespace {

// Each operation is written twice, as a loop on longnumber and a loop on GMP, and both loops read
// the same per-modulus operands, which are built once and shared. A modulus is passed around as
// its index in the table. main registers both loops of each pair for each modulus, runs them
// through a reporter that keeps the times by benchmark name, and then rebuilds those names to find
// the two times and divide them.
struct modulus {
  const char* label;
  const char* hex;
};

// The labels become part of the benchmark names, so they must stay distinct. ops() builds its
// operands in this order, so one index means the same modulus in both places.
const modulus kModuli[] = {
    {"256/dense", "A9FB57DBA1EEA9BC3E660A909D838D726E3BF623D52620282013481D1F6E5377"},
    {"256/sparse", "7fffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffed"},
    {"521/dense",
     "01d8b13a2c8f0e7e55d0c6a9c4f2e1b3a7d9f8e6c5b4a392817f6e5d4c3b2a1908f7e6d5c4b3a29180f7e6d5"
     "c4b3a2918a7b6c5d4e3f2a1b0c9d8e7f6a5b4c3d2e1f0a9b8c7d6e5f4a3b2c1d0e1f"},
    {"521/sparse",
     "01ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff"
     "ffffffffffffffffffffffffffffffffffffffffffff"},
    {"1024/dense",
     "c7a1f3e5d9b2a4c6e8f0a2b4c6d8e0f1a3b5c7d9e1f2a4b6c8d0e2f3a5b7c9d1e3f4a6b8c0d2e4f5a7b9c1d3e5"
     "f6a8b0c2d4e6f7a9b1c3d5e7f8a0b2c4d6e8f9a1b3c5d7e9f0a2b4c6d8e0f1a3b5c7d9e1f2a4b6c8d0e2f3a5b7"
     "c9d1e3f4a6b8c0d2e4f5a7b9c1d3e5f6a8b0c2d4e6f7a9b1c3d5e7f8a0b2c4d6e8f9a1b3c5d7e9f0a2b4c6d8e0f1"},
    {"1024/sparse",
     "fffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff"
     "fffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff"
     "fffffffffffffffffffffffffffffffffffffffffffffffffffffffeffffffffffffffff"},
};

struct operands {
  longnumber m{8}, x{8}, b{8}, e{8};
  mpz_t M, X, Bz, E, R;
  // m must be loaded first, because the random operands take their length from it and are reduced
  // by it. The fixed seed gives the same operands in every run.
  explicit operands(const modulus& mod) {
    m.from_hex(wxString::FromAscii(mod.hex));
    m.prep_redtab();
    std::mt19937_64 rng(42);
    m.setsize(false);
    std::vector<std::uint8_t> bytes(m.used);
    // As many random bytes as m uses can exceed m (66 bytes hold 528 bits, more than a 521-bit
    // modulus), hence the reduction.
    auto fill = [&](longnumber& n) {
      for (auto& v : bytes) v = std::uint8_t(rng());
      n.set_bytes(bytes.data(), std::int32_t(bytes.size()));
      n.lonumod(m);
      n.grow(4);
    };
    fill(x);
    fill(b);
    fill(e);
    mpz_inits(M, X, Bz, E, R, nullptr);
    // Order -1 with one-byte words reads buf lowest byte first. The whole capacity is imported, so
    // the bytes above the number's length have to be zero.
    auto to = [](mpz_t r, const longnumber& n) { mpz_import(r, n.capacity, -1, 1, 0, 0, n.buf); };
    to(M, m);
    to(X, x);
    to(Bz, b);
    to(E, e);
  }
  ~operands() { mpz_clears(M, X, Bz, E, R, nullptr); }
};

// The first call builds the operands of all moduli. The benchmarks call this before their loop, so
// that work is not timed. Storing pointers means a growing vector never copies an mpz_t.
operands& ops(int i) {
  static std::vector<operands*> all;
  if (all.empty())
    for (const auto& m : kModuli) all.push_back(new operands(m));
  return *all[size_t(i)];
}

// Each product is the next round's factor, so every round depends on the one before.
void ours_multmod(benchmark::State& st, int i) {
  operands& o = ops(i);
  longnumber y(8), scratch(8);
  y.copy(o.x, false);
  for (auto _ : st) {
    y.multmod(o.b, o.m, &scratch);
    benchmark::DoNotOptimize(y.buf);
  }
}
void ours_multnum(benchmark::State& st, int i) {
  operands& o = ops(i);
  longnumber y(8), scratch(8);
  y.copy(o.x, false);
  for (auto _ : st) {
    y.multnum(o.m, &scratch);
    benchmark::DoNotOptimize(y.buf);
  }
}
void ours_mulmod(benchmark::State& st, int i) {
  operands& o = ops(i);
  longnumber y(8);
  y.copy(o.x, false);
  for (auto _ : st) {
    y.mulmod(o.b, o.m, 1);
    benchmark::DoNotOptimize(y.buf);
  }
}
void ours_mulmod_bits(benchmark::State& st, int i) {
  operands& o = ops(i);
  longnumber y(8);
  y.copy(o.x, false);
  for (auto _ : st) {
    y.mulmod_bits(o.b, o.m, 1);
    benchmark::DoNotOptimize(y.buf);
  }
}
// Each round brings y back to its start. With m=7, y=3, b=5, e=6 it goes 3, 5, 3, 4, 3.
void ours_addsub(benchmark::State& st, int i) {
  operands& o = ops(i);
  longnumber y(8), z(8);
  y.copy(o.x, false);
  for (auto _ : st) {
    y.submod(o.b, o.m);  // below b half the time
    y.addmod(o.b, o.m, 1);
    y.submod(o.e, o.m);
    y.addmod(o.e, o.m, 1);
    benchmark::DoNotOptimize(y.buf);
  }
}
void gmp_addsub(benchmark::State& st, int i) {
  operands& o = ops(i);
  mpz_t y;
  mpz_init_set(y, o.X);
  for (auto _ : st) {
    // The difference may be negative; mpz_mod still gives a result from 0 to M-1, as a modular
    // subtraction needs.
    mpz_sub(y, y, o.Bz);
    mpz_mod(y, y, o.M);
    mpz_add(y, y, o.Bz);
    mpz_mod(y, y, o.M);
    mpz_sub(y, y, o.E);
    mpz_mod(y, y, o.M);
    mpz_add(y, y, o.E);
    mpz_mod(y, y, o.M);
    benchmark::DoNotOptimize(y);
  }
  mpz_clear(y);
}
void gmp_mulmod(benchmark::State& st, int i) {
  operands& o = ops(i);
  mpz_t y, t;
  mpz_init_set(y, o.X);
  mpz_init(t);
  for (auto _ : st) {
    mpz_mul(t, y, o.Bz);
    mpz_mod(y, t, o.M);
    benchmark::DoNotOptimize(y);
  }
  mpz_clears(y, t, nullptr);
}
void gmp_sqrmod(benchmark::State& st, int i) {
  operands& o = ops(i);
  mpz_t y, t;
  mpz_init_set(y, o.X);
  mpz_init(t);
  for (auto _ : st) {
    // Equal operands let GMP take its squaring path, which makes this the fair peer of multnum.
    mpz_mul(t, y, y);
    mpz_mod(y, t, o.M);
    benchmark::DoNotOptimize(y);
  }
  mpz_clears(y, t, nullptr);
}
void ours_powmod(benchmark::State& st, int i) {
  operands& o = ops(i);
  longnumber y(8);
  for (auto _ : st) {
    // powmod overwrites y, so the base is restored each round and this copy is timed too.
    y.copy(o.x, false);
    y.powmod(o.e, o.m);
    benchmark::DoNotOptimize(y.buf);
  }
}
void gmp_powmod(benchmark::State& st, int i) {
  operands& o = ops(i);
  for (auto _ : st) {
    mpz_powm(o.R, o.X, o.E, o.M);
    benchmark::DoNotOptimize(o.R);
  }
}
void ours_inverse(benchmark::State& st, int i) {
  operands& o = ops(i);
  longnumber out(8);
  for (auto _ : st) {
    o.x.mod_inverse(out, o.m);
    benchmark::DoNotOptimize(out.buf);
  }
}
void gmp_inverse(benchmark::State& st, int i) {
  operands& o = ops(i);
  for (auto _ : st) {
    mpz_invert(o.R, o.X, o.M);
    benchmark::DoNotOptimize(o.R);
  }
}

// Collects the times so that each of ours can be set beside its GMP peer.
class ratio_reporter : public benchmark::ConsoleReporter {
public:
  // Keyed by full benchmark name; a name reported again keeps only its last time.
  std::map<std::string, double> ns;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& r : runs) ns[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
};

struct pair_def {
  const char* op;
  void (*ours)(benchmark::State&, int);
  void (*gmp)(benchmark::State&, int);
};
// gmp_mulmod is the peer of three entries and is timed anew for each.
const pair_def kPairs[] = {
    {"multmod", ours_multmod, gmp_mulmod},   {"multnum", ours_multnum, gmp_sqrmod},
    {"mulmod", ours_mulmod, gmp_mulmod},     {"mulmod_bits", ours_mulmod_bits, gmp_mulmod},
    {"add+sub x2", ours_addsub, gmp_addsub},  {"powmod", ours_powmod, gmp_powmod},
    {"mod_inverse", ours_inverse, gmp_inverse},
};

}  // namespace

int main(int argc, char** argv) {
  msg_dialog_on = false;
  for (const auto& p : kPairs) {
    for (int i = 0; i < int(std::size(kModuli)); ++i) {
      const std::string base = std::string(p.op) + "/" + kModuli[i].label;
      // The two sides are registered next to each other, and i is handed to the function as its
      // second argument.
      benchmark::RegisterBenchmark((base + "/longnumber").c_str(), p.ours, i);
      benchmark::RegisterBenchmark((base + "/gmp").c_str(), p.gmp, i);
    }
  }
  benchmark::Initialize(&argc, argv);
  ratio_reporter rep;
  benchmark::RunSpecifiedBenchmarks(&rep);
  std::printf("\n%-26s %14s %14s %8s\n", "operation", "longnumber ns", "GMP ns", "ratio");
  for (const auto& p : kPairs) {
    for (const auto& m : kModuli) {
      // This must be spelled exactly as at registration, or the lookups find nothing.
      const std::string base = std::string(p.op) + "/" + m.label;
      const auto a = rep.ns.find(base + "/longnumber"), b = rep.ns.find(base + "/gmp");
      // A filter on the command line can leave out either side; no ratio exists then.
      if (a == rep.ns.end() || b == rep.ns.end()) continue;
      // A ratio above 1 means longnumber is slower: 300 ns against 200 ns prints 1.50.
      std::printf("%-26s %14.1f %14.1f %8.2f\n", base.c_str(), a->second, b->second,
                  a->second / b->second);
    }
  }
  return 0;
}
