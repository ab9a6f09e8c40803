// Keyed file hashes by name: the Gruvs block hash with two key steps, the
// scrambled 128-byte digests, HMAC over the SHA digest, JHMAC and Skein-MAC.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include <wx/filefn.h>
#include <wx/intl.h>

#include "bignum/longnumber.h"
#include "common/secure_mem.h"
#include "engine/file_hash.h"
#include "engine/keyed_hash.h"
#include "engine_report.h"
#include "file_in.h"
#include "gruvs_block.h"
#include "hash_common.h"
#include "primitives/gruvs_develop.h"
#include "primitives/jh.h"
#include "primitives/skein.h"
#include "sha_compat.h"

using namespace eng;

namespace {

constexpr std::uint32_t fixed_gruvs_bytes = 128;  // "Yeffg_7_1", "Gruvs_3"
// The byte and bit counts must agree, 128 * 8 = 1024: the callers' buffer is sized by the first
// and the MAC length is set by the second.
constexpr std::uint32_t skein_mac_bytes = 128;
constexpr std::uint32_t skein_mac_bits = 1024;
constexpr std::uint32_t skein_state_bits = 1024;
constexpr int jh_mac_bits = 512;

// A malloc'd key block, wiped and freed when it goes.
struct key_block {
  // May be null when the allocation failed; the owner tests it, and the destructor then does
  // nothing.
  std::uint8_t* p = nullptr;
  std::size_t n = 0;
  // Takes ownership of q, which must come from malloc because the destructor calls free. The
  // length has to be the allocated one, as it also bounds the wipe.
  key_block(std::uint8_t* q, std::size_t len) : p(q), n(len) {}
  ~key_block() {
    if (p != nullptr) {
      secure_wipe(p, n);
      std::free(p);
    }
  }
  // A copy would hold the same pointer and free it twice.
  key_block(const key_block&) = delete;
  key_block& operator=(const key_block&) = delete;
};

// The developed key: a copy of the key (longnumber::copy into a fresh 8-byte
// number) whose used bytes are developed in place.
bool develop_key(longnumber& dev, longnumber& key) {
  // The caller's key bytes are left alone because the development works on the copy. The size is
  // taken before develop_ln2, which needs the used length, and again after it, since the bytes
  // were rewritten directly through dev.buf and the earlier count may no longer fit.
  if (!dev.copy(key, false)) return false;
  dev.setsize(false);
  if (!develop_ln2(dev.buf, int(dev.used), 2, 3, 4, 1)) return false;
  dev.counted = 0;
  dev.setsize(true);
  return true;
}

// MAC bytes into the result: cleared, room made, bytes from byte 0 upward,
// recounted.
bool set_mac_bytes(longnumber& result, const std::uint8_t* mac, std::uint32_t n) {
  // Room for n bytes has to exist before they are written; if it cannot be made, the old value is
  // already gone and the call returns false.
  result.setzero();
  if (!result.ensure_capacity(n)) return false;
  set_digest_bytes(result, mac, n);
  return true;
}

// Returns null instead of throwing when memory is short; the callers test for that and return 2.
std::unique_ptr<std::uint8_t[]> chunk_buffer(std::size_t n) {
  return std::unique_ptr<std::uint8_t[]>(new (std::nothrow) std::uint8_t[n]);
}

}  // namespace

