// Knobs and a trace of the scalar multiplication, for tests and benchmarks.
// Internal to qk_ecc; ell_mult is ell_mult_tuned with the defaults.
#pragma once

#include <cstdint>

#include "ecc/ell_mult.h"

namespace ecc_internal {

// Below this width of p (limbs) a doubling is too short for a worker to pay
// for its start and its hand-overs: the calling thread then does the whole
// multiplication, flag or not. bench/ecc (flag set against clear, k·P) put
// 1024 bits at a median of 0.87 of the single thread's time and 768 bits at
// 1.05 (0.8 to 1.5 with the machine's load); the widths between run the
// run-time-width arithmetic, whose longer doublings pay the worker better.
// Measured again with the doublings on the worker pool (15 hardware threads,
// load average 4 to 15): 1024 bits 0.65 to 0.87 idle, 0.71 to 1.03 loaded;
// 768 bits with the threshold lowered to 12 limbs 0.89 and 1.14 idle, 0.72
// and 1.01 loaded, so no steady gain there: the threshold stays.
constexpr std::uint32_t kWorkerMinLimbs = 13;

enum class worker_mode : std::uint8_t {
  persistent,  // one pool task per multiplication, handing each doubling over
  per_step,    // one pool task per digit step, waited for in the step
};

struct mult_tuning {
  worker_mode mode = worker_mode::persistent;
  // Acts as if no worker could take the doublings (the failure path: the
  // message, then the calling thread does them).
  bool fail_worker_start = false;
  // Runs the run-time-width arithmetic even where a fixed width exists.
  bool generic_width = false;
  // Multiplies G by the domain's table (when it allows one).
  bool fixed_base = true;
};

// What a multiplication did.
struct mult_trace {
  bool digit_steps = false;     // the signed-digit path ran
  std::uint32_t steps = 0;      // digit steps
  std::uint32_t threads = 0;    // doubling tasks handed to the worker pool
  // Doublings done by a pool worker and by the calling thread (which does
  // those no worker has taken yet); together every digit step's doubling.
  std::uint32_t worker_doublings = 0;
  std::uint32_t caller_doublings = 0;
  bool fell_back = false;       // the failure path ran
  std::uint32_t width = 0;      // limbs of the fixed-width code, 0 for run time
  bool fixed_base = false;      // G's table did the work (nothing else is counted)
};

int ell_mult_tuned(ellpoint& P, longnumber& k, const ell_domain& d, std::uint8_t threads,
                   const mult_tuning& tuning, mult_trace* trace);

// R := u1·G + u2·Q in one pass over G's table (u1 and u2 reduced modulo q
// in place, as ell_mult does). False, with R untouched, where the domain has
// no usable table or Q is not on the curve: the caller then multiplies
// plainly, which gives the same point wherever the joint pass runs.
bool ell_mult_joint(ellpoint& R, longnumber& u1, longnumber& u2, const ellpoint& Q,
                    const ell_domain& d);

}  // namespace ecc_internal
