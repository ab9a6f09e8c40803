#include "keys/priv_import.h"
#include "keys/key_export_file.h"

#include <memory>
#include <string>
#include <vector>

#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/thread.h>

#include "bignum/longnumber.h"
#include "common/report.h"
#include "common/store_io.h"
#include "ecc/domain_list.h"
#include "ecc/ell_mult.h"
#include "ecc/ellpoint.h"
#include "common/file_split.h"
#include "ecc/key_records.h"
#include "ecc/kyprep.h"
#include "ecc/scan_io.h"
#include "login/keystore.h"
#include "login/locked_file.h"
#include "login/mylogin_env.h"
#include "login/record_scan.h"
#include "login/store_update.h"
#include "primitives/lonu_code.h"

namespace it = import_text;

namespace {

const char* const own_allowed[] = {
    "Gruvs_3", "Gruvs_o5", "Yeffg_7_1", "Gruvs_4", "Gruvs_5", "Gruvs_x2",
    "Gruvs_x5", "Gruvs_o2", "Gruvs_l",  "Gruvs_ls", "Gruvs_l3", "Gruvs_lb",
    "Gruvs_lc", "Gruvs_ld", "aes",      "F_cnt_1c", "F_cnt_1d", "W_ryo_9h",
};

// The key pair editor's import also takes the two ciphers the plain locked
// form knows beyond the list editor's table.
const char* const editor_allowed[] = {
    "Gruvs_3",  "Gruvs_o5", "Yeffg_7_1", "Gruvs_4",  "Gruvs_5",  "Gruvs_x2", "Gruvs_x5",
    "Gruvs_o2", "Gruvs_l",  "Gruvs_ls",  "Gruvs_l3", "Gruvs_lb", "Gruvs_lc", "Gruvs_ld",
    "aes",      "F_cnt_1c", "F_cnt_1d",  "W_ryo_9h", "threefish", "chimera",
};

wxString tr(const char* text) { return wxGetTranslation(text); }

bool allowed(const import_row& row, const wxString& name) {
  for (std::size_t i = 0; i < row.allowed_count; ++i)
    if (name == row.allowed[i]) return true;
  return false;
}

// The mixer d was coded with. The keyed number coding has no round function
// for the two stream ciphers the editor's import also unlocks, so a body
// locked with one of them carries d coded as the exporter codes it.
wxString d_coding_name(const wxString& cipher) {
  if (cipher == "threefish" || cipher == "chimera") return "Gruvs_o5";
  return cipher;
}

// The secrets of one import, wiped on every way out.
struct import_secrets {
  wxString passphrase;
  longnumber key{8, true};
  longnumber d{8, true};
  ell_privkey work;  // the key as read, before it goes where the row says
  ~import_secrets() {
    wipe_text(passphrase);
    key.setzero();
    d.setzero();
    privky_free(work);
  }
};

// The editor's settlement of a taken id: a public key's id is kept; a
// private key's (with the public one free) gets "x" appended until it is
// free there or a public key uses it, at most three times. False after
// "Are you Nuts !\nAborting.".
bool settle_id(store_env& store, wxString& id) {
  wxString probe = id;
  if (!check_pub_key_id(store, probe, false)) return true;
  probe = id;
  if (check_priv_key_id(store, probe, false)) return true;
  throw_msg(tr(it::id_changed), it::id_changed_seconds);
  for (int appended = 0; appended < 3; ++appended) {
    id += "x";
    probe = id;
    if (!check_pub_key_id(store, probe, false)) return true;
    probe = id;
    if (check_priv_key_id(store, probe, false)) return true;
  }
  throw_msg(tr(it::nuts), it::nuts_seconds);
  return false;
}

// Whether the public key stored under the key's id is this key's own public
// half: the same domain name and the point d·G on that domain. A record that
// cannot be read whole, or a domain that is not known, counts as another key.
bool own_public_half_stored(keys_env& env, store_env& store, ell_privkey& key) {
  pub_record rec;
  {
    store_access access(store, store_file::pub_keys, store_access::mode::read_only);
    if (!access.unlocked()) return false;
    const find_result found = find_pub_record(access.path(), key.id, pub_default_find, rec);
    access.relock();
    if (found != find_result::found) return false;
  }
  if (rec.domain != key.dom_name) return false;
  ell_domain scratch;
  const ell_domain* dom = key_domain(env, key.dom_name, scratch);
  if (dom == nullptr) return false;
  ellpoint stored;
  if (!parse_coordinate(stored.x, rec.x_hex) || !parse_coordinate(stored.y, rec.y_hex))
    return false;
  stored.inf = 0;
  ellpoint own;
  longnumber k(8, true);
  k.copy(key.d, false);
  ellpt_copy(own, dom->G);
  ell_mult(own, k, *dom, 1);
  return own.inf == 0 && ellpt_equal(own, stored, dom->p) == 1;
}

// The list editor's rule: an id used by a private or a public key is
// refused, the id at the head of the message. A public key under that id
// which is the imported key's own public half is no conflict: restoring
// one's own backup stores the private pair beside it.
bool refuse_taken_id(keys_env& env, store_env& store, ell_privkey& key) {
  const wxString& id = key.id;
  wxString checked = id;
  if (!check_priv_key_id(store, checked, false)) {
    news_message(id + tr(it::priv_in_use));
    return false;
  }
  checked = id;
  if (!check_pub_key_id(store, checked, false) && !own_public_half_stored(env, store, key)) {
    news_message(id + tr(it::pub_in_use));
    return false;
  }
  return true;
}

// Both private files gain the key's appended record, or neither changes; a
// stored d over its limit is refused first.
bool append_to_store(keys_env& env, store_env& store, ell_privkey& key) {
  wxString stored_d;
  if (!encode_stored_d(key.d, env.login.login_key, stored_d)) return false;
  if (!store_values_fit({{store_field::d, stored_d}})) return false;
  store_update update(store);
  return update.open(store_file::priv_names) && update.open(store_file::priv_keys) &&
         update.append(store_file::priv_names,
                       priv_name_record(record_form::appended, key.id, key.holder)) &&
         update.append(store_file::priv_keys,
                       priv_key_record(record_form::appended, key.id, key.holder, key.dom_name,
                                       stored_d)) &&
         update.commit();
}

// A work file of the data folder beside the others; false after no message.
bool make_work(const wxString& dir, const char* stem, store_io::work_file& f) {
  return f.create_unique(dir, stem);
}

// Holds back what the unlocking says on the main thread: a wrong password
// and a damaged locked body fail alike inside the cipher, and the import says
// so once. Questions, progress and reports of other threads pass through.
class held_reports : public reporter {
public:
  held_reports() : outer_(current_reporter()) { set_reporter(this); }
  ~held_reports() override { set_reporter(&outer_); }
  held_reports(const held_reports&) = delete;
  held_reports& operator=(const held_reports&) = delete;

