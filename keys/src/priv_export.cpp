#include "keys/priv_export.h"

#include <cerrno>
#include <string>
#include <vector>

#include <wx/filename.h>
#include <wx/intl.h>

#include "bignum/longnumber.h"
#include "common/report.h"
#include "common/store_io.h"
#include "common/text_utils.h"
#include "ecc/domain_list.h"
#include "ecc/key_records.h"
#include "ecc/kyprep.h"
#include "engine/file_join.h"
#include "keys/key_export_file.h"
#include "login/locked_file.h"
#include "login/mylogin_env.h"
#include "primitives/lonu_code.h"

namespace et = export_text;

namespace {

wxString tr(const char* text) { return wxGetTranslation(text); }

// The secrets of one export, wiped on every way out.
struct export_secrets {
  wxString password, repeated;
  longnumber key{8, true};
  longnumber d{8, true};
  std::string body;  // holds d only enciphered, cleared all the same
  ~export_secrets() {
    wipe_text(password);
    wipe_text(repeated);
    key.setzero();
    d.setzero();
    for (char& c : body) c = '\0';
  }
};

// The UTF-8 length; above any limit for a text with a character that has
// no UTF-8 form (a lone surrogate), which no file could carry.
std::size_t utf8_size(const wxString& s) {
  std::string bytes;
  return utf8_bytes(s, bytes) ? bytes.size() : std::size_t(-1);
}

// A code point that has no place in a UTF-8 file (a lone surrogate, or one
// beyond U+10FFFF).
bool unwritable(wxUniChar c) {
  const wxUint32 v = c.GetValue();
  return (v >= 0xd800 && v <= 0xdfff) || v > 0x10ffff;
}

// A field the reader takes as one token once its blanks are "_": not empty,
// not blank only, no other white space.
bool token_with_blanks(const wxString& s) {
  bool other_than_blank = false;
  for (wxUniChar c : s) {
    if (c == ' ') continue;
    if (wxIsspace(c) || c == '\0' || unwritable(c)) return false;
    other_than_blank = true;
  }
  return other_than_blank;
}

bool token_without_blanks(const wxString& s) {
  if (s.empty()) return false;
  for (wxUniChar c : s)
    if (wxIsspace(c) || c == '\0' || unwritable(c)) return false;
  return true;
}

// Both answers, masked; false (after the message, if any) unless they are
// one non-empty password.
bool ask_twice(const export_ports& ports, export_secrets& s) {
  if (!ports.ask_password || !ports.ask_password(tr(et::ask), s.password)) return false;
  if (s.password.empty()) {
    throw_msg(tr(et::empty_password), et::password_seconds);
    return false;
  }
  if (!ports.ask_password(tr(et::ask_again), s.repeated)) return false;
  if (s.repeated != s.password) {
    throw_msg(tr(et::differ), et::password_seconds);
    return false;
  }
  return true;
}

bool draw_salt(pool_tap& pool, longnumber& salt, int bytes) {
  std::vector<std::uint8_t> b(std::size_t(bytes), 0);
  const bool ok = pool.get_bytes(b.data(), bytes) && salt.set_bytes(b.data(), bytes) == 1;
  return ok;
}

void collision_message(const wxString& target) {
  news_message(tr(et::collision) + target + tr(et::collision_end));
}

}  // namespace

