// Jacobian points and their doubling, addition and subtraction, for one
// thread of a scalar multiplication. Internal to qk_ecc.
//
// A Jacobian point (X, Y, Z) stands for the affine (X/Z^2, Y/Z^3); it is a
// view of 3n + 1 limbs in memory the multiplication owns: X, Y, Z in
// Montgomery form, then the inf flag (1 = O; the coordinates of O are never
// looked at). Every result is fully reduced; a result whose Z is zero
// becomes O. The domain's a_m3 flag selects the a = -3 formulas.
#pragma once

#include "field.h"

namespace ecc_internal {

struct jpoint {
  u64* v = nullptr;
};

// Limbs of one point (with its flag).
inline u32 jpoint_limbs(u32 n) { return 3 * n + 1; }

template <int N>
class jops {
public:
  static constexpr u32 kTemps = 10;
  // Scratch one jops needs: products, the inverse and the temporaries.
  static u32 scratch_limbs(const field& f) {
    return f.mul_scratch() + 5 * f.n + kTemps * f.n + jpoint_limbs(f.n);
  }

  jops(const field& f, u64* scratch)
      : F_(f, scratch),
        n_(N ? N : f.n),
        inv_(scratch + f.mul_scratch()),
        tmp_(inv_ + 5 * f.n),
        neg_(tmp_ + kTemps * f.n) {}

  const fops<N>& F() const { return F_; }
  u32 width() const { return N ? N : n_; }

  u64* X(const jpoint& P) const { return P.v; }
  u64* Y(const jpoint& P) const { return P.v + width(); }
  u64* Z(const jpoint& P) const { return P.v + 2 * width(); }
  bool inf(const jpoint& P) const { return P.v[3 * width()] != 0; }
  void set_inf(const jpoint& P) const {
    F_.set_zero(X(P));
    F_.set_zero(Y(P));
    F_.copy(Y(P), F_.fld().one);
    F_.set_zero(Z(P));
    P.v[3 * width()] = 1;
  }
  void copy(const jpoint& D, const jpoint& S) const {
    const u32 m = jpoint_limbs(width());
    for (u32 i = 0; i < m; ++i) D.v[i] = S.v[i];
  }
  // P := the affine point (x, y) given in Montgomery form, Z = 1.
  void from_affine(const jpoint& P, const u64* x, const u64* y, bool is_inf) const {
    F_.copy(X(P), x);
    F_.copy(Y(P), y);
    F_.copy(Z(P), F_.fld().one);
    P.v[3 * width()] = is_inf ? 1 : 0;
  }

  // P := 2P; 1 for a finite result, 0 for O.
  int dbl(const jpoint& P) const {
    if (inf(P)) return 0;
    return F_.fld().a_m3 ? dbl_a3(P) : dbl_general(P);
  }

  // P := P + Q (P and Q distinct). 1 after a general addition, the
  // doubling's result when P = Q, else 0.
  int add(const jpoint& P, const jpoint& Q) const {
    if (inf(Q)) return 0;
    if (inf(P)) {
      copy(P, Q);
      return 0;
    }
    return F_.fld().a_m3 ? add_a3(P, Q) : add_general(P, Q);
  }

  // P := P + (x, y) for a finite affine point given in Montgomery form; the
  // formulas do not depend on a. 1 after a general addition, the doubling's
  // result when P = (x, y), else 0.
  int add_affine(const jpoint& P, const u64* x, const u64* y) const {
    if (inf(P)) {
      from_affine(P, x, y, false);
      return 0;
    }
    const fops<N>& F = F_;
    u64 *z1z1 = t(0), *u2 = t(1), *s2 = t(2), *h = t(3), *r = t(4), *hh = t(5), *i = t(6),
        *j = t(7), *v = t(8), *x3 = t(9);
    F.sqr(z1z1, Z(P));
    F.mul(u2, x, z1z1);
    F.mul(s2, y, Z(P));
    F.mul(s2, s2, z1z1);
    F.sub(h, u2, X(P));
    F.sub(r, s2, Y(P));
    if (F.zero(h)) {
      if (F.zero(r)) return dbl(P);
      set_inf(P);
      return 0;
    }
    // HH = H^2, I = 4·HH, J = H·I, r = 2·(S2 - Y1), V = X1·I,
    // X3 = r^2 - J - 2V, Y3 = r·(V - X3) - 2·Y1·J, Z3 = (Z1 + H)^2 - Z1Z1 - HH.
    F.sqr(hh, h);
    F.dbl(i, hh);
    F.dbl(i, i);
    F.mul(j, h, i);
    F.dbl(r, r);
    F.mul(v, X(P), i);
    F.sqr(x3, r);
    F.sub(x3, x3, j);
    F.sub(x3, x3, v);
    F.sub(x3, x3, v);
    F.sub(v, v, x3);
    F.mul(v, v, r);
    F.mul(j, j, Y(P));
    F.dbl(j, j);
    F.sub(Y(P), v, j);
    F.add(u2, Z(P), h);
    F.sqr(u2, u2);
    F.sub(u2, u2, z1z1);
    F.sub(Z(P), u2, hh);
    F.copy(X(P), x3);
    if (F.zero(Z(P))) {
      set_inf(P);
      return 0;
    }
    return 1;
  }

