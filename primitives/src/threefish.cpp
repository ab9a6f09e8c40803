/*
 * Keys and runs a tweakable block cipher on blocks of 256, 512 or 1024 bits, held as 64-bit words
 * or as bytes. A context must first go through threefish_set_key, which stores the size, the key
 * words with one parity word, and three tweak words; the block functions only read it. Subkeys are
 * derived from those words during the rounds in tf_core. The block_words and block_bytes functions
 * choose the width from the stored size, while the functions with a size in their name trust the
 * caller to have set a key of that size.
 */
#include "primitives/threefish.h"

#include <cstring>

#include "common/bytes.h"
#include "threefish_core.h"

using tf_core::u64;

namespace {

// Maps a size in bits to 64-bit words, so 512 gives 8; 0 marks an unsupported size.
int words_of(std::uint64_t state_size) {
  switch (state_size) {
    case 256: return 4;
    case 512: return 8;
    case 1024: return 16;
    default: return 0;
  }
}

template <int Nw>
TF_INLINE void encrypt_words(const threefish_key& ctx, const u64* in, u64* out) {
  // The whole input is copied before any output is written, so in and out may be the same block.
  u64 x[Nw];
  for (int i = 0; i < Nw; ++i) x[i] = in[i];
  tf_core::encrypt<Nw>(x, ctx.key, ctx.tweak);
  for (int i = 0; i < Nw; ++i) out[i] = x[i];
}

template <int Nw>
TF_INLINE void decrypt_words(const threefish_key& ctx, const u64* in, u64* out) {
  u64 x[Nw];
  for (int i = 0; i < Nw; ++i) x[i] = in[i];
  tf_core::decrypt<Nw>(x, ctx.key, ctx.tweak);
  for (int i = 0; i < Nw; ++i) out[i] = x[i];
}

template <int Nw, bool Encrypt>
void bytes_op(const threefish_key& ctx, const std::uint8_t* in, std::uint8_t* out) {
  u64 x[Nw];
  // Eight bytes form one little-endian word: with Nw = 4 the last load starts at byte 24 and the
  // block is 32 bytes.
  for (int i = 0; i < Nw; ++i) x[i] = load_le64(in + 8 * i);
  if constexpr (Encrypt)
    tf_core::encrypt<Nw>(x, ctx.key, ctx.tweak);
  else
    tf_core::decrypt<Nw>(x, ctx.key, ctx.tweak);
  for (int i = 0; i < Nw; ++i) store_le64(out + 8 * i, x[i]);
}

}  // namespace

void threefish_set_key(threefish_key& ctx, std::uint32_t state_bits, const u64* key,
                       const u64* tweak) {
  // Clears words left by an earlier, longer key. key and tweak must not point into ctx, as they
  // are read only after this.
  std::memset(&ctx, 0, sizeof ctx);
  ctx.state_size = state_bits;
  const int nw = words_of(state_bits);
  // The unsupported size stays recorded, so the size-dispatching functions later match no case and
  // leave out untouched.
  if (nw == 0) return;
  u64 parity = tf_core::c240;
  for (int i = 0; i < nw; ++i) {
    ctx.key[i] = key[i];
    parity ^= key[i];
  }
  // Subkey word indexes wrap modulo nw + 1, so this slot is used like a key word: for 256 bits,
  // word 3 of subkey 1 reads key[(1 + 3) % 5], the parity.
  ctx.key[nw] = parity;
  ctx.tweak[0] = tweak[0];
  ctx.tweak[1] = tweak[1];
  // Subkeys pick tweak words modulo 3; subkey 2 adds this one to word nw - 3.
  ctx.tweak[2] = tweak[0] ^ tweak[1];
}

void threefish_set_key(threefish_key& ctx, std::uint32_t state_bits, const std::uint8_t* key,
                       const std::uint8_t* tweak) {
  u64 k[threefish_max_words] = {};
  // All 16 tweak bytes are read, even when the size is unsupported and no key byte is.
  const u64 t[2] = {load_le64(tweak), load_le64(tweak + 8)};
  const int nw = words_of(state_bits);
  for (int i = 0; i < nw; ++i) k[i] = load_le64(key + 8 * i);
  threefish_set_key(ctx, state_bits, k, t);
}

void threefish_encrypt_256(const threefish_key& ctx, const u64* in, u64* out) {
  encrypt_words<4>(ctx, in, out);
}
void threefish_decrypt_256(const threefish_key& ctx, const u64* in, u64* out) {
  decrypt_words<4>(ctx, in, out);
}
void threefish_encrypt_512(const threefish_key& ctx, const u64* in, u64* out) {
  encrypt_words<8>(ctx, in, out);
}
void threefish_decrypt_512(const threefish_key& ctx, const u64* in, u64* out) {
  decrypt_words<8>(ctx, in, out);
}
void threefish_encrypt_1024(const threefish_key& ctx, const u64* in, u64* out) {
  encrypt_words<16>(ctx, in, out);
}
void threefish_decrypt_1024(const threefish_key& ctx, const u64* in, u64* out) {
  decrypt_words<16>(ctx, in, out);
}

void threefish_encrypt_block_words(const threefish_key& ctx, const u64* in, u64* out) {
  switch (ctx.state_size) {
    case 256: threefish_encrypt_256(ctx, in, out); break;
    case 512: threefish_encrypt_512(ctx, in, out); break;
    case 1024: threefish_encrypt_1024(ctx, in, out); break;
    default: break;
  }
}

void threefish_decrypt_block_words(const threefish_key& ctx, const u64* in, u64* out) {
  switch (ctx.state_size) {
    case 256: threefish_decrypt_256(ctx, in, out); break;
    case 512: threefish_decrypt_512(ctx, in, out); break;
    case 1024: threefish_decrypt_1024(ctx, in, out); break;
    default: break;
  }
}

// The byte forms go straight to the per-size cipher with the block held in
// local words, so in-place use is safe.
void threefish_encrypt_block_bytes(const threefish_key& ctx, const std::uint8_t* in,
                                   std::uint8_t* out) {
  switch (ctx.state_size) {
    case 256: bytes_op<4, true>(ctx, in, out); break;
    case 512: bytes_op<8, true>(ctx, in, out); break;
    case 1024: bytes_op<16, true>(ctx, in, out); break;
    default: break;
  }
}

void threefish_decrypt_block_bytes(const threefish_key& ctx, const std::uint8_t* in,
                                   std::uint8_t* out) {
  switch (ctx.state_size) {
    case 256: bytes_op<4, false>(ctx, in, out); break;
    case 512: bytes_op<8, false>(ctx, in, out); break;
    case 1024: bytes_op<16, false>(ctx, in, out); break;
    default: break;
  }
}
