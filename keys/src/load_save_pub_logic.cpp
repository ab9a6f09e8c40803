/*
 * Backs the public key entry dialog: it saves typed values to the store, retrieves a key through a
 * chooser and imports one from a file. All three work on the shown key, and the current key in the
 * environment is replaced only after a retrieved or imported key has passed its checks. Saving
 * leaves the current key alone. A failed guard gives the cancel code; other outcomes give an empty
 * result, success included.
 */
#include "keys/load_save_pub_logic.h"

#include <wx/intl.h>

#include "common/report.h"
#include "keys/key_loaders.h"
#include "keys/pub_store.h"

namespace et = entry_text;

namespace {

wxString tr(const char* text) { return wxGetTranslation(text); }

wxString blanks_to_underscores(const wxString& s) {
  wxString out(s);
  out.Replace(" ", "_");
  return out;
}

// Counts bytes, not characters: an "é" takes two, so a holder can exceed the byte limit with fewer
// characters than that.
std::size_t utf8_bytes(const wxString& s) {
  const wxScopedCharBuffer b = s.utf8_str();
  return b.length();
}

}  // namespace

// Plain blanks are accepted because they are stored as underscores. "Ann Lee" passes; an empty
// text, blanks alone or a tab anywhere do not.
bool storable_token(const wxString& value) {
  bool non_blank = false;
  for (wxUniChar c : value) {
    if (c == ' ') continue;
    if (wxIsspace(c)) return false;
    non_blank = true;
  }
  return non_blank;
}

bool load_save_pub_logic::open() {
  if (!guard()) return false;
  pubky_copy(shown_, &env_.cur_pubkey);
  return true;
}

pub_fields load_save_pub_logic::fields() {
  return {shown_.id, shown_.holder, shown_.dom_name, coordinate_hex(shown_.Q.x),
          coordinate_hex(shown_.Q.y)};
}

std::optional<int> load_save_pub_logic::on_save_locally(const pub_fields& typed) {
  if (!guard()) return cancel_code;
  // The shown key takes the typed values before they are checked, so a refused entry stays in it.
  // The token test further down looks at the typed text instead: two blanks would be "__" here and
  // pass as non-blank.
  shown_.id = blanks_to_underscores(typed.id);
  shown_.holder = blanks_to_underscores(typed.holder);
  shown_.dom_name = blanks_to_underscores(typed.domain);
  shown_.Q.x.from_hex(typed.x);
  shown_.Q.y.from_hex(typed.y);
  // Values the store's token readers could not read back are refused
  // before anything is written.
  if (!storable_token(typed.id) || !storable_token(typed.holder)) {
    news_message(tr(et::bad_token));
    return std::nullopt;
  }
  if (utf8_bytes(shown_.holder) > holder_max_bytes) {
    news_message(tr(et::holder_too_long));
    return std::nullopt;
  }
  if (!accept_pubky(env_, shown_, true)) {
    throw_msg(tr(et::invalid), et::invalid_seconds);
    return std::nullopt;
  }
  if (!pub_values_fit(shown_.id, shown_.holder, shown_.dom_name, coordinate_hex(shown_.Q.x),
                      coordinate_hex(shown_.Q.y)))
    return std::nullopt;
  store_env store = store_of(env_);
  // An id must be free in both the public and the private store before the record is appended.
  if (!check_pub_key_id(store, shown_.id, false)) {
    news_message(shown_.id + tr(et::pub_in_use));
    return std::nullopt;
  }
  if (!check_priv_key_id(store, shown_.id, false)) {
    throw_msg(shown_.id + tr(et::priv_in_use), et::priv_in_use_seconds);
    return std::nullopt;
  }
  if (!append_pub_key(env_, shown_.id, shown_.holder, shown_.dom_name,
                      coordinate_hex(shown_.Q.x), coordinate_hex(shown_.Q.y)))
    return std::nullopt;
  news_message(tr(et::saved));
  return std::nullopt;
}

std::optional<int> load_save_pub_logic::on_retrieve(
    const std::function<void(ell_pubkey&)>& chooser) {
  // The chooser writes straight into the shown key. If that key is then refused it stays shown,
  // but the current key is untouched.
  if (chooser) chooser(shown_);
  if (!accept_pubky(env_, shown_, true)) {
    throw_msg(tr(et::invalid_retrieved), et::invalid_seconds);
    return std::nullopt;
  }
  // Asked after the chooser has returned, directly before the current key is replaced.
  if (!guard()) return cancel_code;
  pubky_copy(env_.cur_pubkey, &shown_);
  refresh_ = true;
  return std::nullopt;
}

std::optional<int> load_save_pub_logic::on_import(const std::function<wxString()>& choose) {
  if (!guard()) return cancel_code;
  const wxString path = choose ? choose() : wxString();
  // Kept for rollback: reading writes into the shown key, so each refusal below has to put the
  // former one back.
  ell_pubkey last;
  pubky_copy(last, &shown_);
  if (!read_pell(shown_, path)) {
    news_message(tr(et::malformed));
    pubky_copy(shown_, &last);
    return std::nullopt;
  }
  ell_domain dom;
  // Membership is settled first, which is why the result of the fetch that follows is not tested.
  if (!domlist_has(env_.dom_portfolio, shown_.dom_name)) {
    keys_message(tr(et::domain_unknown));
    pubky_copy(shown_, &last);
    return std::nullopt;
  }
  domlist_fetch(env_.dom_portfolio, dom, shown_.dom_name);
  if (!ellpt_on_curve(shown_.Q, dom)) {
    keys_message(tr(et::off_curve));
    pubky_copy(shown_, &last);
    return std::nullopt;
  }
  pubky_copy(env_.cur_pubkey, &shown_);
  refresh_ = true;
  return std::nullopt;
}
