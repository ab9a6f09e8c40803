// Helpers of the stretching, domain-check, domain-list and key-record tests:
// a reporter that records every message, a temporary folder, a primed pool,
// and small file helpers.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bignum/longnumber.h"
#include "common/report.h"
#include "primitives/rand_pool.h"

namespace dl_test {

namespace fs = std::filesystem;

inline std::string data_file(const std::string& name) {
  return std::string(QK_TEST_DATA) + "/" + name;
}

struct message {
  enum kind { news, thrown, question } how;
  wxString text;
  int seconds;
};

struct progress_record {
  wxString title;
  wxString text;
  int maximum = 0;
  std::vector<int> values;
  bool closed = false;
};

// Records what would be shown; opens nothing. Questions are answered No.
struct recording_reporter : reporter {
  std::vector<message> messages;
  std::vector<std::shared_ptr<progress_record>> progress;

  int news(const wxString& text) override {
    messages.push_back({message::news, text, 0});
    return 1;
  }
  int thrown(const wxString& text, int seconds) override {
    messages.push_back({message::thrown, text, seconds});
    return 1;
  }
  int ask_yes_no(const wxString& q) override {
    messages.push_back({message::question, q, 0});
    return 0;
  }
  int ask_input(const wxString& p, wxString& answer) override {
    messages.push_back({message::question, p, 0});
    answer.clear();
    return 0;
  }
  struct display : progress_display {
    std::shared_ptr<progress_record> rec;
    bool update(int value, const wxString&) override {
      rec->values.push_back(value);
      return true;
    }
    ~display() override { rec->closed = true; }
  };
  std::unique_ptr<progress_display> open_progress(const wxString& title, const wxString& text,
                                                  int maximum) override {
    auto rec = std::make_shared<progress_record>();
    rec->title = title;
    rec->text = text;
    rec->maximum = maximum;
    progress.push_back(rec);
    auto d = std::make_unique<display>();
    d->rec = rec;
    return d;
  }

  bool saw(const wxString& text) const { return count(text) > 0; }
  int count(const wxString& text) const {
    int n = 0;
    for (const message& m : messages)
      if (m.text == text) ++n;
    return n;
  }
  const message* find(const wxString& text) const {
    for (const message& m : messages)
      if (m.text == text) return &m;
    return nullptr;
  }
  std::vector<wxString> texts() const {
    std::vector<wxString> t;
    for (const message& m : messages) t.push_back(m.text);
    return t;
  }
  void clear() {
    messages.clear();
    progress.clear();
  }
};

// Installs a recording reporter with the message boxes "on" for one scope.
struct recording {
  recording_reporter rec;
  recording() {
    msg_dialog_on = true;
    set_reporter(&rec);
  }
  ~recording() {
    set_reporter(nullptr);
    msg_dialog_on = false;
  }
  recording_reporter* operator->() { return &rec; }
};

// A folder of its own, removed afterwards.
class temp_folder {
public:
  temp_folder() {
    std::string pattern = (fs::temp_directory_path() / "qk_domlist_XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) dir_ = pattern;
  }
  ~temp_folder() {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  temp_folder(const temp_folder&) = delete;
  temp_folder& operator=(const temp_folder&) = delete;
  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  const fs::path& dir() const { return dir_; }

private:
  fs::path dir_;
};

inline void put(const std::string& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
}
inline std::string get(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A pool primed from a fixed "file hash", not logged in (no pool file).
struct test_pool {
  wxString secrets_dir;
  longnumber login_key{8};
  std::uint8_t logged_in = 0;
  longnumber scratch{8};
  pool_env env{secrets_dir, login_key, logged_in, scratch};
  rand_pool pool;

  explicit test_pool(std::uint64_t seed = 7)
      : pool(env, [seed](longnumber& out, const wxString&, int length, const wxString&,
                         std::uint8_t, std::uint32_t) {
          std::mt19937_64 rng(seed);
          std::vector<std::uint8_t> b(static_cast<std::size_t>(length));
          for (auto& c : b) c = std::uint8_t(rng());
          b.back() |= 1;
          out.set_bytes(b.data(), length);
          return 1;
        }) {
    pool.prime_pool("fixed", rand_pool::prime_length);
  }
};

}  // namespace dl_test
