// Soundness checks of a curve domain, and the base-point search.
//
// check_domain(domain, pool) -> 1 when every test passed, else 0. In order:
//   1 G on the curve, 2 p prime, 3 q prime (isprime, 7 rounds, bases from
//   the pool), 4 the curve is not singular (4a^3 + 27b^2 != 0 mod p),
//   5 note: p is lean (carries sparse reduction tables), 6 note: a = -3,
//   7 q is the order of G ((q-1)·G + G + G = G, the result finite;
//   a zero-coordinate O is not the point (0, 0)). The first failing test
//   ends the check. Each outcome is reported as it comes (throw_msg with
//   its seconds; the singular curve by news_message). Only G's coordinates
//   may change (reduced modulo p).
// mov_test(domain) -> 1 when p has no multiplicative order modulo q that
//   divides i! for any i up to mov_test_steps (so the embedding degree is
//   above that), 0 with "Insecure domain found at: i" when one does. Shows
//   a progress display; cannot be cancelled. A q below 2 fails at step 1.
// find_prim_point(P, domain) -> 1 when P is on the curve at the end. An
//   off-curve P is replaced by the first point found by stepping x upwards
//   (root at most (p-1)/2), at most find_point_attempts steps; p must be
//   3 mod 4. P changes only to a point that passed the curve test.
//
// All three run on the GUI thread and report through common/report.h.
#pragma once

#include "ecc/ellpoint.h"

struct rand_pool;

constexpr int check_prime_rounds = 7;
constexpr int mov_test_steps = 50000;
constexpr int mov_progress_every = 500;
constexpr int find_point_attempts = 1000;
constexpr int find_point_note_every = 10;

int check_domain(ell_domain& domain, rand_pool& pool);
int mov_test(const ell_domain& domain);
int find_prim_point(ellpoint& P, const ell_domain& domain);
