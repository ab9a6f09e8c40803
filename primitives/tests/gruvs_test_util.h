// Helpers of the Gruvs golden tests: the digest under which an output is
// frozen, and the golden files of digests.
#pragma once

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "testsupport/bytes.h"

namespace gruvs_test {

using testsupport::bytes;
using testsupport::seeded_bytes;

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
