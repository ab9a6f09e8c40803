// Scalar multiplication on a curve domain, and the worker that runs one
// beside its caller.
//
// ell_mult(P, k, domain, threads): P := k·P, and k := k mod q in place (the
// caller's scalar is reduced: pass a copy when it is needed afterwards).
// Returns 0 always; the result is in P. The domain is only read, so several
// multiplications may run on one domain at once.
//
// The work is done in Jacobian coordinates with one inversion at the end.
// When P is the domain's G (the same x and y values, both finite) and the
// domain allows it (G on the curve, p prime), a table of multiples of G kept
// in the domain (built by the first such multiplication, guarded, so two
// threads may multiply on one domain) does the work with about one addition
// per 5 bits of k. Otherwise: k mod q = 0 gives O, 1 leaves P (reduced
// modulo p), 2..1023 run double-and-add, larger scalars run signed digits
// (non-adjacent form). With `threads` set, a reduced scalar of 1024 or more
// and a p wider than 768 bits (13 limbs or more), the digit steps' doublings
// run as one task on the process's worker pool (primitives/work_pool.h)
// while the calling thread adds: the task runs ahead of the additions and
// hands each step's point over without a lock; a side that has to wait
// blocks. No thread is started for it. Until a worker takes the task the
// calling thread does the doublings it needs itself, so a multiplication
// finishes however busy the pool is (also when it runs as a pool task
// itself). Below that width, or with a pool of one worker, the calling
// thread does all the work, since a worker there costs more than it saves.
// The result does not depend on `threads`, the pool or the table.
//
// MyThread runs one whole ell_mult (threads on) beside its starter, for
// callers that multiply two points at once. It keeps the shape of a
// joinable thread (Create, Run, Wait; the starter owns the point, the scalar
// and the domain and reads the point only after Wait()), but starts no
// thread: Run() hands the multiplication to the worker pool, and Wait() runs
// it on the calling thread when no worker has taken it yet, so it never
// waits for a busy pool. Create() and Run() always succeed; deleting a
// MyThread that runs waits for it.
#pragma once

#include <cstdint>

#include <wx/thread.h>

#include "ecc/ellpoint.h"
#include "primitives/work_pool.h"

int ell_mult(ellpoint& P, longnumber& k, const ell_domain& d, std::uint8_t threads);

// The three things one multiplication works on.
struct mult_params {
  ellpoint* point = nullptr;
  longnumber* scalar = nullptr;
  const ell_domain* domain = nullptr;
};

class MyThread {
public:
  // params: the starter's record of the same three pointers (kept, not read).
  MyThread(ellpoint* point, longnumber* scalar, const ell_domain* domain,
           mult_params* params = nullptr);
  ~MyThread();
  MyThread(const MyThread&) = delete;
  MyThread& operator=(const MyThread&) = delete;

  wxThreadError Create(unsigned int stack_size = 0);
  wxThreadError Run();
  wxThread::ExitCode Wait();

  ellpoint* point;
  longnumber* scalar;
  mult_params* parameters;
  const ell_domain* domain;

protected:
  wxThread::ExitCode Entry();

private:
  work_group group_;
  bool running_ = false;  // the starter's own state: Run() .. Wait()
};
