// The first-run set-up's decisions.
#include "login/hatching_logic.h"

#include <string>

#include <wx/intl.h>

#include "common/report.h"
#include "common/text_utils.h"
#include "ecc/builtin_domains.h"
#include "ecc/domlist_integrity.h"
#include "ecc/ell_mult.h"
#include "ecc/kyprep.h"
#include "ecc/random_range.h"
#include "login/locked_cph.h"

namespace {

constexpr const char* plain_marker = "_c3";

const char* names_file(store_file f) {
  switch (f) {
    case store_file::priv_names: return priv_name_file;
    case store_file::priv_keys: return priv_key_file;
    case store_file::pub_names: return pub_name_file;
    case store_file::pub_keys: return pub_key_file;
  }
  return priv_name_file;
}

wxString hex_of(longnumber& x) {
  wxString h;
  x.to_hex(h, false);
  return h;
}

}  // namespace

wxString key_id_stem(const wxString& holder) {
  wxString stem;
  clean_blanks(holder, stem);
  stem = store_token(stem);
  return stem;
}

hatching_logic::hatching_logic(login_env& env) : env_(env) {
  env_.store.repair();
  longnumber& salt = env_.login.login_salt;
  salt.makerand(salt_bytes, env_.pool);
  salt.setsize(true);
  salt.to_hex(salt_hex_, false);
  // A pool that could not give the bytes (it has said so) leaves no salt to
  // record, and the set-up cannot be completed.
  salt_recorded_ =
      salt.used != 0 && env_.store.write_salt(salt_hex_, env_.login.stretch_factor);
}

action_result hatching_logic::end(action_result r) {
  if (r.end) ended_ = true;
  return r;
}

action_result hatching_logic::on_close() {
  if (ended_) return action_result::stay();
  return end(action_result::ended(close_code));
}

action_result hatching_logic::hatch_and_imprint(wxString& first, wxString& second) {
  using namespace hatching_text;
  struct wipe_on_return {
    wxString& a;
    wxString& b;
    ~wipe_on_return() {
      wipe_text(a);
      wipe_text(b);
    }
  } wiper{first, second};

  if (ended_) return action_result::stay();
  if (first != second) {
    news_message(wxGetTranslation(mismatch));
    return action_result::stay();
  }
  action_result r;
  r.fill = filler;
  wipe_text(second);
  if (first.empty()) {
    news_message(wxGetTranslation(empty));
    r.end = 0;
    return end(r);
  }
  if (!salt_recorded_) {
    news_message(wxGetTranslation(salt_not_recorded));
    r.end = 0;
    return end(r);
  }

  login_state& L = env_.login;
  longnumber key(8, true);
  if (!kyprep(key, first, &L.login_salt, &env_.stretch_dom, L.stretch_factor, L.login_key_len,
              0)) {
    news_message(wxGetTranslation(kyprep_failed));
    r.clear_fields = true;
    return r;
  }
  wipe_text(first);

  // A fresh data folder holds no store yet: the blank one is made here,
  // under the placeholder, so the recoding below moves it like any other and
  // the set-up completes in this start without an alarm.
  if (fresh_store() && !make_blank_store()) {
    r.end = 0;
    return end(r);
  }

  // The store moves to the new key together with the check file: without
  // it the next start runs the set-up again, on the store under the
  // placeholder.
  std::unique_ptr<login_store::staged_change> staged =
      env_.store.stage_change(nullptr, L.stretch_factor, key);
  if (!staged) {
    news_message(wxGetTranslation(check_not_written));
    r.end = 0;
    return end(r);
  }
  if (!env_.store.recode(key, L.login_key)) {
    staged.reset();
    if (ask_yes_no(wxGetTranslation(damaged)) == 1) {
      reset_store();
    } else {
      news_message(wxGetTranslation(no_changes));
    }
    r.end = 0;
    return end(r);
  }
  if (!staged->commit()) {
    news_message(wxGetTranslation(check_not_written));
    r.end = 0;
    return end(r);
  }
  copy_secret(L.login_key, key);

  if (ask_yes_no(wxGetTranslation(ask_keypair)) == 1) {
    if (make_first_pair() == pair_outcome::store_failed) {
      r.clear_fields = true;
      return r;
    }
  }
  L.logged_in = 1;
  L.last_activity = env_.clock();
  r.end = 1;
  return end(r);
}

