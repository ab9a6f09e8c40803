// The affine point operations. They serve single additions and checks, not
// the scalar multiplication, so each call builds its own field.
#include <optional>
#include <vector>

#include "ecc/ellpoint.h"
#include "field.h"

using namespace ecc_internal;

namespace {

// A field with its scratch and room for eight elements.
class affine_ctx {
public:
  static constexpr u32 kElems = 8;

  bool init(const ell_domain& d) {
    if (!f_.init(d)) return false;
    const u32 n = f_.n;
    mem_.assign(std::size_t(f_.mul_scratch()) + 5 * n + kElems * n, 0);
    F_.emplace(f_, mem_.data());
    inv_scratch_ = mem_.data() + f_.mul_scratch();
    elems_ = inv_scratch_ + 5 * n;
    return true;
  }
  const field& f() const { return f_; }
  const fops<0>& F() const { return *F_; }
  u64* e(u32 i) { return elems_ + std::size_t(i) * f_.n; }

  // out := v in Montgomery form (v reduced modulo p first).
  void load(u64* out, const longnumber& v) {
    load_mod(out, v, f_.p, f_.n);
    F_->to_mont(out, out);
  }
  // v := a (from Montgomery form), at least p's byte length of capacity.
  bool store(longnumber& v, const u64* a) {
    u64* t = e(kElems - 1);
    F_->from_mont(t, a);
    return store_number(v, t, f_.n, f_.pbytes);
  }
  // r := a^-1; a non-unit (only for a composite p) gives 0, as the
  // extended Euclid of the number class does.
  void inv(u64* r, const u64* a) {
    if (!F_->inv(r, a, inv_scratch_)) F_->set_zero(r);
  }

private:
  field f_;
  std::vector<u64> mem_;
  std::optional<fops<0>> F_;
  u64* inv_scratch_ = nullptr;
  u64* elems_ = nullptr;
};

// r := x^3 + a·x + b for x in Montgomery form.
void curve_rhs(affine_ctx& c, u64* r, const u64* x, u64* tmp) {
  const fops<0>& F = c.F();
  F.mul(r, c.f().a, x);
  F.add(r, r, c.f().b);
  F.sqr(tmp, x);
  F.mul(tmp, tmp, x);
  F.add(r, r, tmp);
}

// Reduces v modulo p (n limbs) in place when it is not below p.
void reduce_in_place(longnumber& v, const u64* p, u32 n) {
  const u32 l = sig_limbs(v);
  std::vector<u64> t(l > n ? l : n);
  load_number(t.data(), u32(t.size()), v);
  if (l < n || (l == n && cmp(t.data(), p, n) < 0)) return;
  std::vector<u64> r(n);
  rem(r.data(), t.data(), u32(t.size()), p, n);
  store_number(v, r.data(), n, 0);
}

}  // namespace

ellpoint::ellpoint() : x(8), y(8), inf(1) {}

void ellpt_set_inf(ellpoint& P) {
  P.x.setzero();
  P.y.setzero();
  P.inf = 1;
}

void ellpt_init(ellpoint& P) { ellpt_set_inf(P); }

void ellpt_init_xy(ellpoint& P, const longnumber& x, const longnumber& y) {
  copy_number(P.x, x);
  copy_number(P.y, y);
  P.inf = 0;
}

int ellpt_copy(ellpoint& dst, const ellpoint& src) {
  if (&dst == &src) return 1;
  if (!copy_number(dst.x, src.x) || !copy_number(dst.y, src.y)) return 0;
  dst.inf = src.inf;
  return 1;
}

int ellpt_equal(ellpoint& P, ellpoint& Q, const longnumber& p) {
  const u32 n = sig_limbs(p);
  if (n > 0) {
    std::vector<u64> pl(n);
    load_number(pl.data(), n, p);
    reduce_in_place(P.x, pl.data(), n);
    reduce_in_place(P.y, pl.data(), n);
    reduce_in_place(Q.x, pl.data(), n);
    reduce_in_place(Q.y, pl.data(), n);
  }
  return same_number(P.x, Q.x) && same_number(P.y, Q.y) ? 1 : 0;
}

int ellpt_double(ellpoint& P, const ell_domain& d) {
  if (P.inf) return 0;
  affine_ctx c;
  if (!c.init(d)) {
    ellpt_set_inf(P);
    return 0;
  }
  const fops<0>& F = c.F();
  u64* x = c.e(0);
  u64* y = c.e(1);
  u64* t = c.e(2);
  u64* u = c.e(3);
  u64* lam = c.e(4);
  u64* x3 = c.e(5);
  c.load(x, P.x);
  c.load(y, P.y);
  F.dbl(t, y);
  if (F.zero(t)) {  // y = 0: a point of order two
    ellpt_set_inf(P);
    return 0;
  }
  c.inv(t, t);
  F.sqr(u, x);
  F.add(lam, u, u);
  F.add(u, lam, u);
  F.add(u, u, c.f().a);
  F.mul(lam, t, u);
  F.sqr(x3, lam);
  F.sub(x3, x3, x);
  F.sub(x3, x3, x);
  F.sub(t, x, x3);
  F.mul(t, t, lam);
  F.sub(t, t, y);
  c.store(P.x, x3);
  c.store(P.y, t);
  P.inf = 0;
  return 1;
}

