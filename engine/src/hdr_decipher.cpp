#include "engine/hdr_decipher.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include <sys/types.h>

#include <wx/intl.h>
#include <wx/strconv.h>
#include <wx/translation.h>

#include "cipher_io.h"
#include "common/report.h"
#include "common/secure_mem.h"
#include "common/text_utils.h"
#include "counter_core.h"
#include "engine/cipher_table.h"
#include "engine/hdr_stream.h"
#include "engine/old_placement.h"
#include "engine/stream_cnt.h"
#include "hdr_io.h"
#include "stream_sources.h"

namespace {

static_assert(std::char_traits<char>::length(hdr_end_mark) == 2,
              "the split below looks for a two-byte end mark");
static_assert(hdr_stored_name_max == 400, "the name format below reads %400s");
// " fnam: %400s " with the token's bounds counted: the blanks after the
// name only end the scan.
constexpr const char* stored_name_format = " fnam: %n%400s%n ";

enum class reader_kind { counter_mt, single };

// Everything up to and including the first end mark into H, the rest into
// T, which is created when the mark has been seen.
class split_sink : public hdr_sink {
public:
  split_sink(hdr_temp_file& h, hdr_temp_file& t, const std::string& folder)
      : h_(h), t_(t), folder_(folder) {}

  bool write(const std::uint8_t* p, std::size_t n) override {
    if (switched_) return to(t_, p, n);
    const std::uint8_t first = std::uint8_t(hdr_end_mark[0]);
    const std::uint8_t second = std::uint8_t(hdr_end_mark[1]);
    for (std::size_t i = 0; i < n; ++i) {
      if (after_first_ && p[i] == second) {
        if (!to(h_, p, i + 1) || !switch_over()) return false;
        return to(t_, p + i + 1, n - i - 1);
      }
      after_first_ = p[i] == first;
    }
    return to(h_, p, n);
  }
  bool switched() const { return switched_; }

private:
  static bool to(hdr_temp_file& f, const std::uint8_t* p, std::size_t n) {
    if (f.write(p, n)) return true;
    report_write_failure();
    return false;
  }
  bool switch_over() {
    if (!t_.create(folder_)) {
      throw_msg(_("Error, could not open plain file!\naborting."), 5);
      return false;
    }
    switched_ = true;
    return true;
  }

