/*
 * Drives the dialog that enciphers a file for a public key, with the widgets' contents passed in
 * and out as encipher_fields. recip_key_ is a working copy of the recipient's key; a key that is
 * taken over is also copied to the shared cur_pubkey. Handlers that return a value give close_code
 * when the guard refuses and nullopt when the dialog stays open. on_encipher reads the fields
 * back, builds a request and runs ell_encipher with it.
 */
#include "ecrypt/elliptic_encipher_logic.h"

#include <wx/intl.h>

#include "common/chooser_start.h"
#include "common/dialog_logic.h"
#include "common/report.h"
#include "ecrypt/field_text.h"
#include "ecc/domain_list.h"
#include "keys/key_loaders.h"

namespace {

namespace et = encipher_text;

wxString tr(const char* text) { return wxGetTranslation(text); }

// The folder of a chosen path (empty for a bare name).
wxString folder_of(const wxString& path) { return folder_part(path, wxString()); }

}  // namespace

wxString raru_explanation(bool short_end) {
  // Each piece is looked up by itself, because a translation is found by the exact source text.
  // Changing a literal, even by a newline, loses its translation until the catalogue follows.
  static const char* const pieces[] = {
      " \nRARU stands for No Access Data Available\n",
      "A RARU Cap conceals all formatting info \nand renders the cipher \nindistinguishable from "
      "noise in toto.\n\n",
      "The adversary cannot extract ANY information.\n",
      "In fact he doesn't even know \nif it is a cipher at all. RARU!!\n",
      "If you leave \"intrinsic\" as RARU key, the \nRARU-cap key is calculated from public key "
      "info.\n",
      "On \"intrinsic\" the recipient must guess, \nwhat key the file was enciphered for.\n",
  };
  wxString text;
  for (const char* p : pieces) text += tr(p);
  // The two forms differ only in the closing newline. They are separate literals so that each one
  // matches its own catalogue entry.
  text += short_end ? tr("If using other RARU keywords, you need \nto transmit the RARU key via "
                         "alternate means.\n")
                    : tr("If using other RARU keywords, you need \nto transmit the RARU key via "
                         "alternate means.\n\n");
  return text;
}

elliptic_encipher_logic::elliptic_encipher_logic(elliptic_encipher_env& env, ecipher_steps* steps)
    : env_(env), steps_(steps), ask_cap_(env.ask_cap) {
  pubky_init_trivial(recip_key_, recip_dom_);
}

// Returns whether the guard agreed. The fields are filled in either case, but the key store is
// read only after consent.
bool elliptic_encipher_logic::open(encipher_fields& f) {
  const bool armed = guard();
  ell_pubkey& cur = env_.keys.cur_pubkey;
  // The default key is loaded only while the placeholder is still current, so a key chosen earlier
  // in the session is kept. If loading fails, the remembered default is reset to empty_id.
  if (armed && cur.id == pubky_trivial_id) {
    if (!load_pubky_store(env_.keys, cur, env_.def_pubkey)) {
      throw_msg(tr(et::no_default_key), et::no_default_key_seconds);
      env_.def_pubkey = et::empty_id;
    }
  }
  pubky_copy(recip_key_, &cur);
  show_key(f);
  f.choice = def_cip_choice(env_.def_cip);
  return armed;
}

// These fields are more than a display: on_encipher takes the domain and both coordinates from
// them again.
void elliptic_encipher_logic::show_key(encipher_fields& f) {
  f.key_id = recip_key_.id;
  f.holder = recip_key_.holder;
  f.domain = recip_key_.dom_name;
  f.ax = coordinate_hex(recip_key_.Q.x);
  f.ay = coordinate_hex(recip_key_.Q.y);
}

wxString elliptic_encipher_logic::select_folder() const {
  return chooser_start(env_.last_cipdir, env_.cryptpath);
}

// Shared by the chooser and the drop. The folder is remembered for the next chooser, and a random
// output name is proposed beside the file. If the draw fails, the previous cipher name stays in
// the field.
void elliptic_encipher_logic::take_file(encipher_fields& f, const wxString& path) {
  f.file = path;
  file_path_ = path;
  env_.last_cipdir = folder_of(path);
  wxString name;
  if (random_cipher_name(path, env_.keys.pool, name))
    f.cipher_name = name;
  else
    throw_msg(tr(et::name_draw_failed), 3);
}

std::optional<int> elliptic_encipher_logic::on_select_file(
    encipher_fields& f, const std::function<wxString(const wxString&)>& choose) {
  if (!guard()) return close_code;
  const wxString chosen = choose ? choose(select_folder()) : wxString();
  // A cancelled chooser says nothing and changes nothing.
  if (chosen.empty()) return std::nullopt;
  file_path_ = chosen;
  take_file(f, chosen);
  return std::nullopt;
}