  int news(const wxString& text) override {
    if (!wxThread::IsMain()) return outer_.news(text);
    held_.push_back({kind::news, wxString(), text, 0});
    return 1;
  }
  int thrown(const wxString& text, int seconds) override {
    if (!wxThread::IsMain()) return outer_.thrown(text, seconds);
    held_.push_back({kind::thrown, wxString(), text, seconds});
    return 1;
  }
  int box(const wxString& text) override {
    if (!wxThread::IsMain()) return outer_.box(text);
    held_.push_back({kind::box, wxString(), text, 0});
    return 1;
  }
  int titled(const wxString& caption, const wxString& text) override {
    if (!wxThread::IsMain()) return outer_.titled(caption, text);
    held_.push_back({kind::titled, caption, text, 0});
    return 1;
  }
  int ask_yes_no(const wxString& question) override { return outer_.ask_yes_no(question); }
  int ask_input(const wxString& prompt, wxString& answer) override {
    return outer_.ask_input(prompt, answer);
  }
  std::unique_ptr<progress_display> open_progress(const wxString& title, const wxString& message,
                                                  int maximum) override {
    return outer_.open_progress(title, message, maximum);
  }

  // True when something was held and all of it is the cipher's refusal of
  // the body (what a wrong key and a cut or changed file say), nothing of
  // the machine.
  bool only_refusals() const {
    if (held_.empty()) return false;
    const wxString refused = wxGetTranslation("Could not decipher file");
    const wxString grave = wxGetTranslation("Grave Problem:");
    for (const said& m : held_)
      if (!(m.how == kind::titled && m.caption == grave) && !m.text.StartsWith(refused))
        return false;
    return true;
  }
  // Says what was held, as it would have been said.
  void replay() {
    for (const said& m : held_) switch (m.how) {
        case kind::news: outer_.news(m.text); break;
        case kind::thrown: outer_.thrown(m.text, m.seconds); break;
        case kind::box: outer_.box(m.text); break;
        case kind::titled: outer_.titled(m.caption, m.text); break;
      }
    held_.clear();
  }

private:
  enum class kind : std::uint8_t { news, thrown, box, titled };
  struct said {
    kind how;
    wxString caption, text;
    int seconds;
  };
  reporter& outer_;
  std::vector<said> held_;
};

// Unlocks the locked body into the plain work file. A refusal by the cipher
// (wrong password or damaged file: the cipher cannot tell them apart) is
// said by one message; a fault of the machine by what the unlocking said.
bool unlock_body(const wxString& locked, const wxString& plain, longnumber& key,
                 const wxString& cipher) {
  bool unlocked = false;
  bool refused = false;
  {
    held_reports held;
    unlocked = unlock_to(locked, plain, key, cipher, false);
    refused = !unlocked && held.only_refusals();
    if (!refused) held.replay();
  }
  if (refused)
    keys_message(tr(it::wrong_or_damaged));
  else if (!unlocked)
    keys_message(tr(it::no_unlock));
  return unlocked;
}

// Reads the four header fields of the head work file; false after the
// first missing field's message.
bool read_head(const wxString& head, export_file::header& h) {
  switch (export_file::read_header(head, h)) {
    case export_file::header_end::ok: return true;
    case export_file::header_end::no_file: throw_msg(tr(it::no_head), it::header_seconds); break;
    case export_file::header_end::salt: throw_msg(tr(it::no_salt), it::header_seconds); break;
    case export_file::header_end::algo: throw_msg(tr(it::no_algo), it::header_seconds); break;
    case export_file::header_end::stretch:
      throw_msg(tr(it::no_stretch), it::header_seconds);
      break;
    case export_file::header_end::domain:
      throw_msg(tr(it::no_stretch_dom), it::header_seconds);
      break;
  }
  return false;
}

}  // namespace

