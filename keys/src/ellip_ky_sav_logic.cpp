#include "keys/ellip_ky_sav_logic.h"

#include <wx/intl.h>

#include "bignum/longnumber.h"
#include "common/dialog_logic.h"
#include "common/report.h"
#include "ecc/domain_list.h"
#include "ecc/ell_mult.h"
#include "ecc/key_records.h"
#include "keys/pell_writer.h"
#include "keys/pub_store.h"
#include "login/keystore.h"
#include "login/login_state.h"
#include "login/store_update.h"

namespace kt = key_pair_text;

namespace {

wxString tr(const char* text) { return wxGetTranslation(text); }

wxString hex_of(longnumber& n) {
  wxString out;
  n.to_hex(out, false);
  return out;
}

// The store's id checks cut an id in the caller's string; the actions keep
// their own copy.
int key_id_use(keys_env& env, const wxString& id) {
  store_env store = store_of(env);
  wxString probe = id;
  return check_key_id(store, probe, false);
}

}  // namespace

ellip_ky_sav_logic::ellip_ky_sav_logic(keys_env& env, wxString& wired_key_tray,
                                       key_pair_ports ports, std::function<bool()> check_armed)
    : env_(env),
      key_tray_(wired_key_tray),
      ports_(std::move(ports)),
      check_armed_(std::move(check_armed)) {}

ellip_ky_sav_logic::~ellip_ky_sav_logic() { fields_.d.clear(); }

// ---- Shared steps -------------------------------------------------------------------

wxString ellip_ky_sav_logic::first_line(const wxString& text) {
  const int end = text.find_first_of("\r\n");
  return end == wxNOT_FOUND ? text : text.Left(std::size_t(end));
}

wxString ellip_ky_sav_logic::blanks_to_underscores(const wxString& text) {
  wxString out = text;
  out.Replace(" ", "_");
  return out;
}

bool ellip_ky_sav_logic::fit_token(const wxString& text) {
  bool seen_other = false;
  for (wxString::const_iterator it = text.begin(); it != text.end(); ++it) {
    const wxUniChar c = *it;
    if (c == ' ') continue;
    // A code point UTF-8 cannot carry (a lone surrogate) has no store form.
    if ((c >= 0xd800 && c <= 0xdfff) || c > 0x10ffff) return false;
    // Any other white space (tabs, line ends, the wide blanks) would split
    // the token in the store and the exchange files.
    if (wxIsspace(c) || c == 0x85 || c == 0xa0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200a) ||
        c == 0x2028 || c == 0x2029 || c == 0x202f || c == 0x205f || c == 0x3000)
      return false;
    seen_other = true;
  }
  return seen_other;
}

bool ellip_ky_sav_logic::fit_holder(const wxString& text) {
  return fit_token(text) && text.utf8_str().length() <= holder_max_bytes;
}

bool ellip_ky_sav_logic::refuse_unfit(const wxString& id, const wxString& holder) {
  if (fit_token(id) && fit_holder(holder)) return false;
  news_message(tr(kt::unfit_names));
  return true;
}

bool ellip_ky_sav_logic::refuse_placeholder() {
  if (!placeholder_mark_) return false;
  news_message(tr(kt::placeholder));
  return true;
}

void ellip_ky_sav_logic::note_brought_key() {
  placeholder_mark_ = is_placeholder_key(env_.cur_privkey);
}

void ellip_ky_sav_logic::settle_key_domain(const wxString& name, const char* unknown_text) {
  if (name == env_.cur_domain.name) {
    elldom_copy(key_domain_, env_.cur_domain);
    return;
  }
  domain_index_ = domlist_fetch(env_.dom_portfolio, key_domain_, name);
  if (domain_index_ < 0) {
    throw_msg(tr(unknown_text), kt::domain_unknown_seconds);
    elldom_copy(key_domain_, env_.cur_domain);
  }
}

void ellip_ky_sav_logic::show_point() {
  ell_privkey& key = env_.cur_privkey;
  const wxString x = hex_of(key.Q.x);
  const wxString y = hex_of(key.Q.y);
  id_extension_ = "-" + x.Left(2) + y.Left(2);
  fields_.ax = x;
  fields_.ay = y;
}

