// Helpers of the hash tests beyond the common test helpers: digests of
// numbers as hex, a tool's first output word, a call on a worker thread and
// known-answer files.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <wx/string.h>

#include "bignum/longnumber.h"
#include "testsupport/bytes.h"
#include "testsupport/files.h"
#include "testsupport/folders.h"
#include "testsupport/numbers.h"
#include "testsupport/recording_reporter.h"

namespace hash_test {

using namespace testsupport;

inline std::string lower(std::string s) {
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Bottom-first hex of a number (digest order).
inline std::string digest_hex(longnumber& x) {
  wxString s;
  x.to_hex(s, true);
  return s.ToStdString();
}

// The first n buffer bytes of a digest number (its top zero bytes are not
// counted, so to_hex would leave them out).
inline std::string digest_hex(longnumber& x, std::size_t n) {
  return to_hex(x.buf, std::min<std::size_t>(n, x.capacity));
}

// Output of a shell command (first word of its first line).
inline std::string run_tool_word(const std::string& command) {
  std::FILE* p = ::popen(command.c_str(), "r");
  if (p == nullptr) return {};
  char line[512] = {0};
  const bool got = std::fgets(line, sizeof line, p) != nullptr;
  ::pclose(p);
  if (!got) return {};
  std::string s(line);
  return s.substr(0, s.find_first_of(" \t\n"));
}

// Runs f on a worker thread and waits for it.
inline void on_worker(const std::function<void()>& f) {
  std::thread t(f);
  t.join();
}

// Known-answer files of the form "Key = value" lines, entries separated by
// blank lines, '#' comments.
inline std::vector<std::map<std::string, std::string>> read_kat(const std::string& file) {
  std::vector<std::map<std::string, std::string>> out;
  std::ifstream in(file);
  std::string line;
  std::map<std::string, std::string> cur;
  while (std::getline(in, line)) {
    if (!line.empty() && line[0] == '#') continue;
    const auto eq = line.find(" = ");
    if (eq == std::string::npos) {
      if (!cur.empty()) out.push_back(cur);
      cur.clear();
      continue;
    }
    cur[line.substr(0, eq)] = line.substr(eq + 3);
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}

}  // namespace hash_test
