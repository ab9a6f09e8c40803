/*
 * Helpers shared by the key code: message display, domain lookup by name and coordinate
 * conversion.
 */
#include "keys/keys_env.h"

#include "common/report.h"

int keys_message(const wxString& text) { return box_message(text); }

// The result points at the current domain or at scratch, so the caller must keep both alive while
// using it.
const ell_domain* key_domain(const keys_env& env, const wxString& name, ell_domain& scratch) {
  if (name == env.cur_domain.name) return &env.cur_domain;
  if (domlist_fetch(env.dom_portfolio, scratch, name) < 0) return nullptr;
  return &scratch;
}

bool parse_coordinate(longnumber& n, const wxString& hex) {
  if (!n.from_hex(hex)) return false;
  n.setsize(false);
  n.grow(4);
  return true;
}

wxString coordinate_hex(longnumber& n) {
  wxString out;
  n.to_hex(out, false);
  return out;
}
