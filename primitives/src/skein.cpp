// Skein 1.3 over the straight-line Threefish rounds. Whole blocks are
// compressed straight from the caller's data; only the bytes that complete
// a partly filled buffer and the last 1 to B bytes of a message are copied.
// The last block of a message, even a full one, stays in the buffer until
// the final step, which compresses it with the final flag.
#include "primitives/skein.h"

#include <cstring>

#include "common/bytes.h"
#include "threefish_core.h"

using tf_core::u64;
using u8 = std::uint8_t;

namespace {

// Precomputed initial chaining values: the configuration stage of each
// digest length without key, tree word 0.
constexpr u64 iv_256_128[4] = {
    0xE1111906964D7260ull, 0x883DAAA77C8D811Cull, 0x10080DF491960F7Aull, 0xCCF7DDE5B45BC1C2ull,
};
constexpr u64 iv_256_160[4] = {
    0x1420231472825E98ull, 0x2AC4E9A25A77E590ull, 0xD47A58568838D63Eull, 0x2DD2E4968586AB7Dull,
};
constexpr u64 iv_256_224[4] = {
    0xC6098A8C9AE5EA0Bull, 0x876D568608C5191Cull, 0x99CB88D7D7F53884ull, 0x384BDDB1AEDDB5DEull,
};
constexpr u64 iv_256_256[4] = {
    0xFC9DA860D048B449ull, 0x2FCA66479FA7D833ull, 0xB33BC3896656840Full, 0x6A54E920FDE8DA69ull,
};
constexpr u64 iv_512_224[8] = {
    0xCCD0616248677224ull, 0xCBA65CF3A92339EFull, 0x8CCD69D652FF4B64ull, 0x398AED7B3AB890B4ull,
    0x0F59D1B1457D2BD0ull, 0x6776FE6575D4EB3Dull, 0x99FBC70E997413E9ull, 0x9E2CFCCFE1C41EF7ull,
};
constexpr u64 iv_512_256[8] = {
    0xCCD044A12FDB3E13ull, 0xE83590301A79A9EBull, 0x55AEA0614F816E6Full, 0x2A2767A4AE9B94DBull,
    0xEC06025E74DD7683ull, 0xE7A436CDC4746251ull, 0xC36FBAF9393AD185ull, 0x3EEDBA1833EDFC13ull,
};
constexpr u64 iv_512_384[8] = {
    0xA3F6C6BF3A75EF5Full, 0xB0FEF9CCFD84FAA4ull, 0x9D77DD663D770CFEull, 0xD798CBF3B468FDDAull,
    0x1BC4A6668A0E4465ull, 0x7ED7D434E5807407ull, 0x548FC1ACD4EC44D6ull, 0x266E17546AA18FF8ull,
};
constexpr u64 iv_512_512[8] = {
    0x4903ADFF749C51CEull, 0x0D95DE399746DF03ull, 0x8FD1934127C79BCEull, 0x9A255629FF352CB1ull,
    0x5DB62599DF6CA7B0ull, 0xEABE394CA9D5C3F4ull, 0x991112C71A75B523ull, 0xAE18A40B660FCC33ull,
};
constexpr u64 iv_1024_384[16] = {
    0x5102B6B8C1894A35ull, 0xFEEBC9E3FE8AF11Aull, 0x0C807F06E32BED71ull, 0x60C13A52B41A91F6ull,
    0x9716D35DD4917C38ull, 0xE780DF126FD31D3Aull, 0x797846B6C898303Aull, 0xB172C2A8B3572A3Bull,
    0xC9BC8203A6104A6Cull, 0x65909338D75624F4ull, 0x94BCC5684B3F81A0ull, 0x3EBBF51E10ECFD46ull,
    0x2DF50F0BEEB08542ull, 0x3B5A65300DBC6516ull, 0x484B9CD2167BBCE1ull, 0x2D136947D4CBAFEAull,
};
constexpr u64 iv_1024_512[16] = {
    0xCAEC0E5D7C1B1B18ull, 0xA01B0E045F03E802ull, 0x33840451ED912885ull, 0x374AFB04EAEC2E1Cull,
    0xDF25A0E2813581F7ull, 0xE40040938B12F9D2ull, 0xA662D539C2ED39B6ull, 0xFA8B85CF45D8C75Aull,
    0x8316ED8E29EDE796ull, 0x053289C02E9F91B8ull, 0xC3F8EF1D6D518B73ull, 0xBDCEC3C4D5EF332Eull,
    0x549A7E5222974487ull, 0x670708725B749816ull, 0xB9CD28FBF0581BD1ull, 0x0E2940B815804974ull,
};
constexpr u64 iv_1024_1024[16] = {
    0xD593DA0741E72355ull, 0x15B5E511AC73E00Cull, 0x5180E5AEBAF2C4F0ull, 0x03BD41D3FCBCAFAFull,
    0x1CAEC6FD1983A898ull, 0x6E510B8BCDD0589Full, 0x77E2BDFDC6394ADAull, 0xC11E1DB524DCB0A3ull,
    0xD6D14AF9C6329AB5ull, 0x6A9B0BFC6EB67E0Dull, 0x9243C60DCCFF1332ull, 0x1A1F1DDE743F02D4ull,
    0x0996753C10ED0BB8ull, 0x6572DD22F2B4969Aull, 0x61FD3062D00A579Aull, 0x1DE0536E8682E539ull,
};

// Gives nullptr for a digest length without a table, which sends init through the configuration
// stage. A 256-bit digest, for example, has a table for 4 and 8 words but not for 16.
template <int Nw>
const u64* precomputed_iv(u64 digest_bits) {
  if constexpr (Nw == 4) {
    switch (digest_bits) {
      case 128: return iv_256_128;
      case 160: return iv_256_160;
      case 224: return iv_256_224;
      case 256: return iv_256_256;
    }
  } else if constexpr (Nw == 8) {
    switch (digest_bits) {
      case 224: return iv_512_224;
      case 256: return iv_512_256;
      case 384: return iv_512_384;
      case 512: return iv_512_512;
    }
  } else {
    switch (digest_bits) {
      case 384: return iv_1024_384;
      case 512: return iv_1024_512;
      case 1024: return iv_1024_1024;
    }
  }
  return nullptr;
}

// Compresses count blocks into the chaining value, using it as the Threefish key for each block.
// byte_count is added to the position once per block, so several blocks may be passed together
// only if they all count the same number of bytes.
template <int Nw>
void process(skein_ctx_n<Nw>& c, const u8* blocks, u64 count, u64 byte_count) {
  u64 chain[Nw];
  for (int i = 0; i < Nw; ++i) chain[i] = c.chain[i];
  u64 t0 = c.t0;
  u64 t1 = c.t1;
  for (; count > 0; --count, blocks += Nw * 8) {
    t0 += byte_count;
    u64 k[Nw + 1];
    // The extra key word is the XOR of all chaining words with the cipher's constant, as the
    // Threefish key schedule expects.
    u64 parity = tf_core::c240;
    for (int i = 0; i < Nw; ++i) {
      k[i] = chain[i];
      parity ^= chain[i];
    }
    k[Nw] = parity;
    const u64 t[3] = {t0, t1, t0 ^ t1};
    u64 w[Nw];
    u64 x[Nw];
    // Words are loaded as little-endian on any host, so digests do not depend on the machine. w
    // keeps the plain block for the feed-forward after the encryption.
    for (int i = 0; i < Nw; ++i) x[i] = w[i] = load_le64(blocks + 8 * i);
    tf_core::encrypt<Nw>(x, k, t);
    // Feed-forward: the XOR with the plain block makes the step one-way, which the bare cipher
    // under a known key is not.
    for (int i = 0; i < Nw; ++i) chain[i] = x[i] ^ w[i];
    // Only the first block of a stage carries the first flag; start_stage sets it again through
    // its t1 argument.
    t1 &= ~skein_t1_first;
  }
  for (int i = 0; i < Nw; ++i) c.chain[i] = chain[i];
  c.t0 = t0;
  c.t1 = t1;
}

// Begins a new stage with position 0 and an empty buffer. The chaining value stays, since it
// carries the previous stage's result into this one.
template <int Nw>
void start_stage(skein_ctx_n<Nw>& c, u64 t1) {
  c.t0 = 0;
  c.t1 = t1;
  c.buffered = 0;
}

// Keeps the rule that after any non-empty input at least one byte stays buffered, so that
// final_block has the true last block. With 64-byte blocks, 10 bytes buffered and 150 new ones, 54
// complete the buffer, 64 are compressed in place and 32 are kept.
template <int Nw>
void update(skein_ctx_n<Nw>& c, const u8* data, u64 bytes) {
  constexpr u64 b = Nw * 8;
  // Strictly greater: data that just fills the buffer is not compressed, since it may be the end
  // of the message. When the branch is taken there is more data than fill, so something always
  // remains after the subtraction.
  if (c.buffered + bytes > b) {
    if (c.buffered > 0) {
      const u64 fill = b - c.buffered;
      std::memcpy(c.buffer + c.buffered, data, fill);
      data += fill;
      bytes -= fill;
      process(c, c.buffer, 1, b);
      c.buffered = 0;
    }
    if (bytes > b) {
      // The minus one holds back a full last block: 128 bytes at a block size of 64 give 127 / 64
      // = 1 block compressed and 64 bytes left for the buffer.
      const u64 whole = (bytes - 1) / b;
      process(c, data, whole, b);
      data += whole * b;
      bytes -= whole * b;
    }
  }
  if (bytes > 0) {
    std::memcpy(c.buffer + c.buffered, data, bytes);
    c.buffered += bytes;
  }
}

// Compresses the buffered bytes as the final block of the current stage.
template <int Nw>
void final_block(skein_ctx_n<Nw>& c) {
  constexpr u64 b = Nw * 8;
  c.t1 |= skein_t1_final;
  // The buffer can still hold bytes of earlier blocks behind the current ones, so the rest has to
  // be cleared.
  if (c.buffered < b) std::memset(c.buffer + c.buffered, 0, b - c.buffered);
  // Only the real bytes are counted, which tells zero padding from zeros in the message. An empty
  // message is one zero block that counts 0 bytes.
  process(c, c.buffer, 1, c.buffered);
}

// Produces the digest in counter mode: each output block compresses its index under the same
// chaining value. A 1024-bit digest from a 512-bit state takes two blocks, with indices 0 and 1.
// out must hold digest_bits rounded up to whole bytes.
template <int Nw>
void output_stage(skein_ctx_n<Nw>& c, u8* out) {
  constexpr u64 b = Nw * 8;
  const u64 n = (c.digest_bits + 7) / 8;
  u64 kept[Nw];
  for (int i = 0; i < Nw; ++i) kept[i] = c.chain[i];
  for (u64 i = 0; i * b < n; ++i) {
    std::memset(c.buffer, 0, b);
    store_le64(c.buffer, i);
    // Repeated for every block because process advances the position and clears the first flag. No
    // final_block runs here, so the constant has to bring all flags of a one-block stage.
    start_stage(c, skein_t1_out_start);
    // The eight bytes counted are the index word; the zeros behind it are padding.
    process(c, c.buffer, 1, 8);
    u8 block[b];
    for (int w = 0; w < Nw; ++w) store_le64(block + 8 * w, c.chain[w]);
    // The last block may be cut: a 160-bit digest from a 256-bit state copies 20 of the 32 bytes.
    const u64 take = n - i * b < b ? n - i * b : b;
    std::memcpy(out + i * b, block, take);
    // Puts the chaining value back for the next index. It also leaves the context as it was before
    // the output, so the stage can be run again with the same result.
    for (int w = 0; w < Nw; ++w) c.chain[w] = kept[w];
  }
}

// Ends the stage without the output transformation and writes the whole chaining value, Nw * 8
// bytes, whatever digest_bits says.
template <int Nw>
void final_pad(skein_ctx_n<Nw>& c, u8* out) {
  final_block(c);
  for (int w = 0; w < Nw; ++w) store_le64(out + 8 * w, c.chain[w]);
}

// Binds the schema, digest length and tree parameters into the chaining value, so different
// settings give unrelated digests. It ends by opening the message stage, after which update may be
// called.
template <int Nw>
void config_stage(skein_ctx_n<Nw>& c, u64 digest_bits, u64 tree_word) {
  c.digest_bits = digest_bits;
  start_stage(c, skein_t1_cfg_start);
  u8 cfg[Nw * 8] = {};
  store_le64(cfg, skein_schema_word);
  store_le64(cfg + 8, digest_bits);
  store_le64(cfg + 16, tree_word);
  process(c, cfg, 1, skein_cfg_bytes);
  start_stage(c, skein_t1_msg_start);
}

// With a key, a key stage runs first and its result becomes the chaining value for the
// configuration. Without one the configuration starts from zero, and key may be null because it is
// not read.
template <int Nw>
void init_ext(skein_ctx_n<Nw>& c, u64 digest_bits, u64 tree_word, const u8* key, u64 key_bytes) {
  for (int i = 0; i < Nw; ++i) c.chain[i] = 0;
  if (key_bytes > 0) {
    // The key stage's result is a full state. config_stage then replaces this with the caller's
    // digest length.
    c.digest_bits = Nw * 64;
    start_stage(c, skein_t1_key_start);
    update(c, key, key_bytes);
    u8 block[Nw * 8];
    final_pad(c, block);
    for (int i = 0; i < Nw; ++i) c.chain[i] = load_le64(block + 8 * i);
  }
  config_stage(c, digest_bits, tree_word);
}

// The tables hold what config_stage would compute from a zero chaining value with tree word 0, so
// both branches end in the same kind of state. The table branch merely saves one compression.
template <int Nw>
void init(skein_ctx_n<Nw>& c, u64 digest_bits) {
  if (const u64* iv = precomputed_iv<Nw>(digest_bits)) {
    for (int i = 0; i < Nw; ++i) c.chain[i] = iv[i];
    c.digest_bits = digest_bits;
    start_stage(c, skein_t1_msg_start);
  } else {
    for (int i = 0; i < Nw; ++i) c.chain[i] = 0;
    config_stage(c, digest_bits, 0);
  }
}

template <int Nw>
void final(skein_ctx_n<Nw>& c, u8* out) {
  final_block(c);
  output_stage(c, out);
}

}  // namespace

