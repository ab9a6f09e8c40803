// The table of multiples of a domain's G, and the two multiplications that
// use it: k·G, and u1·G + u2·Q in one pass. Internal to qk_ecc.
//
// Row i of the table holds d·2^(w·s·i)·G for d = 1 .. 2^(w-1) (w window
// bits, s digits per row) as affine points in Montgomery form. A scalar is
// written in signed digits of w bits; digit j = i·s + t comes from row i and
// is scaled by 2^(w·t) through s - 1 rounds of w doublings, so k·G costs
// about one addition per digit and (s - 1)·w doublings. s grows with the
// scalar's length so that no domain keeps more than kTableMaxRows rows
// (64 KiB for a 256-bit domain, in proportion above).
//
// A table is made only for a G on the curve over a p that passes a
// probable-prime test: there every way of adding up k·G gives the same
// point, so the table's results equal the plain multiplication's. Other
// domains get a table marked unusable (so the test is not repeated) and keep
// the plain path. The table holds only public values.
#pragma once

#include <memory>
#include <vector>

#include "field.h"

namespace ecc_internal {

constexpr u32 kTableWindowBits = 5;
constexpr u32 kTableEntries = 1u << (kTableWindowBits - 1);  // d = 1 .. 16
constexpr u32 kTableMaxRows = 64;

struct base_table {
  // What the table was made from (significant bytes).
  std::vector<u8> a, b, p, q, gx, gy;
  u8 a_m3 = 0;

  bool usable = false;
  u32 n = 0;        // limbs of p
  u32 digits = 0;   // signed digits of a reduced scalar
  u32 spacing = 0;  // digits per row (s)
  u32 rows = 0;
  std::vector<u64> pts;  // rows × kTableEntries points of 2n limbs (x, y)
  std::vector<u8> inf;   // the entry is O (possible only for a G of small order)

  std::size_t at(u32 row, u32 d) const { return std::size_t(row) * kTableEntries + d - 1; }
  const u64* x(u32 row, u32 d) const { return pts.data() + at(row, d) * 2 * n; }
  const u64* y(u32 row, u32 d) const { return x(row, d) + n; }
  bool is_inf(u32 row, u32 d) const { return inf[at(row, d)] != 0; }

  // The domain still holds the values the table was made from.
  bool made_for(const ell_domain& d) const;
};

// The domain's usable table, built now when it is missing or stale; null
// when the domain allows none or memory is short. f is the domain's field.
std::shared_ptr<const base_table> table_for(const ell_domain& d, const field& f);

// P := k·G for a reduced scalar k of kn limbs (k < 2^(64·kn)), by the table.
void mult_by_table(ellpoint& P, const u64* k, u32 kn, const field& f, const base_table& t);

// R := u1·G + u2·Q for reduced scalars of kn limbs each, with one chain of
// doublings (signed windows; G's odd multiples from the table's first row).
// Q is finite, on the curve, with coordinates reduced modulo p.
void joint_mult(ellpoint& R, const u64* u1, const u64* u2, u32 kn, const ellpoint& Q,
                const field& f, const base_table& t);

}  // namespace ecc_internal
