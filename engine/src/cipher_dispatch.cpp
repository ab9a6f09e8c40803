/*
 * Turns a cipher name into a call of the engine that carries it out. Counter, flight, threefish
 * and gruvfish names leave for their stream engines at once, which get depth and half but neither
 * rounds nor chaining. What remains goes down the block path: check half, open the input, look up
 * the block name, check rounds and key length, fill a block_run and hand it to block_encipher or
 * block_decipher. An unknown name to encipher or decipher takes the block path too and is refused
 * there.
 */
#include "engine/cipher_dispatch.h"

#include <cstring>
#include <string>

#include <wx/intl.h>
#include <wx/translation.h>

#include "block_cipher.h"
#include "cipher_io.h"
#include "common/report.h"
#include "engine/cipher_table.h"
#include "engine/gruvfish_file.h"
#include "engine/stream_cnt.h"
#include "engine/stream_flight.h"
#include "engine/threefish_file.h"

namespace {

// Compares with the translated text, so the answer follows the active locale.
bool is_aes_name(const wxString& name) { return name == wxGetTranslation("aes"); }

// The block names refuse a half of 25 or less, except "aes", which always
// works on 16-byte blocks.
bool half_ok(const wxString& name, int half) {
  return half >= min_feistel_half_bytes || is_aes_name(name);
}

// Beyond the checks the callers know: a Feistel round count must survive as
// a signed 8-bit value in both directions (0 would leave the blocks
// unenciphered, 128 would decipher both ways), and there must be a key.
bool run_arguments_ok(const cipher_info* c, int rounds, int keylen) {
  // The engine casts the round count to a signed byte whose sign picks the direction: 129 would
  // become -127 and decipher where enciphering was asked. AES is exempt because its run never
  // reads the count.
  if (keylen < 1) return false;
  return c->family == cipher_family::aes || (rounds >= 1 && rounds <= 127);
}

// Borrows the key and the cipher entry instead of copying them, so both must stay alive until the
// run has ended.
block_run make_run(const cipher_info* c, const std::uint8_t* key, int keylen, int rounds,
                   int depth, int half, int chaining, bool progress) {
  block_run r;
  r.cipher = c;
  r.key = key;
  r.keylen = keylen;
  r.rounds = rounds;
  r.depth = depth;
  // The caller's half is ignored for AES, which gives 16-byte blocks whatever was passed.
  r.half = c->family == cipher_family::aes ? aes_half_bytes : half;
  // Any chaining value other than 1 means independent blocks.
  r.cbc = chaining == 1;
  r.progress = progress;
  return r;
}

// Characters decipher_by_algo cuts from a block cipher path: the marker's
// length, two for "Gruvs_l" and three for every other block name.
std::size_t marker_cut(const cipher_info* c) { return std::strlen(c->marker); }

// The stream engines take depth and half as key-stream rounds and block
// length, and the fixed 2: encipher the IV block, at Feistel depth 2.
constexpr int stream_iv_mode = 2;

// An unknown name counts as Feistel here, so the switches need no case for it and the block path
// shows the message.
cipher_family stream_family(const wxString& name) {
  const cipher_info* c = find_cipher(name);
  return c == nullptr ? cipher_family::feistel : c->family;
}

// out_path null: the name the engine derives (an unknown name, which has no
// marker, is refused on this path before any output is opened).
bool encipher_file(pool_tap& pool, const char* path, const char* out_path,
                   const std::uint8_t* key, int keylen, int rounds, int depth, int half,
                   int chaining, const wxString& name, bool progress) {
  if (path == nullptr || key == nullptr) return false;
  // The stream families branch off before half_ok, because their half is a key-stream block length
  // and the Feistel minimum does not apply to it. Only a result of exactly 1 counts as success.
  switch (stream_family(name)) {
    case cipher_family::counter_mt:
      return (out_path != nullptr
                  ? encipher_cnt_mt_to(pool, path, out_path, key, keylen, depth, half,
                                       stream_iv_mode, name, progress)
                  : encipher_cnt_mt(pool, path, key, keylen, depth, half, stream_iv_mode, name,
                                    progress)) == 1;
    case cipher_family::flight:
    case cipher_family::threefish:
    case cipher_family::gruvfish:
      return (out_path != nullptr
                  ? encipher_stream_to(pool, path, out_path, key, keylen, depth, half,
                                       stream_iv_mode, name, progress)
                  : encipher_stream(pool, path, key, keylen, depth, half, stream_iv_mode, name,
                                    progress)) == 1;
    default:
      break;
  }
  if (!half_ok(name, half)) return false;
  // Counts the input path alone, without the marker that may be appended. A longer path is refused
  // without a message.
  if (std::strlen(path) > block_cipher_path_max) return false;
  const std::string in_path(path);
  // Checked apart from the open below, which fails silently, so that a missing file gets its own
  // message.
  if (!cipher_file_exists(in_path)) {
    throw_msg(_("File does not exist!!\nAborting."), 2);
    return false;
  }
  cipher_input in;
  if (!in.open(in_path)) return false;
  // The lookup comes after the open: with an unknown name and a missing file, the user hears about
  // the file.
  const cipher_info* c = find_block_cipher(name);
  if (c == nullptr) {
    news_message(_("unknown algorithm! \n aborting (1)"));
    return false;
  }
  if (!run_arguments_ok(c, rounds, keylen)) return false;
  const block_run run = make_run(c, key, keylen, rounds, depth, half, chaining, progress);
  // The appended marker is what decipher_by_algo later cuts off again, so both must use the same
  // table entry.
  return block_encipher(run, pool, in, out_path != nullptr ? std::string(out_path)
                                                           : in_path + c->marker);
}

}  // namespace

