// The elliptic decipherer's cipher header and private key: the header
// read from the cipher file, the key it names loaded from the store, the
// file key recovered from B, and the checks of the paths taken.
#include "ecrypt/ell_decipher.h"

#include "common/report.h"
#include "common/store_io.h"
#include "common/text_utils.h"
#include "ecc/domain_list.h"
#include "ecc/ell_mult.h"
#include "ecc/scan_io.h"
#include "ecrypt/ecipher_format.h"
#include "ell_decipher_parts.h"
#include "login/mylogin_env.h"

namespace ell_decipher_parts {
namespace text {
constexpr const char* cannot_open = "could not open cipher file!\nDo Nothing.";
constexpr const char* no_algo = "could not read Algorithm specifier\ntrying Yeffg_7_1 as default";
constexpr const char* hidden =
    "Hidden recipient key ID in cipher!\n You must select presumed private key.";
constexpr const char* unknown_header_domain =
    "unknown or hidden key domain\nmay not be able to decipher!";
constexpr const char* b_off_curve = "B not in elliptic curve\nmust load other domain!";
constexpr const char* key_file_unreadable = "could not open private key file!\ncannot load key.";
constexpr const char* key_read = "Key read Error!";
constexpr const char* name_read = "Name read Error!";
constexpr const char* domain_read = "DomainName read Error!";
constexpr const char* d_read = "Privkey d read Error!";
constexpr const char* d_parse = "error reading d";
constexpr const char* key_domain_unknown = "unknown key domain\ncannot decipher!";
constexpr const char* key_selected = "sucessfully selected appropriate private key.";
constexpr const char* no_file = "file to decipher does not exist!\nDo Nothing.";
constexpr const char* default_domain =
    "unknown key domain\ncannot decipher!\ndesperately trying with default!";
}  // namespace text

// The file to decipher is named and there.
bool cipher_file_present(const wxString& path) {
  if (path.empty() || !store_io::exists(path)) {
    throw_msg(text::no_file, 3);
    return false;
  }
  return true;
}

// A path taken from the dialog: not too long, then present.
bool cipher_path_ok(const wxString& path) {
  if (path.length() > decipher_path_max) {
    news_message(text::too_long);
    return false;
  }
  return cipher_file_present(path);
}

}  // namespace ell_decipher_parts

using namespace ell_decipher_parts;

namespace {

// The key-check warnings the decipherers share.
wxString id_warning(const wxString& cipher_id, const wxString& local_id) {
  return "Attention, cipher-Key id: " + cipher_id + "\nand local key: " + local_id +
         " don't match\nif decipher fails, might try other key!";
}
wxString domain_warning(const wxString& cipher_dom, const wxString& key_dom) {
  return "Attention, cipher-domain name: " + cipher_dom + "\nand key domain name: " + key_dom +
         " don't match\nif decipher fails, might load other domain!";
}

}  // namespace

// Without steps from the caller the object uses its own default_steps_. The staged key starts as a
// dummy on the current domain until load_decipher_key fills it.
ell_decipher::ell_decipher(ell_decipher_env& env, decipher_steps* steps)
    : env_(env), steps_(steps ? steps : &default_steps_) {
  privky_init_dummy(head_.staged_key, env_.enc.cur_domain);
}

// recover_key leaves a copy of the file key in head_, which outlives the run, so it is zeroed
// here.
ell_decipher::~ell_decipher() { head_.file_key.setzero(); }

// With no guard callback the action is allowed. A refusal also asks for the window to close, so
// callers must return at once.
bool ell_decipher::guard() {
  if (!env_.enc.guard || env_.enc.guard()) return true;
  if (env_.request_close) env_.request_close();
  return false;
}