// Works in two steps: the file from `offset` on is hashed, then the HMAC is taken over that
// digest, not over the file's bytes. 256 selects sha2 and any other value of `bits` selects sha4.
// The result is cleared first, so a failed call does not leave an older MAC in it.
bool sha_hmac_file(longnumber& result, const wxString& path, longnumber& key, int bits,
                   bool reporting, std::int32_t offset) {
  result.setzero();
  if (!digest_path_ok(path, reporting) || !digest_file_exists(path, reporting)) return false;
  const bool is256 = bits == 256;
  const std::uint32_t n = is256 ? sha2_digest_bytes : sha4_digest_bytes;
  // Sized for the longer digest so that one buffer serves both hashes; n says how many bytes
  // count.
  std::uint8_t digest[sha4_digest_bytes];
  const wxCharBuffer name = path.fn_str();
  const int code = is256 ? sha2_file_offs(name, digest, 0, offset)
                         : sha4_file_offs(name, digest, 0, offset);
  if (code == 1) {
    report_news(reporting, _(" opening file to sign failed(1)"));
    return false;
  }
  if (code != 0) {
    report_news(reporting, _(" reading file to sign failed(2)"));
    return false;
  }
  // The whole capacity of the key buffer goes in as the key, not just its used bytes.
  std::uint8_t mac[sha4_digest_bytes];
  const int rc = is256 ? sha2_hmac(key.buf, key.capacity, digest, n, mac, 0)
                       : sha4_hmac(key.buf, key.capacity, digest, n, mac, 0);
  // The outcome is stored before the wipe, so the MAC bytes are cleared from the stack whether or
  // not they reached the result.
  const bool ok = rc == 0 && set_mac_bytes(result, mac, n);
  secure_wipe(mac, sizeof mac);
  return ok;
}

// Computes JH over an inner key block followed by the file, then mixes the outer key block into
// the digest in place. The outer block is developed from the key and the inner one from the outer.
// `out` needs bits / 8 bytes. Returns 0 on success, 1 if the file does not open, 2 for a wrong
// length, a read error or no buffer, 3 if a key block cannot be made, 4 if the last mixing fails.
int jhmac_file(longnumber& key, int bits, const char* path, std::uint8_t* out,
               std::int32_t offset, std::uint32_t chunk) {
  // Checked before the key blocks are made: their length depends on it.
  if (bits != 256 && bits != 512) {
    report_news(true, _("wrong rh-hashlength!"));
    return 2;
  }
  const int n = bits / 8;
  // Brings key.used up to date, since it is the length handed to the development on the next line.
  key.setsize(false);
  key_block outer(develop_l_malloc(int(key.used), key.buf, 3, n), std::size_t(n));
  if (outer.p == nullptr) {
    report_news(true, _("Error:cannot allocate outblo in JHMAC"));
    return 3;
  }
  key_block inner(develop_l_malloc(n, outer.p, 3, n), std::size_t(n));
  if (inner.p == nullptr) {
    report_news(true, _("Error:cannot allocate inblo in JHMAC"));
    return 3;
  }
  file_in in;
  if (!in.open_bytes(path)) {
    report_news(true, _("could not open file"));
    return 1;
  }
  // An offset of zero or below starts at the first byte.
  if (offset > 0 && !in.skip(std::uint64_t(offset))) {
    report_news(true, _("could not read enough bytes from file!"));
    return 2;
  }
  (void)chunk;  // the MAC does not depend on how the file is cut
  auto buffer = chunk_buffer(read_chunk_bytes);
  if (!buffer) return 2;
  jh_state state;
  jh_init(state, bits);
  // jh_update counts in bits: with bits = 512, n is 64 and the inner block goes in as 64 * 8 =
  // 512. It must precede the file data.
  jh_update(state, inner.p, std::uint64_t(n) * 8);
  for (;;) {
    const std::size_t got = in.read(buffer.get(), read_chunk_bytes);
    jh_update(state, buffer.get(), std::uint64_t(got) * 8);
    // A short read ends the loop. A file that is an exact multiple of the chunk takes one more
    // round, which reads 0 bytes and adds nothing.
    if (got < read_chunk_bytes) break;
  }
  // A read error also gives a short count and leaves the loop like the end of the file, so it must
  // be ruled out before a MAC is made from partial data.
  if (in.failed()) {
    report_news(true, _("could not read enough bytes from file!"));
    return 2;
  }
  jh_final(state, out);
  secure_wipe(&state, sizeof state);
  // Until this step `out` holds the plain inner digest; it becomes the MAC only when the outer
  // block has been worked in.
  if (!codevelop_ln2(out, n, outer.p, n, 3, 3, 1)) {
    report_news(true, _("Error in codevelop_ln2_at JHMAC"));
    return 4;
  }
  return 0;
}