ellip_ky_sav_logic::parse_result ellip_ky_sav_logic::parse_d_field(longnumber& d) {
  if (!d.from_hex(first_line(fields_.d))) return parse_result::unreadable;
  d.setsize(true);
  longnumber r(8, true);
  r.copy(d, false);
  r.lonumod(key_domain_.q);
  r.setsize(true);
  return r.used == 0 ? parse_result::zero : parse_result::ok;
}

void ellip_ky_sav_logic::take_d(longnumber& d) {
  ell_privkey& key = env_.cur_privkey;
  if (placeholder_mark_) {
    longnumber held(8, true), now(8, true);
    held.copy(key.d, false);
    held.lonumod(key_domain_.q);
    now.copy(d, false);
    now.lonumod(key_domain_.q);
    if (held.compare(now) != 0) placeholder_mark_ = false;
  }
  d.grow(d_grow_bytes);
  privky_set(key, d, key.dom_name, key.id, key.holder);
}

bool ellip_ky_sav_logic::take_stored_d() {
  longnumber d(8, true);
  const parse_result parsed = parse_d_field(d);
  if (parsed != parse_result::ok) {
    news_message(tr(parsed == parse_result::zero ? kt::store_zero_d : kt::store_bad_d));
    return false;
  }
  // The same key as a shorter record: the store holds d reduced modulo q.
  d.lonumod(key_domain_.q);
  d.setsize(true);
  take_d(d);
  return true;
}

bool ellip_ky_sav_logic::derive() {
  busy_scope busy(busy_);
  tick_count_ = 0;
  ell_privkey& key = env_.cur_privkey;
  longnumber d(8, true);
  const parse_result parsed = parse_d_field(d);
  if (parsed != parse_result::ok) {
    news_message(tr(parsed == parse_result::zero ? kt::zero_d : kt::bad_d));
    fields_.d = hex_of(key.d);
    return false;
  }
  if (d.compare(key_domain_.q) >= 0) {
    news_message(tr(kt::too_large));
    d.lonumod(key_domain_.q);
    d.setsize(true);
  }
  take_d(d);
  fields_.d = hex_of(key.d);
  longnumber k(8, true);
  k.copy(key.d, false);
  ellpt_copy(key.Q, key_domain_.G);
  ell_mult(key.Q, k, key_domain_, 1);
  show_point();
  fields_.key_domain = key_domain_.name;
  tick_count_ = 0;
  return true;
}

// ---- Construction -------------------------------------------------------------------

bool ellip_ky_sav_logic::open() {
  id_extension_.clear();
  if (!guard()) return false;
  busy_scope busy(busy_);
  export_stretch_ = export_stretch_default;
  tick_count_ = 0;
  ell_privkey& key = env_.cur_privkey;
  placeholder_mark_ = is_placeholder_key(key);
  fields_.id = key.id;
  fields_.holder = key.holder;
  fields_.key_domain = key.dom_name;
  fields_.d = hex_of(key.d);
  settle_key_domain(key.dom_name, kt::domain_unknown);
  ellpt_copy(key.Q, key_domain_.G);
  ell_mult(key.Q, key.d, key_domain_, 1);
  key.d.grow(d_grow_bytes);
  show_point();
  fields_.default_domain = env_.cur_domain.name;
  if (ports_.folder_exists && !ports_.folder_exists(key_tray_)) {
    const wxString chosen =
        ports_.choose_folder ? ports_.choose_folder(tr(kt::folder_missing)) : wxString();
    if (chosen.empty())
      throw_msg(tr(kt::aborting), kt::aborting_seconds);
    else
      key_tray_ = chosen + "/";
  }
  return true;
}

// ---- Actions ---------------------------------------------------------------------------

ellip_ky_sav_logic::outcome ellip_ky_sav_logic::get_priv_d() {
  busy_scope busy(busy_);
  tick_count_ = 0;
  if (!guard()) return outcome::closes;
  derive();
  return outcome::stays;
}

