// Legacy RSA key records, padding and block transforms, export and
// signature text files.
#include "engine/rsa_ops.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <wx/intl.h>

#include "common/bytes.h"
#include "common/file_modes.h"
#include "common/report.h"
#include "common/secure_mem.h"
#include "common/store_io.h"

namespace {

// Bounds the search for an unused temporary name; only a name that already exists uses up another
// attempt.
constexpr int temp_name_attempts = 1000;

// Makes x the number 0 of a fresh record's capacity (old bytes wiped).
void reset_number(longnumber& x) {
  x.setzero();
  x.resize(rsa_key::number_bytes, false);
}

// The whole of `data` into the file at `path`: written beside it under a
// temporary name and renamed over it once on disk, so that the target is
// either the old file or the complete new one.
bool write_replacing(const wxString& path, const std::string& data) {
  const wxCharBuffer nb = path.fn_str();
  if (nb.data() == nullptr || nb.data()[0] == 0) return false;
  const std::string target(nb.data());
  const std::size_t slash = target.rfind('/');
  // The temporary file shares the target's folder because rename() cannot cross file systems. For
  // example, "key.txt" gives ".", "/key.txt" gives "/" and "/a/key.txt" gives "/a".
  const std::string folder =
      slash == std::string::npos ? std::string(".") : (slash == 0 ? "/" : target.substr(0, slash));
  const std::string stem = folder + "/.qk_rsa_text_" + std::to_string(long(getpid())) + "_";
  for (int i = 0; i < temp_name_attempts; ++i) {
    const std::string temp = stem + std::to_string(i);
    // O_EXCL makes the open fail on an existing name instead of writing into another file; EEXIST
    // then moves on to the next number.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, creation_mode(temp));
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return false;
    }
    std::size_t done = 0;
    bool ok = true;
    while (ok && done < data.size()) {
      const ssize_t w = ::write(fd, data.data() + done, data.size() - done);
      // An interrupted write is repeated and a short one continues from done. A write of 0 bytes
      // counts as failure, otherwise the loop could spin forever.
      if (w < 0 && errno == EINTR) continue;
      ok = w > 0;
      if (ok) done += std::size_t(w);
    }
    ok = ok && ::fsync(fd) == 0;
    // close() stands first in the expression so that the descriptor is released even when a write
    // or the fsync has failed.
    ok = (::close(fd) == 0) && ok;
    const bool renamed = ok && std::rename(temp.c_str(), target.c_str()) == 0;
    if (!renamed) ::unlink(temp.c_str());
    // The folder is synced after the rename, so false from this step means the new text is already
    // in place under the target name.
    return renamed && store_io::sync_folder_of(target);
  }
  return false;
}

std::string utf8_of(const wxString& s) {
  const wxScopedCharBuffer b = s.utf8_str();
  return std::string(b.data() != nullptr ? b.data() : "", b.length());
}

std::string decimal_of(longnumber& x) {
  wxString s;
  x.to_dec(s);
  return utf8_of(s);
}

// x^exp over the key; false on a refused power (zero modulus or primes).
bool power_plain(longnumber& x, longnumber& exp, rsa_key& k) { return x.powmod(exp, k.n) >= 0; }
bool power_crt(longnumber& x, longnumber& exp, rsa_key& k) {
  k.p.setsize(true);
  k.q.setsize(true);
  // Residues modulo 0 or 1 carry nothing; crt_powmod needs two real moduli.
  if (k.p.topbit < 1 || k.q.topbit < 1) return false;
  return crt_powmod(x, exp, k.p, k.q) == 1;
}

// Raises a test value to e and then to d and expects it back, which shows that the two exponents
// belong together for this modulus. The value has to be smaller than the modulus, since a reduced
// result could not equal it otherwise.
bool round_trip(rsa_key& k, bool crt) {
  // Secure, so that the powers keep their copies of d in locked memory.
  longnumber x(8, true), start(8);
  x.set_int(rsa_test_value);
  start.copy(x, false);
  const bool ok = crt ? power_crt(x, k.e, k) && power_crt(x, k.d, k)
                      : power_plain(x, k.e, k) && power_plain(x, k.d, k);
  return ok && x.compare(start) == 0;
}

