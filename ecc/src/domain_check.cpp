// Domain soundness checks and the base-point search.
#include "ecc/domain_check.h"

#include <memory>

#include <wx/intl.h>

#include "common/report.h"
#include "ecc/ell_mult.h"
#include "primitives/rand_pool.h"

namespace {

// A copy of a domain's number that the number class may recount and reduce
// without touching the domain.
void take(longnumber& dst, const longnumber& src) {
  dst.set_bytes(src.buf, std::int32_t(src.capacity));
}

// The limb count is taken afresh before the test, which is why the argument is not const: a stale
// count could hide a value of 1 behind leading zero limbs.
bool is_one(longnumber& x) {
  x.setsize(true);
  return x.used == 1 && x.buf[0] == 1;
}

bool is_zero(longnumber& x) {
  x.setsize(true);
  return x.used == 0;
}

}  // namespace

// Runs the checks in order and returns 0 at the first that fails, 1 when all hold. The numbers are
// tested on copies; only the point arithmetic reads the domain itself.
int check_domain(ell_domain& d, rand_pool& pool) {
  // 1
  if (!ellpt_on_curve(d.G, d)) {
    throw_msg(_("Aborting: d0 is not even in ellipse."), 5);
    return 0;
  }
  throw_msg(_("Found: \nCurrent d0 is in ellipse."), 2);

  longnumber p(8), q(8), a(8), b(8);
  take(p, d.p);
  take(q, d.q);
  take(a, d.a);
  take(b, d.b);

  // 2
  if (!p.isprime(check_prime_rounds, pool)) {
    throw_msg(_("Aborting: \nMod-parameter p is not prime."), 5);
    return 0;
  }
  throw_msg(_("Found:\nMod-Parameter p is prime!"), 2);

  // 3
  if (!q.isprime(check_prime_rounds, pool)) {
    throw_msg(_("Unsafe: \nClaimed group order q is not prime."), 5);
    return 0;
  }
  throw_msg(_("Found:\nClaimed group order q is prime!"), 2);

  // 4: 4a^3 + 27b^2 mod p.
  {
    // t becomes a·a·a·4 and u becomes b·b·27, each reduced at every step. For a = -3, b = 2 the
    // sum is -108 + 108 = 0, a singular curve.
    longnumber t(8), u(8), k(8);
    t.copy(a, false);
    t.mulmod(a, p, 1);
    t.mulmod(a, p, 1);
    k.set_int(4);
    t.mulmod(k, p, 1);
    u.copy(b, false);
    u.mulmod(b, p, 1);
    k.set_int(27);
    u.mulmod(k, p, 1);
    t.addmod(u, p, 1);
    if (is_zero(t)) {
      news_message(_("INSECURE: \nCurve is singular!!\nplease discard."));
      return 0;
    }
  }
  throw_msg(_("Confirmed:\nCurve is not singular!(->good)"), 2);

  // 5, 6
  if (d.p.has_redtab) throw_msg(_("modulus p is lean!\n(can make calculations somewhat faster)"), 3);
  if (d.a_m3) throw_msg(_("parameter a is -3\n(can make calculations somewhat faster)"), 3);

  // 7: (q - 1)·G + G + G must be G again. O is stored with zero
  // coordinates, which on a curve with b = 0 are also those of the finite
  // point (0, 0) of order two: the result counts only as G when it is
  // finite, as G is.
  ellpoint R;
  ellpt_copy(R, d.G);
  longnumber k(8);
  // q has passed the prime test by now, so q - 1 is at least 1 and the decrement cannot run below
  // zero.
  k.copy(q, false);
  k.decrement();
  ell_mult(R, k, d, 1);
  // With q = 5 this goes 4G, O, G. Ending at G means q·G = O, and as q is prime and G finite, the
  // order of G is then exactly q.
  ellpt_add(R, d.G, d);
  ellpt_add(R, d.G, d);
  if (R.inf || d.G.inf || !ellpt_equal(R, d.G, d.p)) {
    throw_msg(_("Unsafe: \nunsound arithmetics\nq presumably is not true prime group order."), 5);
    return 0;
  }
  throw_msg(_("Found:\nSound arithmetics!\nq is indeed group order."), 2);
  return 1;
}

int mov_test(const ell_domain& d) {
  longnumber q(8), s(8), e(8);
  take(q, d.q);
  take(s, d.p);
  std::unique_ptr<progress_display> progress = open_progress(
      _("MOV condition test"), _("50 000 checks for MOV condition\nstandard demands only 10 000 ;-)"),
      mov_test_steps / mov_progress_every);
  q.setsize(true);
  // Modulo 0 or 1 there is nothing to compute: every residue is 1 there.
  const bool degenerate = q.used == 0 || (q.used == 1 && q.buf[0] == 1);
  for (int i = 1; i <= mov_test_steps; ++i) {
    if (!degenerate) {
      e.set_int(std::uint32_t(i));
      // s starts as p and is raised to i in each round, so after round i it holds p^(i!) mod q. An
      // order k of p modulo q is therefore met at round k at the latest, often sooner: order 6
      // shows at i = 3, since 3! = 6.
      s.powmod(e, q);
    }
    if (degenerate || is_one(s)) {
      progress.reset();
      news_message(_("Insecure domain found at: ") + wxString::Format("%d", i));
      return 0;
    }
    if (i % mov_progress_every == 0 && progress) progress->update(i / mov_progress_every);
  }
  progress.reset();
  throw_msg(_("test completed\nDomain is reasonably safe\ntowards\nMenezes Okamoto Vanstone attack."),
            30);
  return 1;
}

// Searches on the copy S, so P changes only on success. The result is known to lie on the curve,
// not to have order q; check_domain tests that.
int find_prim_point(ellpoint& P, const ell_domain& d) {
  if (ellpt_on_curve(P, d)) return 1;
  if (!d.p.is_3mod4()) {
    throw_msg(_("module is not 3 mod4"), 3);
    return 0;
  }
  ellpoint S;
  ellpt_copy(S, P);
  if (!ellpt_y_from_x(S, d, 1)) {
    longnumber one(8);
    one.set_int(1);
    int n = 1;
    bool found = false;
    for (; n <= find_point_attempts; ++n) {
      // The starting x has already failed, so x is stepped before each try. If x = 5 and 6 give no
      // y but 7 does, the loop ends with n = 2.
      S.x.addnum(one);
      if (n % find_point_note_every == 0)
        throw_msg(wxString::Format(_("Not yet successful after %i attempts"), n), 1);
      if (ellpt_y_from_x(S, d, 1)) {
        found = true;
        break;
      }
    }
    if (!found) {
      news_message(_("Found nothing after many attempts"));
      return 0;
    }
    throw_msg(wxString::Format(_("Successful after %i attempts"), n), 1);
    wxString hx, hy;
    S.x.to_hex(hx, false);
    S.y.to_hex(hy, false);
    news_message(_("Found primitive point:\nDox: ") + hx + _("\nDoy: ") + hy);
  }
  if (!ellpt_on_curve(S, d)) {
    news_message(_("something wrong here in get point!?!"));
    return 0;
  }
  ellpt_copy(P, S);
  return 1;
}