// Stamps out the public functions of one state size as thin calls of the templates above. NW must
// be N / 64, the number of 64-bit words in the state. The int results are always 0.
#define SKEIN_FIRST_LAYER(N, NW)                                                              \
  void skein_##N##_process_block(skein_##N##_ctx& c, const u8* blocks, u64 count,             \
                                 u64 byte_count) {                                            \
    process<NW>(c, blocks, count, byte_count);                                                \
  }                                                                                           \
  int skein_##N##_init(skein_##N##_ctx& c, u64 digest_bits) {                                 \
    init<NW>(c, digest_bits);                                                                 \
    return 0;                                                                                 \
  }                                                                                           \
  int skein_##N##_init_ext(skein_##N##_ctx& c, u64 digest_bits, u64 tree_word, const u8* key, \
                           u64 key_bytes) {                                                   \
    init_ext<NW>(c, digest_bits, tree_word, key, key_bytes);                                  \
    return 0;                                                                                 \
  }                                                                                           \
  int skein_##N##_update(skein_##N##_ctx& c, const u8* data, u64 bytes) {                     \
    update<NW>(c, data, bytes);                                                               \
    return 0;                                                                                 \
  }                                                                                           \
  int skein_##N##_final(skein_##N##_ctx& c, u8* out) {                                        \
    final<NW>(c, out);                                                                        \
    return 0;                                                                                 \
  }                                                                                           \
  int skein_##N##_final_pad(skein_##N##_ctx& c, u8* out) {                                    \
    final_pad<NW>(c, out);                                                                    \
    return 0;                                                                                 \
  }                                                                                           \
  int skein_##N##_output(skein_##N##_ctx& c, u8* out) {                                       \
    output_stage<NW>(c, out);                                                                 \
    return 0;                                                                                 \
  }

