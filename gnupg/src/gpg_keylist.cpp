/*
 * Asks gpg for its private or public keys and turns the colon records into parallel arrays in
 * gnupg_state, one entry per key. The get functions run gpg and pass its lines to the read
 * functions, which can also be used alone on lines already at hand. Both kinds share read_list
 * through a view of references, and the lookups by index return copies. A selected row that still
 * exists has its id refreshed on each read. A negative count means that the listing failed.
 */
#include "gnupg/gpg_keylist.h"

#include <wx/intl.h>

#include "common/report.h"
#include "common/text_utils.h"

namespace {

constexpr int list_error_seconds = 20;
constexpr std::size_t list_error_lines = 10;
constexpr std::size_t kid_tail = 8;

// One list's arrays, so that the two walks share their steps.
struct list_view {
  wxArrayString& len;
  wxArrayString& algo;
  wxArrayString& kid;
  wxArrayString& uid;
  wxArrayString* fpr;  // none for the public list
  wxArrayString& lines;
  std::int32_t& sel;
  wxString& id;
};

list_view priv_view(gnupg_state& s) {
  // Filled by position in the order of list_view's members. Most of them have the same type, so a
  // swapped pair would still compile and mix up the columns.
  return {s.gpg_priv_len, s.gpg_priv_algo, s.gpg_priv_kid, s.gpg_priv_uid,
          &s.gpg_priv_fpr, s.gpg_priv_lines, s.gpg_priv_sel, s.gpg_priv_id};
}

list_view pub_view(gnupg_state& s) {
  // The public list stores no fingerprints, so the null pointer makes read_list pass over "fpr"
  // records.
  return {s.gpg_pub_len, s.gpg_pub_algo, s.gpg_pub_kid, s.gpg_pub_uid,
          nullptr,       s.gpg_pub_lines, s.gpg_pub_sel, s.gpg_pub_id};
}

// A key ring without keys lists no record but the trust line, and gpg says
// nothing but that it created a new home's files, or warns. A new user's
// first key is made from such an empty list; any other line is a failure.
bool empty_listing(const wxArrayString& out, const wxArrayString& err) {
  for (const wxString& line : out)
    if (!line.StartsWith("tru:")) return false;
  // One unknown line is enough to call it a failure. Two empty outputs count as an empty ring.
  for (const wxString& line : err)
    if (!line.Contains(" created") && !line.Contains("WARNING")) return false;
  return true;
}

// Records differ in length; a field that is not there reads as empty text.
wxString token(const wxArrayString& t, std::size_t i) { return i < t.size() ? t[i] : wxString(); }

int read_list(list_view v, const wxArrayString& lines, const wxString& key_kind, int limit,
              const char* limit_text) {
  v.len.clear();
  v.algo.clear();
  v.kid.clear();
  v.uid.clear();
  if (v.fpr != nullptr) v.fpr->clear();
  v.lines.clear();

  const wxString empty = wxGetTranslation("empty");
  // While open is true, c is the index of the last key added, which still waits for its user id.
  // For the records sec, uid, uid, sec the first uid closes key 0 and moves c to 1, the second is
  // ignored, and the next sec is stored at index 1.
  int c = 0;
  bool open = false;
  wxArrayString t;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    split_string(lines[i], t, ':');
    const wxString kind = token(t, 0);
    if (kind == key_kind) {
      // The previous key had no user id, so c was not moved on. Without this step the new key's
      // fields would be written to the entry before it.
      if (open) ++c;
      v.len.Add(token(t, 2));
      v.algo.Add(gpg_algo_name(token(t, 3)));
      v.kid.Add(token(t, 4));
      // Placeholders keep the arrays equally long even if no "uid" or "fpr" record follows, so one
      // index fits them all.
      v.uid.Add(empty);
      if (v.fpr != nullptr) v.fpr->Add(empty);
      open = true;
    } else if (kind == "fpr" && open && v.fpr != nullptr) {
      (*v.fpr)[std::size_t(c)] = token(t, 1);
    } else if (kind == "uid" && open) {
      v.uid[std::size_t(c)] = token(t, 4);
      ++c;
      open = false;
    }
    // Tested only while more lines follow: reaching the limit on the last line cuts nothing off
    // and needs no message. The keys read so far are kept.
    if (i + 1 < lines.size() && c >= limit) {
      news_message(wxGetTranslation(limit_text));
      break;
    }
  }

  // Builds the display lines once the user ids are known. Id "0123456789ABCDEF", RSA, 2048 and
  // "Ann" give "89ABCDEF   RSA 2048   Ann".
  for (std::size_t k = 0; k < v.kid.size(); ++k) {
    const wxString& id = v.kid[k];
    const wxString tail = id.length() > kid_tail ? id.Right(kid_tail) : id;
    v.lines.Add(tail + "   " + v.algo[k] + " " + v.len[k] + "   " + v.uid[k]);
  }
  // The selection is a row number, and after an import or deletion the row may hold another key,
  // so the id is taken again from the new list. An index outside the list leaves the id as it was.
  if (v.sel >= 0 && std::size_t(v.sel) < v.kid.size()) v.id = v.kid[std::size_t(v.sel)];
  return int(v.kid.size());
}