bool encipher_by_algo_to(pool_tap& pool, const char* path, const char* out_path,
                         const std::uint8_t* key, int keylen, int rounds, int depth, int half,
                         int chaining, const wxString& name, bool progress) {
  // An empty path is refused here, since encipher_file only tells null from non-null and would
  // pass it on as a real output path.
  if (out_path == nullptr || *out_path == '\0') return false;
  return encipher_file(pool, path, out_path, key, keylen, rounds, depth, half, chaining, name,
                       progress);
}

bool encipher_by_algo(pool_tap& pool, const char* path, const std::uint8_t* key, int keylen,
                      int rounds, int depth, int half, int chaining, const wxString& name,
                      bool progress) {
  // Settles the output name up front, so a known name runs exactly as if the caller had passed
  // path plus marker. A null path or an unknown name goes on with a null output and is refused
  // inside encipher_file.
  const cipher_info* c = find_cipher(name);
  if (path == nullptr || c == nullptr)
    return encipher_file(pool, path, nullptr, key, keylen, rounds, depth, half, chaining, name,
                         progress);
  const std::string derived = std::string(path) + c->marker;
  return encipher_by_algo_to(pool, path, derived.c_str(), key, keylen, rounds, depth, half,
                             chaining, name, progress);
}

// Tells how much an encipherment would take from the pool, without running it: run_bytes for a
// block fetched in one go, single_draws for bytes drawn singly. False means no forecast, and the
// two figures must not be used then.
bool encipher_pool_draws(const wxString& name, int half, std::int64_t size, int& run_bytes,
                         std::int64_t& single_draws) {
  run_bytes = 0;
  single_draws = 0;
  const cipher_info* c = find_cipher(name);
  if (c == nullptr || size < 0) return false;
  switch (c->family) {
    case cipher_family::counter_mt:
      // stream_encipher_body: the IV block, one block of the key stream.
      run_bytes = half;
      return half > 0;
    case cipher_family::flight:
    case cipher_family::threefish:
    case cipher_family::gruvfish:
      // No forecast is offered for these families, even though the names are known.
      return false;
    default:
      break;
  }
  if (find_block_cipher(name) == nullptr) return false;
  // Must match the block width make_run and the engine arrive at, or the forecast drifts from the
  // real draws. For "aes" and 1000 bytes, blk is 16 and n = ceil(1050 / 16) = 66, so pad = 1056 -
  // 1000 = 56. The text "si3:1000 " fills 9 of these, which leaves 47 draws.
  const int blk = 2 * (c->family == cipher_family::aes ? aes_half_bytes : half);
  single_draws = block_pad_draws(size, blk);
  return true;
}

