// The RSA-wrapped block file cipher ("_rsa" files).
#include "primitives/rsa_file_cipher.h"

#include <cinttypes>
#include <climits>
#include <cstdio>
#include <cstring>

#include <wx/intl.h>

#include "common/report.h"
#include "common/secure_mem.h"
#include "primitives/gruvs_feistel.h"
#include "rsa_staged_file.h"

using rsa_io::in_file;
using rsa_io::native_path;
using rsa_io::staged_out;

namespace {

// Written by encipher with the wrapped key's byte count and read back by parse_header. A 256-byte
// wrapped key gives "rsa: 256 :", ten bytes, and the wrapped key starts right after the colon.
constexpr const char* header_format = "rsa: %d :";
constexpr std::size_t header_max_bytes = 32;  // "rsa: " + an int + " :" with room
constexpr const char* size_label = "siz:";
constexpr std::size_t size_max_digits = 19;   // a non-negative 64-bit count
// The replacement is by position only: "a.txt_rsa" becomes "a.txt_p", and whatever the last three
// characters are, they are dropped.
constexpr const char* decipher_suffix = "p";  // replaces the trailing "rsa"
constexpr std::size_t decipher_replaced_chars = 3;

// How a keyset can raise to a power: not at all, with the exponent modulo n, or through the primes
// p and q.
enum class power_kind { none, plain, crt };

// Only states 2 and 3 are usable. Any other state gives none, and both entry points then refuse
// before touching a file.
power_kind kind_of(const rsa_keyset& key) {
  if (key.state == 2) return power_kind::plain;
  if (key.state == 3) return power_kind::crt;
  return power_kind::none;
}

// x := x^exp under the key (modulo n, or over p and q); false on failure.
bool key_power(longnumber& x, longnumber& exp, rsa_keyset& key, power_kind kind) {
  if (kind == power_kind::crt) return crt_powmod(x, exp, key.p, key.q) == 1;
  // powmod answers 0 for a zero base or exponent (the value is still right)
  // and -1 for a zero modulus.
  return x.powmod(exp, key.n) >= 0;
}

// x := the n bytes, first byte least significant (0 for none).
void set_number(longnumber& x, const std::uint8_t* p, std::size_t n) {
  // Zero bytes can really occur: a header count of 0 passes the checks in rsa_decipher_file and
  // stands for the number zero.
  if (n == 0) {
    x.set_int(0);
  } else {
    x.set_bytes(p, std::int32_t(n));
  }
}

// The file key must be a number below the modulus for the unwrap to give it
// back: fewer bytes than the modulus has.
bool blosiz_fits(rsa_keyset& key) {
  // used is only meaningful without leading zero bytes, so it is recounted before the comparison.
  // With a 256-byte modulus, a blosiz of 1 to 255 is accepted.
  key.n.setsize(true);
  return key.blosiz >= 1 && key.blosiz < key.n.used;
}

// Stream offset up to which the plain stream holds the size text and filler.
std::uint64_t head_length(std::uint64_t blocks, std::uint64_t block, std::uint64_t size) {
  // The file's bytes sit at the end of the stream and the head takes what is left in front. With 3
  // blocks of 64 bytes and a 92-byte file the head is 192 - 92 = 100 bytes.
  return blocks * block - size;
}

// Bytes of stream block i (of `block` bytes) that belong to the head.
std::size_t head_in_block(std::uint64_t i, std::uint64_t block, std::uint64_t head) {
  // For a head of 100 bytes and 64-byte blocks, block 0 gives 64, block 1 gives 36 and block 2
  // gives 0. The early return also keeps the unsigned subtraction below from wrapping.
  const std::uint64_t start = i * block;
  if (head <= start) return 0;
  const std::uint64_t h = head - start;
  return std::size_t(h < block ? h : block);
}

// Runs both directions: encipher and decipher pass the same frounds and rounds and differ only in
// which buffer is the source. Any answer other than 1 counts as failure and is printed here, so
// callers just stop.
bool feistel(int len, const std::uint8_t* src, std::uint8_t* dst, const secure_bytes& file_key,
             std::int8_t frounds, int rounds) {
  if (dofeistel(len, int(file_key.size()), src, dst, file_key.data(), frounds, rounds, 0,
                nullptr, rsa_file_cipher_name) == 1)
    return true;
  print_bare("Error in dofeistel", stdout);
  return false;
}

// "rsa:" spaces count spaces ":" as the scanf pattern "rsa: %d :" reads it;
// the header's length in `consumed`.
bool parse_header(const std::uint8_t* p, std::size_t n, long& count, std::size_t& consumed) {
  static const char label[] = "rsa:";
  const std::size_t label_len = sizeof label - 1;
  // The length is tested first, so a file shorter than the label is turned down without reading
  // past the bytes that were delivered.
  if (n < label_len || std::memcmp(p, label, label_len) != 0) return false;
  std::size_t i = label_len;
  auto blank = [](std::uint8_t c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  while (i < n && blank(p[i])) ++i;
  bool negative = false;
  if (i < n && (p[i] == '+' || p[i] == '-')) negative = p[i++] == '-';
  const std::size_t first = i;
  long v = 0;
  while (i < n && p[i] >= '0' && p[i] <= '9') {
    // Tested before multiplying, so v stays within an int: the largest value let through is
    // 214748363, which can become at most 2147483639.
    if (v > (INT_MAX - 9) / 10) return false;
    v = v * 10 + (p[i++] - '0');
  }
  // A sign or blanks without a digit are no count.
  if (i == first) return false;
  while (i < n && blank(p[i])) ++i;
  if (i >= n || p[i] != ':') return false;
  count = negative ? -v : v;
  // Nothing after the colon is skipped. The next byte belongs to the wrapped key and may happen to
  // have the value of a blank.
  consumed = i + 1;
  return true;
}

// "siz:" digits " " at the start of the first plain block.
bool parse_size(const std::uint8_t* p, std::size_t n, std::uint64_t& size) {
  const std::size_t label_len = std::strlen(size_label);
  if (n < label_len || std::memcmp(p, size_label, label_len) != 0) return false;
  std::size_t i = label_len;
  std::uint64_t v = 0;
  while (i < n && p[i] >= '0' && p[i] <= '9') {
    // Nineteen digits fit an unsigned 64-bit value, so the sum cannot wrap; a twentieth digit is
    // refused. The INT64_MAX test after the loop then narrows the range to what encipher can
    // write.
    if (i - label_len >= size_max_digits) return false;
    v = v * 10 + std::uint64_t(p[i++] - '0');
  }
  // The closing blank is required because filler follows directly: without it, filler bytes that
  // look like digits would extend the number.
  if (i == label_len || i >= n || p[i] != ' ') return false;
  if (v > std::uint64_t(INT64_MAX)) return false;
  size = v;
  return true;
}

void say(const wxString& text) { news_message(text); }

}  // namespace

// Draws a fresh file key from the pool, wraps it with the public exponent and writes header,
// wrapped key and Feistel blocks to a staged output. The plain stream is size text, random filler,
// then the file, filling whole blocks exactly. Returns 1 only after the commit; on every earlier
// exit the destructor of the staged output removes the temporary file.
int rsa_encipher_file(const wxString& path, rsa_keyset& key, std::int8_t frounds, int rounds,
                      int half, rand_pool& pool) {
  const power_kind kind = kind_of(key);
  if (kind == power_kind::none) {
    if (key.state == 0) say(_("warning , untested keyset!"));
    say(_("warning!\n unable to rsa-decipher \n with incomplete keyset!"));
    return 0;
  }
  // The block is twice half and is passed on as an int, so half may not exceed INT_MAX / 2.
  if (half <= rsa_file_min_half_exclusive || half > INT_MAX / 2) return 0;
  if (path.length() > rsa_file_max_path_chars) return 0;
  if (!blosiz_fits(key)) {
    say(_("rsa file cipher: the key's block size does not fit its modulus!\n nothing enciphered"));
    return 0;
  }
  if (frounds == 0) {
    say(_("rsa file cipher: no Feistel rounds given!\n nothing enciphered"));
    return 0;
  }

  in_file in;
  if (!in.open(native_path(path))) {
    say(_("rsa file cipher: cannot open the file to encipher!"));
    return 0;
  }
  const std::uint64_t size = std::uint64_t(in.length());
  const std::uint64_t block = std::uint64_t(half) * 2;
  // Rounds up to whole blocks while reserving rsa_file_size_room bytes for the size text. The head
  // is therefore never shorter than that room, and even an empty file gets a head.
  const std::uint64_t blocks = (size + rsa_file_size_room + block - 1) / block;
  const std::uint64_t head = head_length(blocks, block, size);

  // The file key and its wrapped form.
  secure_bytes file_key(key.blosiz);
  // The size is compared first because get_bytes writes blosiz bytes into the buffer.
  if (file_key.size() != key.blosiz || !pool.get_bytes(int(key.blosiz), file_key.data())) {
    say(_("rsa file cipher: no file key from the random pool!\n nothing enciphered"));
    return 0;
  }
  longnumber wrapped(key.blosiz, true);
  wrapped.set_bytes(file_key.data(), std::int32_t(key.blosiz));
  if (!key_power(wrapped, key.e, key, kind)) return 0;
  // The power may come out with high zero bytes. Recounting makes used the length that goes into
  // both the header and the file, and the two must agree for decipher to find the first block.
  wrapped.setsize(true);

  staged_out out;
  const std::string out_path = native_path(path + rsa_file_suffix);
  if (!out.open(out_path)) {
    say(_("rsa file cipher: cannot create the cipher file!"));
    return 0;
  }
  char header[header_max_bytes];
  const int header_len = std::snprintf(header, sizeof header, header_format, int(wrapped.used));
  bool ok = header_len > 0 && out.write(header, std::size_t(header_len)) &&
            out.write(wrapped.buf, wrapped.used);

  secure_bytes plain(block), cipher(block);
  if (plain.size() != block || cipher.size() != block) ok = false;
  for (std::uint64_t i = 0; ok && i < blocks; ++i) {
    std::uint8_t* b = plain.data();
    // The first h bytes of the block are head; the remaining ones come from the file.
    const std::size_t h = head_in_block(i, block, head);
    std::size_t text_len = 0;
    if (i == 0) {
      char text[header_max_bytes];
      const int n = std::snprintf(text, sizeof text, "siz:%" PRId64 " ", std::int64_t(size));
      text_len = std::size_t(n);
      std::memcpy(b, text, text_len);
    }
    // The size text is already part of the first block's head, so filler starts behind it. In
    // later blocks text_len is 0, and once the head is used up h is 0 too and the pool is not
    // asked.
    if (h > text_len && !pool.get_bytes(int(h - text_len), b + text_len)) {
      say(_("rsa file cipher: no filler from the random pool!\n nothing enciphered"));
      ok = false;
      break;
    }
    // A short read means the file shrank or failed since its length was taken. The size text would
    // then be untrue, so the whole output is given up.
    if (in.read(b + h, std::size_t(block) - h) != std::size_t(block) - h) {
      say(_("rsa file cipher: the file could not be read to its end!\n nothing enciphered"));
      ok = false;
      break;
    }
    ok = feistel(int(block), b, cipher.data(), file_key, frounds, rounds) &&
         out.write(cipher.data(), std::size_t(block));
  }
  in.close();
  if (ok && !out.commit()) {
    say(_("rsa file cipher: the cipher file could not be written!"));
    ok = false;
  }
  return ok ? 1 : 0;
}

// Reverses rsa_encipher_file: parses the header, unwraps the file key with the private exponent,
// deciphers block by block and drops the head. half, frounds and rounds are not stored in the
// file, so the caller must pass the values used for enciphering.
int rsa_decipher_file(const wxString& path, rsa_keyset& key, std::int8_t frounds, int rounds,
                      int half) {
  if (half <= rsa_file_min_half_exclusive || half > INT_MAX / 2) return 0;
  const power_kind kind = kind_of(key);
  if (kind == power_kind::none) {
    say(_("cannot decipher, unknown private key!"));
    return 0;
  }
  if (frounds == 0) {
    say(_("rsa file cipher: no Feistel rounds given!\n nothing deciphered"));
    return 0;
  }
  if (path.length() <= decipher_replaced_chars) return 0;
  const wxString out_name =
      path.Left(path.length() - decipher_replaced_chars) + wxString(decipher_suffix);
  const wxString damaged =
      _("rsa file cipher: the file is damaged or not enciphered for this key!\n nothing deciphered");

  in_file in;
  if (!in.open(native_path(path))) {
    say(_("rsa file cipher: cannot open the file to decipher!"));
    return 0;
  }
  const std::uint64_t length = std::uint64_t(in.length());
  const std::uint64_t block = std::uint64_t(half) * 2;

  // Header and wrapped key, checked against the file's length and the key.
  std::uint8_t head_bytes[header_max_bytes];
  // Reads a fixed amount because the header's length is not known yet. Part of the wrapped key, or
  // even of the first block, may come along and is handed on below.
  const std::size_t got = in.read(head_bytes, sizeof head_bytes);
  long count = 0;
  std::size_t header_len = 0;
  key.n.setsize(true);
  // Order matters: the sign is tested before the count is made unsigned, and the total is compared
  // with the length before subtracting. What passes has a wrapped key no longer than the modulus
  // and at least one whole block behind it.
  if (!parse_header(head_bytes, got, count, header_len) || count < 0 ||
      std::uint64_t(count) > key.n.used || header_len + std::uint64_t(count) >= length ||
      (length - header_len - std::uint64_t(count)) % block != 0 || key.blosiz < 1) {
    say(damaged);
    return 0;
  }
  const std::uint64_t blocks = (length - header_len - std::uint64_t(count)) / block;
  // One byte more than needed, so that a count of 0 does not ask for an empty buffer.
  secure_bytes wrapped_bytes(std::size_t(count) + 1);
  const std::size_t in_head = got - header_len;
  // With a ten-byte header, 22 of the 32 bytes read lie behind it. A count of 256 takes all 22 and
  // block_start is 0; a count of 16 takes 16 and leaves 6 for the first block.
  const std::size_t from_head = in_head < std::size_t(count) ? in_head : std::size_t(count);
  std::memcpy(wrapped_bytes.data(), head_bytes + header_len, from_head);
  // What the header read took beyond the wrapped key starts the first block.
  const std::size_t block_start = in_head - from_head;
  if (in.read(wrapped_bytes.data() + from_head, std::size_t(count) - from_head) !=
      std::size_t(count) - from_head) {
    say(damaged);
    return 0;
  }
  longnumber unwrapped(8, true);
  set_number(unwrapped, wrapped_bytes.data(), std::size_t(count));
  // A wrapped key is a remainder modulo n, so a value of n or more cannot have come from encipher.
  if (unwrapped.compare(key.n) >= 0 || !key_power(unwrapped, key.d, key, kind)) {
    say(damaged);
    return 0;
  }
  unwrapped.setsize(true);
  // A wrong private key usually yields a number about as long as the modulus, which is caught here
  // before any block is deciphered.
  if (unwrapped.used > key.blosiz) {
    say(damaged);
    return 0;
  }
  secure_bytes file_key(key.blosiz);
  if (file_key.size() != key.blosiz) return 0;
  // The number has no high zero bytes, so it can be shorter than blosiz. Its first byte is the
  // least significant, so the bytes land at the same places they had when the key was wrapped.
  std::memcpy(file_key.data(), unwrapped.buf, unwrapped.used);

  secure_bytes cipher(block), plain(block);
  if (cipher.size() != block || plain.size() != block) return 0;
  std::memcpy(cipher.data(), head_bytes + header_len + from_head, block_start);

  staged_out out;
  std::uint64_t head = 0;
  bool ok = true;
  for (std::uint64_t i = 0; ok && i < blocks; ++i) {
    // Only the first block already has bytes from the header read.
    const std::size_t have = i == 0 ? block_start : 0;
    if (in.read(cipher.data() + have, std::size_t(block) - have) != std::size_t(block) - have) {
      say(damaged);
      ok = false;
      break;
    }
    if (!feistel(int(block), cipher.data(), plain.data(), file_key, frounds, rounds)) {
      ok = false;
      break;
    }
    if (i == 0) {
      std::uint64_t size = 0;
      // The size must give back exactly this block count.
      if (!parse_size(plain.data(), std::size_t(block), size) ||
          size + rsa_file_size_room > blocks * block ||
          size + rsa_file_size_room <= (blocks - 1) * block) {
        say(damaged);
        ok = false;
        break;
      }
      head = head_length(blocks, block, size);
      // The output is opened only after the first block has shown a plausible size, so a wrong key
      // creates no temporary file. There is at least one block, so the commit below is not reached
      // without an open output.
      if (!out.open(native_path(out_name))) {
        say(_("rsa file cipher: cannot create the deciphered file!"));
        ok = false;
        break;
      }
    }
    const std::size_t h = head_in_block(i, block, head);
    ok = out.write(plain.data() + h, std::size_t(block) - h);
  }
  in.close();
  if (ok && !out.commit()) {
    say(_("rsa file cipher: the deciphered file could not be written!"));
    ok = false;
  }
  return ok ? 1 : 0;
}
