#include "app/settings_file.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#include <wx/intl.h>
#include <wx/strconv.h>

#include "common/report.h"
#include "common/store_io.h"
#include "common/text_utils.h"

namespace settings_codes {
const char* const cipher_names[cipher_count] = {"aes",      "threefish", "flight_x",
                                                "F_cnt_lb", "F_cnt_lc",  "F_cnt_ld",
                                                "Gruvs_l",  "Gruvs_lc",  "chimera"};
const char* const hash_names[hash_count] = {"sha512",  "JH",      "skein",
                                            "Gruvs_b", "Gruvs_c", "Gruvs_d"};

wxArrayString cipher_choices() {
  wxArrayString a;
  for (const char* n : cipher_names) a.Add(wxGetTranslation(n));
  return a;
}
wxArrayString hash_choices() {
  wxArrayString a;
  for (const char* n : hash_names) a.Add(wxGetTranslation(n));
  return a;
}
}  // namespace settings_codes

namespace {

using namespace settings_codes;

// Labels as written; each reader skips white space and then expects the
// label without its leading blank.
constexpr const char* docpath_label = " docpath: ";
constexpr const char* cryptpath_label = "\n cryptpath: ";
constexpr const char* pubkey_label = "\n pubkey: ";
constexpr const char* privkey_label = "\n privkey: ";
constexpr const char* cip_label = "\n def_cip: ";
constexpr const char* hash_label = "\n def_hash: ";
constexpr const char* record_end = " \n";
constexpr const char* empty_word = "empty";

constexpr int read_fail_seconds = 2;
constexpr int note_seconds = 1;
constexpr int warn_seconds = 3;
constexpr int write_fail_seconds = 5;

std::string utf8_of(const wxString& s) {
  std::string b;
  utf8_bytes(s, b);
  return b;
}

// False for a non-empty value without a UTF-8 form: written as nothing it
// would be lost. A value still standing in for a line that did not read
// gives that line back.
bool value_bytes(const wxString& v, const kept_setting& k, std::string& out) {
  if (k.kept && v == k.stand_in) {
    out = k.bytes;
    return true;
  }
  if (v.empty()) {
    out = empty_word;
    return true;
  }
  return utf8_bytes(v, out) && !out.empty();
}

// Values are UTF-8; a file written by an older version in another locale
// encoding still reads in that encoding. Either way only a text that gives
// back the same bytes is taken.
bool decode(const std::string& bytes, wxString& text) {
  if (utf8_exact(bytes, text)) return true;
  const wxString s(bytes.data(), wxConvLibc, bytes.size());
  const wxCharBuffer back = s.mb_str(wxConvLibc);
  if (!s.empty() && back.data() != nullptr && back.length() == bytes.size() &&
      bytes.compare(0, bytes.size(), back.data(), back.length()) == 0) {
    text = s;
    return true;
  }
  text.clear();
  return false;
}

wxString decoded(const std::string& bytes) {
  wxString s;
  decode(bytes, s);
  return s;
}

// A value that does not read as text leaves the target as it was and keeps
// the line for the next write; false then, after the message.
bool take_value(const std::string& bytes, const char* setting, wxString& target, kept_setting& k) {
  k = kept_setting();
  wxString s;
  if (decode(bytes, s)) {
    target = s;
    return true;
  }
  k.kept = true;
  k.bytes = bytes;
  k.stand_in = target;
  throw_msg(
      wxString::Format(_("The %s setting is not valid text:\nthe default stays, the line is kept."),
                       setting),
      warn_seconds);
  return false;
}

bool is_white(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

class record_reader {
public:
  explicit record_reader(std::string text) : s_(std::move(text)) {}

  // Skips white space, expects `label` ("docpath:"), then takes the rest of
  // the line after one blank, without the one trailing blank. False when the
  // label is not there (the position then stays where it failed).
  bool next(const char* label, std::string& value) {
    while (pos_ < s_.size() && is_white(s_[pos_])) ++pos_;
    const std::string l(label);
    if (s_.compare(pos_, l.size(), l) != 0) return false;
    pos_ += l.size();
    if (pos_ < s_.size() && s_[pos_] == ' ') ++pos_;
    std::size_t end = s_.find('\n', pos_);
    if (end == std::string::npos) end = s_.size();
    value = s_.substr(pos_, end - pos_);
    pos_ = end;
    if (!value.empty() && value.back() == '\r') value.pop_back();
    if (!value.empty() && value.back() == ' ') value.pop_back();
    return true;
  }

private:
  std::string s_;
  std::size_t pos_ = 0;
};

bool slurp(const wxString& path, std::string& out) {
  std::FILE* f = std::fopen(path.fn_str(), "rb");
  if (f == nullptr) return false;
  char block[4096];
  std::size_t n;
  while ((n = std::fread(block, 1, sizeof block, f)) > 0) out.append(block, n);
  const bool ok = std::ferror(f) == 0;
  std::fclose(f);
  return ok;
}

// A text record other than docpath: "empty" clears it; nothing read keeps
// the old value and says so.
void read_text(record_reader& r, const char* label, const char* setting, wxString& target,
               kept_setting& k, const wxString& missing) {
  std::string v;
  k = kept_setting();
  if (r.next(label, v) && !v.empty()) {
    if (take_value(v, setting, target, k) && target == wxGetTranslation(empty_word)) target.clear();
  } else {
    throw_msg(missing, note_seconds);
  }
}

template <int N>
bool code_of(const wxString& name, const char* const (&names)[N], std::int32_t& code) {
  for (int i = 0; i < N; ++i) {
    if (name == wxGetTranslation(names[i])) {
      code = i;
      return true;
    }
  }
  return false;
}

}  // namespace

wxString settings_path(const program_context& ctx) {
  return ctx.secrets_dir + wxGetTranslation(data_files::settings);
}

namespace {

bool build_settings(const program_context& ctx, std::string& s) {
  const cip_code c = (unsigned(ctx.def_cip) < unsigned(cipher_count)) ? ctx.def_cip
                                                                      : write_cipher_fallback;
  const hash_code h = (unsigned(ctx.def_hash) < unsigned(hash_count)) ? ctx.def_hash
                                                                      : write_hash_fallback;
  const struct {
    const char* label;
    const wxString& value;
    const kept_setting& kept;
  } texts[] = {{docpath_label, ctx.docpath, ctx.kept_docpath},
               {cryptpath_label, ctx.cryptpath, ctx.kept_cryptpath},
               {pubkey_label, ctx.def_pubkey, ctx.kept_pubkey},
               {privkey_label, ctx.def_privkey, ctx.kept_privkey}};
  s.clear();
  for (const auto& t : texts) {
    std::string v;
    if (!value_bytes(t.value, t.kept, v)) {
      s.clear();
      return false;
    }
    s += t.label + v + record_end;
  }
  s += cip_label + utf8_of(wxGetTranslation(cipher_names[c])) + record_end;
  s += hash_label + utf8_of(wxGetTranslation(hash_names[h])) + record_end;
  return true;
}

}  // namespace

std::string settings_bytes(const program_context& ctx) {
  std::string s;
  build_settings(ctx, s);
  return s;
}

int write_settings(const program_context& ctx) {
  const wxString path = settings_path(ctx);
  std::string bytes;
  // Staged under a name of its own beside the file and renamed over it only
  // when written, flushed and closed: the older settings survive any fault.
  store_io::staged_set staged;
  bool ok = build_settings(ctx, bytes);
  const wxString temp = ok ? staged.add(path) : wxString();
  ok = ok && !temp.empty() && store_io::write_bytes(temp, bytes.data(), bytes.size(), false) &&
       staged.commit();
  if (!ok) {
    throw_msg(_("Could not save the settings to\n") + path, write_fail_seconds);
    return 0;
  }
  return 1;
}

void read_settings(program_context& ctx) {
  std::string text;
  if (!slurp(settings_path(ctx), text)) return;
  record_reader r(std::move(text));
  std::string v;
  ctx.kept_docpath = ctx.kept_cryptpath = ctx.kept_pubkey = ctx.kept_privkey = kept_setting();

  if (!r.next("docpath:", v)) {
    throw_msg(_("Could not read docpath parameter!"), read_fail_seconds);
  } else if (v.empty()) {
    // The record had no value: nothing to keep.
    ctx.docpath.clear();
    throw_msg(_("docpath info missing"), note_seconds);
  } else {
    take_value(v, "docpath", ctx.docpath, ctx.kept_docpath);
  }
  if (ctx.docpath == _(empty_word)) {
    ctx.docpath.clear();
    throw_msg(_("docpath still empty"), note_seconds);
  }

  read_text(r, "cryptpath:", "cryptpath", ctx.cryptpath, ctx.kept_cryptpath,
            _("cryptpath still empty!"));
  read_text(r, "pubkey:", "pubkey", ctx.def_pubkey, ctx.kept_pubkey,
            _("default public key still empty!"));
  read_text(r, "privkey:", "privkey", ctx.def_privkey, ctx.kept_privkey,
            _("default private key still empty!"));

  if (r.next("def_cip:", v) && !v.empty()) {
    if (!code_of(decoded(v), cipher_names, ctx.def_cip)) {
      throw_msg(_("Warning, could not assign default cipher."), warn_seconds);
      ctx.def_cip = read_cipher_fallback;
    }
  } else {
    throw_msg(_("default cipher still undetermined!"), note_seconds);
  }

  if (r.next("def_hash:", v) && !v.empty()) {
    if (!code_of(decoded(v), hash_names, ctx.def_hash)) {
      throw_msg(_("Warning, could not assign default hash."), warn_seconds);
      ctx.def_hash = read_hash_fallback;
    }
  } else {
    throw_msg(_("default hash still undetermined!"), note_seconds);
  }
}
