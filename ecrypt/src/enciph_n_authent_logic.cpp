/*
 * Drives the dialog that signs a document and enciphers it in one go. The recipient is held as a
 * working copy in recip_key_, while the signer is the shared cur_privkey itself. on_tick wipes
 * that private key after a time limit, and busy_ holds the wipe back while a handler needs the key
 * or has a chooser open. on_sign_encipher turns the fields into a request and runs sign_n_encipher
 * with it.
 */
#include "ecrypt/enciph_n_authent_logic.h"

#include <wx/filename.h>
#include <wx/intl.h>

#include "common/chooser_start.h"
#include "common/dialog_logic.h"
#include "common/report.h"
#include "ecrypt/field_text.h"
#include "ecc/domain_list.h"
#include "ecc/ell_mult.h"
#include "ecrypt/elliptic_encipher_logic.h"
#include "keys/key_loaders.h"
#include "login/login_state.h"

namespace {

namespace dt = sne_dialog_text;

wxString tr(const char* text) { return wxGetTranslation(text); }

// The folder of a chosen path (empty for a bare name).
wxString folder_of(const wxString& path) { return folder_part(path, wxString()); }

wxString key_line(const wxString& id, const wxString& holder, const char* between) {
  return id + between + holder;
}

}  // namespace

// Stored values 0 to 5 become list positions 1 to 6; anything else gives 3, the same position as a
// stored 2.
int sne_hash_choice(std::int32_t def_hash) {
  return def_hash >= 0 && def_hash <= 5 ? int(def_hash) + 1 : 3;
}

// Not interchangeable with def_cip_choice: most positions are one higher here, but two are equal.
// A stored 1 gives 5 here and 4 there, while a stored 6 gives 0 in both. Out of range gives 6.
int sne_cipher_choice(std::int32_t def_cip) {
  static const int index[] = {4, 5, 9, 6, 7, 8, 0, 2, 10};
  if (def_cip < 0 || def_cip >= int(sizeof index / sizeof index[0])) return 6;
  return index[def_cip];
}

enciph_n_authent_logic::enciph_n_authent_logic(enciph_n_authent_env& env, ecipher_steps* steps)
    : env_(env), steps_(steps), ask_cap_(env.ask_cap) {
  pubky_init_trivial(recip_key_, env_.keys.cur_domain);
}

// Returns whether the guard agreed; the fields are filled even if it did not. Keys are loaded from
// the store only where a placeholder is still current, so earlier choices survive.
bool enciph_n_authent_logic::open(sne_fields& f) {
  const bool armed = guard();
  tick_count_ = 0;
  // Raised until both keys are loaded and shown, so that a tick arriving meanwhile cannot wipe
  // them halfway.
  busy_ = 1;
  ell_privkey& priv = env_.keys.cur_privkey;
  if (armed && is_placeholder_key(priv)) {
    if (!load_privky_store(env_.keys, priv, env_.def_privkey)) {
      throw_msg(tr(dt::no_private_key), dt::no_key_seconds);
      env_.def_privkey = dt::empty_id;
    }
  }
  f.signer = key_line(priv.id, priv.holder, ", ");
  ell_pubkey& pub = env_.keys.cur_pubkey;
  if (armed && pub.id == pubky_trivial_id) {
    if (!load_pubky_store(env_.keys, pub, env_.def_pubkey)) {
      throw_msg(tr(dt::no_public_key), dt::no_key_seconds);
      env_.def_pubkey = dt::empty_id;
    }
  }
  pubky_copy(recip_key_, &pub);
  f.recipient = key_line(recip_key_.id, recip_key_.holder, ", ");
  f.hash = sne_hash_choice(env_.def_hash);
  f.cipher = sne_cipher_choice(env_.def_cip);
  busy_ = 0;
  return armed;
}

// Ticks up to and including idle_ticks do nothing; the next one wipes the keys and returns 0, a
// value instead of nullopt. Ticks are counted during busy spells too, so the first tick after a
// long action may wipe at once.
std::optional<int> enciph_n_authent_logic::on_tick() {
  ++tick_count_;
  if (tick_count_ <= idle_ticks || busy_) return std::nullopt;
  wipe_keys(env_.keys.login, env_.keys.cur_privkey, env_.keys.cur_domain);
  return 0;
}

wxString enciph_n_authent_logic::select_folder() const {
  return chooser_start(env_.last_cipdir, env_.cryptpath);
}

// Works from file_path_, not from the field, so callers set file_path_ first. If the draw fails,
// the output field keeps its old text.
void enciph_n_authent_logic::propose_output(sne_fields& f) {
  wxString name;
  if (random_cipher_name(file_path_, env_.keys.pool, name))
    f.output = name;
  else
    throw_msg(tr(dt::name_draw_failed), 3);
}

