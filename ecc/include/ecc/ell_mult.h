// Scalar multiplication on a curve domain, and the thread that runs one.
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
// and a p wider than 768 bits (13 limbs or more), every digit step's doubling runs
// on a worker thread (DoppThread) while the calling thread adds: one worker
// per multiplication, started when the digit steps begin and joined before
// ell_mult returns, running ahead of the additions and handing each step's
// point over without a lock; a side that has to wait blocks. Below that
// width the calling thread does all the work, since a worker there costs
// more than it saves. The result does not depend on `threads` or on the
// table. When the worker cannot be
// created or started, the calling thread does the doublings itself (same
// result); on the main thread it first shows "Can't create the thread!" for
// 3 seconds, elsewhere it shows nothing.
//
// MyThread runs one whole ell_mult (threads on) on a joinable thread, for
// callers that multiply two points at once. The starter owns the
// point, the scalar and the domain, creates, runs and waits for the thread,
// and reads the point only after Wait().
#pragma once

#include <cstdint>

#include <wx/thread.h>

#include "ecc/ellpoint.h"

int ell_mult(ellpoint& P, longnumber& k, const ell_domain& d, std::uint8_t threads);

// The three things one multiplication works on.
struct mult_params {
  ellpoint* point = nullptr;
  longnumber* scalar = nullptr;
  const ell_domain* domain = nullptr;
};

class MyThread : public wxThread {
public:
  // params: the starter's record of the same three pointers (kept, not read).
  MyThread(ellpoint* point, longnumber* scalar, const ell_domain* domain,
           mult_params* params = nullptr);
  ~MyThread() override;

  ellpoint* point;
  longnumber* scalar;
  mult_params* parameters;
  const ell_domain* domain;

protected:
  ExitCode Entry() override;
};
