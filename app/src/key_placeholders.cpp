/*
 * Builds the start-up placeholder key and recognises both placeholders. Id and scalar must match
 * together: a key named "42" with another scalar is not taken for one.
 */
#include "app/key_placeholders.h"

#include <wx/intl.h>

void make_startup_placeholder(ell_privkey& k, const ell_domain& dom) {
  privky_from_int(k, startup_placeholder_d, dom, wxGetTranslation(startup_placeholder_id),
                  wxGetTranslation(startup_placeholder_id));
}

bool is_placeholder_key(ell_privkey& k) {
  longnumber scalar;
  if (k.id == startup_placeholder_id) {
    scalar.set_int(startup_placeholder_d);
    if (k.d.compare(scalar) == 0) return true;
  }
  if (k.id == privky_dummy_id) {
    scalar.from_hex(privky_filler_hex);
    if (k.d.compare(scalar) == 0) return true;
  }
  return false;
}