// The unpadding without messages of its own for the empty case: true with
// the message in x and its length in L; false (x unchanged) after a message.
bool unpad(longnumber& x, std::uint32_t a, std::uint32_t b, std::uint32_t& L) {
  // Here a is the full block length and b the filler at the end of each block, so a - b bytes per
  // block carry the stream. The capacity must be a whole number of blocks and large enough for the
  // length field read below.
  if (a == 0 || b >= a || x.capacity % a != 0 || x.capacity < rsa_length_bytes) {
    news_message(_("Inconsisten Blocklength \n -> aborting clean_rsa()"));
    return false;
  }
  const std::uint32_t P = a - b;
  const std::uint64_t blocks = x.capacity / a;
  const std::uint64_t room = blocks * P - rsa_length_bytes;
  L = load_le32(x.buf);
  if (L > room) {
    news_message(_("stored length exceeds the padded form! \n -> aborting clean_rsa()"));
    return false;
  }
  longnumber work(L > 0 ? L : 1, x.is_secure());
  // Stream offset s (the length field first) sits at (s / P) * a + s % P.
  std::uint64_t s = rsa_length_bytes, out = 0;
  // Copies the payload runs and steps over the filler. With a = 255, b = 11, a 4-byte length field
  // and L = 300, P is 244: the first pass takes 240 bytes from offset 4, the second takes the last
  // 60 from offset 255.
  while (out < L) {
    const std::uint64_t in_block = s % P;
    std::uint64_t take = P - in_block;
    if (take > L - out) take = L - out;
    std::memcpy(work.buf + out, x.buf + (s / P) * a + in_block, std::size_t(take));
    out += take;
    s += take;
  }
  // The bytes were written straight into buf, so counted is cleared before setsize() works out the
  // size.
  work.counted = 0;
  work.setsize(true);
  work.grow(4);
  x.copy(work, false);
  return true;
}

}  // namespace

// ---- Records -----------------------------------------------------------------------------

void rsa_key_preset(rsa_key& k) {
  reset_number(k.e);
  reset_number(k.n);
  reset_number(k.d);
  reset_number(k.p);
  reset_number(k.q);
  k.blosiz = 0;
  k.state = 0;
  k.id = _("morrows");
  k.name = _("Jon Doe");
}

// Stores a public key. The private numbers are reset so that nothing of an earlier key stays in
// the record, and state 1 is set without a test because there is no d to try.
void rsa_key_set(rsa_key& k, const wxString& id, const wxString& name, std::uint32_t blosiz,
                 longnumber& e, longnumber& n) {
  k.id = id;
  k.name = name;
  k.blosiz = blosiz;
  k.e.copy(e, false);
  k.n.copy(n, false);
  reset_number(k.d);
  reset_number(k.p);
  reset_number(k.q);
  k.state = 1;
}

// Stores a key without primes. State becomes 2 when the plain round trip succeeds and 0 when it
// does not; the fields stay filled in either way, so callers must look at state. A blosiz of 0
// asks for the largest one allowed.
void rsa_key_set_pair(rsa_key& k, const wxString& id, const wxString& name,
                      std::uint32_t blosiz, longnumber& e, longnumber& n, longnumber& d) {
  k.id = id;
  k.name = name;
  k.blosiz = blosiz;
  k.e.copy(e, false);
  k.n.copy(n, false);
  k.d.copy(d, false);
  reset_number(k.p);
  reset_number(k.q);
  if (k.blosiz == 0) k.blosiz = check_blosiz(k);
  k.state = rsa_key_test_plain(k) ? 2 : 0;
}

// Stores a key with primes; n is not passed in but formed from p and q, and must be ready before
// the block size and the tests use it.
void rsa_key_set_primes(rsa_key& k, const wxString& id, const wxString& name,
                        std::uint32_t blosiz, longnumber& e, longnumber& p, longnumber& q,
                        longnumber& d) {
  k.id = id;
  k.name = name;
  k.blosiz = blosiz;
  k.e.copy(e, false);
  k.p.copy(p, false);
  k.q.copy(q, false);
  k.d.copy(d, false);
  k.n.copy(p, false);
  k.n.squeeze(q);
  k.n.setsize(true);
  if (k.blosiz == 0) k.blosiz = check_blosiz(k);
  // State 3 lets the transforms use the primes. If that test fails, the plain one may still earn
  // state 2, where p and q stay stored but the transforms do not use them.
  if (rsa_key_test(k)) {
    k.state = 3;
  } else {
    k.state = rsa_key_test_plain(k) ? 2 : 0;
  }
}

// The state is carried over without a new test, which holds because every number it vouches for is
// copied along with it.
void rsa_key_copy(rsa_key& target, rsa_key& source) {
  if (&target == &source) return;
  target.id = source.id;
  target.name = source.name;
  target.blosiz = source.blosiz;
  target.state = source.state;
  target.e.copy(source.e, false);
  target.n.copy(source.n, false);
  target.p.copy(source.p, false);
  target.q.copy(source.q, false);
  target.d.copy(source.d, false);
}