SKEIN_FIRST_LAYER(256, 4)
SKEIN_FIRST_LAYER(512, 8)
SKEIN_FIRST_LAYER(1024, 16)

// Second layer: dispatch on the state size; F receives the per-size context.
namespace {

// Calls f with the context that matches state_size and returns 0. For any other size f is not
// called and the answer is 1, which the second-layer functions pass on, except skein_reset, which
// returns nothing.
template <typename F>
int with_size(skein_ctx& ctx, F&& f) {
  switch (ctx.state_size) {
    case 256: f(ctx.m.s256); return 0;
    case 512: f(ctx.m.s512); return 0;
    case 1024: f(ctx.m.s1024); return 0;
    default: return 1;
  }
}

// Keeps the chaining value as it stands before any message data, for skein_reset.
template <int Nw>
void save_chain(skein_ctx& ctx, const skein_ctx_n<Nw>& c) {
  for (int i = 0; i < Nw; ++i) ctx.saved_chain[i] = c.chain[i];
}

}  // namespace

// Has to run before the init functions, which choose the context by state_size. The size is not
// checked here: an unsupported one shows up as 1 from the next call.
int skein_ctx_prepare(skein_ctx& ctx, std::uint32_t state_bits) {
  std::memset(&ctx, 0, sizeof ctx);
  ctx.state_size = state_bits;
  return 0;
}

