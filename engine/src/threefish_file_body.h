// The Threefish-1024 key set-up of the "threefish" file cipher, which the
// gruvfish cipher and the header streams of both names share.
#pragma once

#include <cstddef>
#include <cstdint>

#include "primitives/threefish.h"

constexpr std::size_t threefish_block = 128;
constexpr int threefish_material_bytes = 144;  // key 128, tweak 16

// Key and tweak from the caller's key; false when the development failed
// (it has reported why).
bool threefish_file_key(const std::uint8_t* key, int keylen, threefish_key& ctx);
