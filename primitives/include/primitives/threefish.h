// Threefish 1.3 tweakable block cipher, block and key sizes 256, 512 and 1024
// bits, 128-bit tweak.
//
// A block is Nw = bits/64 words (4, 8 or 16). Wherever words are formed from
// bytes (key, tweak, block), word i is bytes 8i..8i+7, least significant byte
// first, on every platform.
//
// threefish_set_key writes the context once per key and tweak; the block
// operations only read it and write only their output, so one context may be
// shared by several threads. Input and output blocks may be the same buffer
// (words and bytes). Nothing reports an error or returns a status; a state
// size other than 256, 512 or 1024 is refused by threefish_set_key (the
// context is cleared, keeping that size) and makes the block operations do
// nothing.
#pragma once

#include <cstdint>

constexpr std::uint64_t threefish_c240 = 0x1BD11BDAA9FC1A22ull;  // key-schedule parity constant
constexpr int threefish_max_words = 16;
constexpr int threefish_tweak_bytes = 16;
// Layout of a Threefish-1024 key buffer: 16 key words, then t0 and t1.
constexpr int threefish_1024_key_bytes = 128;
constexpr int threefish_1024_key_tweak_bytes = 144;

struct threefish_key {
  std::uint64_t state_size;  // 256, 512 or 1024
  std::uint64_t key[17];     // k[0..Nw-1], then parity k[Nw] = C240 ^ k[0] ^ ... ^ k[Nw-1]
  std::uint64_t tweak[3];    // t0, t1, t2 = t0 ^ t1
};

// key: Nw words; tweak: 2 words.
void threefish_set_key(threefish_key& ctx, std::uint32_t state_bits, const std::uint64_t* key,
                       const std::uint64_t* tweak);
// The same from bytes: key Nw*8 bytes, tweak 16 bytes, words formed as above.
void threefish_set_key(threefish_key& ctx, std::uint32_t state_bits, const std::uint8_t* key,
                       const std::uint8_t* tweak);

void threefish_encrypt_block_words(const threefish_key& ctx, const std::uint64_t* in,
                                   std::uint64_t* out);
void threefish_decrypt_block_words(const threefish_key& ctx, const std::uint64_t* in,
                                   std::uint64_t* out);
// in and out: Nw*8 bytes.
void threefish_encrypt_block_bytes(const threefish_key& ctx, const std::uint8_t* in,
                                   std::uint8_t* out);
void threefish_decrypt_block_bytes(const threefish_key& ctx, const std::uint8_t* in,
                                   std::uint8_t* out);

// Per-size ciphers; they read only the key, parity and tweak words.
void threefish_encrypt_256(const threefish_key& ctx, const std::uint64_t* in, std::uint64_t* out);
void threefish_decrypt_256(const threefish_key& ctx, const std::uint64_t* in, std::uint64_t* out);
void threefish_encrypt_512(const threefish_key& ctx, const std::uint64_t* in, std::uint64_t* out);
void threefish_decrypt_512(const threefish_key& ctx, const std::uint64_t* in, std::uint64_t* out);
void threefish_encrypt_1024(const threefish_key& ctx, const std::uint64_t* in, std::uint64_t* out);
void threefish_decrypt_1024(const threefish_key& ctx, const std::uint64_t* in, std::uint64_t* out);