ellip_ky_sav_logic::outcome ellip_ky_sav_logic::on_export_pub() {
  busy_scope busy(busy_);
  if (!guard()) return outcome::closes;
  if (refuse_placeholder()) return outcome::stays;
  const wxString id_line = first_line(fields_.id);
  if (refuse_unfit(id_line, first_line(fields_.holder))) return outcome::stays;
  // The id exported is the one tested: the field's, not cur_privkey's.
  const wxString id = blanks_to_underscores(id_line);
  const int use = key_id_use(env_, id);
  if (use < 0 || (use & 1) == 0) {
    throw_msg(tr(kt::no_private), kt::no_private_seconds);
    return outcome::stays;
  }
  throw_msg(tr(kt::refreshing), kt::refreshing_seconds);
  if (get_priv_d() == outcome::closes) return outcome::closes;

  const wxString name = (id + kt::pell_ending).Left(pell_field_max);
  const wxString path = with_pell_extension(
      ports_.choose_save_path ? ports_.choose_save_path(tr(kt::export_title), key_tray_, name)
                              : wxString());
  ell_privkey& key = env_.cur_privkey;
  const wxString domain_line = first_line(fields_.key_domain);
  key.dom_name = domain_line;
  pell_values values{id.Left(pell_field_max),
                     blanks_to_underscores(first_line(fields_.holder)).Left(pell_field_max),
                     blanks_to_underscores(domain_line).Left(pell_field_max),
                     hex_of(key.Q.x).Left(pell_field_max), hex_of(key.Q.y).Left(pell_field_max)};
  if (write_pell(path, values) == pell_result::written) tick_count_ = 0;
  return outcome::stays;
}

bool ellip_ky_sav_logic::names_fit(const wxString& id, const wxString& holder,
                                   const wxString& domain, bool with_public) {
  if (!store_values_fit({{store_field::id, id},
                         {store_field::holder, holder},
                         {store_field::domain, domain}}))
    return false;
  if (!with_public) return true;
  // The point the public record will carry: that of d on the key's domain.
  ell_privkey& key = env_.cur_privkey;
  ellpoint Q;
  ellpt_copy(Q, key_domain_.G);
  longnumber k(8, true);
  k.copy(key.d, false);
  ell_mult(Q, k, key_domain_, 1);
  k.setzero();
  return store_values_fit({{store_field::x, hex_of(Q.x)}, {store_field::y, hex_of(Q.y)}});
}

bool ellip_ky_sav_logic::store_own_pair(store_update& update, const wxString& id,
                                        const wxString& holder, const wxString& domain) {
  wxString d_hex;
  bool stored = encode_stored_d(env_.cur_privkey.d, env_.login.login_key, d_hex);
  if (stored && !store_values_fit({{store_field::d, d_hex}})) {
    d_hex.clear();
    return false;
  }
  if (stored) {
    // Both files deciphered before anything is written; both replaced or
    // neither.
    stored = update.open(store_file::priv_names) && update.open(store_file::priv_keys) &&
             update.append(store_file::priv_names,
                           priv_name_record(record_form::appended, id, holder)) &&
             update.append(store_file::priv_keys,
                           priv_key_record(record_form::appended, id, holder, domain, d_hex)) &&
             update.commit();
  }
  d_hex.clear();
  if (!stored) news_message(tr(kt::priv_not_stored));
  return stored;
}

bool ellip_ky_sav_logic::store_public_pair(store_update& update, const wxString& id,
                                           const wxString& holder, const wxString& domain) {
  ell_privkey& key = env_.cur_privkey;
  if (!append_pub_key(env_, update, id, holder, domain, hex_of(key.Q.x), hex_of(key.Q.y))) {
    news_message(tr(kt::pub_not_stored));
    return false;
  }
  throw_msg(tr(kt::pub_stored), kt::pub_stored_seconds);
  return true;
}

void ellip_ky_sav_logic::settle_names(wxString& id, wxString& holder, wxString& domain) {
  ell_privkey& key = env_.cur_privkey;
  id = blanks_to_underscores(id);
  key.id = id;
  holder = blanks_to_underscores(first_line(fields_.holder));
  key.holder = holder;
  domain = first_line(fields_.key_domain);
  key.dom_name = domain;
}

