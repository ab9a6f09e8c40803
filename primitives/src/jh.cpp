// JH in the bitsliced 64-bit form: the 1024-bit state is kept as 16 words in
// the byte order of H (8 rows of two halves), so no grouping of bits into
// 4-bit elements is needed; the round constants below are stored already
// arranged for that form, the S-boxes and the linear layer are Boolean
// formulas on whole words, and the bit permutation is done by mask-and-shift
// swaps of growing width. Nothing is allocated; the state stays in local
// words across the blocks of one update.
#include "primitives/jh.h"

#include <cstring>

#include "common/bytes.h"

namespace {

using u64 = std::uint64_t;
using u8 = std::uint8_t;

// E8 round constants in the bitsliced arrangement, as four little-endian
// words each; round r uses rc[r][i] and rc[r][i + 2] for half i.
alignas(16) constexpr u64 rc[42][4] = {
    {0x67f815dfa2ded572ull, 0x571523b70a15847bull, 0xf6875a4d90d6ab81ull, 0x402bd1c3c54f9f4eull},
    {0x9cfa455ce03a98eaull, 0x9a99b26699d2c503ull, 0x8a53bbf2b4960266ull, 0x31a2db881a1456b5ull},
    {0xdb0e199a5c5aa303ull, 0x1044c1870ab23f40ull, 0x1d959e848019051cull, 0xdccde75eadeb336full},
    {0x416bbf029213ba10ull, 0xd027bbf7156578dcull, 0x5078aa3739812c0aull, 0xd3910041d2bf1a3full},
    {0x907eccf60d5a2d42ull, 0xce97c0929c9f62ddull, 0xac442bc70ba75c18ull, 0x23fcc663d665dfd1ull},
    {0x1ab8e09e036c6e97ull, 0xa8ec6c447e450521ull, 0xfa618e5dbb03f1eeull, 0x97818394b29796fdull},
    {0x2f3003db37858e4aull, 0x956a9ffb2d8d672aull, 0x6c69b8f88173fe8aull, 0x14427fc04672c78aull},
    {0xc45ec7bd8f15f4c5ull, 0x80bb118fa76f4475ull, 0xbc88e4aeb775de52ull, 0xf4a3a6981e00b882ull},
    {0x1563a3a9338ff48eull, 0x89f9b7d524565faaull, 0xfde05a7c20edf1b6ull, 0x362c42065ae9ca36ull},
    {0x3d98fe4e433529ceull, 0xa74b9a7374f93a53ull, 0x86814e6f591ff5d0ull, 0x9f5ad8af81ad9d0eull},
    {0x6a6234ee670605a7ull, 0x2717b96ebe280b8bull, 0x3f1080c626077447ull, 0x7b487ec66f7ea0e0ull},
    {0xc0a4f84aa50a550dull, 0x9ef18e979fe7e391ull, 0xd48d605081727686ull, 0x62b0e5f3415a9e7eull},
    {0x7a205440ec1f9ffcull, 0x84c9f4ce001ae4e3ull, 0xd895fa9df594d74full, 0xa554c324117e2e55ull},
    {0x286efebd2872df5bull, 0xb2c4a50fe27ff578ull, 0x2ed349eeef7c8905ull, 0x7f5928eb85937e44ull},
    {0x4a3124b337695f70ull, 0x65e4d61df128865eull, 0xe720b95104771bc7ull, 0x8a87d423e843fe74ull},
    {0xf2947692a3e8297dull, 0xc1d9309b097acbddull, 0xe01bdc5bfb301b1dull, 0xbf829cf24f4924daull},
    {0xffbf70b431bae7a4ull, 0x48bcf8de0544320dull, 0x39d3bb5332fcae3bull, 0xa08b29e0c1c39f45ull},
    {0x0f09aef7fd05c9e5ull, 0x34f1904212347094ull, 0x95ed44e301b771a2ull, 0x4a982f4f368e3be9ull},
    {0x15f66ca0631d4088ull, 0xffaf52874b44c147ull, 0x30c60ae2f14abb7eull, 0xe68c6eccc5b67046ull},
    {0x00ca4fbd56a4d5a4ull, 0xae183ec84b849ddaull, 0xadd1643045ce5773ull, 0x67255c1468cea6e8ull},
    {0x16e10ecbf28cdaa3ull, 0x9a99949a5806e933ull, 0x7b846fc220b2601full, 0x1885d1a07facced1ull},
    {0xd319dd8da15b5932ull, 0x46b4a5aac01c9a50ull, 0xba6b04e467633d9full, 0x7eee560bab19caf6ull},
    {0x742128a9ea79b11full, 0xee51363b35f7bde9ull, 0x76d350755aac571dull, 0x01707da3fec2463aull},
    {0x42d8a498afc135f7ull, 0x79676b9e20eced78ull, 0xa8db3aea15638341ull, 0x832c83324d3bc3faull},
    {0xf347271c1f3b40a7ull, 0x9a762db734f04059ull, 0xfd4f21d26c4e3ee7ull, 0xef5957dc398dfdb8ull},
    {0xdaeb492b490c9b8dull, 0x0d70f36849d7a25bull, 0x84558d7ad0ae3b7dull, 0x658ef8e4f0e9a5f5ull},
    {0x533b1036f4a2b8a0ull, 0x5aec3e759e07a80cull, 0x4f88e85692946891ull, 0x4cbcbaf8555cb05bull},
    {0x7b9487f3993bbbe3ull, 0x5d1c6b72d6f4da75ull, 0x6db334dc28acae64ull, 0x71db28b850a5346cull},
    {0x2a518d10f2e261f8ull, 0xfc75dd593364dbe3ull, 0xa23fce43f1bcac1cull, 0xb043e8023cd1bb67ull},
    {0x75a12988ca5b0a33ull, 0x5c5316b44d19347full, 0x1e4d790ec3943b92ull, 0x3fafeeb6d7757479ull},
    {0x21391abef7d4a8eaull, 0x5127234c097ef45cull, 0xd23c32ba5324a326ull, 0xadd5a66d4a17a344ull},
    {0x08c9f2afa63e1db5ull, 0x563c6b91983d5983ull, 0x4d608672a17cf84cull, 0xf6c76e08cc3ee246ull},
    {0x5e76bcb1b333982full, 0x2ae6c4efa566d62bull, 0x36d4c1bee8b6f406ull, 0x6321efbc1582ee74ull},
    {0x69c953f40d4ec1fdull, 0x26585806c45a7da7ull, 0x16fae0061614c17eull, 0x3f9d63283daf907eull},
    {0x0cd29b00e3f2c9d2ull, 0x300cd4b730ceaa5full, 0x9832e0f216512a74ull, 0x9af8cee3d830eb0dull},
    {0x9279f1b57b9ec54bull, 0xd36886046ee651ffull, 0x316796e6574d239bull, 0x05750a17f3a6e6ccull},
    {0xce6c3213d98176b1ull, 0x62a205f88452173cull, 0x47154778b3cb2bf4ull, 0x486a9323825446ffull},
    {0x65655e4e0758df38ull, 0x8e5086fc897cfcf2ull, 0x86ca0bd0442e7031ull, 0x4e477830a20940f0ull},
    {0x8338f7d139eea065ull, 0xbd3a2ce437e95ef7ull, 0x6ff8130126b29721ull, 0xe7de9fefd1ed44a3ull},
    {0xd992257615dfa08bull, 0xbe42dc12f6f7853cull, 0x7eb027ab7ceca7d8ull, 0xdea83eaada7d8d53ull},
    {0xd86902bd93ce25aaull, 0xf908731afd43f65aull, 0xa5194a17daef5fc0ull, 0x6a21fd4c33664d97ull},
    {0x701541db3198b435ull, 0x9b54cdedbb0f1eeaull, 0x72409751a163d09aull, 0xe26f4791bf9d75f6ull},
};

// H(0) for 224, 256, 384 and 512 bits: F8 of H(-1) (the digest size as a
// 16-bit big-endian number in bytes 0 and 1, all else zero) with an all-zero
// message block.
alignas(16) constexpr u64 initial_values[4][8][2] = {
    // JH-224
    {{0xac989af962ddfe2dull, 0xe734d619d6ac7caeull},
     {0x161230bc051083a4ull, 0x941466c9c63860b8ull},
     {0x6f7080259f89d966ull, 0xdc1a9b1d1ba39eceull},
     {0x106e367b5f32e811ull, 0xc106fa027f8594f9ull},
     {0xb340c8d85c1b4f1bull, 0x9980736e7fa1f697ull},
     {0xd3a3eaada593dfdcull, 0x689a53c9dee831a4ull},
     {0xe4a186ec8aa9b422ull, 0xf06ce59c95ac74d5ull},
     {0xbf2babb5ea0d9615ull, 0x6eea64ddf0dc1196ull},
    },
    // JH-256
    {{0xebd3202c41a398ebull, 0xc145b29c7bbecd92ull},
     {0xfac7d4609151931cull, 0x038a507ed6820026ull},
     {0x45b92677269e23a4ull, 0x77941ad4481afbe0ull},
     {0x7a176b0226abb5cdull, 0xa82fff0f4224f056ull},
     {0x754d2e7f8996a371ull, 0x62e27df70849141dull},
     {0x948f2476f7957627ull, 0x6c29804757b6d587ull},
     {0x6c0d8eac2d275e5cull, 0x0f7a0557c6508451ull},
     {0xea12247067d3e47bull, 0x69d71cd313abe389ull},
    },
    // JH-384
    {{0x8a3913d8c63b1e48ull, 0x9b87de4a895e3b6dull},
     {0x2ead80d468eafa63ull, 0x67820f4821cb2c33ull},
     {0x28b982904dc8ae98ull, 0x4942114130ea55d4ull},
     {0xec474892b255f536ull, 0xe13cf4ba930a25c7ull},
     {0x4c45db278a7f9b56ull, 0x0eaf976349bdfc9eull},
     {0xcd80aa267dc29f58ull, 0xda2eeb9d8c8bc080ull},
     {0x3a37d5f8e881798aull, 0x717ad1ddad6739f4ull},
     {0x94d375a4bdd3b4a9ull, 0x7f734298ba3f6c97ull},
    },
    // JH-512
    {{0x17aa003e964bd16full, 0x43d5157a052e6a63ull},
     {0x0bef970c8d5e228aull, 0x61c3b3f2591234e9ull},
     {0x1e806f53c1a01d89ull, 0x806d2bea6b05a92aull},
     {0xa6ba7520dbcc8e58ull, 0xf73bf8ba763a0fa9ull},
     {0x694ae34105e66901ull, 0x5ae66f2e8e8ab546ull},
     {0x243c84c1d0a74710ull, 0x99c15a2db1716e3bull},
     {0x56f8b19decf657cfull, 0x56b116577c8806a7ull},
     {0xfb1785e6dffcc2e3ull, 0x4bdd8ccc78465a54ull},
    },
};

int size_index(std::int32_t digest_bits) {
  switch (digest_bits) {
    case 224: return 0;
    case 256: return 1;
    case 384: return 2;
    case 512: return 3;
    default: return -1;
  }
}

// Two S-boxes side by side (one on each group of four rows); each bit of the
// constant chooses S0 or S1 for its position.
#define JH_SS(m0, m1, m2, m3, m4, m5, m6, m7, cc0, cc1) \
  do {                                                  \
    m3 = ~(m3);                                         \
    m7 = ~(m7);                                         \
    m0 ^= (~(m2)) & (cc0);                              \
    m4 ^= (~(m6)) & (cc1);                              \
    auto t0_ = (cc0) ^ ((m0) & (m1));                   \
    auto t1_ = (cc1) ^ ((m4) & (m5));                   \
    m0 ^= (m2) & (m3);                                  \
    m4 ^= (m6) & (m7);                                  \
    m3 ^= (~(m1)) & (m2);                               \
    m7 ^= (~(m5)) & (m6);                               \
    m1 ^= (m0) & (m2);                                  \
    m5 ^= (m4) & (m6);                                  \
    m2 ^= (m0) & (~(m3));                               \
    m6 ^= (m4) & (~(m7));                               \
    m0 ^= (m1) | (m3);                                  \
    m4 ^= (m5) | (m7);                                  \
    m3 ^= (m1) & (m2);                                  \
    m7 ^= (m5) & (m6);                                  \
    m1 ^= t0_ & (m0);                                   \
    m5 ^= t1_ & (m4);                                   \
    m2 ^= t0_;                                          \
    m6 ^= t1_;                                          \
  } while (0)

// The linear layer: a maximum-distance-separable code over GF(2^4), in
// bitsliced form.
#define JH_L(m0, m1, m2, m3, m4, m5, m6, m7) \
  do {                                       \
    m4 ^= m1;                                \
    m5 ^= m2;                                \
    m6 ^= (m0) ^ (m3);                       \
    m7 ^= m0;                                \
    m0 ^= m5;                                \
    m1 ^= m6;                                \
    m2 ^= (m4) ^ (m7);                       \
    m3 ^= m4;                                \
  } while (0)

// The two 64-bit halves of a row side by side: every Boolean formula below
// works on both halves at once (the compiler maps this onto 128-bit vector
// registers where the machine has them, and onto two 64-bit words where it
// has not). Lane i of row r is word 2r + i of H.
typedef u64 row_t __attribute__((vector_size(16)));

// Exchange neighbouring groups of 2^K bits in each half.
template <int K>
inline __attribute__((always_inline)) row_t swap_groups(row_t x) {
  if constexpr (K == 0) return (x & 0x5555555555555555ull) << 1 | ((x >> 1) & 0x5555555555555555ull);
  if constexpr (K == 1) return (x & 0x3333333333333333ull) << 2 | ((x >> 2) & 0x3333333333333333ull);
  if constexpr (K == 2) return (x & 0x0f0f0f0f0f0f0f0full) << 4 | ((x >> 4) & 0x0f0f0f0f0f0f0f0full);
  if constexpr (K == 3) return (x & 0x00ff00ff00ff00ffull) << 8 | ((x >> 8) & 0x00ff00ff00ff00ffull);
  if constexpr (K == 4) return (x & 0x0000ffff0000ffffull) << 16 | ((x >> 16) & 0x0000ffff0000ffffull);
  if constexpr (K == 5) return x << 32 | x >> 32;
  return x;
}

inline __attribute__((always_inline)) row_t swap_halves(row_t x) { return row_t{x[1], x[0]}; }

// One round; K = r mod 7. The S-boxes run on rows 0, 2, 4, 6 and 1, 3, 5, 7
// with the constant words c[i] and c[i + 2] for half i. Rounds 0 to 5 of a
// group end with the swap of 2^K-bit groups in the odd rows, round 6 with the
// exchange of the two halves of the odd rows.
template <int K>
inline __attribute__((always_inline)) void jh_round(row_t (&x)[8], const u64* c) {
  row_t cc0, cc1;
  std::memcpy(&cc0, c, 16);
  std::memcpy(&cc1, c + 2, 16);
  JH_SS(x[0], x[2], x[4], x[6], x[1], x[3], x[5], x[7], cc0, cc1);
  JH_L(x[0], x[2], x[4], x[6], x[1], x[3], x[5], x[7]);
  if constexpr (K < 6) {
    x[1] = swap_groups<K>(x[1]);
    x[3] = swap_groups<K>(x[3]);
    x[5] = swap_groups<K>(x[5]);
    x[7] = swap_groups<K>(x[7]);
  } else {
    x[1] = swap_halves(x[1]);
    x[3] = swap_halves(x[3]);
    x[5] = swap_halves(x[5]);
    x[7] = swap_halves(x[7]);
  }
}

inline __attribute__((always_inline)) void e8(row_t (&x)[8]) {
  for (int g = 0; g < 42; g += 7) {
    jh_round<0>(x, rc[g + 0]);
    jh_round<1>(x, rc[g + 1]);
    jh_round<2>(x, rc[g + 2]);
    jh_round<3>(x, rc[g + 3]);
    jh_round<4>(x, rc[g + 4]);
    jh_round<5>(x, rc[g + 5]);
    jh_round<6>(x, rc[g + 6]);
  }
}

// F8 over `count` consecutive 64-byte blocks; the state stays in local rows
// between blocks.
void compress(jh_state& s, const u8* blocks, std::uint64_t count) {
  row_t x[8];
  for (int r = 0; r < 8; ++r) x[r] = row_t{s.chain[r][0], s.chain[r][1]};
  for (; count > 0; --count, blocks += jh_block_bytes) {
    row_t m[4];
    for (int r = 0; r < 4; ++r) m[r] = row_t{load_le64(blocks + 16 * r), load_le64(blocks + 16 * r + 8)};
    for (int r = 0; r < 4; ++r) x[r] ^= m[r];
    e8(x);
    for (int r = 0; r < 4; ++r) x[4 + r] ^= m[r];
  }
  for (int r = 0; r < 8; ++r) {
    s.chain[r][0] = x[r][0];
    s.chain[r][1] = x[r][1];
  }
}

}  // namespace

