// The block loop of every stream cipher of the engine (the F_cnt, flight,
// threefish and chimera files and the first-level header streams): one
// driver, with the key-stream source as the part that differs.
//
// key_stream: a key-stream source of blocks of block_bytes(). A run is
// start_encipher (IV as drawn -> IV block to write) or start_decipher (IV
// block as read), which also set its counters; then next() calls, each for
// 1 or batch_blocks() blocks in counter order, writing count *
// block_bytes() bytes of key stream into ks (a buffer of the driver's, of
// batch_blocks() * block_bytes() bytes). Every member returns false after
// its own message, if it has one.
//
// run(): the key stream XORed into `blocks` whole blocks and then a final
// `tail` (< block_bytes()) bytes, from src into sink, read and written a
// chunk of whole blocks at a time. Batches of batch_blocks() are asked for
// only while more than batch_blocks() whole blocks remain, the rest block
// by block; the gauge moves before every batch, and before every single
// block when gauge_each_block(). False after the message of whoever failed
// (source, sink or key stream).
//
// stream_encipher_body: draws the IV (block_bytes() from the pool), writes
// the IV block, then runs over the `length` bytes of src.
// stream_decipher_body: reads the IV block (fewer than block_bytes() of the
// `available` bytes: "Error, couldn't get IV"), then runs over the rest.
// stream_encipher_file / stream_decipher_file: the same from a cipher_input
// (at its start; at `offset`, where the body begins) into a staged_output,
// committed at the end (its failure shown as a write failure).
#pragma once

#include <cstddef>
#include <cstdint>

#include "cipher_io.h"
#include "engine/pool_tap.h"
#include "hdr_io.h"

class key_stream {
public:
  virtual ~key_stream() = default;
  virtual std::size_t block_bytes() const = 0;
  virtual std::size_t batch_blocks() const { return 1; }
  virtual bool gauge_each_block() const { return true; }
  virtual bool start_encipher(const std::uint8_t* iv, std::uint8_t* iv_block) = 0;
  virtual bool start_decipher(const std::uint8_t* iv_block) = 0;
  virtual bool next(std::uint8_t* ks, std::size_t count) = 0;
  // The number of key-stream blocks the next run will ask for in batches
  // (count > 1), so that a source developing them ahead of the writer
  // develops no more than that.
  virtual void expect_batched_blocks(std::int64_t) {}

  bool run(std::int64_t blocks, std::size_t tail, hdr_source& src, hdr_sink& sink,
           cipher_progress& gauge);
};

bool stream_encipher_body(key_stream& ks, pool_tap& pool, hdr_source& src, std::int64_t length,
                          hdr_sink& sink, cipher_progress& gauge);
bool stream_decipher_body(key_stream& ks, hdr_source& src, std::int64_t available,
                          hdr_sink& sink, cipher_progress& gauge);
bool stream_encipher_file(key_stream& ks, pool_tap& pool, cipher_input& in, staged_output& out,
                          cipher_progress& gauge);
bool stream_decipher_file(key_stream& ks, cipher_input& in, std::int64_t offset,
                          staged_output& out, cipher_progress& gauge);

// dst ^= ks over n bytes, a machine word at a time.
void xor_key_stream(std::uint8_t* dst, const std::uint8_t* ks, std::size_t n);
