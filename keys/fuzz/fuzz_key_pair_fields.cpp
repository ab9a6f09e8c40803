// libFuzzer target: the key pair editor's reading of its typed fields: the
// d field through get_priv_d, and the id and holder rules of the store
// actions. Input: the d text, a zero byte, the id, a zero byte, the holder.
// Promises checked: after get_priv_d the held d lies in [1, q-1], the field
// shows it, Q = d·G is a finite point on the curve and the ID extension is
// built from it (a refused d leaves d and Q as they were); an id or holder
// the rules accept becomes one store token (no white space) once its blanks
// are "_"; a field's first line holds no line end.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/report.h"
#include "ecc/ell_mult.h"
#include "keys/ellip_ky_sav_logic.h"
#include "login/keystore.h"

namespace {

class quiet_reporter : public headless_reporter {
public:
  int news(const wxString&) override { return 1; }
  int thrown(const wxString&, int) override { return 1; }
  int box(const wxString&) override { return 1; }
};

void check(bool ok) {
  if (!ok) std::abort();
}

class null_tap : public pool_tap {
public:
  bool next_byte(std::uint8_t& out) override { return out = 0, false; }
  bool get_bytes(std::uint8_t*, int) override { return false; }
};

wxString text_of(const std::string& bytes) {
  const wxString utf8 = wxString::FromUTF8(bytes.data(), bytes.size());
  return utf8.empty() && !bytes.empty() ? wxString::From8BitData(bytes.data(), bytes.size())
                                        : utf8;
}

wxString hex_of(longnumber& n) {
  wxString out;
  n.to_hex(out, false);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static quiet_reporter reporter;
  msg_dialog_on = true;
  set_reporter(&reporter);
  const std::string in(reinterpret_cast<const char*>(data), size);
  const std::size_t a = in.find('\0');
  const std::size_t b = a == std::string::npos ? a : in.find('\0', a + 1);
  const std::string d_text = in.substr(0, a);
  const std::string id_text = a == std::string::npos ? "" : in.substr(a + 1, b - a - 1);
  const std::string holder_text = b == std::string::npos ? "" : in.substr(b + 1);

  static wxString secrets = "/nonexistent", tray = "/nonexistent/";
  static login_state login;
  static ell_domain cur, stretch;
  static dom_list portfolio;
  static null_tap tap;
  ell_privkey key;
  ell_pubkey pub;
  keys_env env{secrets, tray, login, cur, stretch, portfolio, key, pub, tap};
  make_startup_placeholder(key, cur);
  ellip_ky_sav_logic editor(env, tray, key_pair_ports{}, nullptr);
  check(editor.open());

  longnumber kept;
  kept.copy(key.d, false);
  const wxString kept_x = hex_of(key.Q.x);
  editor.fields().d = text_of(d_text);
  check(editor.get_priv_d() == ellip_ky_sav_logic::outcome::stays);
  check(!editor.busy());
  key.d.setsize(true);
  check(key.d.used > 0 && key.d.compare(cur.q) < 0);
  check(editor.fields().d == hex_of(key.d));
  check(key.Q.inf == 0 && ellpt_on_curve(key.Q, cur));
  ellpoint P;
  ellpt_copy(P, cur.G);
  longnumber k;
  k.copy(key.d, false);
  ell_mult(P, k, cur, 0);
  check(hex_of(P.x) == hex_of(key.Q.x) && hex_of(P.y) == hex_of(key.Q.y));
  check(editor.id_extension() == "-" + hex_of(key.Q.x).Left(2) + hex_of(key.Q.y).Left(2));
  if (key.d.compare(kept) == 0) check(hex_of(key.Q.x) == kept_x);

  const wxString id = text_of(id_text);
  const wxString holder = text_of(holder_text);
  const wxString line = ellip_ky_sav_logic::first_line(id);
  check(line.find_first_of("\r\n") == wxString::npos);
  if (ellip_ky_sav_logic::fit_token(line)) {
    const wxString token = ellip_ky_sav_logic::blanks_to_underscores(line);
    check(!token.empty() && store_token(token) == token);
  }
  if (ellip_ky_sav_logic::fit_holder(holder)) {
    check(holder.utf8_str().length() <= ellip_ky_sav_logic::holder_max_bytes);
    const wxString token = ellip_ky_sav_logic::blanks_to_underscores(holder);
    check(store_token(token) == token);
  }
  set_reporter(nullptr);
  return 0;
}

// The seeds of this target are committed as they were made, by hand; there
// is nothing to regenerate.
void fuzz_write_seeds(const std::string&) {}