void rsa_key_free(rsa_key& k) {
  reset_number(k.e);
  reset_number(k.n);
  reset_number(k.d);
  reset_number(k.p);
  reset_number(k.q);
  k.id.clear();
  k.name.clear();
  k.blosiz = 0;
  k.state = 0;
}

// A key whose p or q is 0 or 1 fails this test, because power_crt refuses it.
bool rsa_key_test(rsa_key& k) { return round_trip(k, true); }
bool rsa_key_test_plain(rsa_key& k) { return round_trip(k, false); }

// Returns the largest block size for n, one byte less than n occupies, so that a block's number
// stays below n: a 128-byte n gives 127 unless rsa_blosiz_max is lower. A larger k.blosiz is cut
// down with a message; a smaller one, 0 included, is left for the caller to set.
std::uint32_t check_blosiz(rsa_key& k) {
  k.n.setsize(true);
  std::uint32_t limit = std::uint32_t(k.n.used) - 1u;  // a zero n wraps to the top
  if (limit > rsa_blosiz_max) limit = rsa_blosiz_max;
  if (k.blosiz > limit) {
    news_message(_("blosiz was defective \n and had to be resized!"));
    k.blosiz = limit;
  }
  return limit;
}

// ---- Files --------------------------------------------------------------------------------

wxString rsa_export_file_name(const wxString& id) {
  wxString safe;
  std::size_t count = 0;
  for (wxString::const_iterator it = id.begin(); it != id.end() && count < rsa_export_id_max_chars;
       ++it, ++count) {
    const wxUniChar::value_type c = (*it).GetValue();
    // Separators and control characters would change the path or be unreadable in a name, and a
    // leading dot would hide the file. The id "../key" becomes "_._key" before the suffix is
    // added.
    const bool unsafe = c < 32 || c == 127 || c == '/' || c == '\\' || (count == 0 && c == '.');
    safe += unsafe ? wxUniChar('_') : *it;
  }
  if (safe.empty()) safe = "_";
  return safe + wxString(rsa_export_suffix);
}

// Writes only the id, the name, e and n; d and the primes never go into the file. State 0 is
// refused, so public keys and tested pairs pass.
bool export_rsa_key(rsa_key& k, const wxString& folder) {
  if (k.state == 0) {
    news_message(_("Key not verfied, cannot export!"));
    return false;
  }
  const wxString file = rsa_export_file_name(k.id);
  const wxString path = folder.empty() ? file : folder + "/" + file;
  const std::string text = "id: " + utf8_of(k.id) + "  Name: " + utf8_of(k.name) + "  \n" +
                           " e: " + decimal_of(k.e) + "  n: " + decimal_of(k.n) + " ";
  if (!write_replacing(path, text)) {
    news_message(_("File could not be opened for writing 8-O "));
    return false;
  }
  return true;
}

// Writes x in decimal as it stands; no power is taken here, so x must already be the signature.
bool rsa_sign_text(const wxString& path, longnumber& x) {
  const std::string text = utf8_of(_("rsg: ")) + decimal_of(x);
  if (!write_replacing(path, text)) {
    news_message(_("sig_text \n not opened error"));
    return false;
  }
  return true;
}

// ---- Padding ------------------------------------------------------------------------------

int prep_rsa(longnumber& x, std::uint32_t a, std::uint32_t b, rand_pool& pool) {
  // Subtracted as signed 64-bit values, because b larger than a would wrap to a huge payload in
  // unsigned arithmetic.
  if (std::int64_t(a) - std::int64_t(b) < rsa_min_payload) {
    news_message(_("too much padding error! \n nothing left for codin!"));
    return -1;
  }
  x.setsize(true);
  const std::uint32_t L = x.used;
  const std::uint64_t P = a - b;
  // Rounds up to whole blocks. With a = 255, b = 11, a 4-byte length field and L = 300, the stream
  // is 304 bytes and P is 244, giving 2 blocks, 510 bytes in total and 206 bytes of filler.
  const std::uint64_t blocks = (std::uint64_t(L) + rsa_length_bytes + P - 1) / P;
  const std::uint64_t total = blocks * a;
  if (total > 0xFFFFFFF0u) {
    news_message(_("too much padding error! \n nothing left for codin!"));
    return -1;
  }
  const std::uint64_t stream = std::uint64_t(L) + rsa_length_bytes;
  std::vector<std::uint8_t> filler(std::size_t(total - stream));
  if (!filler.empty() && !pool.get_bytes(int(filler.size()), filler.data())) return -1;

  x.grow(4);
  longnumber work(std::uint32_t(total), x.is_secure());
  std::uint8_t length_field[rsa_length_bytes];
  store_le32(length_field, L);
  std::size_t f = 0;
  // Each block holds P stream bytes followed by b filler bytes. The length field comes first, then
  // the message, and filler also completes the last payload; unpad relies on exactly this layout.
  for (std::uint64_t j = 0; j < blocks; ++j) {
    std::uint8_t* block = work.buf + j * a;
    const std::uint64_t s0 = j * P;  // stream offset of the block's payload
    for (std::uint64_t i = 0; i < P; ++i) {
      const std::uint64_t s = s0 + i;
      if (s < rsa_length_bytes) {
        block[i] = length_field[s];
      } else if (s < stream) {
        block[i] = x.buf[s - rsa_length_bytes];
      } else {
        block[i] = filler[f++];
      }
    }
    for (std::uint64_t i = P; i < a; ++i) block[i] = filler[f++];
  }
  secure_wipe(filler.data(), filler.size());
  work.counted = 0;
  work.setsize(true);
  x.copy(work, false);
  return int(blocks);
}