gpg_key key_at(const wxArrayString& len, const wxArrayString& algo, const wxArrayString& kid,
               const wxArrayString& uid, const wxArrayString* fpr, const wxArrayString& lines,
               long index) {
  // Returned unchanged for an index out of range, so callers get empty fields and need no range
  // test of their own.
  gpg_key k;
  // Every array of a list is checked: a list is only ever replaced whole,
  // but a reader must never step past the shortest one.
  if (index < 0) return k;
  const std::size_t i = std::size_t(index);
  if (i >= kid.size() || i >= len.size() || i >= algo.size() || i >= uid.size() ||
      i >= lines.size() || (fpr != nullptr && i >= fpr->size()))
    return k;
  k.present = true;
  k.len = len[i];
  k.algo = algo[i];
  k.kid = kid[i];
  k.uid = uid[i];
  if (fpr != nullptr) k.fpr = (*fpr)[i];
  k.line = lines[i];
  return k;
}

}  // namespace

// Names the OpenPGP algorithm numbers that are known here. Any other number is returned as text,
// so the list still shows something for newer algorithms.
wxString gpg_algo_name(const wxString& number) {
  if (number == "1") return wxGetTranslation("RSA");
  if (number == "16") return wxGetTranslation("elGamal(no sig)");
  if (number == "17") return wxGetTranslation("DSA");
  if (number == "20") return wxGetTranslation("elGamal");
  return number;
}

bool gpg_list_sec(gpg_env& env, wxArrayString& lines) {
  wxArrayString out, err;
  const run_result r =
      gpg_run(env,
              gpg_command(env.state, {"-K", "--with-colons", "--fingerprint", "--fixed-list-mode"}),
              wxArrayString(), out, err, wxGetTranslation("sec"));
  lines.clear();
  if (r.found) {
    lines = out;
    return true;
  }
  // An empty private ring is a valid answer: true with no lines, which get_privkeylist turns into
  // 0. A run that did not start or timed out proves nothing about the ring and stays an error.
  if (r.started && !r.timed_out && empty_listing(out, err)) return true;
  wxString msg = wxGetTranslation("Error: \ncould not get private Keylist!\n\n");
  // Only the first lines of the error output are shown, so that a long one does not flood the
  // message.
  for (std::size_t i = 0; i < err.size() && i < list_error_lines; ++i) msg += "\n" + err[i];
  throw_msg(msg, list_error_seconds);
  return false;
}

// Unlike the private listing, an empty ring gives false here, and no message is shown. Callers of
// get_pubkeylist therefore see -1 and not 0 when no public key exists.
bool gpg_list_pub(gpg_env& env, wxArrayString& lines) {
  wxArrayString out, err;
  const run_result r = gpg_run(env, gpg_command(env.state, {"-k", "--with-colons", "--fixed-list-mode"}),
                               wxArrayString(), out, err, wxGetTranslation("pub:"));
  lines.clear();
  if (r.found) lines = out;
  return r.found;
}

int read_privkeylist(gnupg_state& state, const wxArrayString& lines) {
  return read_list(priv_view(state), lines, wxGetTranslation("sec"), gpg_priv_limit,
                   "More than 100 privet keys!?!\nAre you nuts?\ntruncating.");
}

int read_pubkeylist(gnupg_state& state, const wxArrayString& lines) {
  return read_list(pub_view(state), lines, wxGetTranslation("pub"), gpg_pub_limit,
                   "More than 500 public keys!?!\nAre you nuts?\ntruncating.");
}

int get_privkeylist(gpg_env& env) {
  wxArrayString lines;
  // Returns before read_privkeylist, so the arrays keep their last contents when gpg cannot list.
  if (!gpg_list_sec(env, lines)) {
    news_message(wxGetTranslation("Error in get privkeylist"));
    return -1;
  }
  return read_privkeylist(env.state, lines);
}

int get_pubkeylist(gpg_env& env) {
  wxArrayString lines;
  if (!gpg_list_pub(env, lines)) return -1;
  return read_pubkeylist(env.state, lines);
}

gpg_key priv_key_at(const gnupg_state& s, long index) {
  return key_at(s.gpg_priv_len, s.gpg_priv_algo, s.gpg_priv_kid, s.gpg_priv_uid, &s.gpg_priv_fpr,
                s.gpg_priv_lines, index);
}

gpg_key pub_key_at(const gnupg_state& s, long index) {
  return key_at(s.gpg_pub_len, s.gpg_pub_algo, s.gpg_pub_kid, s.gpg_pub_uid, nullptr,
                s.gpg_pub_lines, index);
}