std::optional<int> enciph_n_authent_logic::on_select_file(
    sne_fields& f, const std::function<wxString(const wxString&)>& choose) {
  if (!guard()) return close_code;
  // Taken before the chooser opens, since ticks can arrive while it is waiting for the user.
  busy_scope busy(busy_);
  const wxString chosen = choose ? choose(select_folder()) : wxString();
  // A cancelled chooser says nothing and changes nothing.
  if (chosen.empty()) return std::nullopt;
  file_path_ = chosen;
  f.file = chosen;
  env_.last_cipdir = folder_of(chosen);
  propose_output(f);
  return std::nullopt;
}

// Changes only the folder of the output. The proposed names are plain hex without a dot, so
// GetName returns them whole. A cancelled chooser leaves the field untouched.
void enciph_n_authent_logic::on_out_dir(sne_fields& f,
                                        const std::function<wxString(const wxString&)>& choose) {
  const wxFileName current(first_line(f.output));
  const wxString name = current.GetName();
  const wxString chosen = choose ? choose(current.GetPath()) : wxString();
  if (chosen.empty()) return;
  f.output = chosen + "/" + name;
}

void enciph_n_authent_logic::on_drop(sne_fields& f, const wxArrayString& files) {
  wxString path;
  if (single_file_drop(files, path)) take_dropped(f, path);
}

void enciph_n_authent_logic::take_dropped(sne_fields& f, const wxString& path) {
  f.file = path;
  file_path_ = path;
  env_.last_cipdir = folder_of(path);
  propose_output(f);
}

// The current domain counts as known even when the portfolio does not list it.
bool enciph_n_authent_logic::domain_known(const wxString& name) const {
  return name == env_.keys.cur_domain.name || domlist_has(env_.keys.dom_portfolio, name);
}

std::optional<int> enciph_n_authent_logic::on_recipient(
    sne_fields& f, const std::function<void(ell_pubkey&)>& chooser) {
  busy_scope busy(busy_);
  if (chooser) chooser(recip_key_);
  if (!guard()) return close_code;
  // The recipient line and the shared current key change only after this test. The remembered
  // default key is not touched here.
  if (!domain_known(recip_key_.dom_name)) {
    throw_msg(tr(dt::unknown_recipient) + "\"" + recip_key_.dom_name + "\"" + tr(dt::cannot_sign),
              dt::unknown_seconds);
    return std::nullopt;
  }
  f.recipient = key_line(recip_key_.id, recip_key_.holder, ",  ");
  pubky_copy(env_.keys.cur_pubkey, &recip_key_);
  return std::nullopt;
}

// The chooser gets no argument: the chosen key is expected in the shared cur_privkey, which is
// read right after it returns.
std::optional<int> enciph_n_authent_logic::on_signer(sne_fields& f,
                                                     const std::function<void()>& chooser) {
  if (!guard()) return close_code;
  busy_scope busy(busy_);
  if (chooser) chooser();
  ell_privkey& priv = env_.keys.cur_privkey;
  // Handed to key_domain as room for a fetched domain, so it has to live as long as dom is used.
  ell_domain scratch;
  const ell_domain* dom = key_domain(env_.keys, priv.dom_name, scratch);
  if (!dom) {
    throw_msg(tr(dt::unknown_signer) + "\"" + priv.dom_name + "\"" + tr(dt::cannot_sign),
              dt::unknown_seconds);
    return std::nullopt;
  }
  f.signer = key_line(priv.id, priv.holder, ",  ");
  // The chooser loads d alone: Q follows from it on the key's domain.
  longnumber d(priv.d.capacity + 2, true);
  d.copy(priv.d, false);
  ellpoint Q;
  ellpt_copy(Q, dom->G);
  // Multiplies in place: Q goes in as the generator G and comes out as d·G, the public point
  // belonging to d.
  ell_mult(Q, d, *dom, 1);
  ellpt_copy(priv.Q, Q);
  return std::nullopt;
}

void enciph_n_authent_logic::raru_info() { throw_msg(raru_explanation(true), dt::raru_seconds); }

// busy_ stays taken for the whole run, because the request points at cur_privkey and a wipe by
// on_tick would pull the key away in mid-signature.
std::optional<int> enciph_n_authent_logic::on_sign_encipher(sne_fields& f) {
  busy_scope busy(busy_);
  determ_flag_ = f.deterministic;
  ell_encipher_env enc{env_.keys.cur_domain, env_.keys.dom_portfolio, env_.keys.pool, env_.guard,
                       ask_cap_};
  sign_n_encipher_env action_env{enc, env_.signer_pool, env_.def_privkey, env_.def_pubkey};
  sign_n_encipher action(action_env, steps_);
  sign_n_encipher_request req;
  req.document = first_line(f.file);
  req.output = first_line(f.output);
  req.recipient = &recip_key_;
  req.signer = &env_.keys.cur_privkey;
  // Hash and cipher travel as list positions, not as names, so the order of the dialog's lists is
  // part of the contract with sign_n_encipher.
  req.hash = f.hash;
  req.cipher = f.cipher;
  req.deterministic = f.deterministic;
  req.cap = f.cap;
  if (action.run(req) == sign_n_encipher::refused) return close_code;
  return std::nullopt;
}
