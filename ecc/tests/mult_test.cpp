// Scalar multiplication: published vectors, a scalar table against a plain
// affine double-and-add on GMP, threads on against off, the other worker
// schemes and widths against the default, and the worker's failure path.
//
// scripts/test.sh runs these under ThreadSanitizer (its third build,
// -DQK_TSAN=ON, target thread_tests, ctest -L threads).
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <random>
#include <vector>

#include "domain_util.h"
#include "ecc/ell_mult.h"
#include "limbs.h"
#include "mult_engine.h"
#include "primitives/work_pool.h"

using namespace ecc_internal;

namespace {

// k·P with the given flag and knobs; returns the point, leaves k reduced.
void mult(ellpoint& out, const ellpoint& P, longnumber& k, const ell_domain& d, int threads,
          const mult_tuning& t = mult_tuning{}, mult_trace* trace = nullptr) {
  ellpt_copy(out, P);
  ell_mult_tuned(out, k, d, std::uint8_t(threads), t, trace);
}

void expect_xy(const ellpoint& P, const std::string& x, const std::string& y, const char* what) {
  EXPECT_EQ(P.inf, 0) << what;
  EXPECT_EQ(mpz_cmp(mpz_holder(P.x), mpz_holder(x)), 0) << what << " x " << hex_of(P.x);
  EXPECT_EQ(mpz_cmp(mpz_holder(P.y), mpz_holder(y)), 0) << what << " y " << hex_of(P.y);
}

bool same(const ellpoint& A, const ellpoint& B) {
  return A.inf == B.inf && hex_of(A.x) == hex_of(B.x) && hex_of(A.y) == hex_of(B.y);
}

TEST(MultVectors, Rfc7027BrainpoolP256r1ThreadsOnAndOff) {
  ell_domain d;  // p256r1
  const auto secs = read_sections(data_path("ec_ecdh_ecdsa_vectors.txt"));
  int checked = 0;
  for (const auto& s : secs) {
    if (s.title != "[brainpoolP256r1] RFC 7027 A") continue;
    for (int threads = 0; threads < 2; ++threads) {
      ellpoint QA, QB, Z1, Z2;
      longnumber k;
      set_hex(k, s.v.at("dA"));
      mult(QA, d.G, k, d, threads);
      expect_xy(QA, s.v.at("x_qA"), s.v.at("y_qA"), "QA");
      set_hex(k, s.v.at("dB"));
      mult(QB, d.G, k, d, threads);
      expect_xy(QB, s.v.at("x_qB"), s.v.at("y_qB"), "QB");
      set_hex(k, s.v.at("dA"));
      mult(Z1, QB, k, d, threads);
      expect_xy(Z1, s.v.at("x_Z"), s.v.at("y_Z"), "dA·QB");
      set_hex(k, s.v.at("dB"));
      mult(Z2, QA, k, d, threads);
      expect_xy(Z2, s.v.at("x_Z"), s.v.at("y_Z"), "dB·QA");
      ++checked;
    }
  }
  EXPECT_EQ(checked, 2);
}

// The other published curves exercise every width the code has (3 to 9
// limbs, fixed and run-time) and the a = -3 formulas (NIST curves).
TEST(MultVectors, PublishedCurvesEcdhAndEcdsaPoints) {
  const auto secs = read_sections(data_path("ec_ecdh_ecdsa_vectors.txt"));
  int checked = 0;
  for (const auto& s : secs) {
    std::string curve = s.title.substr(1, s.title.find(']') - 1);
    if (curve.compare(0, 2, "P-") == 0) curve = "NIST " + curve;
    ell_domain d;
    ASSERT_TRUE(load_curve(d, curve)) << curve;
    if (curve.compare(0, 4, "NIST") == 0) {
      EXPECT_EQ(d.a_m3, 1) << curve;
    } else {
      EXPECT_EQ(d.a_m3, 0) << curve;
    }
    ellpoint R;
    longnumber k;
    for (int threads = 0; threads < 2; ++threads) {
      if (s.v.count("dA")) {
        set_hex(k, s.v.at("dA"));
        mult(R, d.G, k, d, threads);
        expect_xy(R, s.v.at("x_qA"), s.v.at("y_qA"), s.title.c_str());
        ellpoint QB;
        ellpt_init_xy(QB, longnumber(8), longnumber(8));
        set_hex(QB.x, s.v.at("x_qB"));
        set_hex(QB.y, s.v.at("y_qB"));
        set_hex(k, s.v.at("dA"));
        mult(R, QB, k, d, threads);
        expect_xy(R, s.v.at("x_Z"), s.v.at("y_Z"), s.title.c_str());
      } else {
        set_hex(k, s.v.at("d"));
        mult(R, d.G, k, d, threads);
        expect_xy(R, s.v.at("Qx"), s.v.at("Qy"), s.title.c_str());
        // r is the x coordinate of k·G reduced modulo q.
        set_hex(k, s.v.at("k"));
        mult(R, d.G, k, d, threads);
        mpz_holder x(R.x), q(d.q);
        mpz_mod(x, x, q);
        EXPECT_EQ(mpz_cmp(x, mpz_holder(s.v.at("r"))), 0) << s.title;
      }
    }
    ++checked;
  }
  EXPECT_GE(checked, 20);
}

// 0, 1, 2, 3, 1023, 1024, 1025, q-1, q, q+1 and random scalars on every
// built-in domain, against the affine reference with the unreduced scalar.
TEST(MultTable, BuiltinDomainsAgainstAffineReference) {
  std::mt19937_64 rng(2024);
  for (const char* name : kBuiltinNames) {
    ell_domain d;
    set_builtin(d, name);
    const ref_curve c = ref_of(d);
    const ref_point G = ref_of(d.G, c);
    mpz_holder q(d.q);
    std::vector<mpz_holder> table;
    for (unsigned v : {0u, 1u, 2u, 3u, 1023u, 1024u, 1025u}) {
      mpz_holder z;
      mpz_set_ui(z, v);
      table.push_back(z);
    }
    for (int delta : {-1, 0, 1}) {
      mpz_holder z;
      if (delta < 0)
        mpz_sub_ui(z, q, 1);
      else
        mpz_add_ui(z, q, unsigned(delta));
      table.push_back(z);
    }
    for (int i = 0; i < 3; ++i) {
      mpz_holder z;
      const auto b = random_bytes(rng, (mpz_sizeinbase(q, 2) + 7) / 8 + (i == 2 ? 3 : 0));
      mpz_import(z, b.size(), -1, 1, 0, 0, b.data());
      table.push_back(z);
    }
    for (const auto& kz : table) {
      const ref_point want = ref_mult(G, kz, c);
      mpz_holder reduced;
      mpz_mod(reduced, kz, q);
      ellpoint off, on;
      longnumber k;
      set_mpz(k, kz);
      mult(off, d.G, k, d, 0);
      EXPECT_EQ(mpz_cmp(mpz_holder(k), reduced), 0) << name << " k reduced in place";
      set_mpz(k, kz);
      mult(on, d.G, k, d, 1);
      EXPECT_TRUE(same_point(off, want)) << name << " k=" << kz.hex();
      EXPECT_TRUE(same(on, off)) << name << " threads on/off, k=" << kz.hex();
    }
  }
}

TEST(MultTable, QMinusOneGivesMinusG) {
  for (const char* name : kBuiltinNames) {
    ell_domain d;
    set_builtin(d, name);
    for (int threads = 0; threads < 2; ++threads) {
      ellpoint R;
      longnumber k;
      k.copy(d.q, false);
      k.decrement();
      mult(R, d.G, k, d, threads);
      mpz_holder negy(d.p);
      mpz_sub(negy, negy, mpz_holder(d.G.y));
      EXPECT_EQ(hex_of(R.x), hex_of(d.G.x)) << name;
      EXPECT_EQ(mpz_cmp(mpz_holder(R.y), negy), 0) << name;
      // and one more G gives O, two more give G
      ellpoint G;
      ellpt_copy(G, d.G);
      ellpt_add(R, G, d);
      EXPECT_EQ(R.inf, 1) << name;
      ellpt_add(R, G, d);
      EXPECT_TRUE(same(R, d.G)) << name;
    }
  }
}

// Every worker scheme, width and the failure path give the default's point,
// and the trace shows who doubled.
TEST(MultThreads, SchemesWidthsAndFailureAgree) {
  std::mt19937_64 rng(77);
  for (const char* name : kBuiltinNames) {
    ell_domain d;
    set_builtin(d, name);
    for (int i = 0; i < 4; ++i) {
      const auto kb = random_bytes(rng, i == 0 ? 2 : sig_bytes(d.q));
      longnumber k0;
      k0.set_bytes(kb.data(), std::int32_t(kb.size()));
      if (i == 0) {  // just above the digit threshold
        k0.set_int(1024 + std::uint32_t(kb[0]));
      }
      ellpoint want;
      longnumber k;
      k.copy(k0, false);
      mult(want, d.G, k, d, 0);
      struct variant {
        const char* what;
        mult_tuning t;
      };
      // G's table would do the work without digit steps: multiply plainly.
      mult_tuning plain, per_step, fail, fail_step, generic;
      plain.fixed_base = false;
      per_step.fixed_base = false;
      fail.fixed_base = false;
      fail_step.fixed_base = false;
      generic.fixed_base = false;
      per_step.mode = worker_mode::per_step;
      fail.fail_worker_start = true;
      fail_step.mode = worker_mode::per_step;
      fail_step.fail_worker_start = true;
      generic.generic_width = true;
      const bool worker = sig_limbs(d.p) >= kWorkerMinLimbs;
      for (const variant& v : {variant{"persistent", plain}, variant{"per step", per_step},
                               variant{"failed start", fail}, variant{"failed step", fail_step},
                               variant{"run-time width", generic}}) {
        // A thread per step is slow: a few scalars are enough for it.
        if (v.t.mode == worker_mode::per_step && i > (d.q.used <= 32 ? 1 : 0)) continue;
        ellpoint got;
        mult_trace tr;
        k.copy(k0, false);
        mult(got, d.G, k, d, 1, v.t, &tr);
        EXPECT_TRUE(same(got, want)) << name << " " << v.what;
        EXPECT_TRUE(tr.digit_steps);
        if (v.t.fail_worker_start) {
          // Below the width no worker is tried, so none can fail.
          EXPECT_EQ(tr.fell_back, worker || v.t.mode == worker_mode::per_step);
          EXPECT_EQ(tr.threads, 0u);
          EXPECT_EQ(tr.worker_doublings, 0u);
        } else if (v.t.mode == worker_mode::per_step) {
          // The caller runs a step's task itself when no worker took it.
          EXPECT_EQ(tr.threads, tr.steps) << "one pool task per digit step";
          EXPECT_EQ(tr.worker_doublings + tr.caller_doublings, tr.steps);
        } else if (worker) {
          // The caller doubles until a worker takes the task.
          EXPECT_EQ(tr.threads, 1u);
          EXPECT_EQ(tr.worker_doublings + tr.caller_doublings, tr.steps - 1)
              << "every step's doubling once";
        } else {
          EXPECT_EQ(tr.threads, 0u) << "no worker below the width";
          EXPECT_EQ(tr.worker_doublings, 0u);
          EXPECT_EQ(tr.caller_doublings, tr.steps - 1);
        }
        if (v.t.generic_width) {
          EXPECT_EQ(tr.width, 0u);
        }
      }
    }
  }
}

// No worker for small scalars, without the flag, or on a p narrower than
// the worker's width; one otherwise.
TEST(MultThreads, NoWorkerBelowTheThresholdOrWithoutTheFlag) {
  for (const char* name : kBuiltinNames) {
    ell_domain d;
    set_builtin(d, name);
    const bool wide = sig_limbs(d.p) >= kWorkerMinLimbs;
    mult_tuning plain;
    plain.fixed_base = false;
    for (std::uint32_t v : {2u, 3u, 1023u, 1024u}) {
      for (int threads = 0; threads < 2; ++threads) {
        ellpoint R;
        longnumber k;
        k.set_int(v);
        mult_trace tr;
        mult(R, d.G, k, d, threads, plain, &tr);
        const bool digits = v >= 1024;
        EXPECT_EQ(tr.digit_steps, digits) << name << " " << v;
        EXPECT_EQ(tr.threads, digits && threads && wide ? 1u : 0u) << name << " " << v;
      }
    }
  }
}

TEST(MultEdges, InfinityUnreducedPointAndLeftoverCapacity) {
  ell_domain d;
  longnumber k;
  // O times anything is O, and k is still reduced.
  ellpoint O, R;
  set_hex(k, "ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff");
  mult(R, O, k, d, 1);
  EXPECT_EQ(R.inf, 1);
  EXPECT_EQ(hex_of(R.x), "0");
  EXPECT_LT(mpz_cmp(mpz_holder(k), mpz_holder(d.q)), 0);
  // k = 1 gives P reduced modulo p; coordinates above p count as their
  // residues.
  ellpoint big;
  ellpt_copy(big, d.G);
  big.x.addnum(d.p);
  big.y.addnum(d.p);
  big.y.addnum(d.p);
  k.set_int(1);
  mult(R, big, k, d, 1);
  EXPECT_TRUE(same(R, d.G));
  set_hex(k, "123456789abcdef0123456789abcdef");
  ellpoint want;
  longnumber k2;
  k2.copy(k, false);
  mult(want, d.G, k2, d, 0);
  mult(R, big, k, d, 1);
  EXPECT_TRUE(same(R, want));
}

// A small curve (one limb, run-time width): every scalar up to past the
// order, both flags, against the reference.
TEST(MultEdges, ToyCurveAllScalars) {
  ell_domain d;
  set_hex(d.p, "2717");  // 10007, 3 mod 4
  set_hex(d.a, "1");
  set_hex(d.b, "7");
  d.a_m3 = 0;
  ellpoint G;
  ellpt_init_xy(G, longnumber(8), longnumber(8));
  const ref_curve c = ref_of(d);
  // The first x with a point; its order by the reference.
  for (std::uint32_t x = 1;; ++x) {
    G.x.set_int(x);
    if (ellpt_y_from_x(G, d, 1)) break;
  }
  const ref_point g = ref_of(G, c);
  std::uint32_t order = 1;
  for (ref_point r = g; !r.inf; r = ref_add(r, g, c)) ++order;
  ASSERT_GT(order, 1100u);
  d.q.set_int(order);
  ellpt_copy(d.G, G);
  ref_point want;  // 0·G
  for (std::uint32_t v = 0; v < order + 3; ++v) {
    if (v % 7 == 0 || v < 40 || (v > 1000 && v < 1100) || v > order - 5) {
      for (int threads = 0; threads < 2; ++threads) {
        ellpoint R;
        longnumber k;
        k.set_int(v);
        mult(R, G, k, d, threads);
        ASSERT_TRUE(same_point(R, want)) << "k=" << v << " threads=" << threads;
      }
    }
    want = ref_add(want, g, c);
  }
}

// A verification's two multiplications at once, each with its own worker.
TEST(MultThreads, MyThreadBesideTheCaller) {
  ell_domain d;
  dom_stretch253(d);
  longnumber k1, k2, c1, c2;
  set_hex(k1, "1234567890abcdef1234567890abcdef1234567890abcdef1234567890abcde");
  set_hex(k2, "fedcba0987654321fedcba0987654321fedcba0987654321fedcba098765432");
  ellpoint P1, P2, W1, W2;
  c1.copy(k1, false);
  c2.copy(k2, false);
  mult(W1, d.G, c1, d, 0);
  mult(W2, d.G, c2, d, 0);
  for (int round = 0; round < 3; ++round) {
    ellpt_copy(P1, d.G);
    ellpt_copy(P2, d.G);
    c1.copy(k1, false);
    c2.copy(k2, false);
    mult_params params{&P1, &c1, &d};
    MyThread* th = new MyThread(&P1, &c1, &d, &params);
    ASSERT_EQ(th->Create(), wxTHREAD_NO_ERROR);
    ASSERT_EQ(th->Run(), wxTHREAD_NO_ERROR);
    ell_mult(P2, c2, d, 1);
    th->Wait();
    delete th;
    EXPECT_TRUE(same(P1, W1));
    EXPECT_TRUE(same(P2, W2));
  }
}

// A point other than G (G's table would do the work without digit steps).
void off_g_point(ellpoint& P, const ell_domain& d, std::uint32_t times) {
  ellpt_copy(P, d.G);
  longnumber c;
  c.set_int(times);
  ell_mult(P, c, d, 0);
}

// Two multiplications at once, one on MyThread (the pool) and one on the
// caller with the flag set, on the wide domains whose doublings go to the
// pool: each equals the flag-clear product.
TEST(MultThreads, MyThreadOnWideDomainsEqualsThreadsOff) {
  std::mt19937_64 rng(4501);
  for (const char* name : {kDomStretch1024Name, kDomBrenic768Name}) {
    ell_domain d;
    set_builtin(d, name);
    ellpoint A, B;
    off_g_point(A, d, 7);
    off_g_point(B, d, 11);
    for (int round = 0; round < 3; ++round) {
      longnumber k1, k2, c1, c2;
      const auto b1 = random_bytes(rng, sig_bytes(d.q));
      const auto b2 = random_bytes(rng, sig_bytes(d.q));
      k1.set_bytes(b1.data(), std::int32_t(b1.size()));
      k2.set_bytes(b2.data(), std::int32_t(b2.size()));
      ellpoint W1, W2, P1, P2;
      c1.copy(k1, false);
      c2.copy(k2, false);
      mult(W1, A, c1, d, 0);
      mult(W2, B, c2, d, 0);
      ellpt_copy(P1, A);
      ellpt_copy(P2, B);
      c1.copy(k1, false);
      c2.copy(k2, false);
      MyThread th(&P1, &c1, &d);
      ASSERT_EQ(th.Create(), wxTHREAD_NO_ERROR);
      ASSERT_EQ(th.Run(), wxTHREAD_NO_ERROR);
      ell_mult(P2, c2, d, 1);
      th.Wait();
      EXPECT_TRUE(same(P1, W1)) << name << " round " << round;
      EXPECT_TRUE(same(P2, W2)) << name << " round " << round;
    }
  }
}

// Holds every worker of the pool until released.
class pool_blocker {
public:
  pool_blocker() : n_(work_pool_size()) {
    for (std::size_t i = 0; i < n_; ++i)
      group_.submit([this] {
        std::unique_lock<std::mutex> lock(m_);
        ++held_;
        cv_.notify_all();
        cv_.wait(lock, [this] { return released_; });
      });
    std::unique_lock<std::mutex> lock(m_);
    cv_.wait(lock, [this] { return held_ == n_; });
  }
  ~pool_blocker() {
    {
      std::lock_guard<std::mutex> lock(m_);
      released_ = true;
    }
    cv_.notify_all();
    group_.wait();
  }

private:
  std::size_t n_;
  std::mutex m_;
  std::condition_variable cv_;
  std::size_t held_ = 0;
  bool released_ = false;
  work_group group_;
};

// With every worker held, a multiplication with the flag set and a MyThread
// still finish (the caller takes the work no worker takes) with the
// flag-clear result.
TEST(MultThreads, FinishesWhileEveryWorkerIsBusy) {
  ASSERT_GE(work_pool_size(), 2u) << "the doubling task needs a pool of two";
  ell_domain d;
  dom_stretch1024(d);
  ellpoint A;
  off_g_point(A, d, 7);
  std::mt19937_64 rng(4502);
  const auto kb = random_bytes(rng, sig_bytes(d.q));
  longnumber k0, k;
  k0.set_bytes(kb.data(), std::int32_t(kb.size()));
  ellpoint want;
  k.copy(k0, false);
  mult(want, A, k, d, 0);
  mult_tuning plain;
  plain.fixed_base = false;
  pool_blocker hold;
  for (worker_mode mode : {worker_mode::persistent, worker_mode::per_step}) {
    mult_tuning t = plain;
    t.mode = mode;
    ellpoint got;
    mult_trace tr;
    k.copy(k0, false);
    mult(got, A, k, d, 1, t, &tr);
    EXPECT_TRUE(same(got, want));
    EXPECT_GE(tr.threads, 1u) << "handed to the pool";
    EXPECT_EQ(tr.worker_doublings, 0u) << "no worker was free";
    EXPECT_EQ(tr.caller_doublings, mode == worker_mode::per_step ? tr.steps : tr.steps - 1);
  }
  ellpoint P;
  ellpt_copy(P, A);
  k.copy(k0, false);
  MyThread th(&P, &k, &d);
  ASSERT_EQ(th.Run(), wxTHREAD_NO_ERROR);
  th.Wait();
  EXPECT_TRUE(same(P, want));
}

// Three times as many multiplications as the pool has workers, each a pool
// task with the flag set that runs a MyThread beside itself: every task
// waits for work that may sit behind the others in the queue, and all
// finish with the flag-clear results.
TEST(MultThreads, ManyAtOnceOnTheSaturatedPool) {
  ell_domain d;
  dom_stretch1024(d);
  ellpoint A, B;
  off_g_point(A, d, 7);
  off_g_point(B, d, 11);
  const std::size_t count = 3 * work_pool_size();
  std::mt19937_64 rng(4503);
  std::vector<longnumber> k1(count), k2(count);
  std::vector<ellpoint> w1(count), w2(count), got1(count), got2(count);
  for (std::size_t i = 0; i < count; ++i) {
    // Well above the digit threshold, short enough for the sanitizer build.
    const auto b1 = random_bytes(rng, 24);
    const auto b2 = random_bytes(rng, 24);
    k1[i].set_bytes(b1.data(), std::int32_t(b1.size()));
    k2[i].set_bytes(b2.data(), std::int32_t(b2.size()));
    longnumber c1, c2;
    c1.copy(k1[i], false);
    c2.copy(k2[i], false);
    mult(w1[i], A, c1, d, 0);
    mult(w2[i], B, c2, d, 0);
  }
  work_pool_for(count, [&](std::size_t i) {
    ellpt_copy(got1[i], A);
    ellpt_copy(got2[i], B);
    MyThread th(&got1[i], &k1[i], &d);
    th.Run();
    ell_mult(got2[i], k2[i], d, 1);
    th.Wait();
  });
  for (std::size_t i = 0; i < count; ++i) {
    EXPECT_TRUE(same(got1[i], w1[i])) << i;
    EXPECT_TRUE(same(got2[i], w2[i])) << i;
  }
}

}  // namespace
