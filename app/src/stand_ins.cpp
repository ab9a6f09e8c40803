/*
 * Fills key slots with recognisable substitutes while no real key is in them, tells such
 * substitutes apart by id and scalar, and keeps owned, uniquely named copies of domains.
 */
#include "app/stand_ins.h"

#include "ecc/ell_mult.h"

namespace stand_in {

bool domain_list::has(const wxString& name) const {
  for (const auto& d : items) {
    if (d->name == name) return true;
  }
  return false;
}

// The copy joins the list only after elldom_copy has succeeded, so a failure or a name already
// present returns 0 and leaves the list unchanged.
int domain_list::add(ell_domain& d) {
  if (has(d.name)) return 0;
  auto copy = std::make_unique<ell_domain>();
  if (elldom_copy(*copy, d) != 1) return 0;
  items.push_back(std::move(copy));
  return 1;
}

void make_startup_placeholder(privkey& k, ell_domain& dom) {
  k.d.set_int(startup_placeholder_d);
  k.dom_name = dom.name;
  k.id = startup_placeholder_id;
  k.holder = startup_placeholder_id;
  ellpt_copy(k.Q, dom.G);
  longnumber scalar;
  scalar.copy(k.d, false);
  ell_mult(k.Q, scalar, dom, 1);
}

void make_wiped_placeholder(privkey& k, const ell_domain& dom) {
  k.d.setzero();
  k.d.from_hex(filler_hex);
  k.dom_name = dom.name;
  k.id = wiped_placeholder_id;
  k.holder = wiped_placeholder_holder;
  ellpt_set_inf(k.Q);
}

// The id alone does not decide: a key reusing a placeholder id still counts as real when its
// scalar differs.
bool is_placeholder_key(privkey& k) {
  longnumber scalar;
  if (k.id == startup_placeholder_id) {
    scalar.set_int(startup_placeholder_d);
    if (k.d.compare(scalar) == 0) return true;
  }
  if (k.id == wiped_placeholder_id) {
    scalar.from_hex(filler_hex);
    if (k.d.compare(scalar) == 0) return true;
  }
  return false;
}

void make_trivial_pubkey(pubkey& k, const ell_domain& dom) {
  k.dom_name = "empty";
  k.id = "Trivial";
  k.holder = "Do_not_use_this_Trivial_Key";
  ellpt_copy(k.Q, dom.G);
}

}  // namespace stand_in