bool export_secret_key(keys_env& env, const export_fields& f, const export_ports& ports) {
  export_secrets s;
  ell_privkey& key = env.cur_privkey;
  // The fields go into the current key before the checks, as the editor's
  // other actions do.
  if (f.d_hex.empty() || !s.d.from_hex(f.d_hex)) {
    news_message(tr(et::bad_d));
    return false;
  }
  // A d that is a multiple of q is no key (its public point is the point at
  // infinity); an export of it would carry nothing anyone could sign with.
  // The order is the named domain's, or the current one's for a name the
  // list does not hold, as the editor settles an unknown domain.
  s.d.setsize(true);
  {
    ell_domain named;
    ell_domain* dom = &env.cur_domain;
    if (f.domain != env.cur_domain.name && domlist_fetch(env.dom_portfolio, named, f.domain) >= 0)
      dom = &named;
    longnumber r(8, true);
    r.copy(s.d, false);
    r.lonumod(dom->q);
    r.setsize(true);
    const bool multiple = r.used == 0;
    r.setzero();
    if (s.d.used == 0 || multiple) {
      news_message(tr(et::bad_d));
      return false;
    }
  }
  const wxString kept_domain = key.dom_name;
  privky_set(key, s.d, kept_domain, f.id, f.holder);
  if (f.id.StartsWith("ID?") || f.holder == "NAME?") {
    throw_msg(tr(et::unnamed), et::refusal_seconds);
    return false;
  }
  if (f.placeholder || is_placeholder_key(key)) {
    throw_msg(tr(et::placeholder), et::refusal_seconds);
    return false;
  }
  // The importers read each value as one token of at most 400 bytes: a file
  // that breaks that rule could not be imported anywhere.
  if (!token_with_blanks(f.id)) {
    throw_msg(tr(et::bad_id), et::refusal_seconds);
    return false;
  }
  if (!token_with_blanks(f.holder)) {
    throw_msg(tr(et::bad_holder), et::refusal_seconds);
    return false;
  }
  if (!token_without_blanks(f.domain)) {
    throw_msg(tr(et::bad_domain), et::refusal_seconds);
    return false;
  }
  const std::size_t limit = std::size_t(export_file::field_width);
  if (utf8_size(f.id) > limit || utf8_size(f.holder) > limit || utf8_size(f.domain) > limit) {
    throw_msg(tr(et::too_long), et::refusal_seconds);
    return false;
  }
  wxString id = f.id, holder = f.holder;
  id.Replace(" ", "_");
  holder.Replace(" ", "_");
  privky_set(key, s.d, f.domain, id, holder);

  if (!ask_twice(ports, s)) return false;

  longnumber salt;
  if (!draw_salt(env.pool, salt, env.login.login_key_len)) {
    news_message(tr(et::no_salt));
    return false;
  }
  if (!kyprep(s.key, s.password, &salt, &env.stretch_dom, export_stretch,
              env.login.login_key_len, 0)) {
    news_message(tr(et::no_key));
    return false;
  }
  wipe_text(s.password);
  wipe_text(s.repeated);

  const wxString chosen = ports.choose_path ? ports.choose_path(id) : wxString();
  if (chosen.empty()) {
    throw_msg(tr(et::cancelled), et::cancelled_seconds);
    return false;
  }
  const wxString target = chosen + ".ciph";
  if (store_io::exists(target) || wxFileName::Exists(target)) {
    collision_message(target);
    return false;
  }

  // The body: d enciphered under the export key, kept with its working
  // length so that zero top bytes survive the hexadecimal text.
  store_io::work_file body;
  if (!body.create_unique(env.secrets_dir, "key_export")) {
    news_message(tr(et::no_body));
    return false;
  }
  longnumber coded(8, true);
  if (!coded.copy(s.d, false) || !coded.grow(4) || !coded.lonu_encode(s.key, export_cipher)) {
    news_message(tr(et::no_encode));
    return false;
  }
  s.body = export_file::body_text(id, holder, f.domain, lonu_coded_hex(coded));
  coded.setzero();
  if (!store_io::write_bytes(body.path(), s.body.data(), s.body.size(), false)) {
    news_message(tr(et::no_body));
    return false;
  }
  const wxString locked = body.path() + locked_marker(export_cipher);
  if (!store_io::reserve(locked)) {
    news_message(tr(et::no_lock));
    return false;
  }
  body.also_remove(locked);
  if (!lock_file(env.pool, body.path(), s.key, export_cipher, false)) {
    news_message(tr(et::no_lock));
    return false;
  }
  s.key.setzero();

  wxString salt_hex;
  store_io::work_file head;
  if (!salt.to_hex(salt_hex, false) || !head.create_unique(env.secrets_dir, "key_export_head")) {
    news_message(tr(et::no_head));
    return false;
  }
  const std::string head_text =
      export_file::header_text(salt_hex, export_cipher, export_stretch, env.stretch_dom.name);
  if (!store_io::write_bytes(head.path(), head_text.data(), head_text.size(), false)) {
    news_message(tr(et::no_head));
    return false;
  }

  // Joined in the data folder, copied under a name of its own in the chosen
  // folder, then moved to the target only if no file of that name has
  // appeared meanwhile. Both work files are created 0600 before a byte is
  // in them, so the export is private to the user wherever it lies (the
  // join's own output takes the folder's usual mode).
  const wxFileName where(target);
  store_io::work_file joined, out;
  if (!joined.create(env.secrets_dir, "key_export_joined") ||
      !join_files_ex(env.pool, head.path(), locked, joined.path(), export_file::mark, 0) ||
      !out.create(where.GetPath(), where.GetFullName() + ".part") ||
      !store_io::copy(joined.path(), out.path())) {
    throw_msg(tr(et::no_join), et::no_join_seconds);
    return false;
  }
  const int moved = store_io::rename_no_replace(out.path(), target);
  if (moved == EEXIST) {
    collision_message(target);
    return false;
  }
  if (moved != 0) {
    throw_msg(tr(et::no_join), et::no_join_seconds);
    return false;
  }
  out.release();
  store_io::sync_folder_of(target);
  throw_msg(tr(et::created), et::created_seconds);
  throw_msg(tr(et::exported) + target + tr(et::exported_end), et::exported_seconds);
  return true;
}
