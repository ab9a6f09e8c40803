// Fixed-width little- and big-endian loads and stores. Every conversion
// between bytes and wider words goes through these (memcpy-based, no casts of
// byte pointers).
#pragma once

#include <cstdint>
#include <cstring>

// Builds words from bytes and back with results that do not depend on the host's byte order.
// Pointers need no alignment, but the caller must provide all 4 or 8 bytes, as no length is
// checked.
inline std::uint32_t load_le32(const std::uint8_t* p) {
  // Each byte is widened before its shift, since a promoted signed int could overflow at << 24;
  // bytes 78 56 34 12 give 0x12345678.
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
         std::uint32_t(p[3]) << 24;
}
inline std::uint64_t load_le64(const std::uint8_t* p) {
  std::uint64_t v;
  std::memcpy(&v, p, 8);
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  v = __builtin_bswap64(v);
#endif
  return v;
}
inline void store_le32(std::uint8_t* p, std::uint32_t v) {
  p[0] = std::uint8_t(v);
  p[1] = std::uint8_t(v >> 8);
  p[2] = std::uint8_t(v >> 16);
  p[3] = std::uint8_t(v >> 24);
}
inline void store_le64(std::uint8_t* p, std::uint64_t v) {
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  v = __builtin_bswap64(v);
#endif
  std::memcpy(p, &v, 8);
}
inline std::uint32_t load_be32(const std::uint8_t* p) {
  return std::uint32_t(p[3]) | std::uint32_t(p[2]) << 8 | std::uint32_t(p[1]) << 16 |
         std::uint32_t(p[0]) << 24;
}
inline std::uint64_t load_be64(const std::uint8_t* p) {
  // Widening comes first because shifting a 32-bit value by 32 is undefined.
  return std::uint64_t(load_be32(p)) << 32 | load_be32(p + 4);
}
inline void store_be32(std::uint8_t* p, std::uint32_t v) {
  p[3] = std::uint8_t(v);
  p[2] = std::uint8_t(v >> 8);
  p[1] = std::uint8_t(v >> 16);
  p[0] = std::uint8_t(v >> 24);
}
inline void store_be64(std::uint8_t* p, std::uint64_t v) {
  store_be32(p, std::uint32_t(v >> 32));
  // The cast keeps only the low 32 bits.
  store_be32(p + 4, std::uint32_t(v));
}
