// Helpers shared by the compressors and develop functions.
#pragma once

#include <cstddef>
#include <cstdint>

namespace gruvs {

// A signed length as a byte count (negative lengths count as 0).
inline std::size_t sz(int len) { return len > 0 ? std::size_t(len) : 0; }

// A malloc'd buffer of work_len = max(srclen, outlen) bytes holding src
// repeated cyclically; null when srclen < 1, outlen < 0 or out of memory.
std::uint8_t* cyclic_malloc(int srclen, const std::uint8_t* src, int outlen, int& work_len);
// Cuts a malloc'd buffer of work_len bytes to its first outlen bytes.
std::uint8_t* shrink_to(std::uint8_t* buf, int work_len, int outlen);
void free_wiped(std::uint8_t* buf, int len);
// The key stretched to n bytes into out (n bytes); false for keylen < 1 or
// when the compression of a long key fails.
bool key_stretch(const std::uint8_t* key, int keylen, int n, std::uint8_t* out);
// Work bytes of kbytmixx and develop_b_check: src plus the repeating key
// (added mod 256), extra, then the index bytes i mod 256 up to W.
void keyed_layout(std::uint8_t* work, std::uint32_t W, int len, const std::uint8_t* src,
                  int extralen, const std::uint8_t* extra, int keylen, const std::uint8_t* key);

}  // namespace gruvs
