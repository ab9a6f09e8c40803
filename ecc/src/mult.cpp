// Scalar multiplication: G by the domain's table (base_table.h), other
// points by double-and-add for small scalars and signed digits (right to
// left) for the others, with the digit steps' doublings handed to the
// process's worker pool (primitives/work_pool.h) when the caller allows
// threads and p is wide enough for it to pay.
//
// The doublings R, 2R, 4R, ... do not depend on the additions, so one pool
// task computes them all and hands each over through a ring of points: it
// publishes step i's point by a release store of `produced`, the caller
// publishes the oldest point it may still read by a release store of
// `needed`, and neither writes what the other may be reading. One task per
// multiplication (not one per step) is what makes the hand-over pay off, and
// the task never waits for the caller while the ring holds the whole chain.
// Whoever waits blocks; nobody spins.
//
// The pool may be busy with other work (other multiplications among it), so
// the task may start late or, were the caller to wait for it, never: the
// caller therefore never waits for a task that no worker has taken. Until a
// worker takes it, the caller computes the doublings it needs itself, one at
// a time, under the chain's lock; a worker that takes the task later goes on
// from the last doubling there. So a multiplication always finishes, even
// run as a pool task on a saturated pool.
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include <wx/intl.h>

#include "common/report.h"
#include "common/secure_mem.h"
#include "primitives/work_pool.h"
#include "base_table.h"
#include "jacobian.h"
#include "mult_engine.h"

namespace ecc_internal {

namespace {

constexpr int kDigitTopBit = 10;        // signed digits from k >= 2^10 on
constexpr u32 kRingMinSlots = 32;       // doublings the worker may run ahead, at least
constexpr u32 kRingMaxBytes = 256 * 1024;  // and at most this much memory
// The caller, once it has caught up with the worker, sleeps until the
// worker is this share of the chain ahead, so it wakes a few times only.
constexpr u32 kWakeShare = 16;
constexpr u32 kWakeMinSteps = 8;
constexpr int kThreadFailSeconds = 3;
constexpr u32 kCacheLimbs = 8;          // 64 bytes

inline u32 round_up(u32 v, u32 m) { return (v + m - 1) / m * m; }

// One side of a hand-off: the waiter blocks until a counter reaches the
// value it wants, the publisher wakes it only once that value is there. No
// side spins: on a busy machine a spinning waiter takes the processor the
// other side needs, and the hand-over then costs more than the work. The
// fences make a missed wake-up impossible: either the publisher sees the
// waiter asleep, or the waiter sees the published value.
class handoff {
public:
  u32 wait_until(const std::atomic<u32>& counter, u32 want) {
    u32 v = counter.load(std::memory_order_acquire);
    if (v >= want) return v;
    std::unique_lock<std::mutex> lock(m_);
    want_ = want;
    sleeping_.store(true, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_seq_cst);
    while ((v = counter.load(std::memory_order_acquire)) < want) cv_.wait(lock);
    sleeping_.store(false, std::memory_order_relaxed);
    return v;
  }
  // Called after the publisher's release store of v into the counter.
  void published(u32 v) {
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (!sleeping_.load(std::memory_order_relaxed)) return;
    std::lock_guard<std::mutex> lock(m_);
    if (sleeping_.load(std::memory_order_relaxed) && v >= want_) cv_.notify_one();
  }

private:
  alignas(64) std::atomic<bool> sleeping_{false};
  u32 want_ = 0;  // guarded by m_
  std::mutex m_;
  std::condition_variable cv_;
};

// Zeroed limbs aligned to a cache line, wiped when released (the scalar's
// digits and the partial sums pass through here).
class arena {
public:
  explicit arena(std::size_t limbs) : raw_(limbs + kCacheLimbs, 0) {
    u64* p = raw_.data();
    while ((reinterpret_cast<std::uintptr_t>(p) & 63) != 0) ++p;
    base_ = p;
  }
  ~arena() { secure_wipe(raw_.data(), raw_.size() * sizeof(u64)); }
  arena(const arena&) = delete;
  arena& operator=(const arena&) = delete;
  u64* data() { return base_; }

private:
  std::vector<u64> raw_;
  u64* base_;
};

}  // namespace

// The doubling side of a multiplication: all doublings of its digit steps,
// or the one doubling of a step. It keeps the worker's name, but no thread
// is started for it: the worker pool runs its Entry().
class DoppThread {
public:
  virtual void Entry() = 0;

protected:
  ~DoppThread() = default;
};

namespace {

void report_no_thread() {
  // Workers show nothing; the result does not suffer either way.
  if (wxThread::IsMain()) throw_msg(wxGetTranslation("Can't create the thread!"), kThreadFailSeconds);
}

template <int N>
class engine {
public:
  engine(const field& f, u32 kn, const mult_tuning& tuning, mult_trace& trace)
      : n_(f.n),
        kn_(kn),
        tuning_(tuning),
        trace_(trace),
        stride_(round_up(jpoint_limbs(f.n), kCacheLimbs)),
        scratch_(round_up(jops<N>::scratch_limbs(f), kCacheLimbs)),
        mem_(std::size_t(2) * scratch_ + std::size_t(5) * stride_ +
             2 * (std::size_t(kn) + 1) + 2 * std::size_t(f.n)),
        main_(f, mem_.data()),
        work_(f, mem_.data() + scratch_),
        pipe_(*this),
        step_(*this) {
    u64* p = mem_.data() + 2 * scratch_;
    for (jpoint* q : {&J_, &R_, &S_, &M_, &D_}) {
      q->v = p;
      p += stride_;
    }
    plus_ = p;
    minus_ = p + kn + 1;
    io_ = minus_ + kn + 1;
  }