ellip_ky_sav_logic::outcome ellip_ky_sav_logic::store_internally(bool from_public) {
  busy_scope busy(busy_);
  tick_count_ = 0;
  if (!guard()) return outcome::closes;
  if (refuse_placeholder()) return outcome::stays;
  ell_privkey& key = env_.cur_privkey;
  if (!take_stored_d()) return outcome::stays;

  wxString id = first_line(fields_.id);
  key.id = id;
  key.holder = first_line(fields_.holder);
  if (refuse_unfit(id, key.holder)) return outcome::stays;
  if (id.Left(3) == kt::id_preset) {
    throw_msg(tr(kt::id_preset_refused), kt::presets_seconds);
    return outcome::stays;
  }
  if (key.holder == kt::holder_preset) {
    throw_msg(tr(kt::holder_preset_refused), kt::presets_seconds);
    return outcome::stays;
  }

  // The id is meant to end with the extension of the key's point.
  const wxString ending = id.Right(5);
  if (ending != id_extension_) {
    if (ask_yes_no(tr(kt::ask_extension)) == 1) {
      news_message(tr(kt::extension_kept));
    } else {
      throw_msg(tr(kt::extension_fixed), kt::extension_fixed_seconds);
      if (ending.StartsWith("-"))
        id.Replace(ending, id_extension_, true);
      else
        id += id_extension_;
      key.id = id;
      fields_.id = id;
    }
  }

  wxString holder, domain;
  settle_names(id, holder, domain);
  if (!names_fit(id, holder, domain, fields_.store_public || from_public)) return outcome::stays;

  // One update for the whole store: the name files the id check deciphers
  // are the work copies the two appends write to.
  store_env store = store_of(env_);
  store_update update(store);
  wxString probe = id;
  const int use = check_key_id(update, probe, false);
  // A name file that cannot be read counts as an id in use in both.
  if (use < 0 || (use & 1)) {
    throw_msg(tr(kt::id_private), kt::id_in_use_seconds);
    return outcome::stays;
  }
  if (use & 2) {
    throw_msg(tr(kt::id_public), kt::id_in_use_seconds);
    return outcome::stays;
  }

  if (!store_own_pair(update, id, holder, domain)) return outcome::stays;
  throw_msg(tr(kt::priv_stored), kt::priv_stored_seconds);

  if (fields_.store_public || from_public) {
    if (get_priv_d() == outcome::closes) return outcome::closes;
    if (!store_public_pair(update, id, holder, domain)) return outcome::stays;
  }
  tick_count_ = 0;
  return outcome::stays;
}

ellip_ky_sav_logic::outcome ellip_ky_sav_logic::on_store_public() {
  busy_scope busy(busy_);
  tick_count_ = 0;
  if (!guard()) return outcome::closes;
  if (refuse_placeholder()) return outcome::stays;
  ell_privkey& key = env_.cur_privkey;
  if (!take_stored_d()) return outcome::stays;

  const wxString id_line = first_line(fields_.id);
  key.id = id_line;
  key.holder = first_line(fields_.holder);
  if (refuse_unfit(id_line, key.holder)) return outcome::stays;
  if (id_line.Left(3) == kt::id_preset || key.holder == kt::holder_preset) {
    throw_msg(tr(kt::presets_refused), kt::presets_seconds);
    return outcome::stays;
  }
  wxString id = id_line, holder, domain;
  settle_names(id, holder, domain);
  if (!names_fit(id, holder, domain, true)) return outcome::stays;

  store_env store = store_of(env_);
  wxString probe = id;
  if (!check_pub_key_id(store, probe, false)) {
    throw_msg(tr(kt::pub_in_use), kt::pub_in_use_seconds);
    tick_count_ = 0;
    return outcome::stays;
  }
  probe = id;
  if (check_priv_key_id(store, probe, false) && ask_yes_no(tr(kt::ask_store_private)) == 1)
    return store_internally(true);

  if (get_priv_d() == outcome::closes) return outcome::closes;
  store_update update(store);
  if (!store_public_pair(update, id, holder, domain)) return outcome::stays;
  tick_count_ = 0;
  return outcome::stays;
}

