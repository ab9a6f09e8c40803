/*
 * Enciphers and deciphers files with a stream cipher chosen by its translated name, and derives
 * output names from the endings of input names. On enciphering, "threefish" and "chimera" are
 * passed on to their own file functions, while other names must belong to the flight family of the
 * cipher table and run through a counter key stream. Deciphering first settles the plain path,
 * then the cipher, then the key stream, and reads the IV block at the caller's offset. The public
 * functions are thin entries that differ in whether the output path is given or derived.
 */
#include "engine/stream_flight.h"

#include <cstring>
#include <memory>
#include <string>

#include <wx/intl.h>
#include <wx/translation.h>

#include "cipher_io.h"
#include "common/report.h"
#include "counter_core.h"
#include "engine/cipher_table.h"
#include "engine/gruvfish_file.h"
#include "engine/stream_cnt.h"
#include "engine/threefish_file.h"
#include "stream_file.h"
#include "stream_sources.h"
#include "threefish_file_body.h"

namespace {

bool is(const wxString& name, const char* literal) {
  return name == wxGetTranslation(wxString::FromAscii(literal));
}

bool ends_with(const std::string& s, const char* e) {
  const std::size_t el = std::strlen(e);
  // The length test must come first: the subtraction is unsigned and would wrap for a name shorter
  // than the ending.
  return s.size() >= el && s.compare(s.size() - el, el, e) == 0;
}

// Cuts `cut` characters; false when nothing would be left.
bool cut_tail(const std::string& s, std::size_t cut, std::string& out) {
  out.clear();
  // A name that consists of the ending alone is refused: "_1c" with a cut of 3 gives false and an
  // empty out, "a_1c" gives "a".
  if (s.size() <= cut) return false;
  out = s.substr(0, s.size() - cut);
  return true;
}

const cipher_info* flight_cipher(const wxString& name) {
  const cipher_info* c = find_cipher(name);
  // Null stands both for an unknown name and for a cipher of another family, so callers show one
  // message for the two cases.
  return c != nullptr && c->family == cipher_family::flight ? c : nullptr;
}

void report_short_name() { news_message(_("Cipher file name too short!\nAborting.")); }

// Flight names develop every block on the calling thread.
counter_run flight_run(const cipher_info* c, const std::uint8_t* key, int keylen, int a, int n,
                       int b) {
  return make_counter_run(key, keylen, a, n, b, c->primary_code, nullptr, true);
}

// The marker-driven decipherment (out_path null) and the one into a given
// output path.
int stream_decipher(std::uint64_t offset, const char* path, const char* out_path,
                    const std::uint8_t* key, int keylen, int a, int n, int b,
                    const wxString& name, bool progress) {
  if (path == nullptr || key == nullptr || keylen < 1) return 0;
  // A block length below 1 is refused here, ahead of the comparisons with the remaining length
  // further down.
  if (std::strlen(path) > flight_cipher_path_max || n < 1) return 0;
  const std::string in_path(path);
  cipher_input in;
  if (!open_stream_input(in_path, true, in)) return 0;
  std::string plain;
  if (out_path != nullptr) {
    plain = out_path;
    if (plain.empty()) return 0;
  } else {
    bool warned = false;
    // The warning is independent of the result: for a name such as "ab" the user sees the warning
    // first and then the message that the name is too short.
    const bool named = stream_plain_path(in_path, plain, warned);
    if (warned)
      throw_msg(_("Warning!\nno reasonable file extension found\n cutting off last 3 chars in decipher"),
                3);
    if (!named) {
      report_short_name();
      return 0;
    }
  }
  const bool three = is(name, "threefish");
  const cipher_info* flight = three ? nullptr : flight_cipher(name);
  if (!three && flight == nullptr) {
    news_message(_("unknown algorithm! \n aborting (2)"));
    return 0;
  }
  // Checked before the output is opened and before the key stream takes n as its block size. For
  // threefish the length is compared further down with its one permitted value.
  if (!three && !counter_block_length_ok(n)) return 0;
  staged_output out;
  if (!out.open(plain)) return 0;
  cipher_progress gauge(wxGetTranslation(wxString::FromAscii(deciphering_title)), progress);
  // Compared unsigned, so that the signed casts below cannot yield a negative position. An offset
  // equal to the file length passes here; the shortage of IV bytes is then reported by the
  // threefish branch or by stream_decipher_body.
  if (offset > std::uint64_t(in.length())) {
    report_no_iv();
    return 0;
  }
  if (!in.seek(std::int64_t(offset))) return 0;
  std::unique_ptr<key_stream> ks;
  if (three) {
    // This uses the caller's n before n itself is checked, so a file that is too short is reported
    // as a missing IV even when the block length is wrong too.
    if (in.length() - std::int64_t(offset) < n) {
      report_no_iv();
      return 0;
    }
    if (n != int(threefish_block)) {
      throw_msg(_("blocklength error  in threefish call"), 10);
      return 0;
    }
    ks = make_threefish_keystream(key, keylen, b);
  } else {
    ks = make_counter_keystream(flight_run(flight, key, keylen, a, n, b));
  }
  // The null test guards the dereference, and the output is committed inside stream_decipher_file
  // only after the whole body has been written.
  return ks != nullptr && stream_decipher_file(*ks, in, std::int64_t(offset), out, gauge) ? 1 : 0;
}

}  // namespace