// Fills head_ and returns true only if B lies on the curve of the header's domain. With fewer than
// four fields head_ is left as it was; a later failure, such as B off the curve, leaves the new
// values in it, so a false result does not mean that head_ is unchanged.
bool ell_decipher::read_ecc_header(wxString path) {
  if (!guard()) return false;
  if (path.length() > decipher_path_max) {
    news_message(text::too_long);
    return false;
  }
  if (!store_io::exists(path)) return false;
  ecc_io::c_file f = ecc_io::open_file(path, "r");
  if (!f) {
    news_message(text::cannot_open);
    return false;
  }
  // One fscanf per field, in order: the same matching as the one format
  // "kid: %200s domnam: %100s Bx: %1000s By: %1000s algo: %50s".
  ecc_io::field_scan kid("kid: ", 200, ""), dom(" domnam: ", 100, ""), bx(" Bx: ", 1000, ""),
      by(" By: ", 1000, ""), algo(" algo: ", 50, "");
  ecc_io::field_scan* fields[] = {&kid, &dom, &bx, &by, &algo};
  // Stops at the first field that fails, so the count tells which one: 4 means that only the
  // algorithm is missing, which gets a default, and anything less is no header.
  int got = 0;
  while (got < 5 && fields[got]->read(f.get())) ++got;
  f.reset();
  if (got < 4) return false;
  if (got == 4) {
    news_message(text::no_algo);
    head_.algo_name = "Yeffg_7_1";
  } else {
    head_.algo_name = algo.utf8();
  }
  head_.key_id = kid.utf8();
  // Only a notice: reading goes on, and key_checks will later warn that "xxx" differs from the
  // selected key's id.
  if (head_.key_id == "xxx") news_message(text::hidden);
  head_.dom_name = dom.utf8();
  if (head_.dom_name == env_.enc.cur_domain.name) {
    elldom_copy(head_.work_dom, env_.enc.cur_domain);
  } else if (domlist_fetch(env_.enc.portfolio, head_.work_dom, head_.dom_name) < 0) {
    throw_msg(text::unknown_header_domain, 3);
  }
  head_.point_b.x.from_hex(wxString::FromUTF8(bx.value()));
  head_.point_b.y.from_hex(wxString::FromUTF8(by.value()));
  head_.point_b.inf = 0;
  // Tested on the domain named in the header; recover_key tests B again on the private key's
  // domain, which may be another one.
  const bool on = ellpt_on_curve(head_.point_b, head_.work_dom) == 1;
  if (!on) news_message(text::b_off_curve);
  return on;
}

// Replaces the current private key by the stored one with this id. Each failure returns before
// cur_privkey is touched, so the old key stays in use; staged_key, however, is already set when
// the domain turns out to be unknown.
bool ell_decipher::load_decipher_key(const wxString& id) {
  if (!guard()) return false;
  priv_record rec;
  record_field missing = record_field::none;
  find_result found = find_result::no_file;
  {
    // The store is open only for the lookup and is locked again before a message can wait on the
    // user. If it cannot be unlocked, the result stays no_file and is reported as an unreadable
    // key file.
    store_access access(env_.store, store_file::priv_keys, store_access::mode::read_only);
    if (access.unlocked())
      found = find_priv_record(access.path(), id, priv_decipher_find, rec, &missing);
    access.relock();
  }
  switch (found) {
    case find_result::found:
      break;
    case find_result::no_file:
      news_message(text::key_file_unreadable);
      return false;
    case find_result::not_found:
      news_message(text::key_read);
      return false;
    case find_result::damaged:  // reported by the finder
      return false;
    case find_result::field_missing:
      news_message(missing == record_field::name     ? text::name_read
                   : missing == record_field::domain ? text::domain_read
                                                     : text::d_read);
      wipe_text(rec.d_hex);
      return false;
  }
  longnumber d(8, true);
  const bool parsed = decode_stored_d(rec.d_hex, env_.store.login.login_key, d);
  // The hex text of d is wiped before the result is judged, so it is gone on failure too.
  wipe_text(rec.d_hex);
  if (!parsed) {
    news_message(text::d_parse);
    return false;
  }
  d.grow(d_grow_bytes);
  wxString holder = rec.name;
  // Underscores stand for spaces in the stored name: "backup_key_2" is shown as "backup key 2".
  holder.Replace("_", " ");
  privky_set(head_.staged_key, d, rec.domain, id, holder);

  // The key keeps the domain it was stored for.
  ell_domain dom;
  if (rec.domain == env_.enc.cur_domain.name) {
    elldom_copy(dom, env_.enc.cur_domain);
  } else if (domlist_fetch(env_.enc.portfolio, dom, rec.domain) < 0) {
    // The one failure after d has been decoded, so d must be zeroed on this way out as well.
    d.setzero();
    throw_msg(text::key_domain_unknown, 3);
    return false;
  }
  elldom_copy(head_.work_dom, dom);
  privky_set(env_.cur_privkey, d, dom.name, id, holder);
  longnumber dc(d.capacity + 2, true);
  dc.copy(d, false);
  // The public point is computed afresh as d·G on the key's domain: Q starts as G and is
  // multiplied in place by a secure copy of d.
  ellpt_copy(env_.cur_privkey.Q, dom.G);
  ell_mult(env_.cur_privkey.Q, dc, dom, 1);
  dc.setzero();
  d.setzero();
  throw_msg(text::key_selected, 3);
  env_.def_privkey = id;
  head_.pars_set = true;
  return true;
}

