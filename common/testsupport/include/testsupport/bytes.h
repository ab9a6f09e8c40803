// Byte strings of the tests: fixed streams made from a seed, and hex.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

using bytes = std::vector<std::uint8_t>;

// splitmix64, the low byte of each output: the fixed "pool state" of many
// tests is the seed.
bytes seeded_bytes(std::size_t n, std::uint64_t seed);

// A linear congruential stream (seed * 2654435761 + 1 to start, the byte
// above bit 16 of each step): bytes that repeat only after a long period,
// so misplaced blocks show.
bytes pattern_bytes(std::size_t n, unsigned seed = 1);

// The same start, each step as a letter 'a'..'z' (text files of the tests).
std::string pattern_letters(std::size_t n, unsigned seed = 1);

// The same steps started at the seed itself.
bytes lcg_bytes(std::size_t n, std::uint32_t seed);

// xorshift64 started at seed * golden ratio + 1, bits 24..31 of each step.
bytes xorshift_bytes(std::size_t n, std::uint64_t seed);

// The low bytes of std::mt19937 started at the seed.
bytes mt_bytes(std::size_t n, std::uint32_t seed);

// Lower-case hex, first byte first; from_hex takes either case.
std::string to_hex(const std::uint8_t* p, std::size_t n);
inline std::string to_hex(const bytes& b) { return to_hex(b.data(), b.size()); }
bytes from_hex(const std::string& hex);

inline bytes to_bytes(const std::string& s) { return bytes(s.begin(), s.end()); }
inline std::string to_text(const bytes& b) { return std::string(b.begin(), b.end()); }
// a followed by b.
inline bytes cat(const bytes& a, const bytes& b) {
  bytes r(a);
  r.insert(r.end(), b.begin(), b.end());
  return r;
}

}  // namespace testsupport
