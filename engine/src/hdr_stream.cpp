/*
 * Appends an enciphered message to an existing cipher file: the header file and the plain file are
 * read as one joined source, and the result follows the cipher file's own bytes in a staged copy.
 * encipher_hdr_by_algo looks the name up and hands the job to the counter-mode writer, the
 * single-thread stream writer or the block-cipher branch. These share the same path: writer_files
 * checks and opens the three files, the old cipher bytes are copied, the body is written, and
 * commit() comes last, so a step that fails earlier returns before the cipher file is replaced.
 */
#include "engine/hdr_stream.h"

#include <cstring>
#include <memory>
#include <string>

#include <wx/intl.h>
#include <wx/translation.h>

#include "block_cipher.h"
#include "cipher_io.h"
#include "common/report.h"
#include "common/secure_mem.h"
#include "counter_core.h"
#include "engine/stream_cnt.h"
#include "hdr_block.h"
#include "hdr_io.h"
#include "stream_sources.h"

namespace {

// Compares against the translation of the literal in the current locale, so callers must pass the
// name as the user sees it; the bare ASCII name matches only where the catalogue leaves it
// unchanged.
bool is(const wxString& name, const char* literal) {
  return name == wxGetTranslation(wxString::FromAscii(literal));
}

// The three files of a writer: existence in the order cipher, header,
// plain; opening in the order cipher, plain, header; the staged copy of the
// cipher file that takes the stream and replaces the file at the end.
class writer_files {
public:
  // Keeps the converted paths in the members that open() reads, so it must run first. A path that
  // cannot be converted gives the same message as a missing file, and the first failure ends the
  // check.
  bool check(const wxString& cipher, const wxString& header, const wxString& plain) {
    if (!to_fs_path(cipher, cipher_) || !cipher_file_exists(cipher_)) {
      throw_msg(_("File to append cipher to does not exist!!\nAborting."), 2);
      return false;
    }
    if (!to_fs_path(header, header_) || !cipher_file_exists(header_)) {
      throw_msg(_("File for first level header does not exist!!\nAborting."), 2);
      return false;
    }
    if (!to_fs_path(plain, plain_) || !cipher_file_exists(plain_)) {
      throw_msg(_("Plainfile does not exist!!\nAborting."), 2);
      return false;
    }
    return true;
  }

  // The cipher path is opened twice: cipher_in_ reads the old bytes while out_ stages the new file
  // for the same path. The header is opened last but is the first part of the joined source, so
  // its bytes precede the plain bytes in the stream. begin() has to wait until both parts are
  // open.
  bool open() {
    if (!cipher_in_.open(cipher_) || !out_.open(cipher_)) {
      throw_msg(_("could not open cipherfile"), 2);
      return false;
    }
    if (!src_.second().open(plain_)) {
      throw_msg(_("could not open plainfile"), 2);
      return false;
    }
    if (!src_.first().open(header_)) {
      throw_msg(_("could not open header_1_file"), 2);
      return false;
    }
    src_.begin();
    return true;
  }

  // The cipher file's own bytes go first.
  bool copy_cipher_file() { return copy_all(cipher_in_, out_); }

  // Last step of a writer, to be called once the whole body is in the output; a failure here still
  // fails the call, although every byte was enciphered.
  bool commit() {
    if (out_.commit()) return true;
    report_write_failure();
    return false;
  }

