#include "keys/del_imp_priv_logic.h"

#include <climits>
#include <cstdio>
#include <cstring>

#include <wx/filename.h>
#include <wx/intl.h>

#include "bignum/longnumber.h"
#include "common/dialog_logic.h"
#include "common/report.h"
#include "ecc/scan_io.h"
#include "login/keystore.h"
#include "login/record_scan.h"
#include "login/store_update.h"

namespace pt = priv_editor_text;

namespace {
wxString tr(const char* text) { return wxGetTranslation(text); }

// A token can be no longer than the file that holds it: with this width
// every token is read whole.
int whole_token_width(const wxString& path) {
  const wxULongLong size = wxFileName::GetSize(path);
  if (size == wxInvalidSize || size.GetValue() >= std::uint64_t(INT_MAX - 1)) return INT_MAX - 1;
  return int(size.GetValue()) + 1;
}

}  // namespace

del_imp_priv_logic::read_end del_imp_priv_logic::read_records(const wxString& plain_path,
                                                              std::vector<raw_record>& out) {
  record_scan::reader r(plain_path);
  if (!r.is_open()) return read_end::no_file;
  // The scanner would drop the rest of a token at a zero byte, so such a
  // file cannot be carried through whole.
  if (ecc_io::holds_zero_byte(plain_path)) return read_end::zero_byte;
  const int w = whole_token_width(plain_path);
  longnumber scratch;
  for (;;) {
    raw_record rec;
    const int got = r.field("id:", w, &rec.id);
    if (got < 0) return read_end::clean;
    if (got == 0) {
      if (!r.skip_char()) return read_end::clean;
      continue;
    }
    if (r.field("Name:", w, &rec.name) != 1) return read_end::name;
    if (r.field("DomainName:", w, &rec.domain) != 1) return read_end::domain;
    if (r.field("d:", w, &rec.d_hex) != 1) return read_end::d;
    // Checked, never re-written: to_hex would drop the leading zero pairs
    // that give decode_stored_d its length.
    if (!scratch.from_hex(wxString::FromUTF8(rec.d_hex.data(), rec.d_hex.size())))
      return read_end::bad_d;
    out.push_back(std::move(rec));
  }
}

void del_imp_priv_logic::rewrite(const std::vector<raw_record>& recs, int skip,
                                 std::string& names, std::string& keys) {
  // The rewritten forms of the store (login/keystore.h) put together from
  // the tokens' own bytes: going through text would turn blanks the reader
  // took as part of a token into "_", and bytes that are no UTF-8 would be
  // lost.
  for (std::size_t i = 0; i < recs.size(); ++i) {
    if (int(i) == skip) continue;
    const raw_record& r = recs[i];
    names += "id: " + r.id + "  Name: " + r.name + "  \n";
    keys += "id: " + r.id + "  Name: " + r.name + " DomainName: " + r.domain + "\n" +
            "d: " + r.d_hex + "  \n \n";
  }
}

std::optional<int> del_imp_priv_logic::on_delete(int sel) {
  idle_count_ = 0;
  busy_scope busy(nostop_);
  if (!guard()) return cancel_code;
  if (sel < 0 || std::size_t(sel) >= key_ids_.size()) {
    throw_msg(tr(pt::nothing_selected), pt::nothing_selected_seconds);
    return std::nullopt;
  }
  // A deleted key is gone for good: asked before the store is opened.
  if (ask_yes_no(wxString::Format(tr(pt::delete_question), key_ids_[std::size_t(sel)],
                                  holders_[std::size_t(sel)])) != 1)
    return std::nullopt;
  store_env store = store_of(env_);
  store_update update(store);
  // Both unlocked before anything is written: a file that failed to unlock
  // is never replaced.
  if (!update.open(store_file::priv_names) || !update.open(store_file::priv_keys))
    return std::nullopt;
  std::vector<raw_record> recs;
  switch (read_records(update.path(store_file::priv_keys), recs)) {
    case read_end::clean: break;
    case read_end::no_file: return std::nullopt;
    case read_end::name: news_message(tr(pt::name_error)); return std::nullopt;
    case read_end::domain: news_message(tr(pt::domain_error)); return std::nullopt;
    case read_end::d: news_message(tr(pt::d_error)); return std::nullopt;
    case read_end::bad_d: news_message(tr(pt::bad_d)); return std::nullopt;
    case read_end::zero_byte: news_message(tr(pt::zero_byte)); return std::nullopt;
  }
  const wxScopedCharBuffer wanted_buf = key_ids_[std::size_t(sel)].utf8_str();
  const std::string wanted(wanted_buf.data(), wanted_buf.length());
  int at = -1;
  if (std::size_t(sel) < recs.size() && recs[std::size_t(sel)].id == wanted) at = sel;
  for (std::size_t i = 0; at < 0 && i < recs.size(); ++i)
    if (recs[i].id == wanted) at = int(i);
  if (at < 0) {
    news_message(tr(pt::not_found));
    return std::nullopt;
  }
  std::string names, keys;
  rewrite(recs, at, names, keys);
  if (!update.replace(store_file::priv_keys, keys) ||
      !update.replace(store_file::priv_names, names) || !update.commit())
    return std::nullopt;
  return changed_code;
}

std::optional<int> del_imp_priv_logic::on_import(const std::function<bool()>& run) {
  idle_count_ = 0;
  busy_scope busy(nostop_);
  if (!guard()) return cancel_code;
  if (run && run()) return changed_code;
  return std::nullopt;
}
