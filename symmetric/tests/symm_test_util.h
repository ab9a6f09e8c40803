// Helpers of the password tool and hash tool tests: the recording reporter,
// temporary folder, primed pool and file helpers of the domain-list tests,
// and the program-wide objects the password tool works on.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "../../ecc/tests/domlist_test_util.h"
#include "testsupport/files.h"
#include "testsupport/recording_reporter.h"
#include "ecc/builtin_domains.h"
#include "symmetric/advancd_symm_logic.h"

namespace symm_test {

namespace fs = std::filesystem;

inline std::string get(const std::string& file) { return testsupport::read_text(file); }
inline void put(const std::string& file, const std::string& text) {
  testsupport::write_text(file, text);
}

// Every name in a folder (hidden ones included), to show what a run left.
inline std::set<std::string> listing(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

// Bytes that repeat only after a long period.
inline std::string pattern_bytes(std::size_t n, unsigned seed = 1) {
  std::string s(n, '\0');
  std::uint32_t x = seed * 2654435761u + 1;
  for (std::size_t i = 0; i < n; ++i) {
    x = x * 1103515245u + 12345u;
    s[i] = char(x >> 16);
  }
  return s;
}

// The program-wide objects of the password tool, in a temporary folder.
struct symm_world {
  dl_test::temp_folder tmp;
  dl_test::test_pool tp;
  ell_domain stretch;
  std::int32_t def_cip = 4;
  wxString last_cipdir;
  wxString cryptpath;
  symm_world() {
    dom_stretch253(stretch);
    cryptpath = wxString::FromUTF8(tmp.dir().string().c_str());
  }
  advancd_symm_env env() { return {tp.pool, stretch, def_cip, last_cipdir, cryptpath}; }
  std::string path(const std::string& name) const { return tmp.path(name); }
  static wxString wx(const std::string& s) { return wxString::FromUTF8(s.c_str()); }
};

}  // namespace symm_test