  // Both accessors return references to members, so the writer_files object must outlive whatever
  // uses them.
  joined_source& source() { return src_; }
  staged_output& output() { return out_; }

private:
  std::string cipher_, header_, plain_;
  cipher_input cipher_in_;
  joined_source src_;
  staged_output out_;
};

// IV block and key stream of one stream body over the joined files.
bool write_stream(key_stream& ks, pool_tap& pool, writer_files& files,
                  cipher_progress& gauge) {
  // The old bytes must be in the output before the body starts, since the new stream is appended
  // behind them.
  if (!files.copy_cipher_file()) return false;
  staged_sink sink(files.output());
  joined_source& src = files.source();
  // The short circuit keeps commit() from running after a failed body, so a partial stream does
  // not replace the cipher file.
  return stream_encipher_body(ks, pool, src, src.length(), sink, gauge) && files.commit();
}

// A key of one byte is the shortest accepted; null or a length of zero or less is refused before
// any file is touched.
bool key_ok(const std::uint8_t* key, int keylen) { return key != nullptr && keylen >= 1; }

// The key-stream code of a counter-mode writer: the primary's, with
// F_cnt_1d on its single-thread form.
algo_code writer_counter_code(const cipher_info* c) {
  return is(c->name, "F_cnt_1d") ? fcnt_1d_single_thread_code : c->primary_code;
}

// Takes Feistel ciphers and aes, and tests the parameters before opening files. A half that is too
// small or a round count out of range returns false without a message. 127 rounds pass, while 128
// would read back as -128 in a signed byte.
bool block_branch(pool_tap& pool, const wxString& cipher_path, const wxString& header_path,
                  const wxString& plain_path, const std::uint8_t* key, int keylen, int rounds,
                  int depth, int half, int chaining, const wxString& name, bool progress) {
  // Decided from the name because the size tests come before the table lookup; aes skips them, its
  // half being replaced by aes_half_bytes further down.
  const bool aes = is(name, "aes");
  if (half < min_feistel_half_bytes && !aes) return false;
  // A Feistel round count must survive as a signed 8-bit value both ways.
  if (!aes && (rounds < 1 || rounds > 127)) return false;
  writer_files files;
  if (!files.check(cipher_path, header_path, plain_path) || !files.open()) return false;
  const cipher_info* c = find_block_cipher(name);
  if (c == nullptr) {
    news_message(_("unknown algorithm! \n aborting (1)"));
    return false;
  }
  block_run run;
  run.cipher = c;
  run.key = key;
  run.keylen = keylen;
  run.rounds = rounds;
  run.depth = depth;
  run.half = c->family == cipher_family::aes ? aes_half_bytes : half;
  // Exactly 1 switches chaining on; any other value leaves cbc false.
  run.cbc = chaining == 1;
  run.progress = progress;
  // This is the length of header and plain file together, and it is tested before the old cipher
  // file is copied, so an oversized input costs no copying.
  const std::int64_t L = files.source().length();
  if (!hdr_block_size_fits(L, run.half)) {
    news_message(_("File too large for this cipher!\nAborting."));
    return false;
  }
  cipher_progress gauge(wxGetTranslation(wxString::FromAscii(enciphering_title)), progress);
  if (!files.copy_cipher_file()) return false;
  staged_sink sink(files.output());
  if (!hdr_block_encipher(run, pool, files.source(), L, sink, gauge)) return false;
  return files.commit();
}

// The name is the untranslated ASCII form; is() translates it at each lookup.
struct triple_row {
  const char* name;
  cipher_triple t;
};
constexpr triple_row elliptic_triples[] = {
    {"F_cnt_1c", {4, 3, 480}}, {"F_cnt_1d", {4, 3, 480}}, {"W_ryo_9h", {4, 3, 480}},
    {"flight", {2, 1, 480}},   {"flightx", {2, 1, 480}},  {"chimera", {2, 1, 512}},
    {"threefish", {0, 0, 128}}, {"aes", {0, 1, 16}},      {"Gruvs_4", {5, 3, 512}},
    {"Gruvs_5", {5, 3, 512}},  {"Gruvs_x2", {5, 3, 512}}, {"Gruvs_x5", {5, 3, 512}},
    {"Gruvs_o2", {4, 2, 512}}, {"Gruvs_o5", {4, 2, 512}}, {"Gruvs_l", {4, 2, 512}},
    {"Gruvs_ls", {4, 2, 480}}, {"Gruvs_l3", {4, 3, 480}}, {"Gruvs_lc", {4, 3, 480}},
    {"Gruvs_ld", {4, 3, 480}}, {"Gruvs_lb", {4, 3, 480}},
};

}  // namespace

// Scans the table until a name matches, so "flight" yields {2, 1, 480}. For an unknown name `out`
// keeps what the caller had in it.
bool elliptic_hdr_triple(const wxString& name, cipher_triple& out) {
  for (const triple_row& row : elliptic_triples) {
    if (is(name, row.name)) {
      out = row.t;
      return true;
    }
  }
  return false;
}