// Returns 0 both for a refused input and for an empty message; only the refusal shows a message
// and leaves x as it was.
std::uint32_t clean_rsa(longnumber& x, std::uint32_t a, std::uint32_t b) {
  std::uint32_t L = 0;
  return unpad(x, a, b, L) ? L : 0;
}

// ---- Transforms ---------------------------------------------------------------------------

bool enciph_rsa(longnumber& x, rsa_key& k, rand_pool& pool) {
  // Pads x and raises each block to the private exponent d, so that deciph_e_rsa can undo it with
  // the public e.
  k.n.setsize(true);
  const std::uint32_t m = k.n.used;
  // Blocks are one byte shorter than n, which keeps each block's number below n; a larger one
  // would not survive the reduction.
  const std::uint32_t a = m >= 1 ? m - 1 : 0;
  if (prep_rsa(x, a, rsa_cipher_filler, pool) < 0) return false;
  if (x.capacity % a != 0) {
    news_message(_("inconsistent length in enciph\n out of prep_rsa!"));
    return false;
  }
  if (k.state != 2 && k.state != 3) {
    news_message(_("signature needs private key!!?!"));
    return false;
  }
  const std::uint32_t blocks = x.capacity / a;
  longnumber cipher(blocks * m), work(m, true);
  for (std::uint32_t i = 0; i < blocks; ++i) {
    work.set_bytes(x.buf + std::size_t(i) * a, std::int32_t(a));
    const bool ok = k.state == 3 ? power_crt(work, k.d, k) : power_plain(work, k.d, k);
    work.setsize(true);
    // A result wider than m bytes would run past its slot in cipher.
    if (!ok || work.used > m) return false;
    // Results go into fixed slots of m bytes, so the reader finds block i at i * m even when its
    // number is shorter.
    std::memcpy(cipher.buf + std::size_t(i) * m, work.buf, work.used);
  }
  cipher.counted = 0;
  cipher.setsize(true);
  x.copy(cipher, false);
  return true;
}

bool deciph_e_rsa(longnumber& x, rsa_key& k) {
  k.n.setsize(true);
  const std::uint32_t m = k.n.used;
  // One surplus byte after the last block is tolerated and ignored: with m = 256, a capacity of
  // 513 still gives 2 blocks. Below m = 2 the output blocks would have no bytes.
  if (m < 2 || x.capacity % m > 1 || x.capacity / m == 0) {
    news_message(_("inconsistent length in deciph\n out Blockmodulus!"));
    return false;
  }
  const std::uint32_t blocks = x.capacity / m;
  longnumber out(blocks * (m - 1)), work(m);
  for (std::uint32_t i = 0; i < blocks; ++i) {
    work.set_bytes(x.buf + std::size_t(i) * m, std::int32_t(m));
    const bool ok = k.state == 3 ? power_crt(work, k.e, k) : power_plain(work, k.e, k);
    work.setsize(true);
    if (!ok) return false;
    // enciph_rsa starts from blocks of m - 1 bytes, so a result that needs all m bytes points to a
    // wrong key or altered data.
    if (work.used > m - 1) {
      news_message(_("error in deciph_e_rsa \n hibyte not zero"));
      return false;
    }
    std::memcpy(out.buf + std::size_t(i) * (m - 1), work.buf, work.used);
  }
  out.counted = 0;
  out.setsize(true);
  std::uint32_t L = 0;
  // Block length and filler must equal those enciph_rsa gave to prep_rsa. x is replaced only after
  // this succeeds, so a failed call keeps the input.
  if (!unpad(out, m - 1, rsa_cipher_filler, L)) return false;
  x.copy(out, false);
  return true;
}
