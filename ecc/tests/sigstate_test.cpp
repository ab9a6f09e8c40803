// Precomputed ephemeral keys: prepared on a worker thread, spent by one
// signature, cleared and wiped; the fallbacks; and the rule that nothing
// draws from the pool while the worker runs.
//
// The thread rules are checked under ThreadSanitizer by the third build of
// scripts/test.sh (-DQK_TSAN=ON, target thread_tests, ctest -L threads).
#include "ecdsa_internal.h"
#include "ecdsa_test_util.h"

using namespace ecdsa_test;

namespace {

bool all_bytes(const longnumber& x, std::uint8_t v) {
  for (std::uint32_t i = 0; i < x.capacity; ++i)
    if (x.buf[i] != v) return false;
  return true;
}

// Every byte of the block behind the number, beyond its capacity too.
bool block_zero(const longnumber& x) {
  for (std::uint32_t i = 0; i < x.allocated(); ++i)
    if (x.buf[i] != 0) return false;
  return true;
}

class Sigstate : public ecdsa_case {
protected:
  // What the signing dialog does: busy 1 and ready 0, the worker runs
  // prep_ephem on its own copy of the domain and sets ready 1 at its end,
  // and the dialog joins it.
  class prep_worker : public wxThread {
  public:
    prep_worker(sigstate& st, const ell_domain& d, std::uint8_t threads, rand_pool& pool)
        : wxThread(wxTHREAD_JOINABLE), st_(st), threads_(threads), pool_(pool) {
      elldom_copy(dom_, const_cast<ell_domain&>(d));
    }
    int result = -1;

  protected:
    ExitCode Entry() override {
      result = prep_ephem(st_, dom_, threads_, pool_);
      st_.busy.store(0);
      st_.ready = 1;
      return nullptr;
    }

  private:
    sigstate& st_;
    ell_domain dom_;
    std::uint8_t threads_;
    rand_pool& pool_;
  };

