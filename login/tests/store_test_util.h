// Fixtures of the protected-storage tests: a fresh data folder per test, a
// pool tap whose bytes are fixed by a seed, a reporter that records every
// message and answers questions as told, keys made from seeds, file helpers,
// and a guard that makes a read-only folder refuse writes also to root.
#pragma once

#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bignum/longnumber.h"
#include "common/report.h"
#include "engine/pool_tap.h"

namespace store_test {

namespace fs = std::filesystem;
using bytes = std::vector<std::uint8_t>;

// splitmix64 bytes.
inline bytes seeded_bytes(std::size_t n, std::uint64_t seed) {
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

// A pool whose byte stream is seeded_bytes(.., seed), one byte per draw.
class seeded_tap : public pool_tap {
public:
  explicit seeded_tap(std::uint64_t seed) : seed_(seed) {}
  bool next_byte(std::uint8_t& out) override {
    if (fail_after == 0) return false;
    if (fail_after > 0) --fail_after;
    if (pos_ >= block_.size()) {
      block_ = seeded_bytes(block_.size() + 4096, seed_);
    }
    out = block_[pos_++];
    ++drawn;
    return true;
  }
  bool get_bytes(std::uint8_t* out, int count) override {
    for (int i = 0; i < count; ++i)
      if (!next_byte(out[i])) return false;
    return true;
  }
  std::int64_t fail_after = -1;  // draws left before the pool fails (negative: never)
  std::uint64_t drawn = 0;

private:
  std::uint64_t seed_;
  bytes block_;
  std::size_t pos_ = 0;
};

// Records every message and question; questions get `answer`.
class recording_reporter : public reporter {
public:
  recording_reporter() : old_switch_(msg_dialog_on) {
    msg_dialog_on = true;
    set_reporter(this);
  }
  ~recording_reporter() override {
    set_reporter(nullptr);
    msg_dialog_on = old_switch_;
  }
  int news(const wxString& text) override {
    messages.push_back(text);
    return 1;
  }
  int thrown(const wxString& text, int seconds) override {
    messages.push_back(text);
    seconds_of[text.ToStdString()] = seconds;
    return 1;
  }
  int ask_yes_no(const wxString& q) override {
    questions.push_back(q);
    return answer;
  }
  int ask_input(const wxString&, wxString& a) override {
    a.clear();
    return 0;
  }
  std::unique_ptr<progress_display> open_progress(const wxString&, const wxString&, int) override {
    return nullptr;
  }
  bool saw(const wxString& text) const {
    return std::find(messages.begin(), messages.end(), text) != messages.end();
  }
  bool saw_part(const wxString& part) const {
    for (const wxString& m : messages)
      if (m.Find(part) != wxNOT_FOUND) return true;
    return false;
  }
  std::string all() const {
    std::string s;
    for (const wxString& m : messages) s += m.ToStdString() + "|";
    return s;
  }
  void clear() {
    messages.clear();
    questions.clear();
  }

  std::vector<wxString> messages;
  std::vector<wxString> questions;
  std::map<std::string, int> seconds_of;
  int answer = 0;

private:
  bool old_switch_;
};

// A number from bytes (least significant first).
inline void set_number(longnumber& n, const bytes& b) {
  n.set_bytes(b.data(), std::int32_t(b.size()));
}

// A 64-byte key with a non-zero top byte.
inline void make_key(longnumber& k, std::uint64_t seed) {
  bytes b = seeded_bytes(64, seed);
  if (b[63] == 0) b[63] = 0x5a;
  set_number(k, b);
}

class folder_test : public ::testing::Test {
public:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "qk_login_XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    wdir_ = wxString::FromUTF8(pattern.c_str());
  }
  void TearDown() override {
    std::error_code ec;
    fs::permissions(dir_, fs::perms::owner_all, ec);
    fs::remove_all(dir_, ec);
  }

  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  wxString wpath(const std::string& name) const { return wxString::FromUTF8(path(name).c_str()); }

  static void put(const std::string& file, const bytes& b) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    ASSERT_TRUE(out.good()) << file;
  }
  static void put_text(const std::string& file, const std::string& s) {
    put(file, bytes(s.begin(), s.end()));
  }
  static bytes get(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  static std::string get_text(const std::string& file) {
    const bytes b = get(file);
    return std::string(b.begin(), b.end());
  }
  static bool exists(const std::string& file) { return fs::exists(fs::path(file)); }

  // Names in the folder.
  std::vector<std::string> listing() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  // A new file can be made in the folder.
  bool folder_takes_files() const {
    const std::string probe = path("probe");
    std::FILE* f = std::fopen(probe.c_str(), "w");
    if (f == nullptr) return false;
    std::fclose(f);
    fs::remove(probe);
    return true;
  }
  // Every file of the folder with its bytes.
  std::map<std::string, bytes> snapshot() const {
    std::map<std::string, bytes> s;
    for (const auto& e : fs::directory_iterator(dir_)) {
      const std::string name = e.path().filename().string();
      if (e.is_directory())
        s[name] = bytes{'<', 'd', 'i', 'r', '>'};
      else
        s[name] = get(e.path().string());
    }
    return s;
  }

  fs::path dir_;
  wxString wdir_;
};

// While alive, this thread (and the threads it starts) is refused writes
// into folders without write permission, also when it runs as root: the
// override capability is taken out of its effective set.
class permission_checks_on {
public:
  permission_checks_on() {
    if (::geteuid() != 0) return;
    hdr_.version = _LINUX_CAPABILITY_VERSION_3;
    hdr_.pid = 0;
    if (::syscall(SYS_capget, &hdr_, saved_) != 0) return;
    __user_cap_data_struct d[2] = {saved_[0], saved_[1]};
    d[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER));
    dropped_ = ::syscall(SYS_capset, &hdr_, d) == 0;
  }
  ~permission_checks_on() {
    if (dropped_) ::syscall(SYS_capset, &hdr_, saved_);
  }
  permission_checks_on(const permission_checks_on&) = delete;
  permission_checks_on& operator=(const permission_checks_on&) = delete;

private:
  __user_cap_header_struct hdr_{};
  __user_cap_data_struct saved_[2]{};
  bool dropped_ = false;
};

// The folder read-only (r-x) while alive.
class read_only_folder {
public:
  explicit read_only_folder(const fs::path& dir) : dir_(dir) {
    fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
  }
  ~read_only_folder() { fs::permissions(dir_, fs::perms::owner_all); }

private:
  fs::path dir_;
};

}  // namespace store_test
