// Stand-ins for the records of the elliptic-curve layer (curve domains, the
// domain list, key records) until that layer is part of the build. They hold
// only what the application itself reads or constructs: names, ids, the
// numbers the default-domain view shows. The curve layer's own records
// replace them one for one (ell_domain, dom_list, ell_privkey, ell_pubkey);
// nothing here computes on a curve.
//
// Contract:
// - make_builtin_domain fills p256r1 (brainpoolP256r1) completely; the two
//   stretching domains only by name, since nothing in the application reads
//   their numbers.
// - domain_list::add appends a copy unless a domain of the same name is in the
//   list (1 added, 0 already there).
// - is_placeholder_key recognises both private placeholders: the start-up one
//   (id "42", d 42) and the one the inactivity wipe leaves (id "BSE", d the
//   filler value). No tool may sign, stamp or decipher with either.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <wx/string.h>

#include "bignum/longnumber.h"

namespace stand_in {

// Names of the built-in domains the application refers to.
inline constexpr const char* p256r1_name = "p256r1";
inline constexpr const char* stretch253_name = "stretchdom_253";
inline constexpr const char* stretch1024_name = "stretchdom_1024";

// A curve domain y^2 = x^3 + a x + b over GF(p), base point G of order q.
struct domain {
  wxString name;
  longnumber a, b, p, q;
  longnumber gx, gy;
  std::uint8_t g_inf = 0;
  std::uint8_t a_is_p_minus_3 = 0;
};

void copy_domain(domain& to, domain& from);
// p256r1 with its numbers; the stretching domains by name (numbers zero).
void make_builtin_domain(domain& d, const wxString& name);

struct domain_list {
  std::vector<std::unique_ptr<domain>> items;

  int count() const { return int(items.size()); }
  bool has(const wxString& name) const;
  int add(domain& d);
  void clear() { items.clear(); }
};

// An own key pair: secret d, its domain's name, id, holder, public point Q.
struct privkey {
  longnumber d;
  wxString dom_name, id, holder;
  longnumber qx, qy;
  std::uint8_t q_inf = 1;
};

// Another party's public key.
struct pubkey {
  wxString dom_name, id, holder;
  longnumber qx, qy;
  std::uint8_t q_inf = 0;
};

// The start-up placeholder: a small scalar, id and holder "42", on `dom`.
// Q is left at infinity: computing d*G is the curve layer's.
inline constexpr std::uint32_t startup_placeholder_d = 42;
inline constexpr const char* startup_placeholder_id = "42";
// The placeholder the inactivity wipe leaves in the current private key.
inline constexpr const char* wiped_placeholder_id = "BSE";
inline constexpr const char* wiped_placeholder_holder = "Mad_Cow_Desease";
inline constexpr const char* filler_hex = "7c3a91e26b4f58c20";

void make_startup_placeholder(privkey& k, const domain& dom);
void make_wiped_placeholder(privkey& k, const domain& dom);
bool is_placeholder_key(privkey& k);

// The public placeholder: G of `dom`, domain "empty", id "Trivial".
void make_trivial_pubkey(pubkey& k, domain& dom);

}  // namespace stand_in
