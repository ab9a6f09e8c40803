#include "app/stand_ins.h"

namespace stand_in {

namespace {
// brainpoolP256r1, top digit first.
constexpr const char* p256r1_a = "7d5a0975fc2c3057eef67530417affe7fb8055c126dc5c6ce94a4b44f330b5d9";
constexpr const char* p256r1_b = "26dc5c6ce94a4b44f330b5d9bbd77cbf958416295cf7e1ce6bccdc18ff8c07b6";
constexpr const char* p256r1_p = "a9fb57dba1eea9bc3e660a909d838d726e3bf623d52620282013481d1f6e5377";
constexpr const char* p256r1_q = "a9fb57dba1eea9bc3e660a909d838d718c397aa3b561a6f7901e0e82974856a7";
constexpr const char* p256r1_gx = "8bd2aeb9cb7e57cb2c4b482ffc81b7afb9de27e1e3bd23c23a4453bd9ace3262";
constexpr const char* p256r1_gy = "547ef835c3dac4fd97f8461a14611dc9c27745132ded8e545c1d54c72f046997";

void zero_numbers(domain& d) {
  d.a.setzero();
  d.b.setzero();
  d.p.setzero();
  d.q.setzero();
  d.gx.setzero();
  d.gy.setzero();
}
}  // namespace

void copy_domain(domain& to, domain& from) {
  if (&to == &from) return;
  to.name = from.name;
  to.a.copy(from.a, false);
  to.b.copy(from.b, false);
  to.p.copy(from.p, false);
  to.q.copy(from.q, false);
  to.gx.copy(from.gx, false);
  to.gy.copy(from.gy, false);
  to.g_inf = from.g_inf;
  to.a_is_p_minus_3 = from.a_is_p_minus_3;
}

void make_builtin_domain(domain& d, const wxString& name) {
  zero_numbers(d);
  d.name = name;
  d.g_inf = 0;
  d.a_is_p_minus_3 = 0;
  if (name == p256r1_name) {
    d.a.from_hex(p256r1_a);
    d.b.from_hex(p256r1_b);
    d.p.from_hex(p256r1_p);
    d.q.from_hex(p256r1_q);
    d.gx.from_hex(p256r1_gx);
    d.gy.from_hex(p256r1_gy);
  }
}

bool domain_list::has(const wxString& name) const {
  for (const auto& d : items) {
    if (d->name == name) return true;
  }
  return false;
}

int domain_list::add(domain& d) {
  if (has(d.name)) return 0;
  auto copy = std::make_unique<domain>();
  copy_domain(*copy, d);
  items.push_back(std::move(copy));
  return 1;
}

void make_startup_placeholder(privkey& k, const domain& dom) {
  k.d.set_int(startup_placeholder_d);
  k.dom_name = dom.name;
  k.id = startup_placeholder_id;
  k.holder = startup_placeholder_id;
  k.qx.setzero();
  k.qy.setzero();
  k.q_inf = 1;
}

void make_wiped_placeholder(privkey& k, const domain& dom) {
  k.d.setzero();
  k.d.from_hex(filler_hex);
  k.dom_name = dom.name;
  k.id = wiped_placeholder_id;
  k.holder = wiped_placeholder_holder;
  k.qx.setzero();
  k.qy.setzero();
  k.q_inf = 1;
}

bool is_placeholder_key(privkey& k) {
  if (k.id == startup_placeholder_id) {
    longnumber small;
    small.set_int(startup_placeholder_d);
    if (k.d.compare(small) == 0) return true;
  }
  if (k.id == wiped_placeholder_id) {
    longnumber filler;
    filler.from_hex(filler_hex);
    if (k.d.compare(filler) == 0) return true;
  }
  return false;
}

void make_trivial_pubkey(pubkey& k, domain& dom) {
  k.dom_name = "empty";
  k.id = "Trivial";
  k.holder = "Do_not_use_this_Trivial_Key";
  k.qx.copy(dom.gx, false);
  k.qy.copy(dom.gy, false);
  k.q_inf = 0;
}

}  // namespace stand_in