// Turns the codes of jhmac_file into a bool and stores the MAC only for code 0; on other codes
// `result` keeps its former value. Codes 1 and 2 add a message if `reporting` is set, while
// jhmac_file gives its own regardless.
bool get_lonu_mac_jh(longnumber& result, longnumber& key, const wxString& path, int bits,
                     bool reporting, std::int32_t offset) {
  if (!digest_path_ok(path, reporting) || !digest_file_exists(path, reporting)) return false;
  // Large enough for either digest length, as `bits` is not checked until jhmac_file runs.
  std::uint8_t out[jh_max_digest_bytes];
  const int code =
      jhmac_file(key, bits, path.fn_str(), out, offset, std::uint32_t(digest_block_bytes));
  if (code == 1) report_news(reporting, _(" opening file to sign failed"));
  if (code == 2) report_news(reporting, _(" reading file to sign failed"));
  const bool ok = code == 0 && set_mac_bytes(result, out, std::uint32_t(bits / 8));
  secure_wipe(out, sizeof out);
  return ok;
}

// Keys the Skein state before any file data goes in, then feeds the file from `offset` on. `out`
// must hold skein_mac_bytes, whatever the key length. Nonzero codes tell the failing stage, though
// 1 and 2 each cover both file and setup errors.
int skein_mac_file(const char* path, std::uint8_t* out, std::uint32_t key_len,
                   const std::uint8_t* key, std::int32_t offset, std::uint32_t chunk) {
  file_in in;
  if (!in.open_bytes(path)) {
    report_news(true, _("could not open file"));
    return 1;
  }
  if (offset > 0 && !in.skip(std::uint64_t(offset))) {
    report_news(true, _("could not read enough bytes from file!"));
    return 2;
  }
  skein_ctx ctx;
  if (skein_ctx_prepare(ctx, skein_state_bits) != 0) {
    report_thrown(true, _("skein error 1"), 3);
    return 1;
  }
  if (skein_mac_init(ctx, key, key_len, skein_mac_bits) != 0) {
    report_thrown(true, _("skein error 2"), 3);
    return 2;
  }
  (void)chunk;  // the MAC does not depend on how the file is cut
  auto buffer = chunk_buffer(read_chunk_bytes);
  if (!buffer) return 2;
  for (;;) {
    const std::size_t got = in.read(buffer.get(), read_chunk_bytes);
    // Fixed before the update so that a failure in mid-file (3) can be told from one on the final
    // chunk (4).
    const bool last = got < read_chunk_bytes;
    if (skein_update(ctx, buffer.get(), got) != 0) {
      report_thrown(true, last ? _("skein error 4") : _("skein error 3"), 3);
      return last ? 4 : 3;
    }
    if (last) break;
  }
  if (in.failed()) {
    report_news(true, _("could not read enough bytes from file!"));
    return 2;
  }
  const int rc = skein_final(ctx, out);
  // The state depends on the key, so it is wiped before rc is looked at and a failed finish is
  // covered too.
  secure_wipe(&ctx, sizeof ctx);
  if (rc != 0) {
    report_thrown(true, _("skein finalizing error"), 5);
    return 5;
  }
  return 0;
}