  ~engine() { join(); }
  engine(const engine&) = delete;
  engine& operator=(const engine&) = delete;

  // Space for the affine coordinates going in and out (2n limbs).
  u64* io_x() { return io_; }
  u64* io_y() { return io_ + n_; }

  // J := the affine point (plain residues in io_x, io_y).
  void load(bool is_inf) {
    main_.F().to_mont(io_x(), io_x());
    main_.F().to_mont(io_y(), io_y());
    main_.from_affine(J_, io_x(), io_y(), is_inf);
  }

  // J := k·J for the reduced scalar k.
  void run(const u64* k, bool threads) {
    if (main_.inf(J_)) return;
    const int t = top_bit_index(k, kn_);
    if (t < 0) {
      main_.set_inf(J_);
      return;
    }
    if (t == 0) return;
    if (t < kDigitTopBit) {
      double_and_add(k, t);
      return;
    }
    const int m = naf_masks(k, kn_, plus_, minus_);
    trace_.digit_steps = true;
    trace_.steps = u32(m + 1);
    if (!threads || (tuning_.mode == worker_mode::persistent && n_ < kWorkerMinLimbs)) {
      digits_single(u32(m));
    } else if (tuning_.mode == worker_mode::per_step) {
      digits_per_step(u32(m));
    } else {
      digits_persistent(u32(m));
    }
  }

  // io_x, io_y := the affine result; false for O.
  bool result() { return main_.to_affine(J_, io_x(), io_y()); }

  // Waits for the pool task (it has done its last doubling by the time the
  // additions end; waiting after the inversion hides its hand-back). A task
  // no worker has taken is run here, where it does nothing.
  void join() {
    if (!submitted_) return;
    group_.wait();
    submitted_ = false;
    trace_.worker_doublings += pipe_.doublings;
  }

private:
  // All doublings of one multiplication not yet done, into the ring.
  class pipeline final : public DoppThread {
  public:
    explicit pipeline(engine& e) : e_(e) {}
    // The pool task. On the caller's own thread (a forked child runs tasks
    // where they are submitted; the caller's final wait runs a task no
    // worker took) it does nothing: the caller does its doublings itself.
    void Entry() override {
      if (std::this_thread::get_id() == e_.caller_) return;
      u32 first;
      {
        std::lock_guard<std::mutex> lock(chain);
        taken.store(true, std::memory_order_relaxed);
        first = produced.load(std::memory_order_relaxed);
      }
      const u32 last = e_.last_;
      u32 seen = 0;  // a value of `needed` read before; it only grows
      for (u32 i = first; i <= last; ++i) {
        if (i >= seen + e_.slots_) seen = room.wait_until(needed, i - e_.slots_ + 1);
        const jpoint slot = e_.ring(i);
        e_.work_.copy(slot, e_.ring(i - 1));
        e_.work_.dbl(slot);
        produced.store(i + 1, std::memory_order_release);
        ready.published(i + 1);
        ++doublings;
      }
      burn_stack();
    }
    // The caller's doubling of the next point while no worker has taken
    // the task; false once one has (it then does them all).
    bool caller_double() {
      std::lock_guard<std::mutex> lock(chain);
      if (taken.load(std::memory_order_relaxed)) return false;
      const u32 i = produced.load(std::memory_order_relaxed);
      e_.main_.copy(e_.ring(i), e_.ring(i - 1));
      e_.main_.dbl(e_.ring(i));
      produced.store(i + 1, std::memory_order_release);
      return true;
    }
    alignas(64) std::atomic<u32> produced{0};  // ring(i) is ready for i < produced
    alignas(64) std::atomic<u32> needed{0};    // the caller may still read ring(i), i >= needed
    handoff ready;                             // the caller waits for `produced`
    handoff room;                              // the worker waits for `needed`
    alignas(64) u32 doublings = 0;             // read after the join
    // Who produces: the caller until a worker takes the task, that worker
    // from then on. Written under `chain`; the caller reads it without.
    std::atomic<bool> taken{false};
    std::mutex chain;

