/*
 * Drives a key stream over a body of data: the IV block comes first, then whole blocks in chunks,
 * then a partial block. The body functions start the key stream, which sets its counters, and must
 * do so before run asks for blocks. The file functions wrap the input and the staged output and
 * commit only when the body succeeded.
 */
#include "stream_loop.h"

#include <algorithm>
#include <cstring>

#include "common/secure_mem.h"
#include "counter_core.h"

namespace {

// Whole blocks are read and written about this many bytes at a time.
constexpr std::size_t chunk_target_bytes = std::size_t(64) << 10;

constexpr std::size_t word_bytes = sizeof(std::uint64_t);

}  // namespace

// Words go through memcpy, so neither buffer needs to be aligned. For n = 20 the first loop
// handles two 8-byte words and the second the last 4 bytes.
void xor_key_stream(std::uint8_t* dst, const std::uint8_t* ks, std::size_t n) {
  std::size_t i = 0;
  for (; i + word_bytes <= n; i += word_bytes) {
    std::uint64_t d, k;
    std::memcpy(&d, dst + i, word_bytes);
    std::memcpy(&k, ks + i, word_bytes);
    d ^= k;
    std::memcpy(dst + i, &d, word_bytes);
  }
  for (; i < n; ++i) dst[i] ^= ks[i];
}

bool key_stream::run(std::int64_t blocks, std::size_t tail, hdr_source& src, hdr_sink& sink,
                     cipher_progress& gauge) {
  // With 480-byte blocks in batches of 4, a chunk is 65536 / 480 / 4 = 34 batches, that is 136
  // blocks or 65280 bytes.
  const std::size_t U = block_bytes();
  const std::size_t batch = std::max<std::size_t>(1, batch_blocks());
  // A whole number of batches per chunk, so that no batch straddles two.
  const std::size_t chunk = std::max<std::size_t>(1, chunk_target_bytes / U / batch) * batch;
  secure_bytes data(chunk * U), ks(batch * U);
  if (data.size() != chunk * U || ks.size() != batch * U) return false;
  const bool gauge_each = gauge_each_block();
  // Batches run while more than one batch of whole blocks remains (see
  // below), the rest block by block.
  if (batch > 1 && blocks > std::int64_t(batch))
    expect_batched_blocks(std::int64_t(batch) * ((blocks - 1) / std::int64_t(batch)));
  if (blocks >= 2) gauge.set_last(blocks - 1);
  for (std::int64_t i = 0; i < blocks;) {
    const std::size_t nb = std::size_t(std::min<std::int64_t>(std::int64_t(chunk), blocks - i));
    if (!src.read(data.data(), nb * U)) return false;
    for (std::size_t k = 0; k < nb;) {
      const std::int64_t at = i + std::int64_t(k);
      // The strict comparison keeps at least one whole block for single calls, and the batched
      // total must match the one announced above. For 10 blocks in batches of 4, batches start at
      // 0 and 4 and blocks 8 and 9 go singly, 8 batched as announced; for 8 blocks only the first
      // 4 are batched.
      const std::size_t count =
          batch > 1 && at + std::int64_t(batch) < blocks && k + batch <= nb ? batch : 1;
      if (count > 1 || gauge_each) gauge.before(at);
      if (!next(ks.data(), count)) return false;
      xor_key_stream(data.data() + k * U, ks.data(), count * U);
      k += count;
    }
    if (!sink.write(data.data(), nb * U)) return false;
    i += std::int64_t(nb);
  }
  // A partial block still takes a full key-stream block, of which only the first tail bytes are
  // used. This is also the whole body when the data is shorter than one block.
  if (tail == 0) return true;
  if (!src.read(data.data(), tail)) return false;
  if (!next(ks.data(), 1)) return false;
  xor_key_stream(data.data(), ks.data(), tail);
  return sink.write(data.data(), tail);
}

bool stream_encipher_body(key_stream& ks, pool_tap& pool, hdr_source& src, std::int64_t length,
                          hdr_sink& sink, cipher_progress& gauge) {
  const std::size_t U = ks.block_bytes();
  secure_bytes iv(U), block(U);
  if (iv.size() != U || block.size() != U) return false;
  if (!pool.get_bytes(iv.data(), int(U))) return false;
  if (!ks.start_encipher(iv.data(), block.data())) return false;
  if (!sink.write(block.data(), U)) return false;
  // A length of 1000 with 512-byte blocks gives one whole block and a tail of 488 bytes.
  const std::int64_t blocks = length / std::int64_t(U);
  return ks.run(blocks, std::size_t(length - blocks * std::int64_t(U)), src, sink, gauge);
}

bool stream_decipher_body(key_stream& ks, hdr_source& src, std::int64_t available,
                          hdr_sink& sink, cipher_progress& gauge) {
  const std::size_t U = ks.block_bytes();
  if (available < std::int64_t(U)) {
    report_no_iv();
    return false;
  }
  secure_bytes block(U);
  if (block.size() != U) return false;
  if (!src.read(block.data(), U)) return false;
  if (!ks.start_decipher(block.data())) return false;
  // The IV block is not part of the body: 1100 bytes available with 512-byte blocks leave 588, one
  // block and a tail of 76.
  const std::int64_t body = available - std::int64_t(U);
  const std::int64_t blocks = body / std::int64_t(U);
  return ks.run(blocks, std::size_t(body - blocks * std::int64_t(U)), src, sink, gauge);
}

namespace {

bool commit(staged_output& out) {
  if (out.commit()) return true;
  report_write_failure();
  return false;
}

}  // namespace

bool stream_encipher_file(key_stream& ks, pool_tap& pool, cipher_input& in, staged_output& out,
                          cipher_progress& gauge) {
  input_source src(in);
  staged_sink sink(out);
  return stream_encipher_body(ks, pool, src, in.length(), sink, gauge) && commit(out);
}

bool stream_decipher_file(key_stream& ks, cipher_input& in, std::int64_t offset,
                          staged_output& out, cipher_progress& gauge) {
  input_source src(in);
  staged_sink sink(out);
  // The caller must already have moved the input to offset; here offset only shortens the count of
  // available bytes.
  return stream_decipher_body(ks, src, in.length() - offset, sink, gauge) && commit(out);
}