  // P := P - Q: P + (X2, p - Y2, Z2).
  void sub(const jpoint& P, const jpoint& Q) const {
    if (inf(Q)) return;
    const u32 n = width();
    u64* m = neg_;
    F_.copy(m, X(Q));
    F_.set_zero(m + n);
    F_.sub(m + n, m + n, Y(Q));
    F_.copy(m + 2 * n, Z(Q));
    m[3 * n] = 0;
    add(P, jpoint{m});
  }

  // x, y := the affine coordinates (plain residues); false for O.
  bool to_affine(const jpoint& J, u64* x, u64* y) const {
    if (inf(J)) return false;
    u64* w = t(0);
    u64* w2 = t(1);
    if (!F_.inv(w, Z(J), inv_)) F_.set_zero(w);
    F_.sqr(w2, w);
    F_.mul(w, w2, w);
    F_.mul(w2, X(J), w2);
    F_.mul(w, Y(J), w);
    F_.from_mont(x, w2);
    F_.from_mont(y, w);
    return true;
  }

private:
  fops<N> F_;
  u32 n_;
  u64* inv_;
  u64* tmp_;
  u64* neg_;  // -Q for sub()

  u64* t(u32 i) const { return tmp_ + i * width(); }

  // XX = X^2, YY = Y^2, S = 4·YY·X, M = a·Z^4 + 3·XX, X3 = M^2 - 2S,
  // Y3 = M·(S - X3) - 8·YY^2, Z3 = 2·Y·Z. For a = 0 the a-term is skipped.
  int dbl_general(const jpoint& P) const {
    const fops<N>& F = F_;
    u64 *x = X(P), *y = Y(P), *z = Z(P);
    u64 *xx = t(0), *yy = t(1), *s = t(2), *m = t(3), *u = t(4), *x3 = t(5), *y3 = t(6);
    F.sqr(xx, x);
    F.sqr(yy, y);
    F.dbl(s, yy);
    F.dbl(s, s);
    F.mul(s, s, x);
    F.dbl(m, xx);
    F.add(m, m, xx);
    if (!F.fld().a_zero) {
      F.sqr(u, z);
      F.sqr(u, u);
      F.mul(u, u, F.fld().a);
      F.add(m, m, u);
    }
    F.dbl(u, s);
    F.sqr(x3, m);
    F.sub(x3, x3, u);
    F.sub(y3, s, x3);
    F.mul(y3, y3, m);
    F.sqr(yy, yy);
    F.dbl(yy, yy);
    F.dbl(yy, yy);
    F.dbl(yy, yy);
    F.sub(y3, y3, yy);
    F.mul(z, z, y);
    F.dbl(z, z);
    if (F.zero(z)) {
      set_inf(P);
      return 0;
    }
    F.copy(x, x3);
    F.copy(y, y3);
    return 1;
  }

  // delta = Z^2, gamma = Y^2, beta = X·gamma, alpha = 3·(X - delta)·(X + delta),
  // X3 = alpha^2 - 8·beta, Z3 = (Y + Z)^2 - gamma - delta,
  // Y3 = alpha·(4·beta - X3) - 8·gamma^2.
  int dbl_a3(const jpoint& P) const {
    const fops<N>& F = F_;
    u64 *x = X(P), *y = Y(P), *z = Z(P);
    u64 *delta = t(0), *gamma = t(1), *beta = t(2), *alpha = t(3), *u = t(4), *x3 = t(5),
        *z3 = t(6);
    F.sqr(delta, z);
    F.sqr(gamma, y);
    F.mul(beta, x, gamma);
    F.sub(alpha, x, delta);
    F.add(u, x, delta);
    F.mul(alpha, alpha, u);
    F.dbl(u, alpha);
    F.add(alpha, u, alpha);
    F.sqr(x3, alpha);
    F.dbl(beta, beta);
    F.dbl(beta, beta);  // 4·beta
    F.dbl(u, beta);     // 8·beta
    F.sub(x3, x3, u);
    F.add(z3, y, z);
    F.sqr(z3, z3);
    F.sub(z3, z3, gamma);
    F.sub(z3, z3, delta);
    F.sub(beta, beta, x3);
    F.mul(beta, beta, alpha);
    F.sqr(gamma, gamma);
    F.dbl(gamma, gamma);
    F.dbl(gamma, gamma);
    F.dbl(gamma, gamma);
    F.sub(y, beta, gamma);
    F.copy(x, x3);
    F.copy(z, z3);
    if (F.zero(z)) {
      set_inf(P);
      return 0;
    }
    return 1;
  }