hatching_logic::pair_outcome hatching_logic::make_first_pair() {
  using namespace hatching_text;
  stored_id_.clear();
  wxString holder;
  if (ask_input(wxGetTranslation(ask_name), holder) != 1) return pair_outcome::none;
  if (holder.empty()) holder = default_holder;
  wxString stem = key_id_stem(holder);
  holder = store_token(holder);

  ell_domain dom;
  dom_brenic768(dom);
  dom.q.setsize(true);
  longnumber d(8, true);
  // A failed draw is reported by the pool; a key from zero bytes would be
  // no key at all.
  if (!draw_key_scalar([this](longnumber* x, int n) { return env_.pool.fill_lonu(x, n); }, dom.q,
                       d))
    return pair_outcome::none;
  d.grow(scalar_grow);
  d.setsize(true);

  ellpoint Q;
  ellpt_copy(Q, dom.G);
  {
    longnumber k(8, true);
    k.copy(d, false);
    ell_mult(Q, k, dom, 1);
  }
  const wxString qx = hex_of(Q.x);
  const wxString qy = hex_of(Q.y);
  wxString id = stem + "-" + qx.Left(id_coord_digits) + "-" + qy.Left(id_coord_digits);

  wxString d_hex;
  if (!encode_stored_d(d, env_.login.login_key, d_hex)) return pair_outcome::none;
  const wxString dom_name = dom.name;
  // Every field within what the narrowest reader reads whole.
  if (!store_values_fit({{store_field::id, id},
                         {store_field::holder, holder},
                         {store_field::domain, dom_name},
                         {store_field::x, qx},
                         {store_field::y, qy},
                         {store_field::d, d_hex}}))
    return pair_outcome::none;

  wxString probe = id;
  const int in_use = env_.store.check_key_id(probe);
  if (in_use & 1) {
    throw_msg(wxGetTranslation(id_private), id_in_use_seconds);
    return pair_outcome::none;
  }
  if (in_use & 2) {
    throw_msg(wxGetTranslation(id_public), id_in_use_seconds);
    return pair_outcome::none;
  }

  // The four records go in together: all of them or none.
  using ar = login_store::append_result;
  const ar stored = env_.store.append_all({
      {store_file::priv_names, priv_name_record(record_form::appended, id, holder)},
      {store_file::priv_keys, priv_key_record(record_form::appended, id, holder, dom_name, d_hex)},
      {store_file::pub_names, pub_name_record(id, holder)},
      {store_file::pub_keys, pub_key_record(id, holder, dom_name, qx, qy)},
  });
  if (stored == ar::unlock_failed || stored == ar::open_failed) return pair_outcome::store_failed;
  throw_msg(wxGetTranslation(priv_stored), priv_stored_seconds);
  throw_msg(wxGetTranslation(pub_stored), pub_stored_seconds);
  stored_id_ = id;
  return pair_outcome::done;
}

bool hatching_logic::fresh_store() {
  const store_file all[] = {store_file::priv_names, store_file::priv_keys, store_file::pub_names,
                            store_file::pub_keys};
  for (store_file f : all) {
    const wxString n = wxString::FromAscii(names_file(f));
    if (env_.store.exists(n) || env_.store.exists(n + plain_marker) ||
        env_.store.exists(n + cph_suffix))
      return false;
  }
  return true;
}

void hatching_logic::write_blank(store_file f, const char* lock_msg) {
  const wxString name = wxString::FromAscii(names_file(f));
  const bool written = env_.store.write_plain(name, blank_content);
  if (env_.login.keystore_locked == 0) return;
  // The public key file is always written in its authenticated form, so
  // that no later start takes the conversion path of an older store.
  const bool locked = written && (f == store_file::pub_keys
                                      ? env_.store.lock_plain_cph(name, env_.login.login_key)
                                      : env_.store.lock_plain(name, env_.login.login_key));
  if (!locked) news_message(wxGetTranslation(lock_msg));
}

bool hatching_logic::make_blank_store() {
  using namespace hatching_text;
  // A list left by an earlier install is the user's; only a missing one is
  // made. Its MAC, under the placeholder now, is renewed with the store.
  const bool with_list = !env_.store.exists(wxString::FromAscii(domlist_file_name));
  switch (env_.store.write_blank_store(blank_content, with_list, env_.login.login_key)) {
    case login_store::blank_result::done:
      return true;
    case login_store::blank_result::failed:
      news_message(wxGetTranslation(lock_priv_names));
      return false;
    case login_store::blank_result::unsupported:
      break;
  }
  write_blank(store_file::priv_names, lock_priv_names);
  write_blank(store_file::priv_keys, lock_priv_keys);
  write_blank(store_file::pub_names, lock_pub_names);
  write_blank(store_file::pub_keys, lock_pub_keys);
  if (with_list) env_.store.write_builtin_domain_list(env_.login.login_key);
  return true;
}

void hatching_logic::reset_pair(store_file names, store_file keys, const char* names_msg,
                                const char* keys_msg, const char* blanked_msg) {
  const bool locked = env_.login.keystore_locked != 0;
  const wxString n = wxString::FromAscii(names_file(names));
  const wxString k = wxString::FromAscii(names_file(keys));
  bool complete;
  if (locked) {
    // A public key file already in its authenticated form is as present as
    // its older form: blanking beside it would only lose the public names.
    complete = env_.store.exists(n + plain_marker) &&
               (env_.store.exists(k + plain_marker) ||
                (keys == store_file::pub_keys && env_.store.exists(k + cph_suffix)));
  } else {
    complete = env_.store.exists(n) && env_.store.exists(k);
  }
  if (complete) return;
  write_blank(names, names_msg);
  write_blank(keys, keys_msg);
  news_message(wxGetTranslation(blanked_msg));
}

void hatching_logic::reset_store() {
  using namespace hatching_text;
  reset_pair(store_file::priv_names, store_file::priv_keys, lock_priv_names, lock_priv_keys,
             blanked_private);
  reset_pair(store_file::pub_names, store_file::pub_keys, lock_pub_names, lock_pub_keys,
             blanked_public);
}