  hdr_temp_file& h_;
  hdr_temp_file& t_;
  std::string folder_;
  bool switched_ = false;
  bool after_first_ = false;
};

// The stored name: 30 bytes dropped, then " fnam: %400s ". The bytes of the
// name as read (cut at a zero byte, as a C string ends, and before the end
// mark); false after the message.
//
// H holds the header up to and including the first "X:" of the stream, so
// its only "X:" is its last two bytes, and a name never goes into them: a
// token that runs into the mark ("X:" alone for an empty name, "nameX:"
// when no blank separates the two) is cut where the mark begins, as the
// block reader, which scans the header without its mark, reads it. An
// empty name then fails the naming rule instead of becoming "X:".
bool read_stored_name(hdr_temp_file& h, std::string& name) {
  std::FILE* f = nullptr;
  off_t mark_at = -1;
  if (h.rewind_for_reading()) {
    f = h.file();
    if (fseeko(f, 0, SEEK_END) == 0) mark_at = ftello(f) - off_t(std::strlen(hdr_end_mark));
    if (fseeko(f, 0, SEEK_SET) != 0) mark_at = -1;
  }
  if (mark_at < 0) {
    throw_msg(_("Error, could not open header file 4 reading!\naborting."), 5);
    return false;
  }
  for (int i = 0; i < hdr_random_prefix_bytes; ++i) std::fgetc(f);
  const off_t scan_from = ftello(f);
  char buf[hdr_stored_name_max + 1] = {};
  int token_from = 0, token_to = 0;
  if (scan_from < 0 || std::fscanf(f, stored_name_format, &token_from, buf, &token_to) != 1) {
    throw_msg(_("Error could not read plain filename\n exiting without renaming!"), 5);
    return false;
  }
  const off_t before_mark = mark_at - scan_from;
  std::size_t kept = std::size_t(token_to - token_from);
  if (off_t(token_to) > before_mark)
    kept = before_mark > off_t(token_from) ? std::size_t(before_mark - token_from) : 0;
  name.assign(buf, std::strlen(buf) < kept ? std::strlen(buf) : kept);
  secure_wipe(buf, sizeof buf);
  return true;
}

// The last path component of the stored name in the file-name encoding;
// false after the message for a name that cannot serve: empty, ".", "..",
// or not UTF-8 that gives back its own bytes (the plain file would get
// another name than the one stored, or none).
bool usable_base_name(const std::string& stored, std::string& base) {
  wxString name;
  if (!utf8_exact(stored, name)) name.clear();
  const int slash = name.Find('/', true);
  if (slash != wxNOT_FOUND) name = name.Mid(std::size_t(slash) + 1);
  if (name.empty() || name == "." || name == ".." || !to_fs_path(name, base)) {
    throw_msg(_("Error, stored plain filename is not usable\n exiting without renaming!"), 5);
    return false;
  }
  return true;
}

void report_rename_failure() { throw_msg(_("error, could not rename plain file"), 5); }

int read_stream(reader_kind kind, std::uint64_t offset, const wxString& cipher_path,
                wxString& plain_name, const std::uint8_t* key, int keylen, int depth, int half,
                int iv_depth, const wxString& name, bool progress, kdev_runner* runner) {
  if (half < 1 || key == nullptr || keylen < 1) return 0;
  std::string cipher;
  if (!to_fs_path(cipher_path, cipher) || !cipher_file_exists(cipher)) {
    throw_msg(_("Cipherfile does not exist!!\nAborting."), 2);
    return 0;
  }
  cipher_input in;
  if (!in.open(cipher)) {
    throw_msg(_("couldn't open cipherfile\naborting"), 5);
    return 0;
  }
  const cipher_info* c = find_cipher(name);
  const bool known =
      c != nullptr && (kind == reader_kind::counter_mt
                           ? c->family == cipher_family::counter_mt
                           : (c->family == cipher_family::flight ||
                              c->family == cipher_family::threefish ||
                              c->family == cipher_family::gruvfish));
  if (!known) {
    news_message(_("unknown algorithm! \n aborting (2)"));
    return 0;
  }
  const bool counter_family =
      c->family == cipher_family::counter_mt || c->family == cipher_family::flight;
  // The IV block's Feistel network needs two equal halves.
  if (counter_family && !counter_block_length_ok(half)) return 0;

  const bool caller_named = !plain_name.empty();
  std::string out_path;
  if (caller_named && !to_fs_path(plain_name, out_path)) {
    throw_msg(_("couldn't open plainheader for writing\naborting"), 5);
    return 0;
  }
  const std::string folder = folder_of(caller_named ? out_path : cipher);
  hdr_temp_file h, t;
  if (!h.create(folder)) {
    throw_msg(_("couldn't open plainheader for writing\naborting"), 5);
    return 0;
  }
  cipher_progress gauge(wxGetTranslation(wxString::FromAscii(deciphering_title)), progress);

  kdev_pool_runner own;
  std::unique_ptr<key_stream> ks;
  if (counter_family) {
    const bool workers = c->family == cipher_family::counter_mt;
    // The worker reader moves the gauge once per round only.
    ks = make_counter_keystream(make_counter_run(key, keylen, depth, half, iv_depth,
                                                 c->primary_code,
                                                 workers ? (runner != nullptr ? runner : &own)
                                                         : nullptr,
                                                 !workers));
    if (ks == nullptr) return 0;
  } else if (c->family == cipher_family::gruvfish) {
    if (half != gruvfish_stream_block_bytes) {
      throw_msg(_("blocklength error  in chimera call"), 10);
      return 0;
    }
    ks = make_gruvfish_keystream(key, keylen, iv_depth);
    if (ks == nullptr) return 0;
  }

  const std::size_t U = std::size_t(half);
  const std::int64_t length = in.length();
  if (offset > std::uint64_t(length) || length - std::int64_t(offset) < std::int64_t(U)) {
    report_no_iv();
    return 0;
  }
  secure_bytes block(U);
  if (block.size() != U) return 0;
  if (!in.seek(std::int64_t(offset)) || !in.read_exact(block.data(), U)) {
    report_read_failure();
    return 0;
  }
  if (c->family == cipher_family::threefish) {
    if (half != threefish_stream_block_bytes) {
      throw_msg(_("blocklength error  in threefish call"), 10);
      return 0;
    }
    ks = make_threefish_keystream(key, keylen, iv_depth);
    if (ks == nullptr) return 0;
  }
  if (!ks->start_decipher(block.data())) return 0;

  const std::int64_t body = length - std::int64_t(offset) - std::int64_t(U);
  const std::int64_t blocks = body / std::int64_t(U);
  input_source src(in);
  split_sink sink(h, t, folder);
  if (!ks->run(blocks, std::size_t(body - blocks * std::int64_t(U)), src, sink, gauge)) return 0;
  if (!sink.switched()) {
    // Without its end mark the header is not told from the plain file.
    throw_msg(_("Error, end of the first level header not found!\n exiting without renaming!"),
              5);
    return 0;
  }
  if (!t.close()) {
    report_write_failure();
    return 0;
  }

  std::string stored;
  if (!read_stored_name(h, stored)) return 0;
  std::string target;
  if (!caller_named && !usable_base_name(stored, target)) return 0;
  // The header with the clear-text name goes before the plain file takes
  // its name, so that success means both.
  if (!h.remove()) {
    throw_msg(_("error, could not remove plain header"), 5);
    return 0;
  }
  if (caller_named) {
    if (!t.move_to(out_path, true)) {
      report_rename_failure();
      return 0;
    }
    return 1;
  }
  target = folder + target;
  if (!place_keeping_old(t.path(), target)) return 0;
  t.forget();
  plain_name = wxString(target.c_str(), *wxConvFileName);
  return 1;
}

}  // namespace