  // The part both additions share: Z1Z1, Z2Z2, U1, U2, S1, S2 into t0..t5.
  // Returns 1 to go on, or the final result when U1 = U2 settled it.
  int add_prologue(const jpoint& P, const jpoint& Q, int& result) const {
    const fops<N>& F = F_;
    u64 *z1z1 = t(0), *z2z2 = t(1), *u1 = t(2), *u2 = t(3), *s1 = t(4), *s2 = t(5);
    F.sqr(z1z1, Z(P));
    F.sqr(z2z2, Z(Q));
    F.mul(u1, X(P), z2z2);
    F.mul(u2, X(Q), z1z1);
    F.mul(s1, Y(P), Z(Q));
    F.mul(s1, s1, z2z2);
    F.mul(s2, Y(Q), Z(P));
    F.mul(s2, s2, z1z1);
    if (F.equal(u1, u2)) {
      if (F.equal(s1, s2)) {
        result = dbl(P);
      } else {
        set_inf(P);
        result = 0;
      }
      return 0;
    }
    return 1;
  }

  // H = U2 - U1, HH = H^2, HHH = HH·H, r = S2 - S1, V = U1·HH,
  // X3 = r^2 - HHH - 2V, Y3 = (V - X3)·r - S1·HHH, Z3 = Z1·Z2·H.
  int add_general(const jpoint& P, const jpoint& Q) const {
    int result = 0;
    if (!add_prologue(P, Q, result)) return result;
    const fops<N>& F = F_;
    u64 *hh = t(0), *hhh = t(1), *v = t(2), *h = t(3), *s1 = t(4), *r = t(5), *x3 = t(6);
    F.sub(h, h, v);  // U2 - U1 (t3 := t3 - t2)
    F.sqr(hh, h);
    F.mul(hhh, hh, h);
    F.sub(r, r, s1);  // S2 - S1
    F.mul(v, v, hh);  // V = U1·HH
    F.sqr(x3, r);
    F.sub(x3, x3, hhh);
    F.sub(x3, x3, v);
    F.sub(x3, x3, v);
    F.sub(v, v, x3);
    F.mul(v, v, r);
    F.mul(s1, s1, hhh);
    F.sub(v, v, s1);  // Y3
    u64* z = Z(P);
    F.mul(z, z, Z(Q));
    F.mul(z, z, h);
    if (F.zero(z)) {
      set_inf(P);
      return 0;
    }
    F.copy(X(P), x3);
    F.copy(Y(P), v);
    return 1;
  }

  // H = U2 - U1, I = (2H)^2, J = H·I, r = 2·(S2 - S1), V = U1·I,
  // X3 = r^2 - J - 2V, Y3 = r·(V - X3) - 2·S1·J,
  // Z3 = ((Z1 + Z2)^2 - Z1Z1 - Z2Z2)·H.
  int add_a3(const jpoint& P, const jpoint& Q) const {
    int result = 0;
    if (!add_prologue(P, Q, result)) return result;
    const fops<N>& F = F_;
    u64 *z1z1 = t(0), *z2z2 = t(1), *v = t(2), *h = t(3), *s1 = t(4), *r = t(5), *i = t(6),
        *j = t(7), *z3 = t(8);
    F.sub(h, h, v);  // U2 - U1
    F.dbl(i, h);
    F.sqr(i, i);
    F.mul(j, h, i);
    F.sub(r, r, s1);
    F.dbl(r, r);
    F.mul(v, v, i);  // V = U1·I
    u64* x3 = i;     // I is not needed any more
    F.sqr(x3, r);
    F.sub(x3, x3, j);
    F.sub(x3, x3, v);
    F.sub(x3, x3, v);
    F.sub(v, v, x3);
    F.mul(v, v, r);
    F.mul(s1, s1, j);
    F.dbl(s1, s1);
    F.sub(v, v, s1);  // Y3
    F.add(z3, Z(P), Z(Q));
    F.sqr(z3, z3);
    F.sub(z3, z3, z1z1);
    F.sub(z3, z3, z2z2);
    F.mul(Z(P), z3, h);
    if (F.zero(Z(P))) {
      set_inf(P);
      return 0;
    }
    F.copy(X(P), x3);
    F.copy(Y(P), v);
    return 1;
  }
};

}  // namespace ecc_internal