int jh_init(jh_state& s, std::int32_t digest_bits) {
  s.digest_size = digest_bits;
  s.message_bits = 0;
  s.buffered_bits = 0;
  const int k = size_index(digest_bits);
  if (k < 0)
    std::memset(s.chain, 0, sizeof s.chain);
  else
    std::memcpy(s.chain, initial_values[k], sizeof s.chain);
  return 0;
}

int jh_update(jh_state& s, const u8* data, std::uint64_t bits) {
  s.message_bits += bits;
  if (s.buffered_bits > 0) {
    const std::uint64_t held = s.buffered_bits;
    if (held + bits < jh_block_bits) {
      if (bits > 0) std::memcpy(s.buffer + held / 8, data, (bits + 7) / 8);
      s.buffered_bits = held + bits;
      return 0;
    }
    const std::uint64_t fill = jh_block_bytes - held / 8;
    std::memcpy(s.buffer + held / 8, data, fill);
    compress(s, s.buffer, 1);
    s.buffered_bits = 0;
    data += fill;
    bits -= jh_block_bits - held;
  }
  const std::uint64_t whole = bits / jh_block_bits;
  if (whole > 0) {
    compress(s, data, whole);
    data += whole * jh_block_bytes;
    bits -= whole * jh_block_bits;
  }
  if (bits > 0) std::memcpy(s.buffer, data, (bits + 7) / 8);
  s.buffered_bits = bits;
  return 0;
}

