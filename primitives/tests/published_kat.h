// Reader for the known-answer files of JH, Skein and Threefish: records of
// "Name = value" lines separated by blank lines; lines starting with '#' are
// comments.
#pragma once

#include <cstdint>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace published_kat {

using record = std::map<std::string, std::string>;

// Carriage returns count as blanks, so files with CRLF line ends give the same names and values. A
// line holding nothing else comes back empty and so ends a record in read_records.
inline std::string trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return "";
  const auto e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

inline std::string data_path(const std::string& name) { return std::string(QK_TEST_DATA) + "/" + name; }

inline std::vector<record> read_records(const std::string& name) {
  std::ifstream in(data_path(name));
  if (!in) throw std::runtime_error("cannot open " + data_path(name));
  std::vector<record> out;
  record cur;
  std::string line;
  while (std::getline(in, line)) {
    const std::string t = trim(line);
    if (t.empty()) {
      // Several blank lines in a row, or blank lines before the first record, add no empty
      // records.
      if (!cur.empty()) out.push_back(cur);
      cur.clear();
      continue;
    }
    if (t[0] == '#') continue;
    const auto eq = t.find('=');
    if (eq == std::string::npos) continue;
    // The split is at the first '=', so a value may itself contain one. A name repeated within a
    // record keeps its last value.
    cur[trim(t.substr(0, eq))] = trim(t.substr(eq + 1));
  }
  // The last record needs no blank line after it.
  if (!cur.empty()) out.push_back(cur);
  return out;
}

// Pairs digits with the high half first and skips other characters, even between two halves: "4
// a:F" gives the one byte 0x4A, and the unpaired F is dropped.
inline std::vector<std::uint8_t> hex(const std::string& s) {
  std::vector<std::uint8_t> out;
  int hi = -1;
  for (char ch : s) {
    int v;
    if (ch >= '0' && ch <= '9') v = ch - '0';
    else if (ch >= 'a' && ch <= 'f') v = ch - 'a' + 10;
    else if (ch >= 'A' && ch <= 'F') v = ch - 'A' + 10;
    else continue;
    if (hi < 0) {
      hi = v;
    } else {
      out.push_back(std::uint8_t(hi << 4 | v));
      hi = -1;
    }
  }
  return out;
}

inline std::string to_hex(const std::uint8_t* p, std::size_t n) {
  static const char* d = "0123456789ABCDEF";
  std::string s;
  for (std::size_t i = 0; i < n; ++i) {
    s += d[p[i] >> 4];
    s += d[p[i] & 15];
  }
  return s;
}
inline std::string to_hex(const std::vector<std::uint8_t>& v) { return to_hex(v.data(), v.size()); }

// The message of a record: Len bits of Msg (an empty message is written "00").
inline std::vector<std::uint8_t> message(const record& r, std::uint64_t& bits) {
  bits = std::stoull(r.at("Len"));
  std::vector<std::uint8_t> m = hex(r.at("Msg"));
  // Rounds up to whole bytes: 9 bits keep 2 bytes, and 0 bits drop the "00" of an empty message.
  m.resize((bits + 7) / 8);
  return m;
}

}  // namespace published_kat
