// The published digests of a file: JH-256/512, SHA-256/512 (mbed TLS) and
// Skein-1024-1024, delivered as digest numbers.
#include <algorithm>
#include <memory>
#include <new>

#include <wx/filefn.h>
#include <wx/intl.h>

#include "bignum/longnumber.h"
#include "common/secure_mem.h"
#include "engine/file_hash.h"
#include "engine_report.h"
#include "file_in.h"
#include "hash_common.h"
#include "primitives/jh.h"
#include "primitives/skein.h"
#include "sha_compat.h"

using namespace eng;

namespace {

constexpr std::uint32_t skein_digest_bytes = 128;
constexpr std::uint32_t skein_digest_bits = 1024;
constexpr std::uint32_t skein_state_bits = 1024;
// Skein reads this many logical blocks per read.
constexpr int skein_blocks_per_read = 64;

std::unique_ptr<std::uint8_t[]> chunk_buffer(std::size_t n) {
  return std::unique_ptr<std::uint8_t[]>(new (std::nothrow) std::uint8_t[n]);
}

// Reports of the number-producing routines for a worker code.
void report_worker_code(int code, bool show) {
  // Other codes stay silent here, such as 5 for a missing file, which skein_hash_file reports
  // itself.
  if (code == 1) report_news(show, _(" opening file to sign failed"));
  if (code == 2) report_news(show, _(" reading file to sign failed"));
}

// Bytes: the digest; Short: the digest of the variant (SHA-224 / SHA-384).
template <class Context, std::size_t Bytes, std::size_t Short>
int sha_file_offs(const char* path, std::uint8_t* digest, int variant, std::int32_t offset) {
  // Returns 0 on success, 1 when the file does not open and 2 for the other failures, a negative
  // offset included. digest is written only on success.
  if (offset < 0) return 2;
  file_in in;
  if (!in.open_bytes(path)) return 1;
  if (!in.skip(std::uint64_t(offset))) return 2;
  auto chunk = chunk_buffer(read_chunk_bytes);
  if (!chunk) return 2;
  Context ctx;
  if (ctx.starts(variant) != 0) return 2;
  for (;;) {
    const std::size_t got = in.read(chunk.get(), read_chunk_bytes);
    if (got > 0 && ctx.update(chunk.get(), got) != 0) return 2;
    // A short read ends the loop both at the end of the file and on an error; in.failed() tells
    // the two apart afterwards. A file that fills its chunks exactly takes one more read of zero
    // bytes, which the got > 0 test keeps away from update.
    if (got < read_chunk_bytes) break;
  }
  if (in.failed()) return 2;
  // finish writes to a local buffer of the full length, so with variant set the caller's digest
  // needs room for Short bytes only, 28 in sha2_file_offs and 48 in sha4_file_offs.
  std::uint8_t out[Bytes];
  if (ctx.finish(out) != 0) return 2;
  std::memcpy(digest, out, variant ? Short : Bytes);
  secure_wipe(out, sizeof out);
  return 0;
}

}  // namespace

// Returns 0 on success, 1 when the file does not open and 2 for the other failures. Unlike the SHA
// worker it does not refuse a negative offset but hashes from the start.
int jh_hash_file_raw(int bits, const char* path, std::uint8_t* digest, std::int32_t offset,
                     int block_size, bool show) {
  file_in in;
  if (!in.open_bytes(path)) {
    report_news(show, _("could not open file"));
    return 1;
  }
  if (offset > 0 && !in.skip(std::uint64_t(offset))) {
    report_news(show, _("could not read enough bytes from file!"));
    return 2;
  }
  if (bits != 256 && bits != 512) {
    report_news(show, _("wrong rh-hashlength!"));
    return 2;
  }
  (void)block_size;  // the digest does not depend on how the file is cut
  auto chunk = chunk_buffer(read_chunk_bytes);
  if (!chunk) return 2;
  jh_state state;
  jh_init(state, bits);
  for (;;) {
    const std::size_t got = in.read(chunk.get(), read_chunk_bytes);
    jh_update(state, chunk.get(), std::uint64_t(got) * 8);
    if (got < read_chunk_bytes) break;
  }
  // Checked before jh_final, so that a file cut off by a read error yields no digest.
  if (in.failed()) {
    report_news(show, _("could not read enough bytes from file!"));
    return 2;
  }
  jh_final(state, digest);
  return 0;
}

int sha2_file_offs(const char* path, std::uint8_t* digest, int variant, std::int32_t offset) {
  return sha_file_offs<sha2_context, sha2_digest_bytes, 28>(path, digest, variant, offset);
}

int sha4_file_offs(const char* path, std::uint8_t* digest, int variant, std::int32_t offset) {
  return sha_file_offs<sha4_context, sha4_digest_bytes, 48>(path, digest, variant, offset);
}