int decipher_cnt_hdr_mt(std::uint64_t offset, const wxString& cipher_path, wxString& plain_name,
                        const std::uint8_t* key, int keylen, int depth, int half, int iv_depth,
                        const wxString& name, bool progress, kdev_runner* runner) {
  return read_stream(reader_kind::counter_mt, offset, cipher_path, plain_name, key, keylen,
                     depth, half, iv_depth, name, progress, runner);
}

int decipher_hdr(std::uint64_t offset, const wxString& cipher_path, wxString& plain_name,
                 const std::uint8_t* key, int keylen, int depth, int half, int iv_depth,
                 const wxString& name, bool progress) {
  return read_stream(reader_kind::single, offset, cipher_path, plain_name, key, keylen, depth,
                     half, iv_depth, name, progress, nullptr);
}

bool decipher_hdr_file(std::uint64_t offset, const wxString& cipher_path, wxString& plain_name,
                       const std::uint8_t* key, int keylen, int rounds, int depth, int half,
                       int chaining, const wxString& name, bool progress) {
  const cipher_info* c = find_cipher(name);
  const cipher_family f = c == nullptr ? cipher_family::feistel : c->family;
  switch (f) {
    case cipher_family::counter_mt:
      return decipher_cnt_hdr_mt(offset, cipher_path, plain_name, key, keylen, depth, half,
                                 hdr_iv_depth, name, progress) == 1;
    case cipher_family::flight:
    case cipher_family::threefish:
    case cipher_family::gruvfish:
      return decipher_hdr(offset, cipher_path, plain_name, key, keylen, depth, half,
                          hdr_iv_depth, name, progress) == 1;
    default:
      news_message(_("unknown algorithm! \n aborting (2)"));
      return false;
  }
}