int ellpt_add(ellpoint& P, ellpoint& Q, const ell_domain& d) {
  // The equality test reduces both points, whichever branch follows. O and a
  // finite point with zero coordinates (only on a curve with b = 0) are not
  // the same point, so equal coordinates count only for equal inf flags.
  const int same = ellpt_equal(P, Q, d.p);
  if (same && P.inf == Q.inf) return ellpt_double(P, d);
  if (Q.inf) return 0;
  if (P.inf) {
    ellpt_copy(P, Q);
    P.inf = 0;
    return 0;
  }
  affine_ctx c;
  if (!c.init(d)) {
    ellpt_set_inf(P);
    return 0;
  }
  const fops<0>& F = c.F();
  u64* x1 = c.e(0);
  u64* y1 = c.e(1);
  u64* x2 = c.e(2);
  u64* y2 = c.e(3);
  u64* t = c.e(4);
  u64* lam = c.e(5);
  c.load(x1, P.x);
  c.load(y1, P.y);
  c.load(x2, Q.x);
  c.load(y2, Q.y);
  F.sub(t, x2, x1);
  if (F.zero(t)) {  // P + (-P)
    ellpt_set_inf(P);
    return 0;
  }
  c.inv(t, t);
  F.sub(lam, y2, y1);
  F.mul(lam, lam, t);
  F.sqr(t, lam);
  F.sub(t, t, x1);
  F.sub(t, t, x2);  // x3
  F.sub(y2, x1, t);
  F.mul(y2, y2, lam);
  F.sub(y2, y2, y1);  // y3
  c.store(P.x, t);
  c.store(P.y, y2);
  P.inf = 0;
  return 1;
}

int ellpt_on_curve(const ellpoint& P, const ell_domain& d) {
  if (P.inf) return 1;
  affine_ctx c;
  if (!c.init(d)) return 0;
  u64* x = c.e(0);
  u64* y = c.e(1);
  u64* r = c.e(2);
  u64* t = c.e(3);
  c.load(x, P.x);
  c.load(y, P.y);
  c.F().sqr(y, y);
  curve_rhs(c, r, x, t);
  return c.F().equal(y, r) ? 1 : 0;
}

int ellpt_y_from_x(ellpoint& P, const ell_domain& d, std::uint8_t low) {
  if (P.inf) return 1;
  affine_ctx c;
  if (!c.init(d)) return 0;
  const field& f = c.f();
  const fops<0>& F = c.F();
  const u32 n = f.n;
  if ((f.p[0] & 3) != 3) return 0;
  u64* x = c.e(0);
  u64* r = c.e(1);
  u64* root = c.e(2);
  u64* t = c.e(3);
  c.load(x, P.x);
  curve_rhs(c, r, x, t);
  // root := r^((p+1)/4), left to right over the exponent's bits.
  std::vector<u64> e(n + 1, 0);
  {
    u64 carry = 1;
    for (u32 i = 0; i < n; ++i) {
      const u128 z = u128(f.p[i]) + carry;
      e[i] = u64(z);
      carry = u64(z >> 64);
    }
    e[n] = carry;
    for (u32 i = 0; i <= n; ++i) e[i] = (e[i] >> 2) | (i < n ? e[i + 1] << 62 : 0);
  }
  F.copy(root, f.one);
  for (int b = top_bit_index(e.data(), n + 1); b >= 0; --b) {
    F.sqr(root, root);
    if (bit_of(e.data(), n + 1, u32(b))) F.mul(root, root, r);
  }
  F.sqr(t, root);
  if (!F.equal(t, r)) return 0;
  // Pick the root asked for; a zero right side has the one root 0.
  u64* plain = c.e(4);
  u64* half = c.e(5);
  F.from_mont(plain, root);
  for (u32 i = 0; i < n; ++i) half[i] = (f.p[i] >> 1) | (i + 1 < n ? f.p[i + 1] << 63 : 0);
  const bool above = cmp(plain, half, n) > 0;
  if (!F.zero(plain) && (low ? above : !above)) sub_n(plain, f.p, plain, n);
  store_number(P.y, plain, n, f.pbytes);
  return 1;
}