// As with the JH variant, `result` is written only after a complete MAC.
bool get_lonu_mac_skein(longnumber& result, const wxString& path, std::uint32_t key_len,
                        const std::uint8_t* key, bool reporting, std::int32_t offset) {
  if (!digest_path_ok(path, reporting) || !digest_file_exists(path, reporting)) return false;
  std::uint8_t out[skein_mac_bytes];
  const int code = skein_mac_file(path.fn_str(), out, key_len, key, offset,
                                  std::uint32_t(digest_block_bytes));
  if (code == 1) report_news(reporting, _(" opening file to sign failed"));
  if (code == 2) report_news(reporting, _(" reading file to sign failed"));
  const bool ok = code == 0 && set_mac_bytes(result, out, skein_mac_bytes);
  secure_wipe(out, sizeof out);
  return ok;
}

// Chooses the MAC by name. Skein uses the caller's key as it is, the named digests use the
// developed key, and any other name falls through to the block hash, which takes both keys and is
// the one branch that uses L.
bool get_lonu_mac(longnumber& result, const wxString& path, longnumber& key, std::uint32_t L,
                  const wxString& name, bool reporting, std::int32_t offset) {
  if (!wxFileExists(path)) {
    report_thrown(reporting, _("file to hash does not exist!\nDo Nothing."), 3);
    return false;
  }
  // Handled before the file is opened here and before the key is developed, so the test for
  // near-empty files below does not apply to it. `reporting` is passed on as false, and one
  // closing message is given whatever the caller asked for.
  if (name_is(name, "skein")) {
    key.setsize(false);
    const bool ok = get_lonu_mac_skein(result, path, key.used, key.buf, false, offset);
    if (!ok) report_thrown(true, _("error in skein mac"), 5);
    return ok;
  }

  file_in in(path);
  if (!in.is_open()) {
    report_news(reporting, _("plainfile \n not opened error"));
    return false;
  }
  const std::int64_t len = in.length();
  // With an offset of 100, a file of 100 bytes has nothing left to hash. The result then holds the
  // dummy but the call still returns false, so callers must not go by the result alone.
  if (len <= std::int64_t(offset)) {
    report_thrown(reporting,
                  _("Warning:\nCannot determine hash of empty (or near empty) file\nreturning dummy!"),
                  10);
    set_empty_dummy(result);
    return false;
  }

  longnumber dev(8, true);
  if (!develop_key(dev, key)) return false;

  const bool yeffg = name_is(name, "Yeffg_7_1");
  if (yeffg || name_is(name, "Gruvs_3")) {
    // The handle has served for the length check; the hash functions get the path instead, so it
    // is closed first.
    in.close();
    const bool hashed = yeffg ? hash_file_yeffg_7_1(result, path, fixed_gruvs_bytes, true, offset)
                              : hash_file_gruvs_3(result, path, fixed_gruvs_bytes, true, offset);
    // An unkeyed digest is no MAC: a failed scramble fails the call.
    if (!hashed || result.lonu_encode(dev, name) != 1) return false;
    // The scramble writes the bytes behind the record's back.
    result.setsize(true);
    return true;
  }
  if (name_is(name, "sha2") || name_is(name, "sha4")) {
    in.close();
    // The name picks the width: sha2 gives 256, sha4 gives 512. The HMAC key is the developed one.
    return sha_hmac_file(result, path, dev, name_is(name, "sha2") ? 256 : 512, true, offset);
  }
  if (name_is(name, "JH")) {
    in.close();
    return get_lonu_mac_jh(result, dev, path, jh_mac_bits, true, offset);
  }

  // The request holds bare pointers into `key`, `dev` and this local, so none of them may be
  // resized or go out of scope before run_block_hash returns. The first key step uses the caller's
  // key and the last the developed one, both over their full capacity.
  block_hash_keys keys;
  keys.first = key.buf;
  keys.first_len = key.capacity;
  keys.last = dev.buf;
  keys.last_len = dev.capacity;
  block_hash_request rq;
  rq.L = L;
  rq.name = name;
  rq.reporting = reporting;
  rq.offset = offset;
  rq.keys = &keys;
  // Hands on the length measured above, and `in` stays open in this branch because the block hash
  // reads from it.
  rq.known_length = len;
  return run_block_hash(result, in, rq);
}