const import_row own_import_row = {it::prompt,
                                   it::empty_passphrase,
                                   0,
                                   own_allowed,
                                   sizeof own_allowed / sizeof own_allowed[0],
                                   2046,
                                   import_domain_rule::warn,
                                   import_id_rule::refuse,
                                   import_destination::private_store};

const import_row editor_import_row = {it::editor_prompt,
                                      it::empty_passphrase,
                                      it::editor_empty_seconds,
                                      editor_allowed,
                                      sizeof editor_allowed / sizeof editor_allowed[0],
                                      2048,
                                      import_domain_rule::refuse,
                                      import_id_rule::settle_with_x,
                                      import_destination::cur_privkey};

bool import_priv_key(keys_env& env, const wxString& path, const passphrase_source& ask,
                     const import_row& row) {
  if (path.empty()) {
    keys_message(tr(it::no_file));
    return false;
  }
  import_secrets s;
  wxString cipher = "Gruvs_o5";
  // Work files live in the data folder and go on every path; the export is
  // only read.
  store_io::work_file copy, head, locked_body, plain;
  wxString locked = path;
  const bool ciph = path.EndsWith(".ciph");
  export_file::header h;
  ell_domain fetched;
  const ell_domain* stretch = &env.stretch_dom;
  if (ciph) {
    if (!make_work(env.secrets_dir, "import", copy) || !store_io::copy(path, copy.path()) ||
        !make_work(env.secrets_dir, "import", head) ||
        !make_work(env.secrets_dir, "import", locked_body) ||
        !split_file(copy.path(), wxFileName(head.path()).GetFullName(),
                    wxFileName(locked_body.path()).GetFullName(), export_file::mark)) {
      throw_msg(tr(it::no_split), it::no_split_seconds);
      return false;
    }
    copy.discard();
    if (!read_head(head.path(), h)) return false;
    head.discard();
    cipher = h.cipher;
    if (h.domain != env.stretch_dom.name) {
      throw_msg(tr(it::unusual_stretch), it::unusual_stretch_seconds);
      if (domlist_fetch(env.dom_portfolio, fetched, h.domain) < 0) {
        throw_msg(tr(it::unknown_stretch), it::unknown_stretch_seconds);
        return false;
      }
      stretch = &fetched;
    }
    locked = locked_body.path();
  } else if (path.EndsWith("_x5")) {
    cipher = "Gruvs_x5";
  } else if (!path.EndsWith("_o5")) {
    throw_msg(tr(it::guessing), it::guessing_seconds);
  }
  s.passphrase = ask ? ask(row.prompt) : wxString();
  if (s.passphrase.empty()) {
    if (row.empty_seconds > 0)
      throw_msg(tr(row.empty_answer), row.empty_seconds);
    else
      news_message(tr(row.empty_answer));
    return false;
  }
  if (ciph) {
    if (!kyprep(s.key, s.passphrase, &h.salt, stretch, h.stretch, env.login.login_key_len, 0)) {
      throw_msg(tr(it::no_key), it::no_key_seconds);
      return false;
    }
  } else {
    s.key.set_utf8(s.passphrase);
  }
  const char* marker = locked_marker(cipher);
  if (!allowed(row, cipher) || marker == nullptr) {
    news_message(tr(it::unknown_algo));
    return false;
  }
  if (!ciph) locked = path.Left(path.length() >= 3 ? path.length() - 3 : 0) + marker;
  if (!make_work(env.secrets_dir, "import", plain)) {
    keys_message(tr(it::no_unlock));
    return false;
  }
  if (!unlock_body(locked, plain.path(), s.key, cipher)) return false;
  locked_body.discard();
  export_file::body body;
  export_file::body_got got;
  const bool opened = export_file::read_body(plain.path(), row.d_width, body, got);
  plain.discard();
  if (!opened) {
    news_message(tr(it::no_open));
    return false;
  }
  const wxString id = wxString::FromUTF8(body.id.data(), body.id.size());
  const wxString holder = wxString::FromUTF8(body.name.data(), body.name.size());
  const wxString domain = wxString::FromUTF8(body.domain.data(), body.domain.size());
  const wxString d_text = wxString::FromUTF8(body.d_hex.data(), body.d_hex.size());
  // The domain is judged as it is read; the rule's refusal waits until d is
  // decoded, as the editor has always told it.
  bool domain_known = true;
  if (got.domain) {
    if (row.domain == import_domain_rule::warn) {
      if (domain != env.cur_domain.name && !domlist_has(env.dom_portfolio, domain))
        throw_msg(tr(it::domain_unknown), it::domain_unknown_seconds);
    } else if (!domlist_has(env.dom_portfolio, domain)) {
      news_message(tr(it::domain_missing));
      domain_known = false;
    }
  }
  bool d_read = got.d;
  if (d_read && !s.d.from_hex(d_text)) {
    news_message(tr(it::bad_hex));
    d_read = false;
  }
  // A field missing is bad input like any other: said, not passed over.
  if (!got.all()) news_message(tr(it::no_fields));
  if (!got.all() || !d_read) return false;
  if (!s.d.lonu_decode(s.key, d_coding_name(cipher), lonu_coded_length(d_text))) {
    news_message(tr(it::lonu_error));
    return false;
  }
  s.d.setsize(true);
  if (!domain_known) {
    throw_msg(tr(it::domain_refused), it::domain_refused_seconds);
    return false;
  }
  privky_init_dummy(s.work, env.cur_domain);
  privky_set(s.work, s.d, domain, id, holder);
  if (is_placeholder_key(s.work)) {
    news_message(tr(it::placeholder));
    return false;
  }
  if (row.destination == import_destination::private_store) {
    // The same key as a shorter record: the store holds d reduced modulo
    // the q of its domain (when the list knows it).
    ell_domain named;
    ell_domain* dom = domain == env.cur_domain.name ? &env.cur_domain
                      : domlist_fetch(env.dom_portfolio, named, domain) >= 0 ? &named
                                                                           : nullptr;
    if (dom != nullptr) {
      s.d.lonumod(dom->q);
      s.d.setsize(true);
      privky_set(s.work, s.d, domain, id, holder);
    }
    if (!store_values_fit({{store_field::id, s.work.id},
                           {store_field::holder, s.work.holder},
                           {store_field::domain, s.work.dom_name}}))
      return false;
  }
  store_env store = store_of(env);
  if (row.ids == import_id_rule::refuse) {
    if (!refuse_taken_id(env, store, s.work)) return false;
  } else if (!settle_id(store, s.work.id)) {
    return false;
  }
  if (row.destination == import_destination::cur_privkey) {
    privky_copy(env.cur_privkey, s.work);
    throw_msg(tr(it::done), it::done_seconds);
    return true;
  }
  if (!append_to_store(env, store, s.work)) return false;
  news_message(tr(it::stored));
  return true;
}
