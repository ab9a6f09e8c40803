/*
 * Turns a text file of public key records into a list of keys in memory, and writes such a list
 * back as a pair of files, one of names and one of full keys. Reading goes from one "id:" to the
 * next and appends a key per record; a bad record empties the list, so a caller gets all the
 * records or none. Writing opens both files before it empties either, then fills them in list
 * order.
 */
#include "keys/pub_keylist.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include <wx/intl.h>

#include "common/report.h"
#include "common/store_io.h"
#include "keys/key_loaders.h"
#include "keys/keys_env.h"
#include "login/keystore.h"
#include "login/record_scan.h"

namespace kt = kylist_text;
namespace lt = loader_text;

namespace {

wxString from_utf8(const std::string& s) { return wxString::FromUTF8(s.data(), s.size()); }

// A label looked for from here on, one character further after each
// mismatch; false at the end of the file. too_long: the token is longer
// than the width.
int scan_on(record_scan::reader& r, const char* label, int width, std::string& token) {
  for (;;) {
    const int got = r.field_whole(label, width, &token);
    if (got == 1 || got == record_scan::reader::too_long) return got;
    if (got < 0 || !r.skip_char()) return 0;
  }
}

bool damaged(keylist& list, const std::string& id, bool id_too_long, store_field f, int width) {
  // An overlong id is cut to kylist_text_width bytes and marked with "...", so the message stays
  // short; an id that fitted is shown whole.
  news_message(damaged_record_text(
      id_too_long ? id.substr(0, std::size_t(kylist_text_width)) + "..." : id, f, width));
  free_kylist(list);
  return false;
}

bool fail(keylist& list, const char* text) {
  news_message(wxGetTranslation(text));
  free_kylist(list);
  return false;
}

class out_file {
public:
  // Opened without truncating: truncate() once every file of the pair is open.
  explicit out_file(const wxString& path) {
    const std::string p = store_io::local(path);
    if (p.empty()) return;
    // O_NOFOLLOW makes the open fail when the last path component is a symbolic link, and mode
    // 0600 applies only to a file created here. fdopen with "w" does not truncate, so old contents
    // last until truncate().
    const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return;
    f_ = ::fdopen(fd, "w");
    if (f_ == nullptr) ::close(fd);
  }
  bool truncate() { return f_ && ::ftruncate(::fileno(f_), 0) == 0; }
  ~out_file() {
    if (f_) std::fclose(f_);
  }
  bool is_open() const { return f_ != nullptr; }
  void put(const std::string& s) {
    // A short write is remembered until close(), which also catches errors that show up only when
    // the buffer is flushed.
    if (f_ && std::fwrite(s.data(), 1, s.size(), f_) != s.size()) ok_ = false;
  }
  bool close() {
    if (!f_) return false;
    const bool closed = std::fclose(f_) == 0;
    f_ = nullptr;
    return closed && ok_;
  }

private:
  std::FILE* f_ = nullptr;
  bool ok_ = true;
};

}  // namespace

bool setkylist(const wxString& key_path, bool nostop, const ell_domain& cur_domain,
               keylist& list) {
  if (!list.empty()) {
    throw_msg(wxGetTranslation(kt::not_empty), kt::refusal_seconds);
    return false;
  }
  if (!nostop) {
    throw_msg(wxGetTranslation(kt::nostop_clear), kt::refusal_seconds);
    return false;
  }
  record_scan::reader r(key_path);
  if (!r.is_open()) return false;
  std::string token, id;
  constexpr int too_long = record_scan::reader::too_long;
  for (;;) {
    // Running out of input between records is the normal end, so a file without any "id:" gives
    // true and an empty list.
    const int got = r.field_whole("id:", kylist_text_width, &id);
    if (got < 0) return true;
    if (got == too_long) return damaged(list, id, true, store_field::id, kylist_text_width);
    if (got == 0) {
      if (!r.skip_char()) return true;
      continue;
    }
    // The key joins the list before its fields are read, so the free_kylist call in damaged() and
    // fail() covers the half-filled one too.
    list.push_back(std::make_unique<ell_pubkey>());
    ell_pubkey& k = *list.back();
    pubky_init_trivial(k, cur_domain);
    k.id = from_utf8(id);
    int step = scan_on(r, "Name:", kylist_text_width, token);
    if (step == too_long) return damaged(list, id, false, store_field::holder, kylist_text_width);
    if (step != 1) return fail(list, lt::name_error);
    k.holder = from_utf8(token);
    step = scan_on(r, "DomName:", kylist_text_width, token);
    if (step == too_long) return damaged(list, id, false, store_field::domain, kylist_text_width);
    if (step != 1) return fail(list, lt::domain_error);
    k.dom_name = from_utf8(token);
    // Other text may stand before "Name:" and "DomName:", since scan_on steps over it; "Ax:" and
    // "Ay:" get one try where the reader stands, and a mismatch ends the whole load.
    step = r.field_whole("Ax:", kylist_coord_width, &token);
    if (step == too_long) return damaged(list, id, false, store_field::x, kylist_coord_width);
    if (step != 1) return fail(list, lt::ax_error);
    if (!parse_coordinate(k.Q.x, from_utf8(token))) return fail(list, lt::ax_parse);
    step = r.field_whole("Ay:", kylist_coord_width, &token);
    if (step == too_long) return damaged(list, id, false, store_field::y, kylist_coord_width);
    if (step != 1) return fail(list, lt::ay_error);
    if (!parse_coordinate(k.Q.y, from_utf8(token))) return fail(list, lt::ay_parse);
  }
}

bool store_kylist(const wxString& key_path, const wxString& name_path, keylist& list) {
  out_file keys(key_path);
  if (!keys.is_open()) {
    throw_msg(wxGetTranslation(kt::key_open), kt::open_seconds);
    return false;
  }
  out_file names(name_path);
  if (!names.is_open()) {
    throw_msg(wxGetTranslation(kt::name_open), kt::open_seconds);
    return false;
  }
  if (!keys.truncate() || !names.truncate()) {
    news_message(wxGetTranslation(kt::write_failed));
    return false;
  }
  for (const std::unique_ptr<ell_pubkey>& k : list) {
    names.put(pub_name_record(k->id, k->holder));
    keys.put(pub_key_record(k->id, k->holder, k->dom_name, coordinate_hex(k->Q.x),
                            coordinate_hex(k->Q.y)));
  }
  // names is closed ahead of the test, so a failure on keys cannot leave its result unread.
  const bool names_ok = names.close();
  if (!keys.close() || !names_ok) {
    news_message(wxGetTranslation(kt::write_failed));
    return false;
  }
  return true;
}

bool free_kylist(keylist& list) {
  if (list.empty()) return false;
  for (auto it = list.rbegin(); it != list.rend(); ++it)
    if (*it) pubky_free(**it);
  list.clear();
  return true;
}