// Returns 1 on success and 0 on failure. Key and block length are tested before the files are
// opened, but the name is looked up afterwards, so a missing file is reported ahead of an unknown
// name.
int encipher_cnt_hdr_mt(pool_tap& pool, const wxString& cipher_path, const wxString& header_path,
                        const wxString& plain_path, const std::uint8_t* key, int keylen,
                        int depth, int half, int iv_depth, const wxString& name, bool progress,
                        kdev_runner* runner) {
  if (!key_ok(key, keylen) || !counter_block_length_ok(half)) return 0;
  writer_files files;
  if (!files.check(cipher_path, header_path, plain_path) || !files.open()) return 0;
  const cipher_info* c = find_cipher(name);
  if (c == nullptr || c->family != cipher_family::counter_mt) {
    news_message(_("unknown algorithm! \n aborting (1)"));
    return 0;
  }
  cipher_progress gauge(wxGetTranslation(wxString::FromAscii(enciphering_title)), progress);
  // Serves when the caller passes no runner. It is declared before the key stream and is therefore
  // destroyed after it, so the stream's runner pointer stays valid.
  kdev_pool_runner own;
  const counter_run r = make_counter_run(key, keylen, depth, half, iv_depth,
                                         writer_counter_code(c),
                                         runner != nullptr ? runner : &own, true);
  std::unique_ptr<key_stream> ks = make_counter_keystream(r);
  if (ks == nullptr) return 0;
  return write_stream(*ks, pool, files, gauge) ? 1 : 0;
}

// Each family has its own length rule: flight takes whatever counter_block_length_ok accepts, the
// other two need exactly their fixed block size. Returns 1 or 0 like the multi-threaded writer.
int encipher_hdr(pool_tap& pool, const wxString& cipher_path, const wxString& header_path,
                 const wxString& plain_path, const std::uint8_t* key, int keylen, int depth,
                 int half, int iv_depth, const wxString& name, bool progress) {
  if (!key_ok(key, keylen)) return 0;
  writer_files files;
  if (!files.check(cipher_path, header_path, plain_path) || !files.open()) return 0;
  const cipher_info* c = find_cipher(name);
  std::unique_ptr<key_stream> ks;
  if (c != nullptr && c->family == cipher_family::flight) {
    if (!counter_block_length_ok(half)) return 0;
    // The null runner keeps the counter mode on the calling thread.
    ks = make_counter_keystream(
        make_counter_run(key, keylen, depth, half, iv_depth, c->primary_code, nullptr, true));
  } else if (c != nullptr && c->family == cipher_family::threefish) {
    if (half != threefish_stream_block_bytes) {
      throw_msg(_("blocklength error  in threefish call"), 10);
      return 0;
    }
    ks = make_threefish_keystream(key, keylen, iv_depth);
  } else if (c != nullptr && c->family == cipher_family::gruvfish) {
    if (half != gruvfish_stream_block_bytes) {
      throw_msg(_("blocklength error  in chimera call"), 10);
      return 0;
    }
    ks = make_gruvfish_keystream(key, keylen, iv_depth);
  } else {
    news_message(_("unknown algorithm! \n aborting (1)"));
    return 0;
  }
  // Key development can fail in the makers, so the stream is tested before the gauge is created
  // and before any output is written.
  if (ks == nullptr) return 0;
  cipher_progress gauge(wxGetTranslation(wxString::FromAscii(enciphering_title)), progress);
  return write_stream(*ks, pool, files, gauge) ? 1 : 0;
}

// `rounds` and `chaining` matter in the block branch alone; the stream families ignore them and
// use the fixed hdr_iv_depth.
bool encipher_hdr_by_algo(pool_tap& pool, const wxString& cipher_path,
                          const wxString& header_path, const wxString& plain_path,
                          const std::uint8_t* key, int keylen, int rounds, int depth, int half,
                          int chaining, const wxString& name, bool progress) {
  if (!key_ok(key, keylen)) return false;
  const cipher_info* c = find_cipher(name);
  // A name that find_cipher does not know is treated as Feistel and so reaches block_branch, whose
  // own lookup decides whether it is usable and reports it if not.
  const cipher_family f = c == nullptr ? cipher_family::feistel : c->family;
  switch (f) {
    case cipher_family::counter_mt:
      return encipher_cnt_hdr_mt(pool, cipher_path, header_path, plain_path, key, keylen, depth,
                                 half, hdr_iv_depth, name, progress) == 1;
    case cipher_family::flight:
    case cipher_family::threefish:
    case cipher_family::gruvfish:
      return encipher_hdr(pool, cipher_path, header_path, plain_path, key, keylen, depth, half,
                          hdr_iv_depth, name, progress) == 1;
    default:
      return block_branch(pool, cipher_path, header_path, plain_path, key, keylen, rounds, depth,
                          half, chaining, name, progress);
  }
}
