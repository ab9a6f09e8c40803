// What the ecrypt fuzz targets share: a reporter that says nothing (and
// answers every question "No"), the abort on a broken promise, a private
// folder per target (removed at exit), the input written into it, the count
// of what it holds, and the seed writers' intrinsic cap over a header.
#pragma once

#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "common/report.h"
#include "common/secure_mem.h"
#include "ecc/ellpoint.h"
#include "ecrypt/raru_cap.h"

namespace ecrypt_fuzz {

class quiet_reporter : public headless_reporter {
public:
  int news(const wxString&) override { return 1; }
  int thrown(const wxString&, int) override { return 1; }
};

inline void check(bool ok) {
  if (!ok) std::abort();
}

// A folder of its own made from a mkdtemp pattern ("/tmp/name_XXXXXX"),
// removed with all in it when the process ends.
class private_folder {
public:
  explicit private_folder(const char* pattern) : path_(pattern) {
    check(::mkdtemp(path_.data()) != nullptr);
  }
  ~private_folder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  private_folder(const private_folder&) = delete;
  private_folder& operator=(const private_folder&) = delete;
  const std::string& path() const { return path_; }

private:
  std::string path_;
};

inline void put_input(const std::string& file, const std::uint8_t* data, std::size_t size) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
  check(bool(out));
}

inline std::size_t entries(const std::string& dir) {
  std::size_t n = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    (void)e;
    ++n;
  }
  return n;
}

// The fixed primer (byte i = 37 i + 11) and the header enciphered under the
// intrinsic cap of point P, as the writer lays them out.
inline std::string intrinsic_capped(const ellpoint& P, const std::string& header) {
  longnumber counter(cap_counter_len + 2, true);
  std::string primer(cap_counter_len, '\0');
  for (int i = 0; i < cap_counter_len; ++i) primer[std::size_t(i)] = char(i * 37 + 11);
  counter.set_bytes(primer.data(), cap_counter_len);
  secure_bytes key;
  check(cap_prep_point(P, counter, cap_counter_len, key, cap_key_len) == 1);
  std::string capped = primer;
  cap_stream st(counter, key);
  for (char c : header) {
    std::uint8_t b = 0;
    check(st.next(b));
    capped += char(std::uint8_t(c) ^ b);
  }
  return capped;
}

}  // namespace ecrypt_fuzz
