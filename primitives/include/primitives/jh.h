// JH hash, final-round version (E8 of 42 rounds), digest sizes 224, 256, 384
// and 512 bits, fed incrementally with bit strings.
//
// Lengths passed to jh_update and jh_hash are in BITS. The bits of each byte
// are taken from the most significant one down; in a last partial byte the
// message bits sit at the top and the bits below them must be 0. Only the
// last jh_update before jh_final may give a length that is not a multiple of 8.
//
// Calling order: jh_init, any number of jh_update, jh_final. A state is not fed
// again after jh_final without a new jh_init.
//
// jh_init, jh_update and jh_final always return 0 and report nothing.
// jh_init with a digest size other than the four loads no initial value (the
// chaining value is zeroed) and jh_final then writes nothing.
// jh_hash returns 2 at once, writing nothing, for a bad digest size, else 0.
//
// The state is plain data owned by the caller (no heap, no static state);
// it may be copied to fork a running hash.
#pragma once

#include <cstdint>

constexpr int jh_block_bytes = 64;         // message block
constexpr int jh_block_bits = 512;
constexpr int jh_chain_bytes = 128;        // chaining value H
constexpr int jh_max_digest_bytes = 64;

struct jh_state {
  std::int32_t digest_size;        // 224, 256, 384 or 512
  std::uint64_t message_bits;      // message bits fed so far
  std::uint64_t buffered_bits;     // bits held in buffer, below 512
  // H as 16 little-endian 64-bit words, two per row: word 2*row+half holds
  // bytes 8*(2*row+half) .. +7 of H.
  alignas(16) std::uint64_t chain[8][2];
  std::uint8_t buffer[jh_block_bytes];
};

int jh_init(jh_state& state, std::int32_t digest_bits);
int jh_update(jh_state& state, const std::uint8_t* data, std::uint64_t bit_length);
// Writes digest_bits / 8 bytes (28, 32, 48 or 64).
int jh_final(jh_state& state, std::uint8_t* digest);
int jh_hash(std::int32_t digest_bits, const std::uint8_t* data, std::uint64_t bit_length,
            std::uint8_t* digest);
