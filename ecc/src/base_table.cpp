/*
 * Multiplies curve points with the help of a stored table of multiples of G. table_for returns the
 * table kept in the domain: made_for compares it with the domain's present numbers, and
 * build_table makes a new one under the build lock when it is missing or stale. mult_by_table
 * recodes k into signed digits and adds the matching table entries, while joint_mult runs two
 * digit strings over one chain of doublings and takes G's part from row 0. Both need the field the
 * table was built with.
 */
#include "base_table.h"

#include <cstring>
#include <mutex>
#include <new>
#include <type_traits>

#include "common/secure_mem.h"
#include "jacobian.h"

namespace ecc_internal {

namespace {

using s8 = signed char;

// Miller-Rabin bases: a composite p that passes all of them is not a
// domain anybody uses, and the price is only that k·G would then be added
// up another way than the plain path does.
constexpr u32 kPrimeBases[] = {2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37};
constexpr u32 kJointWindowBits = 5;
// A window NAF digit is odd and at most 15 in size, so eight multiples of Q are enough; table row
// 0, up to 16·G, covers G's digits.
constexpr u32 kJointOdd = 1u << (kJointWindowBits - 2);  // Q, 3Q, .., 15Q

// Passes the limb count as a compile-time constant for the listed widths and 0 for others, which
// selects run-time width. fn must therefore compile for 0 too.
template <class Fn>
void by_width(u32 n, Fn&& fn) {
  switch (n) {
    case 4: fn(std::integral_constant<int, 4>{}); break;
    case 5: fn(std::integral_constant<int, 5>{}); break;
    case 6: fn(std::integral_constant<int, 6>{}); break;
    case 8: fn(std::integral_constant<int, 8>{}); break;
    case 9: fn(std::integral_constant<int, 9>{}); break;
    case 12: fn(std::integral_constant<int, 12>{}); break;
    case 16: fn(std::integral_constant<int, 16>{}); break;
    default: fn(std::integral_constant<int, 0>{}); break;
  }
}

// Limbs of per·n + extra, on the stack at fixed widths and on the heap at
// run-time width, wiped when released.
template <int N, u32 Per, u32 Extra>
class work_mem {
public:
  // For N > 0 the array is sized from N but limbs_ from n, so n must equal N, as by_width ensures.
  explicit work_mem(u32 n) : limbs_(std::size_t(Per) * n + Extra) {
    if constexpr (N == 0) {
      heap_.assign(limbs_, 0);
      p_ = heap_.data();
    } else {
      for (std::size_t i = 0; i < limbs_; ++i) fixed_[i] = 0;
      p_ = fixed_;
    }
  }
  ~work_mem() { secure_wipe(p_, limbs_ * sizeof(u64)); }
  work_mem(const work_mem&) = delete;
  work_mem& operator=(const work_mem&) = delete;
  u64* data() { return p_; }

private:
  std::size_t limbs_;
  u64 fixed_[N > 0 ? Per * N + Extra : 1];
  std::vector<u64> heap_;
  u64* p_ = nullptr;
};

std::vector<u8> bytes_of(const longnumber& x) {
  const u32 n = sig_bytes(x);
  return std::vector<u8>(x.buf, x.buf + n);
}

bool holds(const std::vector<u8>& v, const longnumber& x) {
  const u32 n = sig_bytes(x);
  return n == v.size() && (n == 0 || std::memcmp(x.buf, v.data(), n) == 0);
}

int bit_length(const longnumber& x) {
  const u32 n = sig_bytes(x);
  if (n == 0) return 0;
  // The top significant byte is non-zero, so clz is defined. For 0x0500, n is 2 and the top byte 5
  // has 29 leading zeros: 8 + 32 - 29 = 11 bits.
  return int(8 * (n - 1)) + 32 - __builtin_clz(u32(x.buf[n - 1]));
}

// w bits of k from bit b on (zeros above k's kn limbs).
u32 bits_at(const u64* k, u32 kn, u32 b, u32 w) {
  const u32 i = b / 64, s = b % 64;
  u64 v = i < kn ? k[i] >> s : 0;
  // Runs only with s > 0, so the shift by 64 - s is defined. With b = 62 and w = 5, two bits come
  // from limb 0 and three from limb 1.
  if (s + w > 64 && i + 1 < kn) v |= k[i + 1] << (64 - s);
  return u32(v & ((u64(1) << w) - 1));
}

// Signed digits in (-2^(w-1), 2^(w-1)] of w bits each: k = sum d_j·2^(w·j).
void recode(const u64* k, u32 kn, s8* d, u32 count) {
  constexpr u32 w = kTableWindowBits;
  u32 carry = 0;
  for (u32 j = 0; j < count; ++j) {
    // c lies in 0 .. 32. A 17 becomes -15 and carries 1 into the next digit (32 - 15 = 17). A
    // carry out of the last digit would be lost, so count must include a spare digit, which
    // build_table adds.
    int c = int(bits_at(k, kn, w * j, w) + carry);
    carry = c > int(kTableEntries) ? 1 : 0;
    if (carry) c -= int(1u << w);
    d[j] = s8(c);
  }
}

// Window NAF of k (kn limbs, v: kn + 1 limbs of room): odd digits below
// 2^(w-1) in size, any two non-zero ones at least w apart. Returns the count.
u32 wnaf(const u64* k, u32 kn, s8* out, u64* v) {
  constexpr u32 w = kJointWindowBits;
  for (u32 i = 0; i < kn; ++i) v[i] = k[i];
  v[kn] = 0;
  const u32 vn = kn + 1;
  u32 len = 0;
  // For 29 the low five bits are at least 16, so the digit is -3 and v becomes 32; four zeros and
  // a 1 follow, and 32 - 3 = 29. The string can thus be one digit longer than k, and v's extra
  // limb takes the carry.
  while (!is_zero(v, vn)) {
    int d = 0;
    if (v[0] & 1) {
      d = int(v[0] & ((1u << w) - 1));
      if (d >= int(1u << (w - 1))) d -= int(1u << w);
      // v := v - d: the low w bits become zero.
      u64 c = d > 0 ? u64(d) : u64(-d);
      if (d > 0) {
        for (u32 i = 0; i < vn && c; ++i) {
          const u64 o = v[i];
          v[i] = o - c;
          c = v[i] > o ? 1 : 0;
        }
      } else {
        for (u32 i = 0; i < vn && c; ++i) {
          v[i] += c;
          c = v[i] < c ? 1 : 0;
        }
      }
    }
    out[len++] = s8(d);
    for (u32 i = 0; i < vn; ++i) v[i] = (v[i] >> 1) | (i + 1 < vn ? v[i + 1] << 63 : 0);
  }
  return len;
}

template <int N>
bool probably_prime(const fops<N>& F, const field& f, u64* s) {
  const u32 n = f.n;
  // Small p need trial division because a base that is a multiple of p, such as 37 for p = 37,
  // would become 0 and fail the test below. d * d stays far from overflow.
  if (n == 1 && f.p[0] < (u64(1) << 32)) {
    const u64 p = f.p[0];
    for (u64 d = 3; d * d <= p; d += 2)
      if (p % d == 0) return false;
    return true;
  }
  u64* pm1 = s;
  u64* mone = s + n;
  u64* x = s + 2 * n;
  u64* a = s + 3 * n;
  for (u32 i = 0; i < n; ++i) pm1[i] = f.p[i];
  pm1[0] -= 1;  // p is odd
  sub_n(mone, f.p, f.one, n);
  u32 zeros = 0;
  while (bit_of(pm1, n, zeros) == 0) ++zeros;
  const int top = top_bit_index(pm1, n);
  for (u32 base : kPrimeBases) {
    for (u32 i = 0; i < n; ++i) a[i] = 0;
    a[0] = base;
    F.to_mont(a, a);
    F.copy(x, f.one);
    // Stopping at bit zeros raises a to the odd part of p - 1; the loop on r does the squarings
    // that remain.
    for (int b = top; b >= int(zeros); --b) {
      F.sqr(x, x);
      if (bit_of(pm1, n, u32(b))) F.mul(x, x, a);
    }
    if (F.equal(x, f.one) || F.equal(x, mone)) continue;
    bool passed = false;
    for (u32 r = 1; r < zeros && !passed; ++r) {
      F.sqr(x, x);
      if (F.equal(x, mone)) passed = true;
      // Reaching 1 without meeting -1 first exposes a square root of 1 other than 1 and -1, which
      // no prime modulus has.
      if (F.equal(x, f.one)) return false;
    }
    if (!passed) return false;
  }
  return true;
}

template <int N>
void build_rows(base_table& t, const ell_domain& d, const field& f) {
  const u32 n = f.n;
  const u32 pl = jpoint_limbs(n);
  std::vector<u64> scratch(jops<N>::scratch_limbs(f) + 4 * n, 0);
  jops<N> J(f, scratch.data());
  const fops<N>& F = J.F();
  if (!probably_prime(F, f, scratch.data() + jops<N>::scratch_limbs(f))) return;

  const std::size_t count = std::size_t(t.rows) * kTableEntries;
  std::vector<u64> jac(count * pl + pl, 0);
  const jpoint B{jac.data() + count * pl};
  const auto entry = [&](u32 row, u32 e) { return jpoint{jac.data() + t.at(row, e) * pl}; };
  {
    std::vector<u64> g(2 * n);
    load_mod(g.data(), d.G.x, f.p, n);
    load_mod(g.data() + n, d.G.y, f.p, n);
    F.to_mont(g.data(), g.data());
    F.to_mont(g.data() + n, g.data() + n);
    J.from_affine(B, g.data(), g.data() + n, false);
  }
  // B restarts from entry 16, which is already four doublings above the row's base, so w·s - 4
  // more are needed: 1 for s = 1, 6 for s = 2.
  const u32 row_doublings = kTableWindowBits * t.spacing - (kTableWindowBits - 1);
  for (u32 row = 0; row < t.rows; ++row) {
    J.copy(entry(row, 1), B);
    for (u32 e = 2; e <= kTableEntries; ++e) {
      if (e % 2 == 0) {
        J.copy(entry(row, e), entry(row, e / 2));
        J.dbl(entry(row, e));
      } else {
        J.copy(entry(row, e), entry(row, e - 1));
        J.add(entry(row, e), entry(row, 1));
      }
    }
    J.copy(B, entry(row, kTableEntries));
    for (u32 i = 0; i < row_doublings; ++i) J.dbl(B);
  }

  // All entries to affine with one inversion: prefix products of the Z's,
  // then the inverse walked back.
  t.pts.assign(count * 2 * n, 0);
  t.inf.assign(count, 0);
  std::vector<u64> pre(count * n, 0);
  std::vector<u64> tmp(8 * n, 0);
  u64* acc = tmp.data();
  u64* zi = acc + n;
  u64* z2 = zi + n;
  u64* inv_scratch = z2 + n;  // 5n
  F.copy(acc, f.one);
  for (std::size_t i = 0; i < count; ++i) {
    const jpoint P{jac.data() + i * pl};
    // An entry at O has no usable Z, so it stays out of the product. pre then repeats the value
    // before it, which keeps the walk back correct.
    if (J.inf(P)) {
      t.inf[i] = 1;
    } else {
      F.mul(acc, acc, J.Z(P));
    }
    F.copy(pre.data() + i * n, acc);
  }
  if (!F.inv(acc, acc, inv_scratch)) {
    t.pts.clear();
    t.inf.clear();
    return;
  }
  for (std::size_t i = count; i-- > 0;) {
    if (t.inf[i]) continue;
    const jpoint P{jac.data() + i * pl};
    // acc = (Z_0 .. Z_i)^-1 here.
    if (i > 0)
      F.mul(zi, acc, pre.data() + (i - 1) * n);
    else
      F.copy(zi, acc);
    // Takes Z_i out of the inverse, ready for entry i - 1. zi has to be formed first because it
    // needs the old acc.
    F.mul(acc, acc, J.Z(P));
    F.sqr(z2, zi);
    u64* x = t.pts.data() + i * 2 * n;
    F.mul(x, J.X(P), z2);
    F.mul(z2, z2, zi);
    F.mul(x + n, J.Y(P), z2);
  }
  t.usable = true;
}

std::shared_ptr<base_table> build_table(const ell_domain& d, const field& f) {
  auto t = std::make_shared<base_table>();
  t->a = bytes_of(d.a);
  t->b = bytes_of(d.b);
  t->p = bytes_of(d.p);
  t->q = bytes_of(d.q);
  t->gx = bytes_of(d.G.x);
  t->gy = bytes_of(d.G.y);
  t->a_m3 = d.a_m3;
  t->n = f.n;
  const int qbits = bit_length(d.q);
  // A q longer than the curve can be is no group order; the plain path
  // reduces by it as it always did.
  if (!f.usable || d.G.inf || qbits == 0 || u32(qbits) > 64 * f.n + 1 ||
      !ellpt_on_curve(d.G, d))
    return t;
  // The last + 1 is the spare digit for recode's carry. A 256-bit q gives 53 digits, spacing 1 and
  // 53 rows; a 521-bit q gives 106 digits, more than 64, so spacing 2 and again 53 rows.
  t->digits = (u32(qbits) + kTableWindowBits - 1) / kTableWindowBits + 1;
  t->spacing = (t->digits + kTableMaxRows - 1) / kTableMaxRows;
  t->rows = (t->digits + t->spacing - 1) / t->spacing;
  by_width(f.n, [&](auto w) { build_rows<decltype(w)::value>(*t, d, f); });
  return t;
}

// -- k·G --------------------------------------------------------------------

template <int N>
void table_mult(ellpoint& P, const u64* k, u32 kn, const field& f, const base_table& t) {
  const u32 n = f.n;
  // scratch 21n+3, R 3n+1, -y n, x and y out 2n, the digits 2n+2 (bytes)
  work_mem<N, 29, 6> mem(n);
  u64* scratch = mem.data();
  const jpoint R{scratch + jops<N>::scratch_limbs(f)};
  u64* negy = R.v + jpoint_limbs(n);
  u64* io = negy + n;
  s8* dig = reinterpret_cast<s8*>(io + 2 * n);
  jops<N> J(f, scratch);
  const fops<N>& F = J.F();
  recode(k, kn, dig, t.digits);
  J.set_inf(R);
  // With spacing 2, digits 1, 3, 5, .. are added first, five doublings scale their sum by 32, and
  // digits 0, 2, 4, .. follow.
  for (u32 s = t.spacing; s-- > 0;) {
    if (s + 1 != t.spacing)
      for (u32 i = 0; i < kTableWindowBits; ++i) J.dbl(R);
    for (u32 row = 0; row < t.rows; ++row) {
      const u32 j = row * t.spacing + s;
      // The last row may be only partly used: 107 digits at spacing 2 make 54 rows, and j = 107
      // has no digit.
      if (j >= t.digits || dig[j] == 0) continue;
      const u32 e = u32(dig[j] < 0 ? -dig[j] : dig[j]);
      if (t.is_inf(row, e)) continue;
      const u64* y = t.y(row, e);
      if (dig[j] < 0) {
        F.set_zero(negy);
        F.sub(negy, negy, y);
        y = negy;
      }
      J.add_affine(R, t.x(row, e), y);
    }
  }
  if (!J.to_affine(R, io, io + n)) {
    ellpt_set_inf(P);
  } else {
    store_number(P.x, io, n, f.pbytes);
    store_number(P.y, io + n, n, f.pbytes);
    P.inf = 0;
  }
}

// -- u1·G + u2·Q -------------------------------------------------------------------

template <int N>
void joint(ellpoint& out, const u64* u1, const u64* u2, u32 kn, const ellpoint& Q,
           const field& f, const base_table& t) {
  const u32 n = f.n;
  // kn <= n + 1 (u1, u2 < q). scratch 21n+3, R 3n+1, odd multiples of Q
  // 8·(3n+1), -y n, x and y 2n, the NAF's number n+3, two digit rows of
  // 64·(n+1)+1 bytes each.
  work_mem<N, 68, 40> mem(n);
  u64* scratch = mem.data();
  const u32 pl = jpoint_limbs(n);
  const jpoint R{scratch + jops<N>::scratch_limbs(f)};
  u64* odd = R.v + pl;
  u64* negy = odd + kJointOdd * pl;
  u64* io = negy + n;
  u64* v = io + 2 * n;
  s8* d1 = reinterpret_cast<s8*>(v + n + 3);
  s8* d2 = d1 + 64 * (n + 1) + 8;
  jops<N> J(f, scratch);
  const fops<N>& F = J.F();
  const auto T = [&](u32 i) { return jpoint{odd + std::size_t(i) * pl}; };

  const u32 l1 = wnaf(u1, kn, d1, v);
  const u32 l2 = wnaf(u2, kn, d2, v);
  // With u2 = 0 no digit ever looks up a multiple of Q, so none is computed.
  if (l2 > 0) {
    load_mod(io, Q.x, f.p, n);
    load_mod(io + n, Q.y, f.p, n);
    F.to_mont(io, io);
    F.to_mont(io + n, io + n);
    J.from_affine(T(0), io, io + n, false);
    const jpoint D = R;  // 2Q, in R until the chain starts
    J.copy(D, T(0));
    J.dbl(D);
    for (u32 i = 1; i < kJointOdd; ++i) {
      J.copy(T(i), T(i - 1));
      J.add(T(i), D);
    }
  }
  // R served as 2Q while the multiples were built, so the chain has to be started from O here.
  J.set_inf(R);
  for (u32 i = (l1 > l2 ? l1 : l2); i-- > 0;) {
    J.dbl(R);
    const int a = i < l2 ? d2[i] : 0;
    // T(i) holds (2i + 1)·Q, so digit 7 adds T(3) and digit -7 subtracts the same entry.
    if (a > 0) J.add(R, T(u32(a - 1) / 2));
    if (a < 0) J.sub(R, T(u32(-a - 1) / 2));
    const int b = i < l1 ? d1[i] : 0;
    if (b == 0) continue;
    const u32 e = u32(b < 0 ? -b : b);
    if (t.is_inf(0, e)) continue;
    const u64* y = t.y(0, e);
    if (b < 0) {
      F.set_zero(negy);
      F.sub(negy, negy, y);
      y = negy;
    }
    J.add_affine(R, t.x(0, e), y);
  }
  if (!J.to_affine(R, io, io + n)) {
    ellpt_set_inf(out);
  } else {
    store_number(out.x, io, n, f.pbytes);
    store_number(out.y, io + n, n, f.pbytes);
    out.inf = 0;
  }
}

}  // namespace

bool base_table::made_for(const ell_domain& d) const {
  return a_m3 == d.a_m3 && holds(p, d.p) && holds(q, d.q) && holds(gx, d.G.x) &&
         holds(gy, d.G.y) && holds(a, d.a) && holds(b, d.b);
}

std::shared_ptr<const base_table> table_for(const ell_domain& d, const field& f) {
  std::shared_ptr<const base_table> t = d.gtab.get();
  if (!t || !t->made_for(d)) {
    std::lock_guard<std::mutex> lock(d.gtab.build_lock());
    // Looks again under the lock, since another thread may have stored a fitting table while this
    // one waited.
    t = d.gtab.get();
    if (!t || !t->made_for(d)) {
      try {
        t = build_table(d, f);
      } catch (const std::bad_alloc&) {
        // Nothing has been stored at this point, so a later call tries the build again.
        return nullptr;
      }
      d.gtab.put(t);
    }
  }
  return t->usable ? t : nullptr;
}

void mult_by_table(ellpoint& P, const u64* k, u32 kn, const field& f, const base_table& t) {
  by_width(f.n, [&](auto w) { table_mult<decltype(w)::value>(P, k, kn, f, t); });
  // Comes after table_mult has returned, when the stack its frames used is free again.
  burn_stack();
}

void joint_mult(ellpoint& R, const u64* u1, const u64* u2, u32 kn, const ellpoint& Q,
                const field& f, const base_table& t) {
  by_width(f.n, [&](auto w) { joint<decltype(w)::value>(R, u1, u2, kn, Q, f, t); });
}

}  // namespace ecc_internal
