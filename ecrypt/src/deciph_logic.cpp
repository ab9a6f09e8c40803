/*
 * Handles the actions of a decipher form: choosing or dropping a file, picking a key and starting
 * the run. A file's header is read first, and preload then searches the store for the key id it
 * names, loads that key and shows it. A header that can't be read leaves the choice of key to the
 * user. The handlers write the path into the form's fields, and on_do_decipher takes it from
 * there.
 */
#include "ecrypt/deciph_logic.h"

#include <string>

#include <wx/filename.h>

#include "common/chooser_start.h"
#include "common/report.h"
#include "login/keystore.h"
#include "login/record_scan.h"

namespace {
constexpr const char* no_header = "No plaintext header, RARU Capped?,\n Hint: Must select key manually.";
constexpr const char* not_in_store_head = "private_key_id: ";
constexpr const char* not_in_store_tail =
    " not in store! no autoload\n must guess and load decipher key later on!";
constexpr const char* load_failed = "could not load private key :-(";
}  // namespace

deciph_logic::deciph_logic(deciph_env& env)
    : env_(env),
      dec_env_{env.enc, env.store, env.cur_privkey, env.def_privkey, env.request_close},
      dec_(dec_env_) {}

// A missing guard callback counts as consent. A refusal also asks for the form to be closed, and
// the caller must then stop.
bool deciph_logic::guard() {
  if (!env_.enc.guard || env_.enc.guard()) return true;
  if (env_.request_close) env_.request_close();
  return false;
}

void deciph_logic::show_key(deciph_fields& f) {
  f.key_id = env_.cur_privkey.id;
  f.holder = env_.cur_privkey.holder;
  f.domain = env_.cur_privkey.dom_name;
}

void deciph_logic::on_choose_file(deciph_fields& f) {
  if (!guard()) return;
  const wxString start = chooser_start(env_.last_cipdir, env_.cryptpath);
  const wxString chosen = env_.choose_file ? env_.choose_file(start) : wxString();
  // A cancelled chooser says nothing and changes nothing.
  if (chosen.empty()) return;
  head().file_path = chosen;
  f.file = chosen;
  wxFileName fn(chosen);
  env_.last_cipdir = fn.GetPath();
  if (!dec_.read_ecc_header(chosen)) {
    news_message(no_header);
    on_select_privkey(f);
    return;
  }
  preload(f);
}

void deciph_logic::on_drop(const wxString& path, deciph_fields& f) {
  f.file = path;
  head().file_path = path;
  if (!dec_.read_ecc_header(path)) {
    news_message(no_header);
    return;
  }
  preload(f);
}

void deciph_logic::preload(deciph_fields& f) {
  const wxString id = head().key_id;
  bool found = false;
  bool damaged = false;
  {
    store_access access(env_.store, store_file::priv_names, store_access::mode::read_only);
    if (access.unlocked()) {
      record_scan::reader r(access.path());
      std::string token;
      int got = 0;
      // Any result but 1 ends the search. After a match got is still 1, so too_long below means
      // that the search itself broke off at an oversized id.
      while (r.is_open() &&
             (got = r.field_whole("id:", decipher_lookup_id_width, &token)) == 1) {
        if (wxString::FromUTF8(token.c_str()) == id) {
          found = true;
          break;
        }
        r.field("Name:", 0, nullptr);
      }
      if (got == record_scan::reader::too_long) {
        damaged = true;
        news_message(damaged_record_text(token.substr(0, decipher_lookup_id_width) + "...",
                                         store_field::id, decipher_lookup_id_width));
      }
    }
    access.relock();
  }
  if (damaged) return;
  if (!found) {
    news_message(not_in_store_head + id + not_in_store_tail);
    return;
  }
  // A failed load returns before the current key is replaced, so show_key then shows the key that
  // was selected before.
  if (!dec_.load_decipher_key(id)) news_message(load_failed);
  show_key(f);
  // A successful load sets pars_set. It is cleared here, and on_do_decipher sets it again once a
  // header or a cap has been read.
  head().pars_set = false;
}

void deciph_logic::on_select_privkey(deciph_fields& f) {
  if (!guard()) return;
  if (env_.choose_key) env_.choose_key();
  show_key(f);
  env_.def_privkey = env_.cur_privkey.id;
  head().pars_set = false;
}

ell_decipher::outcome deciph_logic::on_do_decipher(deciph_fields& f) {
  return dec_.on_do_decipher(f.file, f.no_splice);
}
