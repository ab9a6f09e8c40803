// Helpers of the Gruvs golden tests: deterministic input bytes and the
// digest under which an output is frozen.
#pragma once

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace gruvs_test {

using bytes = std::vector<std::uint8_t>;

// Deterministic input bytes (splitmix64).
inline bytes stream(std::size_t n, std::uint64_t seed) {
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

// FNV-1a 64 of the bytes and their first 8 bytes, in hexadecimal.
inline std::string digest(const bytes& b) {
  std::uint64_t h = 0xcbf29ce484222325ull;
  for (std::uint8_t v : b) h = (h ^ v) * 0x100000001b3ull;
  char out[64];
  std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(h));
  std::string s = out;
  s += ' ';
  for (std::size_t i = 0; i < 8 && i < b.size(); ++i) {
    std::snprintf(out, sizeof out, "%02x", b[i]);
    s += out;
  }
  return s;
}

// Frozen digests of a golden file: "name size digest first-bytes" lines.
inline std::map<std::string, std::string> load_golden(const std::string& path) {
  std::map<std::string, std::string> frozen;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream ls(line);
    std::string name, size, d1, d2;
    ls >> name >> size >> d1 >> d2;
    frozen[name + " " + size] = d1 + " " + d2;
  }
  return frozen;
}

}  // namespace gruvs_test