// Looks first at the current domain, then in the portfolio, and falls back to the current one.
// Every path returns true, so the warning is the only sign that the fallback was used.
bool ell_decipher::domain_of_key(ell_domain& out, bool warn_default) {
  const wxString& name = env_.cur_privkey.dom_name;
  if (name == env_.enc.cur_domain.name) {
    elldom_copy(out, env_.enc.cur_domain);
    return true;
  }
  if (domlist_fetch(env_.enc.portfolio, out, name) >= 0) return true;
  if (warn_default) throw_msg(text::default_domain, 7);
  elldom_copy(out, env_.enc.cur_domain);
  return true;
}

// The file key x(d^-1·B) on the key's domain, B checked on that domain
// first. The header's B stays as read.
bool ell_decipher::recover_key(secure_bytes& key) {
  // Replaces the domain that the header set in work_dom, because d is only meaningful on the
  // domain of its own key.
  domain_of_key(head_.work_dom, true);
  const ellpoint& B = head_.point_b;
  // The curve equation holds modulo p, so it alone would accept unreduced coordinates: with p =
  // 23, x = 26 satisfies it whenever x = 3 does. Hence both coordinates must be below p, and the
  // point at infinity is refused, before d is used with B.
  if (B.inf != 0 || !coordinate_below_p(B.x, head_.work_dom) ||
      !coordinate_below_p(B.y, head_.work_dom) ||
      ellpt_on_curve(B, head_.work_dom) != 1) {
    news_message(text::b_off_curve);
    return false;
  }
  longnumber d(env_.cur_privkey.d.capacity + 2, true);
  d.copy(env_.cur_privkey.d, false);
  const bool ok = file_key_for(head_.work_dom, d, B, key);
  // Zeroed before the result is looked at, so no copy of d is left on either way out.
  d.setzero();
  if (!ok) {
    throw_msg(text::stream_failed, 3);
    return false;
  }
  // A second copy beside the caller's: the caller clears its own after the engine has run, while
  // this one stays until the destructor or the next run.
  head_.file_key.set_bytes(key.data(), std::int32_t(key.size()));
  return true;
}

// Warns but never stops the run, since a mismatched id may still belong to a key that works. Only
// a capped file brings the offer to load the key named in the header.
void ell_decipher::key_checks(bool capped) {
  if (head_.key_id != env_.cur_privkey.id) {
    news_message(id_warning(head_.key_id, env_.cur_privkey.id));
    // Read from left to right: the user is asked only for a capped file, the key is loaded only
    // after a yes, and the message appears only if that load fails.
    if (capped && ask_yes_no(text::contradicting) == 1 && !load_decipher_key(head_.key_id))
      throw_msg(text::claimed_missing, 4);
  }
  // Compared after the possible load, so it is the newly loaded key's domain that counts.
  if (head_.dom_name != env_.cur_privkey.dom_name)
    news_message(domain_warning(head_.dom_name, env_.cur_privkey.dom_name));
}