// Returns 0 for the digest of the file, 3 for the dummy, which is the digest of an empty message,
// 5 for a missing file, and 1 or 2 for other failures. digest is filled for both 0 and 3.
int skein_hash_file(const wxString& path, std::uint8_t* digest, std::int32_t offset,
                    int read_size, bool show) {
  if (!wxFileExists(path)) {
    report_thrown(show, _("file to hash does not exist!\nDo Nothing."), 3);
    return 5;
  }
  if (read_size < 1) read_size = digest_block_bytes;
  file_in in(path);
  const std::int64_t len = in.length();
  skein_ctx ctx;
  // An offset at or beyond the length counts as empty. A file that did not open passes on to its
  // own report below.
  if (in.is_open() && (len == 0 || len <= std::int64_t(offset))) {
    report_thrown(show, _("Warning:\ndetermine hash of empty (or near empty) file? \nreturning dummy!"),
                  2);
    skein_ctx_prepare(ctx, skein_state_bits);
    skein_init(ctx, skein_digest_bits);
    skein_final(ctx, digest);
    return 3;
  }
  progress_gauge gauge(show, _("Hashing Progress"), _("Skein Hashing......"));
  if (!in.is_open()) {
    report_news(show, _("could not open file"));
    return 1;
  }
  if (offset > 0 && !in.skip(std::uint64_t(offset))) {
    report_news(show, _("could not read enough bytes from file!"));
    return 2;
  }
  if (skein_ctx_prepare(ctx, skein_state_bits) != 0 || skein_init(ctx, skein_digest_bits) != 0)
    return 1;
  // N serves the gauge alone. The N > 10 test below also keeps N - 1 from being zero; for N = 11,
  // full runs from 0 to 10 and the gauge from 0 to 100.
  const std::int64_t N = (len - std::int64_t(std::max<std::int32_t>(offset, 0))) / read_size;
  // A multiple of read_size, so a filled buffer leaves no tail and only the last, short read can.
  const std::size_t piece = std::size_t(read_size) * skein_blocks_per_read;
  auto chunk = chunk_buffer(piece);
  if (!chunk) return 2;
  std::int64_t full = 0;  // full blocks absorbed so far
  for (;;) {
    const std::size_t got = in.read(chunk.get(), piece);
    std::size_t at = 0;
    // With read_size 100 and got 250 this absorbs the blocks at 0 and 100 and stops at 200,
    // leaving 50 bytes for the tail update.
    for (; got - at >= std::size_t(read_size); at += std::size_t(read_size)) {
      skein_update(ctx, chunk.get() + at, std::uint64_t(read_size));
      if (N > 10) gauge.offer(int(full * 100 / (N - 1)));
      ++full;
    }
    if (got < piece) {
      skein_update(ctx, chunk.get() + at, got - at);
      break;
    }
  }
  if (in.failed()) {
    report_news(show, _("could not read enough bytes from file!"));
    return 2;
  }
  skein_final(ctx, digest);
  return 0;
}

int jh_hash_file(longnumber& result, const wxString& path, int bits, bool show,
                 std::int32_t offset) {
  // This only reports; the call goes on, and jh_hash_file_raw refuses lengths other than 256 and
  // 512.
  if (bits < 1) report_news(show, _("Bullshit error! \n negative bitlength of JH Hash required ?!?"));
  // One more than the digest bytes: 33 for 32, 65 for 64. The resize precedes the checks, so
  // result changes even when 0 is returned.
  result.resize(bits == 256 ? 33 : 65, false);
  if (!digest_path_ok(path, show) || !digest_file_exists(path, show)) return 0;
  std::uint8_t digest[jh_max_digest_bytes];
  const int code = jh_hash_file_raw(bits, path.fn_str(), digest, offset, digest_block_bytes, show);
  if (code != 0) {
    report_worker_code(code, show);
    return 0;
  }
  set_digest_bytes(result, digest, std::uint32_t(bits / 8));
  return 1;
}

int sha_hash_file(longnumber& result, const wxString& path, int bits, bool show,
                  std::int32_t offset) {
  result.resize(bits == 256 ? 33 : 65, false);
  // SHA-512 cut to bits / 8 bytes: there are only 64 of them.
  if (bits != 256 && (bits < 8 || bits > 512)) return 0;
  if (!digest_path_ok(path, show) || !digest_file_exists(path, show)) return 0;
  std::uint8_t digest[sha4_digest_bytes];
  const wxCharBuffer name = path.fn_str();
  // Both calls pass variant 0, so bits = 384 delivers the first 48 bytes of SHA-512, which is not
  // the SHA-384 digest.
  const int code = bits == 256 ? sha2_file_offs(name, digest, 0, offset)
                               : sha4_file_offs(name, digest, 0, offset);
  if (code != 0) {
    report_worker_code(code, show);
    return 0;
  }
  set_digest_bytes(result, digest, std::uint32_t(bits / 8));
  return 1;
}

int get_lonu_hash_skein(longnumber& result, const wxString& path, bool show, std::int32_t offset) {
  result.resize(skein_digest_bytes + 1, false);
  if (!digest_path_ok(path, show) || !digest_file_exists(path, show)) return 0;
  std::uint8_t digest[skein_digest_bytes];
  const int code = skein_hash_file(path, digest, offset, digest_block_bytes, show);
  // Code 3 passes, so the dummy digest of an empty file is delivered like a normal one, with
  // return value 1.
  if (code != 0 && code != 3) {
    report_worker_code(code, show);
    return 0;
  }
  set_digest_bytes(result, digest, skein_digest_bytes);
  return 1;
}