  private:
    engine& e_;
  };

  // One digit step's doubling of D.
  class step_double final : public DoppThread {
  public:
    explicit step_double(engine& e) : e_(e) {}
    void Entry() override {
      on_worker = std::this_thread::get_id() != e_.caller_;
      e_.work_.dbl(e_.D_);
      burn_stack();
    }
    bool on_worker = false;  // read after the step's wait

  private:
    engine& e_;
  };

  u32 n_;
  u32 kn_;
  const mult_tuning& tuning_;
  mult_trace& trace_;
  u32 stride_;
  u32 scratch_;
  arena mem_;
  jops<N> main_;  // the calling thread's arithmetic
  jops<N> work_;  // the worker's arithmetic (own scratch)
  jpoint J_, R_, S_, M_, D_;
  // The hand-over ring: every point of the doubling chain when that fits,
  // so the worker never has to wait for the caller on the usual sizes.
  std::unique_ptr<u64[]> ring_mem_;
  u64* ring_ = nullptr;
  u32 slots_ = 0;
  u64* plus_ = nullptr;
  u64* minus_ = nullptr;
  u64* io_ = nullptr;
  u32 last_ = 0;
  u32 pipe_seen_ = 0;  // the last `needed` the caller published
  pipeline pipe_;
  step_double step_;
  const std::thread::id caller_ = std::this_thread::get_id();
  work_group group_;
  bool submitted_ = false;  // the pipeline is in group_

  jpoint ring(u32 i) const { return jpoint{ring_ + std::size_t(i % slots_) * stride_}; }

  // Room for the ring of an m-step chain; false when memory is short.
  bool make_ring(u32 m) {
    const u32 fit = kRingMaxBytes / (stride_ * u32(sizeof(u64)));
    slots_ = m + 1 < fit ? m + 1 : (fit > kRingMinSlots ? fit : kRingMinSlots);
    ring_mem_.reset(new (std::nothrow) u64[std::size_t(slots_) * stride_ + kCacheLimbs]);
    if (!ring_mem_) return false;
    u64* p = ring_mem_.get();
    while ((reinterpret_cast<std::uintptr_t>(p) & 63) != 0) ++p;
    ring_ = p;
    return true;
  }
  int plus_bit(u32 i) const { return bit_of(plus_, kn_ + 1, i); }
  int minus_bit(u32 i) const { return bit_of(minus_, kn_ + 1, i); }

  // Left to right: T := 2T, plus J for each set bit below the top.
  void double_and_add(const u64* k, int t) {
    main_.copy(R_, J_);
    for (int b = t - 1; b >= 0; --b) {
      main_.dbl(R_);
      ++trace_.caller_doublings;
      if (bit_of(k, kn_, u32(b))) main_.add(R_, J_);
    }
    main_.copy(J_, R_);
  }

  // S collects the points of the +1 digits, M those of the -1 digits; the
  // running point R doubles after each step; J := S - M.
  void digits_single(u32 m) {
    main_.copy(R_, J_);
    main_.set_inf(S_);
    main_.set_inf(M_);
    for (u32 i = 0; i <= m; ++i) {
      if (plus_bit(i)) main_.add(S_, R_);
      if (minus_bit(i)) main_.add(M_, R_);
      if (i < m) {
        main_.dbl(R_);
        ++trace_.caller_doublings;
      }
    }
    finish_digits();
  }

