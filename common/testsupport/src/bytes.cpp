/*
 * Makes test data that depends only on a length and a seed, so a repeated run sees the same bytes,
 * and converts bytes to and from hex. The generators keep their state in local variables, so calls
 * share nothing. pattern_bytes only scrambles its seed and leaves the stepping to lcg_bytes.
 */
#include "testsupport/bytes.h"

#include <random>

namespace testsupport {

bytes seeded_bytes(std::size_t n, std::uint64_t seed) {
  bytes b(n);
  std::uint64_t x = seed;
  for (std::size_t i = 0; i < n; ++i) {
    x += 0x9E3779B97F4A7C15ull;
    std::uint64_t z = x;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    b[i] = std::uint8_t(z ^ (z >> 31));
  }
  return b;
}

bytes pattern_bytes(std::size_t n, unsigned seed) {
  return lcg_bytes(n, std::uint32_t(seed * 2654435761u + 1));
}

// Starts from the same state as pattern_bytes. Seed 0 gives state 1, then 1103527590, whose upper
// 16 bits are 16838; 16838 % 26 is 16, so the first letter is 'q'.
std::string pattern_letters(std::size_t n, unsigned seed) {
  std::string s(n, '\0');
  std::uint32_t x = seed * 2654435761u + 1;
  for (std::size_t i = 0; i < n; ++i) {
    x = x * 1103515245u + 12345u;
    s[i] = char('a' + (x >> 16) % 26);
  }
  return s;
}

bytes lcg_bytes(std::size_t n, std::uint32_t seed) {
  bytes b(n);
  for (std::size_t i = 0; i < n; ++i) {
    seed = seed * 1103515245u + 12345u;
    b[i] = std::uint8_t(seed >> 16);
  }
  return b;
}

bytes xorshift_bytes(std::size_t n, std::uint64_t seed) {
  bytes b(n);
  // The + 1 moves seed 0 off state 0, from which shifts and xors yield only zeros.
  std::uint64_t x = seed * 0x9E3779B97F4A7C15ull + 1;
  for (std::size_t i = 0; i < n; ++i) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    b[i] = std::uint8_t(x >> 24);
  }
  return b;
}

bytes mt_bytes(std::size_t n, std::uint32_t seed) {
  std::mt19937 g(seed);
  bytes b(n);
  for (auto& v : b) v = std::uint8_t(g());
  return b;
}

std::string to_hex(const std::uint8_t* p, std::size_t n) {
  static const char* digits = "0123456789abcdef";
  std::string s;
  s.reserve(2 * n);
  for (std::size_t i = 0; i < n; ++i) {
    s += digits[p[i] >> 4];
    s += digits[p[i] & 15];
  }
  return s;
}

bytes from_hex(const std::string& hex) {
  bytes out;
  auto val = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return c - 'A' + 10;
  };
  // A last unpaired digit is dropped: "abc" gives the one byte 0xab.
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    out.push_back(std::uint8_t(val(hex[i]) << 4 | val(hex[i + 1])));
  return out;
}

}  // namespace testsupport
