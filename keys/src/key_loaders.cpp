/*
 * Loads public and private keys from the store by id and judges whether a public key is usable.
 * Both loaders follow one path: copy the record out of the unlocked store, parse or decode its
 * numbers, resolve its domain, and only then write to the target. Each step that fails reports and
 * returns false.
 */
#include "keys/key_loaders.h"

#include <wx/intl.h>

#include "common/report.h"
#include "login/keystore.h"

namespace lt = loader_text;

namespace {

wxString tr(const char* text) { return wxGetTranslation(text); }

void unknown_domain(const wxString& name) {
  news_message(tr(lt::unknown_domain_head) + "\"" + name + "\"" + tr(lt::unknown_domain_tail));
}

}  // namespace

// Never returns null: none ends in the name text, as does a value outside the enumeration.
const char* field_read_error(record_field f) {
  switch (f) {
    case record_field::name: return lt::name_error;
    case record_field::domain: return lt::domain_error;
    case record_field::x: return lt::ax_error;
    case record_field::y: return lt::ay_error;
    case record_field::d: return lt::d_error;
    case record_field::none: break;
  }
  return lt::name_error;
}

// Everything is gathered in a local key and copied over at the very end, so a failure before that
// copy leaves the target as it was.
bool load_pubky_store(keys_env& env, ell_pubkey& target, const wxString& id) {
  store_env store = store_of(env);
  pub_record rec;
  record_field missing = record_field::none;
  ell_pubkey local;
  {
    store_access access(store, store_file::pub_keys, store_access::mode::read_only, false);
    if (!access.unlocked()) {
      throw_msg(tr(lt::pub_unlock_failed), lt::pub_unlock_seconds);
      return false;
    }
    const find_result found = find_pub_record(access.path(), id, pub_default_find, rec, &missing);
    if (found == find_result::damaged) return false;  // reported by the finder
    if (found == find_result::not_found || found == find_result::no_file) {
      access.relock();
      throw_msg(tr(lt::pub_not_found), lt::not_found_seconds);
      return false;
    }
    // Ax is parsed before Ay is read: a bad Ax is the first fault.
    if (found == find_result::field_missing && missing != record_field::y) {
      access.relock();
      news_message(tr(field_read_error(missing)));
      return false;
    }
    if (!parse_coordinate(local.Q.x, rec.x_hex)) {
      access.relock();
      news_message(tr(lt::ax_parse));
      return false;
    }
    // Only a missing y can still be pending here, since the other missing fields were refused
    // above. Testing it after the parse makes a malformed Ax win over an absent Ay.
    if (found == find_result::field_missing) {
      access.relock();
      news_message(tr(lt::ay_error));
      return false;
    }
    // A failed relock is reported but does not stop the load, because the record has already been
    // copied into rec.
    if (!access.relock()) throw_msg(tr(lt::relock_failed), lt::relock_seconds);
  }
  if (!parse_coordinate(local.Q.y, rec.y_hex)) {
    news_message(tr(lt::ay_parse));
    return false;
  }
  // The record supplies just the two coordinates, so the point is marked finite before the curve
  // test looks at it.
  local.Q.inf = 0;
  local.id = id;
  local.holder = rec.name;
  local.dom_name = rec.domain;
  // The domain pointer may point into this object, so it has to live until the curve test is done.
  ell_domain scratch;
  const ell_domain* dom = key_domain(env, local.dom_name, scratch);
  if (dom == nullptr) {
    unknown_domain(local.dom_name);
    return false;
  }
  if (!ellpt_on_curve(local.Q, *dom)) {
    keys_message(tr(lt::incompatible));
    return false;
  }
  if (!pubky_copy(target, &local)) {
    news_message(tr(lt::kypy_failed));
    return false;
  }
  return true;
}

// Unlike the private key chooser, this loader refuses a key whose domain is unknown; it neither
// reduces d nor renames the key.
bool load_privky_store(keys_env& env, ell_privkey& target, const wxString& id) {
  store_env store = store_of(env);
  priv_record rec;
  record_field missing = record_field::none;
  longnumber d(8, true);
  {
    store_access access(store, store_file::priv_keys, store_access::mode::read_only);
    if (!access.unlocked()) return false;  // reported by the unlock
    const find_result found = find_priv_record(access.path(), id, priv_default_find, rec, &missing);
    // The relock only removes the plain copy; a failure is reported there.
    access.relock();
    if (found == find_result::damaged) return false;  // reported by the finder
    if (found == find_result::not_found || found == find_result::no_file) {
      throw_msg(tr(lt::priv_not_found), lt::not_found_seconds);
      return false;
    }
    if (found == find_result::field_missing) {
      news_message(tr(field_read_error(missing)));
      return false;
    }
  }
  // The outcome is held in a variable so that the stored text can be cleared on success and
  // failure alike, before any message appears.
  const bool decoded = decode_stored_d(rec.d_hex, env.login.login_key, d);
  // The stored text is a scramble of d: it goes as soon as it was used.
  rec.d_hex.Clear();
  if (!decoded) {
    news_message(tr(lt::d_parse));
    return false;
  }
  d.grow(4);
  ell_domain scratch;
  const ell_domain* dom = key_domain(env, rec.domain, scratch);
  if (dom == nullptr) {
    unknown_domain(rec.domain);
    return false;
  }
  if (!privky_set(target, d, dom->name, id, rec.name)) {
    news_message(tr(lt::priv_set_failed));
    return false;
  }
  throw_msg(tr(lt::priv_accepted), lt::priv_accepted_seconds);
  return true;
}

// The order of the tests picks the message: the curve test needs a resolved domain, and the
// neutral point is caught first to get a text of its own. With show false the verdict is the same
// but nothing is displayed.
bool accept_pubky(keys_env& env, const ell_pubkey& key, bool show) {
  const char* refusal = nullptr;
  ell_domain scratch;
  const ell_domain* dom = key_domain(env, key.dom_name, scratch);
  if (dom == nullptr)
    refusal = lt::accept_unknown_domain;
  else if (key.Q.inf)
    refusal = lt::accept_neutral;
  else if (!ellpt_on_curve(key.Q, *dom))
    refusal = lt::accept_off_curve;
  if (refusal == nullptr) return true;
  if (show) keys_message(tr(refusal));
  return false;
}