  void digits_persistent(u32 m) {
    // A pool of one worker (or a forked child's, which runs tasks inline)
    // has nobody to double beside this thread.
    if (work_pool_size() < 2 || !make_ring(m)) {
      digits_single(m);
      return;
    }
    if (tuning_.fail_worker_start) {
      trace_.fell_back = true;
      report_no_thread();
      digits_single(m);
      return;
    }
    last_ = m;
    main_.copy(ring(0), J_);
    pipe_.produced.store(1, std::memory_order_relaxed);
    pipe_.needed.store(0, std::memory_order_relaxed);
    pipe_seen_ = 0;
    group_.submit([this] { pipe_.Entry(); });
    submitted_ = true;
    ++trace_.threads;
    const u32 batch = m / kWakeShare > kWakeMinSteps ? m / kWakeShare : kWakeMinSteps;
    main_.set_inf(S_);
    main_.set_inf(M_);
    u32 ready = 1;  // a value of `produced` read before; it only grows
    for (u32 i = 0; i <= m; ++i) {
      const int dp = plus_bit(i);
      if (!dp && !minus_bit(i)) continue;
      if (i >= pipe_seen_ + slots_ / 2) {  // tell the worker only now and then
        pipe_.needed.store(i, std::memory_order_release);
        pipe_.room.published(i);
        pipe_seen_ = i;
      }
      if (ready <= i) {
        pipe_.needed.store(i, std::memory_order_release);
        pipe_.room.published(i);
        pipe_seen_ = i;
        while (ready <= i) {
          // Not taken yet: the pool may be busy for long, so double here.
          if (!pipe_.taken.load(std::memory_order_acquire) && pipe_.caller_double()) {
            ++ready;
            ++trace_.caller_doublings;
            continue;
          }
          // Behind the ring's end the worker may wait for this thread: then
          // ask for step i alone.
          u32 want = i + batch;
          if (want > m || want >= i + slots_ / 2) want = i;
          ready = pipe_.ready.wait_until(pipe_.produced, want + 1);
        }
      }
      main_.add(dp ? S_ : M_, ring(i));
    }
    finish_digits();
  }

  // The letter of the classic scheme: every step hands a doubling of D to
  // the pool while this thread adds A, and waits for it (running it here
  // when no worker has taken it).
  void digits_per_step(u32 m) {
    const bool pool = !tuning_.fail_worker_start;
    if (!pool) {
      trace_.fell_back = true;
      report_no_thread();
    }
    main_.copy(D_, J_);
    main_.copy(R_, J_);  // A
    main_.set_inf(S_);
    main_.set_inf(M_);
    for (u32 i = 0; i <= m; ++i) {
      if (pool) {
        group_.submit([this] { step_.Entry(); });
        ++trace_.threads;
      }
      if (plus_bit(i)) main_.add(S_, R_);
      if (minus_bit(i)) main_.add(M_, R_);
      if (pool) {
        group_.wait();
        ++(step_.on_worker ? trace_.worker_doublings : trace_.caller_doublings);
      } else {
        main_.dbl(D_);
        ++trace_.caller_doublings;
      }
      main_.copy(R_, D_);
    }
    finish_digits();
  }

