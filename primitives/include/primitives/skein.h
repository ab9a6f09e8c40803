// Skein 1.3 hash, plain sequential mode, state sizes 256, 512 and 1024 bits,
// any digest length in bits, optional MAC key.
//
// Two layers:
//  - per-size operations skein_256_* / skein_512_* / skein_1024_* on their own
//    context types; all but *_process_block return 0;
//  - skein_ctx, which picks the state size at run time and keeps the chaining
//    value after initialisation so that skein_reset can start a new message
//    under the same key and digest length. Its operations return 0 on success
//    and 1 when the context's state size is not 256, 512 or 1024 (nothing is
//    changed or written then).
//
// Units: data and key lengths are in BYTES except in skein_update_bits (bits);
// digest lengths are in bits; the final operations write (digest bits + 7) / 8
// bytes (a length that is not a multiple of 8 is not masked).
// Calling order: skein_ctx_prepare, skein_init or skein_mac_init, any number
// of skein_update, skein_final; then skein_reset for another message. Only the
// last update before skein_final may have a bit length that is not a multiple
// of 8. A key length of 0 gives the plain hash.
//
// Contexts are plain data owned by the caller (no heap, no static state) and
// may be copied to fork a running hash. Nothing shows a message.
#pragma once

#include <cstdint>

// T1 of the tweak: flags and block type.
constexpr std::uint64_t skein_t1_first = 1ull << 62;
constexpr std::uint64_t skein_t1_final = 1ull << 63;
constexpr std::uint64_t skein_t1_bit_pad = 1ull << 55;
constexpr std::uint64_t skein_type_key = 0;
constexpr std::uint64_t skein_type_cfg = 4;
constexpr std::uint64_t skein_type_msg = 48;
constexpr std::uint64_t skein_type_out = 63;
constexpr std::uint64_t skein_t1_key_start = skein_t1_first | skein_type_key << 56;
constexpr std::uint64_t skein_t1_cfg_start = skein_t1_first | skein_t1_final | skein_type_cfg << 56;
constexpr std::uint64_t skein_t1_msg_start = skein_t1_first | skein_type_msg << 56;
constexpr std::uint64_t skein_t1_out_start = skein_t1_first | skein_t1_final | skein_type_out << 56;
// Configuration block: "SHA3" and version 1 as the first little-endian word.
constexpr std::uint64_t skein_schema_word = 0x133414853ull;
constexpr int skein_cfg_bytes = 32;

// Context of one state size: Nw words, block size Nw*8 bytes.
template <int Nw>
struct skein_ctx_n {
  std::uint64_t digest_bits;  // digest length in bits
  std::uint64_t buffered;     // message bytes in buffer, 0 .. block size
  std::uint64_t t0;           // byte position in the current stage
  std::uint64_t t1;           // flags and block type
  std::uint64_t chain[Nw];
  std::uint8_t buffer[Nw * 8];
};
using skein_256_ctx = skein_ctx_n<4>;
using skein_512_ctx = skein_ctx_n<8>;
using skein_1024_ctx = skein_ctx_n<16>;

struct skein_ctx {
  std::uint64_t state_size;         // 256, 512 or 1024
  std::uint64_t saved_chain[16];    // chaining value after init; first Nw words used
  union {
    skein_256_ctx s256;
    skein_512_ctx s512;
    skein_1024_ctx s1024;
  } m;
};

// Second layer.
int skein_ctx_prepare(skein_ctx& ctx, std::uint32_t state_bits);
int skein_init(skein_ctx& ctx, std::uint64_t digest_bits);
int skein_mac_init(skein_ctx& ctx, const std::uint8_t* key, std::uint64_t key_bytes,
                   std::uint64_t digest_bits);
void skein_reset(skein_ctx& ctx);
int skein_update(skein_ctx& ctx, const std::uint8_t* data, std::uint64_t bytes);
int skein_update_bits(skein_ctx& ctx, const std::uint8_t* data, std::uint64_t bits);
int skein_final(skein_ctx& ctx, std::uint8_t* out);

// First layer. process_block compresses `count` consecutive blocks, adding
// `byte_count` to T0 before each. init loads a precomputed chaining value
// (256: 128/160/224/256 bits; 512: 224/256/384/512; 1024: 384/512/1024) or
// runs the configuration stage. init_ext runs the key stage (key_bytes > 0),
// then the configuration stage with the tree word. final_pad writes the raw
// chaining value (one block) after the final block; output runs the output
// stage alone from the current chaining value.
void skein_256_process_block(skein_256_ctx& ctx, const std::uint8_t* blocks, std::uint64_t count,
                             std::uint64_t byte_count);
int skein_256_init(skein_256_ctx& ctx, std::uint64_t digest_bits);
int skein_256_init_ext(skein_256_ctx& ctx, std::uint64_t digest_bits, std::uint64_t tree_word,
                       const std::uint8_t* key, std::uint64_t key_bytes);
int skein_256_update(skein_256_ctx& ctx, const std::uint8_t* data, std::uint64_t bytes);
int skein_256_final(skein_256_ctx& ctx, std::uint8_t* out);
int skein_256_final_pad(skein_256_ctx& ctx, std::uint8_t* out);
int skein_256_output(skein_256_ctx& ctx, std::uint8_t* out);

void skein_512_process_block(skein_512_ctx& ctx, const std::uint8_t* blocks, std::uint64_t count,
                             std::uint64_t byte_count);
int skein_512_init(skein_512_ctx& ctx, std::uint64_t digest_bits);
int skein_512_init_ext(skein_512_ctx& ctx, std::uint64_t digest_bits, std::uint64_t tree_word,
                       const std::uint8_t* key, std::uint64_t key_bytes);
int skein_512_update(skein_512_ctx& ctx, const std::uint8_t* data, std::uint64_t bytes);
int skein_512_final(skein_512_ctx& ctx, std::uint8_t* out);
int skein_512_final_pad(skein_512_ctx& ctx, std::uint8_t* out);
int skein_512_output(skein_512_ctx& ctx, std::uint8_t* out);

void skein_1024_process_block(skein_1024_ctx& ctx, const std::uint8_t* blocks,
                              std::uint64_t count, std::uint64_t byte_count);
int skein_1024_init(skein_1024_ctx& ctx, std::uint64_t digest_bits);
int skein_1024_init_ext(skein_1024_ctx& ctx, std::uint64_t digest_bits, std::uint64_t tree_word,
                        const std::uint8_t* key, std::uint64_t key_bytes);
int skein_1024_update(skein_1024_ctx& ctx, const std::uint8_t* data, std::uint64_t bytes);
int skein_1024_final(skein_1024_ctx& ctx, std::uint8_t* out);
int skein_1024_final_pad(skein_1024_ctx& ctx, std::uint8_t* out);
int skein_1024_output(skein_1024_ctx& ctx, std::uint8_t* out);
