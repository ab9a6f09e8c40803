// What the key dialogs and loaders need of the program-wide objects; the
// application owns them all and fills this record from its context.
//
// Messages: every report goes through common/report.h. keys_message(text)
// is the plain box captioned "Message" (OK, centred) the key tools show for
// their refusals.
#pragma once

#include <wx/string.h>

#include "ecc/domain_list.h"
#include "ecc/ellpoint.h"
#include "ecc/key_records.h"
#include "login/keystore.h"
#include "login/login_state.h"

class pool_tap;

struct keys_env {
  const wxString& secrets_dir;   // data folder, no trailing separator
  const wxString& key_tray_dir;  // key folder, with its trailing separator
  login_state& login;
  ell_domain& cur_domain;
  ell_domain& stretch_dom;
  dom_list& dom_portfolio;
  ell_privkey& cur_privkey;
  ell_pubkey& cur_pubkey;
  pool_tap& pool;  // padding, IVs and nonces of the store's locks
};

// The store's view of the same objects.
inline store_env store_of(keys_env& env) { return store_env{env.secrets_dir, env.login, env.pool}; }

// The box captioned "Message". Until the reporting seam has that box of its
// own this forwards to news_message (the one place to switch).
int keys_message(const wxString& text);

// The key's domain: cur_domain when the names are equal (exactly), else the
// first entry of that name in dom_portfolio copied into `scratch`. Null when
// neither has it.
const ell_domain* key_domain(const keys_env& env, const wxString& name, ell_domain& scratch);

// x (or y) := the number of a stored hexadecimal token, recounted and given
// 4 spare bytes; false (after the number routine's message) when the token
// holds no hexadecimal digit.
bool parse_coordinate(longnumber& n, const wxString& hex);
// The lowercase hexadecimal text of a coordinate, top byte first.
wxString coordinate_hex(longnumber& n);