// Deciphers a whole file from its first byte and derives the output name from the cipher path.
// decipher_by_algo2 is the counterpart for a body behind a header and a chosen output path.
bool decipher_by_algo(const char* path, const std::uint8_t* key, int keylen, int rounds,
                      int depth, int half, int chaining, const wxString& name, bool progress) {
  if (path == nullptr || key == nullptr) return false;
  switch (stream_family(name)) {
    case cipher_family::counter_mt:
      return decipher_cnt_by_marker(0, path, key, keylen, depth, half, stream_iv_mode, name,
                                    progress) == 1;
    case cipher_family::flight:
    case cipher_family::threefish:
      return decipher_stream_by_marker(0, path, key, keylen, depth, half, stream_iv_mode, name,
                                       progress) == 1;
    case cipher_family::gruvfish:
      return decipher_gruvfishfish(0, path, key, keylen, depth, half, stream_iv_mode, name,
                                   progress) == 1;
    default:
      break;
  }
  if (!half_ok(name, half)) return false;
  const std::string in_path(path);
  cipher_input in;
  if (!in.open(in_path)) return false;
  const cipher_info* c = find_block_cipher(name);
  if (c == nullptr) {
    news_message(_("unknown algorithm! \n aborting (3)"));
    return false;
  }
  // The plain path is the cipher path without its marker; a path no longer
  // than the marker leaves no plain path.
  const std::size_t cut = marker_cut(c);
  // With a marker of two characters, a path of two bytes is refused and one of three leaves a
  // single byte. Without this test the subtraction below could wrap around or give an empty name.
  if (in_path.size() <= cut) {
    news_message(_("Cipher file name too short!\nAborting."));
    return false;
  }
  if (!run_arguments_ok(c, rounds, keylen)) return false;
  const block_run run = make_run(c, key, keylen, rounds, depth, half, chaining, progress);
  // Offset 0 agrees with the freshly opened input, which still stands at its start.
  return block_decipher(run, in, 0, in_path.substr(0, in_path.size() - cut));
}

bool decipher_by_algo2(std::uint64_t offset, const char* path, const char* out_path,
                       const std::uint8_t* key, int keylen, int rounds, int depth, int half,
                       int chaining, const wxString& name, bool progress) {
  if (path == nullptr || out_path == nullptr || *out_path == '\0' || key == nullptr) return false;
  // Every family writes where the caller asked.
  switch (stream_family(name)) {
    // The offset goes to the stream engines unchecked, as they open the file themselves; the range
    // test further down covers the block path only.
    case cipher_family::counter_mt:
      return decipher_cnt_mt(offset, path, out_path, key, keylen, depth, half, stream_iv_mode,
                             name, progress) == 1;
    case cipher_family::flight:
      return decipher_stream_to(offset, path, out_path, key, keylen, depth, half,
                                stream_iv_mode, name, progress) == 1;
    case cipher_family::threefish:
      return decipher_threefish_to(offset, path, out_path, key, keylen, depth, half,
                                   stream_iv_mode, name, progress) == 1;
    case cipher_family::gruvfish:
      return decipher_gruvfish_to(offset, path, out_path, key, keylen, depth, half,
                                  stream_iv_mode, name, progress) == 1;
    default:
      break;
  }
  if (!half_ok(name, half)) return false;
  cipher_input in;
  if (!in.open(path)) return false;
  // The range is tested before the cast, which could otherwise turn a huge offset negative. A seek
  // beyond the end still succeeds, so passing this line does not prove that a body is there.
  if (offset > std::uint64_t(INT64_MAX) || !in.seek(std::int64_t(offset))) return false;
  const cipher_info* c = find_block_cipher(name);
  if (c == nullptr) {
    news_message(_("unknown algorithm! \n aborting (4)"));
    return false;
  }
  if (!run_arguments_ok(c, rounds, keylen)) return false;
  const block_run run = make_run(c, key, keylen, rounds, depth, half, chaining, progress);
  // The offset has to be the position just sought, because block_decipher expects the input to
  // stand at the body already.
  return block_decipher(run, in, std::int64_t(offset), out_path);
}