void elliptic_encipher_logic::on_drop(encipher_fields& f, const wxArrayString& files) {
  wxString path;
  if (single_file_drop(files, path)) take_dropped(f, path);
}

void elliptic_encipher_logic::take_dropped(encipher_fields& f, const wxString& path) {
  take_file(f, path);
}

// The chooser works directly on recip_key_, and the result becomes both the current key and the
// remembered default. An unknown domain only brings a message here; the enciphering run stops
// later if it cannot find the domain.
std::optional<int> elliptic_encipher_logic::on_store_key(
    encipher_fields& f, const std::function<void(ell_pubkey&)>& chooser) {
  if (!guard()) return close_code;
  if (chooser) chooser(recip_key_);
  f.key_id = recip_key_.id;
  f.holder = recip_key_.holder;
  f.domain = recip_key_.dom_name;
  if (!domlist_has(env_.keys.dom_portfolio, recip_key_.dom_name))
    throw_msg(tr(et::store_domain), et::store_domain_seconds);
  f.ax = coordinate_hex(recip_key_.Q.x);
  f.ay = coordinate_hex(recip_key_.Q.y);
  pubky_copy(env_.keys.cur_pubkey, &recip_key_);
  env_.def_pubkey = recip_key_.id;
  return std::nullopt;
}

std::optional<int> elliptic_encipher_logic::on_pell_key(encipher_fields& f,
                                                        const std::function<wxString()>& choose) {
  if (!guard()) return close_code;
  ell_pubkey before;
  // read_pell writes into recip_key_ itself, so the old key is saved first and put back on each
  // refusal below.
  pubky_copy(before, &recip_key_);
  const wxString path = choose ? choose() : wxString();
  if (path.empty()) return std::nullopt;  // cancelled: nothing said or changed
  if (!read_pell(recip_key_, path)) {
    pubky_copy(recip_key_, &before);
    return std::nullopt;
  }
  // The key's domain into a scratch record first: recip_dom changes only
  // with an accepted key.
  ell_domain dom;
  // The current domain is tried by name first, as in ell_encipher::run, so the key is tested
  // against the same domain the run would use.
  if (recip_key_.dom_name == env_.keys.cur_domain.name) {
    elldom_copy(dom, env_.keys.cur_domain);
  } else if (domlist_fetch(env_.keys.dom_portfolio, dom, recip_key_.dom_name) < 0) {
    throw_msg(tr(et::unknown_domain), et::unknown_domain_seconds);
    // The action takes the id from recip_key but the domain and point from
    // the fields: the previous key goes back so the two agree.
    pubky_copy(recip_key_, &before);
    return std::nullopt;
  }
  if (!ellpt_on_curve(recip_key_.Q, dom)) {
    box_message(tr(et::off_curve));
    pubky_copy(recip_key_, &before);
    return std::nullopt;
  }
  // Reached only with a known domain and a point on its curve. Working domain, fields and current
  // key now change together; unlike on_store_key, the remembered default key is left alone.
  elldom_copy(recip_dom_, dom);
  show_key(f);
  pubky_copy(env_.keys.cur_pubkey, &recip_key_);
  return std::nullopt;
}

void elliptic_encipher_logic::raru_info() { throw_msg(raru_explanation(), et::raru_seconds); }

// Runs the action on what the fields hold now, each cut to its first line. There is no guard call
// of its own because run makes it first; only refused closes the dialog, and the other outcomes
// leave it open for another try.
std::optional<int> elliptic_encipher_logic::on_encipher(encipher_fields& f) {
  file_path_ = first_line(f.file);
  ell_encipher_env action_env{env_.keys.cur_domain, env_.keys.dom_portfolio, env_.keys.pool,
                              env_.guard, ask_cap_};
  ell_encipher action(action_env, steps_);
  ell_encipher_request req;
  req.file = file_path_;
  req.domain = first_line(f.domain);
  // Supplies the key id for the header; the point is overridden by the two coordinate fields
  // below.
  req.recipient = &recip_key_;
  req.ax = first_line(f.ax);
  req.ay = first_line(f.ay);
  req.algo = encipher_choice_name(f.choice);
  req.cap = f.cap;
  req.output = first_line(f.cipher_name);
  // run writes the recipient's domain into recip_dom_, so that member may change even when nothing
  // was enciphered.
  if (action.run(req, recip_dom_) == ell_encipher::refused) return close_code;
  return std::nullopt;
}
