// Helpers of the engine tests: a fresh folder per test, whole-file writes,
// hex, known-answer files, a reporter that records every call, and a way to
// run a call on a worker thread.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <wx/string.h>
#include <wx/thread.h>

#include "bignum/longnumber.h"
#include "common/report.h"

namespace hash_test {

namespace fs = std::filesystem;
using bytes = std::vector<std::uint8_t>;

inline std::string to_hex(const std::uint8_t* p, std::size_t n) {
  static const char* digits = "0123456789abcdef";
  std::string s;
  s.reserve(2 * n);
  for (std::size_t i = 0; i < n; ++i) {
    s += digits[p[i] >> 4];
    s += digits[p[i] & 15];
  }
  return s;
}
inline std::string to_hex(const bytes& b) { return to_hex(b.data(), b.size()); }

inline bytes from_hex(const std::string& hex) {
  bytes out;
  auto val = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return c - 'A' + 10;
  };
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    out.push_back(std::uint8_t(val(hex[i]) << 4 | val(hex[i + 1])));
  return out;
}

inline std::string lower(std::string s) {
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The used bytes of a number, least significant first.
inline bytes number_bytes(longnumber& x) {
  x.setsize(false);
  return bytes(x.buf, x.buf + x.used);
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

inline longnumber& set_number(longnumber& x, const bytes& b) {
  x.set_bytes(b.data(), std::int32_t(b.size()));
  return x;
}

// Bytes that repeat only after a long period, so misplaced blocks show.
inline bytes pattern_bytes(std::size_t n, unsigned seed = 1) {
  bytes s(n);
  std::uint32_t x = seed * 2654435761u + 1;
  for (std::size_t i = 0; i < n; ++i) {
    x = x * 1103515245u + 12345u;
    s[i] = std::uint8_t(x >> 16);
  }
  return s;
}

inline void put_file(const std::string& file, const bytes& b) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
  ASSERT_TRUE(out.good()) << file;
}
inline void put_file(const std::string& file, const std::string& s) {
  put_file(file, bytes(s.begin(), s.end()));
}
inline std::string get_file(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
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

class temp_dir_test : public ::testing::Test {
protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "qk_engine_XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  wxString wpath(const std::string& name) const { return wxString::FromUTF8(path(name)); }
  // Writes the file and returns its path as the toolkit's string.
  wxString file(const std::string& name, const bytes& b) const {
    put_file(path(name), b);
    return wpath(name);
  }
  wxString file(const std::string& name, const std::string& s) const {
    return file(name, bytes(s.begin(), s.end()));
  }

  fs::path dir_;
};

// Records every call that reaches the reporter, with the thread it came
// from. While installed, the message switch is on, so the message routines
// pass through the reporter instead of printing.
class recording_reporter : public reporter {
public:
  struct call {
    std::string kind;  // "news", "thrown", "ask", "input", "progress", "update"
    std::string text;
    int value = 0;
    bool main_thread = true;
  };

  recording_reporter() : old_switch_(msg_dialog_on) {
    msg_dialog_on = true;
    set_reporter(this);
  }
  ~recording_reporter() override {
    set_reporter(nullptr);
    msg_dialog_on = old_switch_;
  }

  int news(const wxString& text) override { return add("news", text), 1; }
  int thrown(const wxString& text, int) override { return add("thrown", text), 1; }
  int ask_yes_no(const wxString& q) override { return add("ask", q), 0; }
  int ask_input(const wxString& p, wxString& answer) override {
    add("input", p);
    answer.clear();
    return 0;
  }
  std::unique_ptr<progress_display> open_progress(const wxString& title, const wxString& message,
                                                  int) override {
    add("progress", title + "|" + message);
    return std::make_unique<recorded_progress>(*this);
  }

  std::vector<call> calls() {
    std::lock_guard<std::mutex> g(m_);
    return calls_;
  }
  std::vector<std::string> texts() {
    std::vector<std::string> t;
    for (const auto& c : calls())
      if (c.kind == "news" || c.kind == "thrown") t.push_back(c.text);
    return t;
  }
  bool saw(const std::string& text) {
    for (const auto& t : texts())
      if (t == text) return true;
    return false;
  }
  std::vector<int> updates() {
    std::vector<int> v;
    for (const auto& c : calls())
      if (c.kind == "update") v.push_back(c.value);
    return v;
  }
  void clear() {
    std::lock_guard<std::mutex> g(m_);
    calls_.clear();
  }

private:
  class recorded_progress : public progress_display {
  public:
    explicit recorded_progress(recording_reporter& r) : r_(r) {}
    bool update(int value, const wxString&) override {
      r_.add("update", wxString(), value);
      return true;
    }

  private:
    recording_reporter& r_;
  };

  void add(const char* kind, const wxString& text, int value = 0) {
    std::lock_guard<std::mutex> g(m_);
    calls_.push_back({kind, text.utf8_string(), value, wxIsMainThread()});
  }

  bool old_switch_;
  std::mutex m_;
  std::vector<call> calls_;
};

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