int jh_final(jh_state& s, u8* digest) {
  const int k = size_index(s.digest_size);
  if (k < 0) return 0;
  const std::uint64_t length = s.message_bits;
  if (length % jh_block_bits == 0) {
    std::memset(s.buffer, 0, jh_block_bytes);
    s.buffer[0] = 0x80;
    store_be64(s.buffer + 56, length);
    compress(s, s.buffer, 1);
  } else {
    // The bits below the message in a partial last byte are already 0, so
    // only the bytes behind it are cleared.
    const std::uint64_t used = (s.buffered_bits + 7) / 8;
    std::memset(s.buffer + used, 0, jh_block_bytes - used);
    s.buffer[(length % jh_block_bits) / 8] |= u8(1u << (7 - length % 8));
    compress(s, s.buffer, 1);
    std::memset(s.buffer, 0, jh_block_bytes);
    store_be64(s.buffer + 56, length);
    compress(s, s.buffer, 1);
  }
  u8 h[jh_chain_bytes];
  for (int w = 0; w < 16; ++w) store_le64(h + 8 * w, s.chain[w >> 1][w & 1]);
  const int n = s.digest_size / 8;
  std::memcpy(digest, h + jh_chain_bytes - n, n);
  return 0;
}

int jh_hash(std::int32_t digest_bits, const u8* data, std::uint64_t bits, u8* digest) {
  if (size_index(digest_bits) < 0) return 2;
  jh_state s;
  jh_init(s, digest_bits);
  jh_update(s, data, bits);
  jh_final(s, digest);
  return 0;
}