  std::unique_ptr<prep_worker> start(sigstate& st, const ell_domain& d, std::uint8_t threads = 1) {
    st.busy.store(1);
    st.ready = 0;
    auto w = std::make_unique<prep_worker>(st, d, threads, *pool);
    EXPECT_EQ(w->Create(), wxTHREAD_NO_ERROR);
    EXPECT_EQ(w->Run(), wxTHREAD_NO_ERROR);
    return w;
  }
  int prepare(sigstate& st, const ell_domain& d, std::uint8_t threads = 1) {
    auto w = start(st, d, threads);
    w->Wait();
    return w->result;
  }
};

TEST_F(Sigstate, FreshRecord) {
  sigstate st;
  EXPECT_EQ(st.ready, 0);
  EXPECT_EQ(st.used, 1);
  EXPECT_EQ(st.busy.load(), 0);
  EXPECT_TRUE(st.dom_name.empty());
  EXPECT_TRUE(st.k.is_secure());
  EXPECT_TRUE(st.kinv.is_secure());
}

// The precomputed key signs once, exactly as the plain signing equation
// with that k; then the record is spent and the next signature falls back.
TEST_F(Sigstate, PrecomputedKeyIsUsedOnce) {
  for (std::uint8_t threads : {0, 1}) {
    SCOPED_TRACE(int(threads));
    ell_domain dom;
    key_pair key;
    make_key(key, dom, 71);
    const wxString file = make_file("doc.txt");
    sigstate st;
    ASSERT_EQ(prepare(st, dom, threads), 1);
    EXPECT_EQ(st.ready, 1);
    EXPECT_EQ(st.used, 0);
    EXPECT_EQ(st.busy.load(), 0);
    EXPECT_EQ(st.dom_name, "p256r1");
    EXPECT_EQ(st.dom, nullptr);

    // kinv·k = 1 and r = x(k·G).
    longnumber one(8);
    one.copy(st.k, false);
    one.multmod(st.kinv, dom.q);
    EXPECT_EQ(hex_of(one), "1");
    longnumber k0(8, true), r0(8);
    k0.copy(st.k, false);
    r0.copy(st.r, false);

    log.clear();
    wxString h = "sha2";
    longnumber r, s;
    ASSERT_EQ(ell_sign_pre(st, file, dom, key.d, r, s, h, *pool), 0);
    EXPECT_TRUE(log.log.empty());
    EXPECT_EQ(hex_of(r), hex_of(r0));
    EXPECT_TRUE(ell_verify_file(file, dom, key.Q, r, s, h, 1));

    longnumber hd(8), rp, sp;
    ASSERT_EQ(ecdsa_internal::digest_by_name(hd, file, h, true, true),
              ecdsa_internal::digest_status::ok);
    longnumber q;
    q.copy(dom.q, false);
    ASSERT_TRUE(ecdsa_internal::sign_with_k(rp, sp, hd, k0, key.d, dom, q));
    EXPECT_EQ(hex_of(rp), hex_of(r));
    EXPECT_EQ(hex_of(sp), hex_of(s));

    // Spent: k and kinv wiped, r kept.
    EXPECT_TRUE(block_zero(st.k));
    EXPECT_TRUE(block_zero(st.kinv));
    EXPECT_EQ(st.k.used, 0u);
    EXPECT_EQ(st.ready, 0);
    EXPECT_EQ(st.used, 1);
    EXPECT_EQ(st.dom_name, "empty");
    EXPECT_EQ(hex_of(st.r), hex_of(r0));

    // The second signature draws a fresh k.
    longnumber r2, s2;
    ASSERT_EQ(ell_sign_pre(st, file, dom, key.d, r2, s2, h, *pool), 0);
    EXPECT_NE(hex_of(r2), hex_of(r));
    EXPECT_TRUE(ell_verify_file(file, dom, key.Q, r2, s2, h, 1));
    EXPECT_EQ(hex_of(st.r), hex_of(r0));
  }
}

TEST_F(Sigstate, AnotherDomainsKeyIsNotUsed) {
  ell_domain p256, s253;
  dom_stretch253(s253);
  key_pair kp, ks;
  make_key(kp, p256, 72);
  make_key(ks, s253, 73);
  const wxString file = make_file("doc.txt");
  sigstate st;
  ASSERT_EQ(prepare(st, s253), 1);
  longnumber r0;
  r0.copy(st.r, false);
  wxString h = "sha4";
  longnumber r, s;
  ASSERT_EQ(ell_sign_pre(st, file, p256, kp.d, r, s, h, *pool), 0);
  EXPECT_TRUE(ell_verify_file(file, p256, kp.Q, r, s, h, 1));
  EXPECT_EQ(st.ready, 1);  // untouched
  EXPECT_EQ(st.used, 0);
  EXPECT_FALSE(all_bytes(st.k, 0));
  ASSERT_EQ(ell_sign_pre(st, file, s253, ks.d, r, s, h, *pool), 0);
  EXPECT_EQ(hex_of(r), hex_of(r0));
  EXPECT_TRUE(ell_verify_file(file, s253, ks.Q, r, s, h, 1));
  EXPECT_EQ(st.used, 1);
}

// A precomputed key weighs the digest's length too: a SHA-256 digest ending
// in a zero byte is no short digest on a 32-byte q, SHA-256 on 768 bits is.
TEST_F(Sigstate, ShortDigestWarningWeighsTheDigestLength) {
  const wxString kShortDigest =
      "Hash size is smaller than domain size.\nQuestionable practice!\n\nPlease consider "
      "discarding this signature\nand redo with larger hash";
  ell_domain p256, big;
  dom_brenic768(big);
  key_pair kp, kb;
  make_key(kp, p256, 74);
  make_key(kb, big, 75);
  const wxString file = make_zero_top_sha256_file("zero_top.txt");
  struct row {
    const ell_domain* dom;
    const key_pair* key;
    bool warned;
  };
  for (const row& c : {row{&p256, &kp, false}, row{&big, &kb, true}}) {
    SCOPED_TRACE(c.warned ? "768 bits" : "p256r1");
    sigstate st;
    ASSERT_EQ(prepare(st, *c.dom), 1);
    log.clear();
    wxString h = "sha2";
    longnumber r, s;
    ASSERT_EQ(ell_sign_pre(st, file, *c.dom, c.key->d, r, s, h, *pool), 0);
    EXPECT_EQ(st.used, 1);  // the precomputed key was spent
    EXPECT_EQ(log.saw(kShortDigest), c.warned);
    EXPECT_TRUE(ell_verify_file(file, *c.dom, c.key->Q, r, s, h, 1));
  }
}

TEST_F(Sigstate, MissingFileOrFailedDigestKeepsThePrecomputation) {
  ell_domain dom;
  key_pair key;
  make_key(key, dom, 74);
  sigstate st;
  ASSERT_EQ(prepare(st, dom), 1);
  longnumber r0;
  r0.copy(st.r, false);
  longnumber r, s;
  r.set_int(3);
  wxString h = "sha2";
  EXPECT_EQ(ell_sign_pre(st, wpath("missing"), dom, key.d, r, s, h, *pool), -1);
  EXPECT_TRUE(log.saw("File does not exist error\ncannot sign"));
  write_file(path("empty.txt"), {});
  h = "Gruvs_lc";
  EXPECT_EQ(ell_sign_pre(st, wpath("empty.txt"), dom, key.d, r, s, h, *pool), -1);
  EXPECT_TRUE(log.saw(" hash calculation failed"));
  EXPECT_EQ(hex_of(r), "3");
  EXPECT_EQ(st.ready, 1);
  EXPECT_EQ(st.used, 0);

  // An unknown name signs as Yeffg_7_1, still with the precomputed key.
  log.clear();
  const wxString file = make_file("doc.txt");
  h = "Sha2";
  ASSERT_EQ(ell_sign_pre(st, file, dom, key.d, r, s, h, *pool), 0);
  EXPECT_EQ(h, "Yeffg_7_1");
  EXPECT_TRUE(log.saw("unknown hash,\n using Yeffg_7_1 instead"));
  EXPECT_EQ(hex_of(r), hex_of(r0));
  EXPECT_TRUE(ell_verify_file(file, dom, key.Q, r, s, h, 1));
}

// A precomputation without an inverse of k (q made composite) prints its
// text, is marked used and is not signed with.
TEST_F(Sigstate, FailedPrecomputationFallsBack) {
  ell_domain dom, composite;
  key_pair key;
  make_key(key, dom, 75);
  elldom_copy(composite, dom);
  longnumber three;
  three.set_int(3);
  composite.q.multself(three);
  composite.q.setsize(true);
  sigstate st;
  bool failed = false;
  for (int i = 0; i < 64 && !failed; ++i) {
    ::testing::internal::CaptureStdout();
    const int res = prepare(st, composite, 0);
    const std::string out = ::testing::internal::GetCapturedStdout();
    if (res == 0) {
      failed = true;
      EXPECT_EQ(out, "Warning: could not determine inv of ephemeral key.");
    } else {
      EXPECT_EQ(out, "");
    }
  }
  ASSERT_TRUE(failed);
  EXPECT_EQ(st.ready, 1);  // set by the thread's end
  EXPECT_EQ(st.used, 1);
  EXPECT_TRUE(all_bytes(st.k, 0));
  const wxString file = make_file("doc.txt");
  wxString h = "sha2";
  longnumber r, s;
  ASSERT_EQ(ell_sign_pre(st, file, dom, key.d, r, s, h, *pool), 0);
  EXPECT_TRUE(ell_verify_file(file, dom, key.Q, r, s, h, 1));
}

// An uninitialised pool cannot be primed off the GUI thread: the worker
// gives up (no hang, no key), and the record falls back.
TEST_F(Sigstate, UnprimedPoolFailsThePrecomputation) {
  rand_pool fresh(env);
  ell_domain dom;
  sigstate st;
  st.busy.store(1);
  int res = -1;
  fn_thread::run_and_wait([&] { res = prep_ephem(st, dom, 1, fresh); });
  EXPECT_EQ(res, 0);
  EXPECT_EQ(st.used, 1);
  EXPECT_EQ(st.busy.load(), 0);
  EXPECT_TRUE(all_bytes(st.k, 0));
}

TEST_F(Sigstate, FreeFillsTheKeysWithThirteens) {
  ell_domain dom;
  sigstate st;
  ASSERT_EQ(prepare(st, dom), 1);
  ASSERT_GT(st.k.capacity, 0u);
  ASSERT_GT(st.kinv.capacity, 0u);
  sigstate_free(st);
  EXPECT_TRUE(all_bytes(st.k, 0x0D));
  EXPECT_TRUE(all_bytes(st.kinv, 0x0D));
  EXPECT_EQ(st.used, 1);
  EXPECT_EQ(st.ready, 0);
  // Made usable again.
  sigstate_init(st);
  EXPECT_TRUE(all_bytes(st.k, 0));
  EXPECT_EQ(st.used, 1);
  EXPECT_EQ(prepare(st, dom), 1);
}

// While the worker may still run, the record and the pool are left alone.
TEST_F(Sigstate, BusyRecordIsRefused) {
  ell_domain dom;
  key_pair key;
  make_key(key, dom, 76);
  const wxString file = make_file("doc.txt");
  sigstate st;
  st.busy.store(1);
  const std::int32_t pos = pool->out_pos;
  longnumber r, s;
  r.set_int(9);
  wxString h = "sha2";
  EXPECT_EQ(ell_sign_pre(st, file, dom, key.d, r, s, h, *pool), -1);
  EXPECT_TRUE(log.saw("ephemeral key still in preparation\ncannot sign yet"));
  EXPECT_EQ(pool->out_pos, pos);
  EXPECT_EQ(hex_of(r), "9");
}

// The signing dialog's rhythm: precompute on the worker while the GUI
// thread does work that leaves the pool alone (a verification), join, sign
// with the prepared key, sign again (the fallback draws from the pool on
// the GUI thread, after the join), and start the next precomputation.
// Under ThreadSanitizer (see the top of this file) this reports nothing.
TEST_F(Sigstate, PoolIsNeverDrawnWhileTheWorkerRuns) {
  ell_domain dom;
  key_pair key;
  make_key(key, dom, 77);
  const wxString file = make_file("doc.txt");
  wxString h = "sha2";
  longnumber r, s;
  ASSERT_EQ(ell_sign_file(file, dom, key.d, r, s, h, 1, 0, nullptr, *pool), 0);
  sigstate st;
  std::vector<std::string> rs;
  for (int round = 0; round < 3; ++round) {
    auto w = start(st, dom);
    EXPECT_TRUE(ell_verify_file(file, dom, key.Q, r, s, h, 1));
    w->Wait();
    ASSERT_EQ(w->result, 1);
    longnumber r1, s1, r2, s2;
    ASSERT_EQ(ell_sign_pre(st, file, dom, key.d, r1, s1, h, *pool), 0);
    ASSERT_EQ(ell_sign_pre(st, file, dom, key.d, r2, s2, h, *pool), 0);
    EXPECT_TRUE(ell_verify_file(file, dom, key.Q, r1, s1, h, 1));
    EXPECT_TRUE(ell_verify_file(file, dom, key.Q, r2, s2, h, 1));
    rs.push_back(hex_of(r1));
    rs.push_back(hex_of(r2));
  }
  std::sort(rs.begin(), rs.end());
  EXPECT_EQ(std::unique(rs.begin(), rs.end()), rs.end());
}

}  // namespace
