// Curve points, curve-domain records and the affine point operations on
// short Weierstrass curves y^2 = x^3 + a·x + b over GF(p).
//
// Records. `ellpoint` is an affine point; the point at infinity O is always
// stored as x = y = 0, inf = 1. `ell_domain` is a curve domain: name, a, b,
// p, q (the prime order of G), the base point G and the a_m3 flag (1 when
// a = p - 3; it selects the a = -3 formulas of the scalar multiplication).
// A domain also keeps the scalar multiplication's table of multiples of G
// (`gtab`, built on the first multiplication of G, shared by elldom_copy).
// The table records the a, b, p, q, G and a_m3 it was made from and is used
// only while the domain still holds them, so a writer that forgets to drop
// it costs memory, never a wrong result; the writers in ecc drop it.
// Both own their numbers and cannot be copied implicitly: use ellpt_copy and
// elldom_copy. A domain record is born holding the built-in default domain
// p256r1 (see builtin_domains.h).
//
// Arguments. The point an operation is named for comes first and is changed
// in place; the domain is read only. Coordinates read from outside may be
// larger than p; every operation that computes reduces them first, and
// results are always reduced modulo p. p must be odd and at least 3 for any
// arithmetic: on a domain with another p the operations that compute give O
// (ellpt_double, ellpt_add) or 0 (ellpt_on_curve, ellpt_y_from_x).
//
// Results. As stated per operation (1/0 truth values). Nothing here shows a
// message, takes a lock or keeps state; a point or domain is used by one
// thread at a time, except that a domain may be read by several threads at
// once while none writes it.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>

#include <wx/string.h>

#include "bignum/longnumber.h"

struct ellpoint {
  longnumber x;
  longnumber y;
  std::uint8_t inf;

  ellpoint();  // O
  ellpoint(const ellpoint&) = delete;
  ellpoint& operator=(const ellpoint&) = delete;
};

namespace ecc_internal {
struct base_table;
}

// The slot of a domain's table of multiples of G. Reading, filling and
// dropping it are guarded, so multiplications on one domain in several
// threads may build and use it while the domain's numbers stay read only.
class ell_table_slot {
public:
  ell_table_slot() = default;
  ell_table_slot(const ell_table_slot&) = delete;
  ell_table_slot& operator=(const ell_table_slot&) = delete;

  std::shared_ptr<const ecc_internal::base_table> get() const;
  void put(std::shared_ptr<const ecc_internal::base_table> t) const;
  void drop() const;
  // Held while a table is built, so one domain builds it once.
  std::mutex& build_lock() const { return build_; }

private:
  mutable std::mutex m_;
  mutable std::mutex build_;
  mutable std::shared_ptr<const ecc_internal::base_table> t_;
};

struct ell_domain {
  wxString name;
  longnumber a;
  longnumber b;
  longnumber p;  // may carry the sparse reduction tables of prep_redtab
  longnumber q;
  ellpoint G;
  std::uint8_t a_m3;
  ell_table_slot gtab;

  ell_domain();  // holds p256r1 (dom_p256r1)
  ell_domain(const ell_domain&) = delete;
  ell_domain& operator=(const ell_domain&) = delete;
};

// ---- Points ----------------------------------------------------------------
// P := O (x = y = 0, inf = 1).
void ellpt_init(ellpoint& P);
void ellpt_set_inf(ellpoint& P);
// P := the finite point (copies of x and y); no curve test.
void ellpt_init_xy(ellpoint& P, const longnumber& x, const longnumber& y);
// dst := src (x, y, inf); 1, or 0 when memory ran out.
int ellpt_copy(ellpoint& dst, const ellpoint& src);
// Reduces the x and y of both points modulo p in place, then 1 when the x
// values are equal and the y values are equal; the inf flags are not
// compared. A zero p reduces nothing.
int ellpt_equal(ellpoint& P, ellpoint& Q, const longnumber& p);
// P := 2P; 1 when P was finite and stays finite, 0 when P is or becomes O.
int ellpt_double(ellpoint& P, const ell_domain& d);
// P := P + Q; Q's coordinates may be reduced modulo p. 1 after a general
// addition or the doubling of a finite point, else 0.
int ellpt_add(ellpoint& P, ellpoint& Q, const ell_domain& d);
// 1 when P is O or satisfies the curve equation modulo p, else 0.
int ellpt_on_curve(const ellpoint& P, const ell_domain& d);
// P's y := a square root of x^3 + a·x + b mod p: with `low` set the root at
// most (p-1)/2, else the other one (for a zero right side both are 0).
// 1 on success and for O (unchanged); 0 when p is not 3 mod 4 or the right
// side is not a square (y unchanged). x is not changed.
int ellpt_y_from_x(ellpoint& P, const ell_domain& d, std::uint8_t low);

// ---- Domain records ----------------------------------------------------------
// dst := src (a, b, p with its reduction tables, q, G, name, a_m3, and G's
// table, shared); dst's old tables are released first. 1, or 0 when memory
// ran out.
int elldom_copy(ell_domain& dst, ell_domain& src);
// Sets a_m3 when a + 3 equals p exactly (never clears it), then has p build
// its sparse reduction tables and returns prep_redtab's result.
int elldom_check_a3(ell_domain& d);
// Forgets the table of multiples of G; every writer of a, b, p, q, G or
// a_m3 calls it.
void elldom_drop_table(ell_domain& d);
// Recounts q and returns its bit length.
int elldom_qbits(ell_domain& d);