ellip_ky_sav_logic::outcome ellip_ky_sav_logic::on_make_new_key() {
  busy_scope busy(busy_);
  tick_count_ = 0;
  if (!guard()) return outcome::closes;
  ell_domain kept;
  elldom_copy(kept, key_domain_);
  elldom_copy(key_domain_, env_.cur_domain);
  if (fields_.other_domains) {
    const int chosen = ports_.select_domain ? ports_.select_domain() : -1;
    if (chosen >= 0 && std::uint32_t(chosen) < env_.dom_portfolio.count) {
      const wxString name = env_.dom_portfolio.items[std::size_t(chosen)]->name;
      domain_index_ = domlist_fetch(env_.dom_portfolio, key_domain_, name);
      if (domain_index_ < 0) {
        throw_msg(tr(kt::domain_unknown_new), kt::domain_unknown_seconds);
        elldom_copy(key_domain_, env_.cur_domain);
      }
    } else {
      throw_msg(tr(kt::no_domain), kt::no_domain_seconds);
    }
  }
  longnumber d(8, true);
  if (!draw_key_scalar(ports_.fill_lonu, key_domain_.q, d)) {
    news_message(tr(kt::draw_failed));
    elldom_copy(key_domain_, kept);
    return outcome::stays;
  }
  fields_.d = hex_of(d);
  d.setzero();
  fields_.holder = kt::holder_preset;
  fields_.key_domain = key_domain_.name;
  if (get_priv_d() == outcome::closes) return outcome::closes;
  fields_.id = wxString(kt::id_preset) + id_extension_;
  fields_.default_domain = env_.cur_domain.name;
  return outcome::stays;
}

ellip_ky_sav_logic::outcome ellip_ky_sav_logic::on_load_stored_key() {
  busy_scope busy(busy_);
  tick_count_ = 0;
  if (!guard()) return outcome::closes;
  // Only a chooser that loaded brings a key; the fields are refilled from
  // cur_privkey either way.
  if (ports_.load_stored_key && ports_.load_stored_key() == 1) note_brought_key();
  ell_privkey& key = env_.cur_privkey;
  fields_.id = key.id;
  fields_.holder = key.holder;
  fields_.key_domain = key.dom_name;
  fields_.d = hex_of(key.d);
  settle_key_domain(key.dom_name, kt::domain_unknown);
  return get_priv_d();
}

ellip_ky_sav_logic::outcome ellip_ky_sav_logic::on_show_privkey() {
  busy_scope busy(busy_);
  tick_count_ = 0;
  if (!guard()) return outcome::closes;
  wxString text = first_line(fields_.d);
  const int shown = ports_.show_d ? ports_.show_d(text) : 0;
  if (shown == 1) {
    fields_.d = text;
    text.clear();
    return get_priv_d();
  }
  text.clear();
  return outcome::stays;
}

ellip_ky_sav_logic::outcome ellip_ky_sav_logic::on_export_secret_key() {
  busy_scope busy(busy_);
  tick_count_ = 0;
  if (!guard()) return outcome::closes;
  // The mark holds for a placeholder whose id and holder were typed over.
  if (refuse_placeholder()) return outcome::stays;
  const export_fields fields{first_line(fields_.d), first_line(fields_.id),
                             first_line(fields_.holder), first_line(fields_.key_domain),
                             placeholder_mark_};
  if (refuse_unfit(fields.id, fields.holder)) return outcome::stays;
  if (export_secret_key(env_, fields, ports_.export_questions)) tick_count_ = 0;
  return outcome::stays;
}

ellip_ky_sav_logic::outcome ellip_ky_sav_logic::on_import() {
  busy_scope busy(busy_);
  tick_count_ = 0;
  if (!guard()) return outcome::closes;
  const wxString path = ports_.choose_import_file ? ports_.choose_import_file() : wxString();
  if (!import_priv_key(env_, path, ports_.ask_passphrase, editor_import_row))
    return outcome::stays;
  // The key is brought in as a load brings one.
  note_brought_key();
  ell_privkey& key = env_.cur_privkey;
  fields_.id = key.id;
  fields_.holder = key.holder;
  fields_.key_domain = key.dom_name;
  fields_.d = hex_of(key.d);
  settle_key_domain(key.dom_name, kt::domain_unknown);
  return get_priv_d();
}

ellip_ky_sav_logic::outcome ellip_ky_sav_logic::on_tick() {
  ++tick_count_;
  if (tick_count_ <= idle_ticks_limit || busy_) return outcome::stays;
  busy_scope busy(busy_);
  wipe_keys(env_.login, env_.cur_privkey, env_.cur_domain);
  placeholder_mark_ = true;
  fields_.d.clear();
  return outcome::closes;
}
