// The key streams of the first-level header streams, over any source and
// sink: the counter mode (F_cnt names with batches of four blocks on a
// runner, flight names on the calling thread), Threefish-1024 and gruvfish.
// Their bytes are those of the file ciphers of the same names (formats:
// engine/stream_cnt.h, engine/threefish_file.h, engine/gruvfish_file.h).
//
// A run: start_encipher (IV as drawn -> IV block) or start_decipher (IV
// block as read), which also set the counters; then run() XORs the key
// stream into `blocks` whole blocks of block_bytes() and a final `tail` of
// fewer bytes, from the source into the sink, moving the gauge as the
// family does. Everything returns false after its own message (or the
// source's or sink's).
#pragma once

#include <cstdint>
#include <memory>

#include "cipher_io.h"
#include "common/secure_mem.h"
#include "counter_core.h"
#include "hdr_io.h"
#include "primitives/threefish.h"

class hdr_keystream {
public:
  virtual ~hdr_keystream() = default;
  virtual std::size_t block_bytes() const = 0;
  virtual bool start_encipher(const std::uint8_t* iv, std::uint8_t* iv_block) = 0;
  virtual bool start_decipher(const std::uint8_t* iv_block) = 0;
  virtual bool run(std::int64_t blocks, std::size_t tail, hdr_source& src, hdr_sink& sink,
                   cipher_progress& gauge) = 0;
};

// Counter mode under r (key, rounds a, block length n, IV depth b, code c,
// runner: null for the calling thread alone; gauge_each_block: the gauge
// also moves before each whole block done on the calling thread). The key
// bytes must outlive the stream.
std::unique_ptr<hdr_keystream> make_counter_keystream(const counter_run& r);

// Threefish-1024: key and tweak from the caller's key; null when the
// development failed (it has said why).
std::unique_ptr<hdr_keystream> make_threefish_keystream(const std::uint8_t* key, int keylen,
                                                        int iv_mode);

// Gruvfish: null when the Threefish material (reported by the development)
// or the Gruvs key (" failed malloc in enc gruvfish(3)") could not be made.
std::unique_ptr<hdr_keystream> make_gruvfish_keystream(const std::uint8_t* key, int keylen,
                                                       int iv_mode);
