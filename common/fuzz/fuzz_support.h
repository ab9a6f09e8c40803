// Shared pieces of the fuzz targets: a private folder per process, a
// reporter that records what the reader said and answers every question
// "No", and the checks of the promises every
// reader of outside input makes.
//
// A target defines
//   int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
//   void fuzz_write_seeds(const std::string& dir)
// The replay driver (replay_main.cpp) runs the first over every file of a
// corpus folder, or with "--write-seeds DIR" has the second write the seed
// corpus through the program's own writers. Under libFuzzer the folder
// below is made on the first input and removed at exit.
//
// A promise that does not hold aborts (the fuzzer and the replay driver
// then keep the input), with a line naming the promise.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <wx/init.h>
#include <wx/string.h>

#include "common/report.h"

namespace fuzz {

namespace fs = std::filesystem;
using bytes = std::vector<std::uint8_t>;

// Aborts with the promise's text when it does not hold.
inline void promise(bool ok, const char* what, const std::string& detail = {}) {
  if (ok) return;
  std::fprintf(stderr, "broken promise: %s %s\n", what, detail.c_str());
  std::fflush(stderr);
  std::abort();
}

// The toolkit's base library, once per process.
inline void init_toolkit() {
  static wxInitializer* init = [] {
    auto* i = new wxInitializer();
    promise(i->IsOk(), "the base library starts");
    return i;
  }();
  (void)init;
}

// splitmix64: fixed bytes from a seed.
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

// Records the messages; answers every question "No" and every prompt with
// Cancel; progress is accepted and not shown. While installed the message
// switch is on, so the messages reach it.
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
  int thrown(const wxString& text, int) override {
    messages.push_back(text);
    return 1;
  }
  int box(const wxString& text) override {
    messages.push_back(text);
    return 1;
  }
  int titled(const wxString&, const wxString& text) override {
    messages.push_back(text);
    return 1;
  }
  int ask_yes_no(const wxString& q) override {
    messages.push_back(q);
    ++questions;
    return 0;
  }
  int ask_input(const wxString& prompt, wxString& answer) override {
    messages.push_back(prompt);
    answer.clear();
    return 0;
  }
  std::unique_ptr<progress_display> open_progress(const wxString&, const wxString&,
                                                  int) override {
    return std::make_unique<quiet_progress>();
  }

  // True when some message announces a success.
  bool told_success() const {
    for (const wxString& m : messages) {
      wxString s = m.Lower();
      if (!s.Contains("success")) continue;
      if (s.Contains("not success") || s.Contains("not yet success") ||
          s.Contains("unsuccess") || s.Contains("no success"))
        continue;
      return true;
    }
    return false;
  }
  std::string all() const {
    std::string s;
    for (const wxString& m : messages) s += m.ToStdString() + "|";
    return s;
  }

  std::vector<wxString> messages;
  int questions = 0;

private:
  class quiet_progress : public progress_display {
  public:
    bool update(int, const wxString&) override { return true; }
  };
  bool old_switch_;
};

// The path of a name the program made (its file names are UTF-8).
inline fs::path std_path(const wxString& s) { return fs::u8path(std::string(s.utf8_str())); }

inline void put(const fs::path& file, const std::uint8_t* data, std::size_t size) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
  promise(out.good(), "a work file can be written", file.string());
}
inline void put(const fs::path& file, const bytes& b) { put(file, b.data(), b.size()); }
inline void put(const fs::path& file, const std::string& s) {
  put(file, reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
}
inline bytes get(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The process's private folder: made once (mode 0700), emptied before every
// input, removed at exit.
class work_dir {
public:
  static work_dir& get() {
    static work_dir d;
    return d;
  }
  const fs::path& path() const { return dir_; }
  fs::path operator/(const std::string& name) const { return dir_ / name; }
  // Removes everything inside and makes the named subfolders again.
  void clean() {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir_)) fs::remove_all(e.path(), ec);
  }
  ~work_dir() {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

private:
  work_dir() {
    std::string pattern = (fs::temp_directory_path() / "qk_fuzz_XXXXXX").string();
    promise(::mkdtemp(pattern.data()) != nullptr, "a private folder can be made");
    dir_ = pattern;
  }
  fs::path dir_;
};

// Every file under a folder with its bytes (names relative to the folder).
using snapshot = std::map<std::string, bytes>;
inline snapshot take_snapshot(const fs::path& dir) {
  snapshot s;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file()) s[fs::relative(e.path(), dir).string()] = get(e.path());
  return s;
}

// After a failed read: the folder holds exactly what it held before, byte
// for byte (no output, no work file left, older outputs untouched), and no
// message announced a success.
inline void failed_cleanly(const snapshot& before, const fs::path& dir,
                           const recording_reporter& rep, const char* what) {
  const snapshot after = take_snapshot(dir);
  for (const auto& [name, b] : after) {
    auto it = before.find(name);
    promise(it != before.end(), "a failure leaves no new file", std::string(what) + ": " + name);
    promise(it->second == b, "a failure leaves every file as it was",
            std::string(what) + ": " + name);
  }
  for (const auto& [name, b] : before)
    promise(after.count(name) == 1, "a failure removes no file", std::string(what) + ": " + name);
  promise(!rep.told_success(), "a failure is not reported as success",
          std::string(what) + ": " + rep.all());
}

// Names of the files in a folder that match none of `known`.
inline std::vector<std::string> new_files(const snapshot& before, const fs::path& dir) {
  std::vector<std::string> v;
  for (const auto& [name, b] : take_snapshot(dir))
    if (before.count(name) == 0) v.push_back(name);
  return v;
}

// The frame of a target whose first input byte picks a row: the toolkit
// started, the folder emptied before and after, run(pick, rest, rest_size).
template <class F>
int run_picked(const std::uint8_t* data, std::size_t size, F run) {
  init_toolkit();
  if (size < 1) return 0;
  work_dir::get().clean();
  run(data[0], data + 1, size - 1);
  work_dir::get().clean();
  return 0;
}

// Seed files: one byte that picks a table row, then the file.
inline void write_seed(const std::string& dir, const std::string& name, std::uint8_t pick,
                       const bytes& file) {
  bytes b;
  b.push_back(pick);
  b.insert(b.end(), file.begin(), file.end());
  fs::create_directories(dir);
  put(fs::path(dir) / name, b);
}

}  // namespace fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
void fuzz_write_seeds(const std::string& dir);
