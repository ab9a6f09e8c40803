// The Threefish file body, shared by the "threefish" operations and the
// marker-driven stream decipherment; and the Threefish key set-up that the
// gruvfish cipher shares.
#pragma once

#include <cstdint>

#include "cipher_io.h"
#include "engine/pool_tap.h"
#include "primitives/threefish.h"

constexpr std::size_t threefish_block = 128;
constexpr int threefish_material_bytes = 144;  // key 128, tweak 16

// Key and tweak from the caller's key; false when the development failed
// (it has reported why).
bool threefish_file_key(const std::uint8_t* key, int keylen, threefish_key& ctx);

// counter := counter + 1 modulo 256^n.
void stream_counter_increment(std::uint8_t* counter, std::size_t n);

bool threefish_encipher_body(const threefish_key& ctx, pool_tap& pool, int iv_mode,
                             cipher_input& in, staged_output& out, cipher_progress& gauge);
// in positioned at offset; fewer than 128 bytes there: "Error, couldn't get IV".
bool threefish_decipher_body(const threefish_key& ctx, int iv_mode, cipher_input& in,
                             std::int64_t offset, staged_output& out, cipher_progress& gauge);
