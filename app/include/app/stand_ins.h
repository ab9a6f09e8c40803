// Stand-ins for the records the curve layer has not built yet: the domain
// list and the two key records. They hold only what the application itself
// reads or constructs, on the curve layer's own domain and point records;
// the curve layer's dom_list, ell_privkey and ell_pubkey replace them one
// for one.
//
// Contract:
// - domain_list::add appends a copy unless a domain of the same name is in
//   the list (1 added, 0 already there or out of memory).
// - make_startup_placeholder: d = 42, id and holder "42", Q = d·G on the
//   domain; make_wiped_placeholder: d the filler value, id "BSE", Q the
//   point at infinity; make_trivial_pubkey: Q = G of the domain, domain
//   "empty", id "Trivial".
// - is_placeholder_key recognises both private placeholders by their id and
//   scalar. No tool may sign, stamp or decipher with either.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <wx/string.h>

#include "bignum/longnumber.h"
#include "ecc/ellpoint.h"

namespace stand_in {

struct domain_list {
  std::vector<std::unique_ptr<ell_domain>> items;

  int count() const { return int(items.size()); }
  bool has(const wxString& name) const;
  int add(ell_domain& d);
};

// An own key pair: secret d, its domain's name, id, holder, public point Q.
struct privkey {
  longnumber d;
  wxString dom_name, id, holder;
  ellpoint Q;
};

// Another party's public key.
struct pubkey {
  wxString dom_name, id, holder;
  ellpoint Q;
};

inline constexpr std::uint32_t startup_placeholder_d = 42;
inline constexpr const char* startup_placeholder_id = "42";
inline constexpr const char* wiped_placeholder_id = "BSE";
inline constexpr const char* wiped_placeholder_holder = "Mad_Cow_Desease";
// The filler the inactivity wipe writes over the login key and the scalar.
inline constexpr const char* filler_hex = "7c3a91e26b4f58c20";

void make_startup_placeholder(privkey& k, ell_domain& dom);
void make_wiped_placeholder(privkey& k, const ell_domain& dom);
bool is_placeholder_key(privkey& k);

void make_trivial_pubkey(pubkey& k, const ell_domain& dom);

}  // namespace stand_in