// Tries the three-character markers, then the five-character endings, and otherwise cuts three
// characters with a warning. "report.txt_fl" becomes "report.txt", "a.ciph" becomes "a", and
// "notes.txt" becomes "notes." with warned set. False means that the cut would leave no name.
bool stream_plain_path(const std::string& cipher, std::string& plain, bool& warned) {
  warned = false;
  for (const char* e : {"_1c", "_1d", "_1b", "_tf", "_fl", "_fx", "_ff"})
    if (ends_with(cipher, e)) return cut_tail(cipher, 3, plain);
  if (ends_with(cipher, ".ciph") || ends_with(cipher, "_ciph")) return cut_tail(cipher, 5, plain);
  warned = true;
  return cut_tail(cipher, 3, plain);
}

// Unlike stream_plain_path, an unknown ending is kept and extended, so "x_tf" gives "x_tf.plain"
// with warned set. False is therefore possible only when the name is nothing but a known ending.
bool cnt_plain_path(const std::string& cipher, std::string& plain, bool& warned) {
  warned = false;
  for (const char* e : {"_1c", "_1d", "_1b", "_fl", "_fx"})
    if (ends_with(cipher, e)) return cut_tail(cipher, 3, plain);
  if (ends_with(cipher, ".ciph") || ends_with(cipher, "_ciph")) return cut_tail(cipher, 5, plain);
  // No known ending: the plain file goes beside it under a name of its own.
  warned = true;
  plain = cipher + ".plain";
  return true;
}

// out_path null: the derived name.
static int flight_encipher_file(pool_tap& pool, const char* path, const char* out_path, const std::uint8_t* key, int keylen,
                    int a, int n, int b, const wxString& name, bool progress) {
  // These two names leave before the checks below, so their arguments are checked by the functions
  // called here, not by this one.
  if (is(name, "threefish"))
    return out_path != nullptr
               ? encipher_threefish_to(pool, path, out_path, key, keylen, a, n, b, name, progress)
               : encipher_threefish(pool, path, key, keylen, a, n, b, name, progress);
  if (is(name, "chimera"))
    return out_path != nullptr
               ? encipher_gruvfish_to(pool, path, out_path, key, keylen, a, n, b, name, progress)
               : encipher_gruvfish(pool, path, key, keylen, a, n, b, name, progress);
  if (path == nullptr || key == nullptr || keylen < 1) return 0;
  if (std::strlen(path) > flight_cipher_path_max) return 0;
  const std::string in_path(path);
  cipher_input in;
  if (!open_stream_input(in_path, false, in)) return 0;
  const cipher_info* c = flight_cipher(name);
  if (c == nullptr) {
    news_message(_("unknown algorithm! \n aborting (0)"));
    return 0;
  }
  if (!counter_block_length_ok(n)) return 0;
  staged_output out;
  if (!out.open(out_path != nullptr ? std::string(out_path) : in_path + c->marker)) return 0;
  cipher_progress gauge(wxGetTranslation(wxString::FromAscii(enciphering_title)), progress);
  const std::unique_ptr<key_stream> ks =
      make_counter_keystream(flight_run(c, key, keylen, a, n, b));
  return ks != nullptr && stream_encipher_file(*ks, pool, in, out, gauge) ? 1 : 0;
}

int encipher_stream(pool_tap& pool, const char* path, const std::uint8_t* key,
                    int keylen, int a, int n, int b, const wxString& name, bool progress) {
  return flight_encipher_file(pool, path, nullptr, key, keylen, a, n, b, name, progress);
}

int encipher_stream_to(pool_tap& pool, const char* path, const char* out_path, const std::uint8_t* key,
                    int keylen, int a, int n, int b, const wxString& name, bool progress) {
  // Null must be stopped here, because further down it means that the name is to be derived from
  // the input path.
  if (out_path == nullptr || *out_path == '\0') return 0;
  return flight_encipher_file(pool, path, out_path, key, keylen, a, n, b, name, progress);
}

int decipher_stream_by_marker(std::uint64_t offset, const char* path, const std::uint8_t* key,
                              int keylen, int a, int n, int b, const wxString& name,
                              bool progress) {
  return stream_decipher(offset, path, nullptr, key, keylen, a, n, b, name, progress);
}

int decipher_stream_to(std::uint64_t offset, const char* path, const char* out_path,
                       const std::uint8_t* key, int keylen, int a, int n, int b,
                       const wxString& name, bool progress) {
  // Passing null on would select the marker-driven form. An empty path is refused later, in
  // stream_decipher.
  if (out_path == nullptr) return 0;
  return stream_decipher(offset, path, out_path, key, keylen, a, n, b, name, progress);
}

int decipher_cnt_by_marker(std::uint64_t offset, const char* path, const std::uint8_t* key,
                           int keylen, int a, int n, int b, const wxString& name, bool progress,
                           kdev_runner* runner) {
  if (path == nullptr || std::strlen(path) > counter_cipher_path_max) return 0;
  const std::string in_path(path);
  if (!cipher_file_exists(in_path)) {
    throw_msg(_("Cipherfile does not exist!!\nAborting."), 2);
    return 0;
  }
  std::string plain;
  bool warned = false;
  const bool named = cnt_plain_path(in_path, plain, warned);
  if (warned) throw_msg(_("weird cipher extension!\n"), 2);
  if (!named) {
    report_short_name();
    return 0;
  }
  return decipher_cnt_mt(offset, path, plain.c_str(), key, keylen, a, n, b, name, progress,
                         runner);
}
