// The block file cipher: the Gruvs Feistel block ciphers and AES-256, CBC
// (chaining 1) or independent blocks, over the plain stream
//
//   "si3:" <size as %lld> " "  |  pool bytes up to position pad  |  file bytes
//
// of n = ceil((size + 50) / blk) blocks, pad = n blk - size, blk = 2 half
// (16 for "aes"). The body is exactly n cipher blocks.
//
// Both runs expect the input open (the reader's positioned at the body) and
// create the progress dialog, prepare the key, stream block by block and
// commit the staged output only when every block went through. They report
// their own failures and return false then, leaving no output file.
#pragma once

#include <cstdint>
#include <string>

#include "cipher_io.h"
#include "engine/cipher_table.h"
#include "engine/pool_tap.h"

// Longest size text: "si3:" plus 19 digits plus the blank.
constexpr int block_size_text_max = 24;
// Bytes of size text and padding that every plain stream holds at least.
constexpr int block_min_padding = 50;

struct block_run {
  const cipher_info* cipher = nullptr;  // a block name
  const std::uint8_t* key = nullptr;
  int keylen = 0;
  int rounds = 0;
  int depth = 0;
  int half = 0;  // already 8 for "aes"
  bool cbc = true;
  bool progress = false;
};

// Number of blocks and padding of a plain file of `size` bytes.
struct block_layout {
  std::int64_t blocks;
  std::int64_t pad;
};
block_layout block_layout_for(std::int64_t size, int blk);
// The single pool draws block_encipher makes for a plain file of `size`
// bytes in blocks of `blk` bytes: the padding after the size text.
std::int64_t block_pad_draws(std::int64_t size, int blk);

bool block_encipher(const block_run& run, pool_tap& pool, cipher_input& in,
                    const std::string& out_path);
// The body starts at `offset` of `in` (already positioned there).
bool block_decipher(const block_run& run, cipher_input& in, std::int64_t offset,
                    const std::string& out_path);