// Goes through the configuration stage with no key, so the precomputed tables are not used on this
// path.
int skein_init(skein_ctx& ctx, u64 digest_bits) {
  return skein_mac_init(ctx, nullptr, 0, digest_bits);
}

// The chaining value is saved after the key and configuration stages, so a reset can start the
// next message under the same key without processing it again.
int skein_mac_init(skein_ctx& ctx, const u8* key, u64 key_bytes, u64 digest_bits) {
  return with_size(ctx, [&](auto& c) {
    init_ext(c, digest_bits, 0, key, key_bytes);
    save_chain(ctx, c);
  });
}

// Prepares for another message with the same key and digest length. The digest length is still in
// the context, since neither the message nor the output stage changes it.
void skein_reset(skein_ctx& ctx) {
  with_size(ctx, [&](auto& c) {
    constexpr int nw = sizeof c.chain / sizeof c.chain[0];
    for (int i = 0; i < nw; ++i) c.chain[i] = ctx.saved_chain[i];
    start_stage(c, skein_t1_msg_start);
  });
}

int skein_update(skein_ctx& ctx, const u8* data, u64 bytes) {
  return with_size(ctx, [&](auto& c) { update(c, data, bytes); });
}

// A partial byte has to end the message: it is padded at once, and bytes added later would follow
// the padding. Message bits are taken from the top of the last byte downwards.
int skein_update_bits(skein_ctx& ctx, const u8* data, u64 bits) {
  if (bits % 8 == 0) return skein_update(ctx, data, bits / 8);
  return with_size(ctx, [&](auto& c) {
    // The quotient leaves out the partial byte, so one is added: 11 bits are passed as 2 bytes.
    update(c, data, bits / 8 + 1);
    // Marks the message as bit-padded, so that it differs from a whole-byte message whose last
    // byte happens to look the same.
    c.t1 |= skein_t1_bit_pad;
    // Keep the message bits at the top of the last byte, set the bit below
    // them and clear the rest.
    const u8 mask = u8(1u << (7 - bits % 8));
    // This byte is still in the buffer because update never compresses the end of its input, and
    // at least one byte was just added.
    u8& last = c.buffer[c.buffered - 1];
    // With 3 bits in the last byte the mask is 0x10. A byte 0xA7 is cut to 0xA0 by the complement
    // 0xF0, and setting the mask bit gives 0xB0.
    last = u8((last & u8(0u - mask)) | mask);
  });
}

// Afterwards the chaining value includes the message's final block, so a new message needs
// skein_reset or a fresh init first.
int skein_final(skein_ctx& ctx, u8* out) {
  return with_size(ctx, [&](auto& c) { final(c, out); });
}
