// A key pair of the elliptic benchmarks: d drawn in [1, q-1] from the tap
// (draw_in_range), Q = d·G on the domain. Aborts when the draw fails.
#pragma once

#include <cstdlib>

#include "ecc/ell_mult.h"
#include "ecc/random_range.h"
#include "engine/pool_tap.h"

namespace bench_key_pair {

inline void key_pair(ell_domain& dom, pool_tap& tap, longnumber& d, ellpoint& Q) {
  longnumber bound(dom.q.capacity + 2);
  bound.copy(dom.q, false);
  bound.decrement();
  if (!draw_in_range(d, bound, tap)) std::abort();
  longnumber dc(d.capacity + 2, true);
  dc.copy(d, false);
  ellpt_copy(Q, dom.G);
  ell_mult(Q, dc, dom, 1);
}

}  // namespace bench_key_pair