  void finish_digits() {
    main_.sub(S_, M_);
    main_.copy(J_, S_);
  }
};

template <int N>
void run_width(const field& f, ellpoint& P, const u64* k, u32 kn, bool threads,
               const mult_tuning& tuning, mult_trace& trace) {
  trace.width = N;
  engine<N> e(f, kn, tuning, trace);
  load_mod(e.io_x(), P.x, f.p, f.n);
  load_mod(e.io_y(), P.y, f.p, f.n);
  e.load(false);
  e.run(k, threads);
  const bool finite = e.result();
  e.join();
  burn_stack();
  if (!finite) {
    ellpt_set_inf(P);
    return;
  }
  store_number(P.x, e.io_x(), f.n, f.pbytes);
  store_number(P.y, e.io_y(), f.n, f.pbytes);
  P.inf = 0;
}

bool is_base_point(const ellpoint& P, const ell_domain& d) {
  return !P.inf && !d.G.inf && same_number(P.x, d.G.x) && same_number(P.y, d.G.y);
}

// Limbs that are wiped when released.
class wiped_limbs {
public:
  explicit wiped_limbs(u32 n) : v_(n ? n : 1, 0) {}
  ~wiped_limbs() { wipe(); }
  wiped_limbs(const wiped_limbs&) = delete;
  wiped_limbs& operator=(const wiped_limbs&) = delete;
  u64* data() { return v_.data(); }
  void resize(u32 n) {
    wipe();
    v_.assign(n ? n : 1, 0);
  }

private:
  std::vector<u64> v_;
  void wipe() { secure_wipe(v_.data(), v_.size() * sizeof(u64)); }
};

// kl := k mod q, and k too (the caller's number); returns the limbs of kl
// in use (at least 1). kl gets room for max(limbs of k, limbs of q).
u32 reduce_scalar(wiped_limbs& kl, longnumber& k, const ell_domain& d) {
  const u32 qn = sig_limbs(d.q);
  u32 kn = sig_limbs(k);
  const u32 width = kn > qn ? kn : qn;
  kl.resize(width);
  load_number(kl.data(), width, k);
  if (qn > 0) {
    std::vector<u64> q(qn);
    load_number(q.data(), qn, d.q);
    if (kn > qn || (kn == qn && cmp(kl.data(), q.data(), qn) >= 0)) {
      wiped_limbs r(qn);
      rem(r.data(), kl.data(), kn, q.data(), qn);
      store_number(k, r.data(), qn, 0);
      for (u32 i = 0; i < width; ++i) kl.data()[i] = i < qn ? r.data()[i] : 0;
      kn = qn;
    }
  }
  kn = norm(kl.data(), kn);
  return kn == 0 ? 1 : kn;
}

}  // namespace

int ell_mult_tuned(ellpoint& P, longnumber& k, const ell_domain& d, std::uint8_t threads,
                   const mult_tuning& tuning, mult_trace* trace) {
  mult_trace local;
  mult_trace& tr = trace != nullptr ? *trace : local;
  tr = mult_trace{};

  // k := k mod q, in the caller's number.
  wiped_limbs kl(0);
  const u32 kn = reduce_scalar(kl, k, d);

  field f;
  if (P.inf || !f.init(d)) {
    ellpt_set_inf(P);
    return 0;
  }
  if (tuning.fixed_base && is_base_point(P, d)) {
    if (const std::shared_ptr<const base_table> t = table_for(d, f)) {
      tr.fixed_base = true;
      mult_by_table(P, kl.data(), kn, f, *t);
      return 0;
    }
  }
  const bool thr = threads != 0;
  const u32 w = tuning.generic_width ? 0 : f.n;
  switch (w) {
    case 4: run_width<4>(f, P, kl.data(), kn, thr, tuning, tr); break;
    case 5: run_width<5>(f, P, kl.data(), kn, thr, tuning, tr); break;
    case 6: run_width<6>(f, P, kl.data(), kn, thr, tuning, tr); break;
    case 8: run_width<8>(f, P, kl.data(), kn, thr, tuning, tr); break;
    case 9: run_width<9>(f, P, kl.data(), kn, thr, tuning, tr); break;
    case 12: run_width<12>(f, P, kl.data(), kn, thr, tuning, tr); break;
    case 16: run_width<16>(f, P, kl.data(), kn, thr, tuning, tr); break;
    default: run_width<0>(f, P, kl.data(), kn, thr, tuning, tr); break;
  }
  return 0;
}

bool ell_mult_joint(ellpoint& R, longnumber& u1, longnumber& u2, const ellpoint& Q,
                    const ell_domain& d) {
  field f;
  if (!f.init(d)) return false;
  const std::shared_ptr<const base_table> t = table_for(d, f);
  if (!t || !ellpt_on_curve(Q, d)) return false;
  wiped_limbs a(0), b(0);
  const u32 an = reduce_scalar(a, u1, d);
  const u32 bn = reduce_scalar(b, u2, d);
  // Both have room for q's limbs, and a usable table means q > 0, so both
  // reduced scalars fit in kn limbs.
  const u32 kn = an > bn ? an : bn;
  if (Q.inf || is_zero(b.data(), kn)) {
    mult_by_table(R, a.data(), kn, f, *t);
    return true;
  }
  joint_mult(R, a.data(), b.data(), kn, Q, f, *t);
  return true;
}

}  // namespace ecc_internal

int ell_mult(ellpoint& P, longnumber& k, const ell_domain& d, std::uint8_t threads) {
  return ecc_internal::ell_mult_tuned(P, k, d, threads, ecc_internal::mult_tuning{}, nullptr);
}

MyThread::MyThread(ellpoint* pt, longnumber* s, const ell_domain* d, mult_params* params)
    : point(pt), scalar(s), parameters(params), domain(d) {}

MyThread::~MyThread() { group_.wait(); }

wxThreadError MyThread::Create(unsigned int) { return wxTHREAD_NO_ERROR; }

wxThreadError MyThread::Run() {
  if (running_) return wxTHREAD_RUNNING;
  running_ = true;
  group_.submit([this] { Entry(); });
  return wxTHREAD_NO_ERROR;
}

wxThread::ExitCode MyThread::Wait() {
  group_.wait();
  running_ = false;
  return nullptr;
}

wxThread::ExitCode MyThread::Entry() {
  ell_mult(*point, *scalar, *domain, 1);
  return nullptr;
}
