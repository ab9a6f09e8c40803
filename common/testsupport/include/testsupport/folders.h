// Temporary folders of the tests: a folder that lives as long as an object
// (temp_folder), a test fixture that gives every test a fresh one
// (folder_test), and the guards that make a folder refuse writes
// (read_only_folder, which holds also for root under permission_checks_on).
#pragma once

#include <gtest/gtest.h>
#include <linux/capability.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include <wx/string.h>

#include "testsupport/bytes.h"
#include "testsupport/files.h"

namespace testsupport {

// A fresh folder in the system's temporary folder, removed with everything
// in it when the object dies (its permissions restored first).
class temp_folder {
public:
  temp_folder();
  ~temp_folder();
  temp_folder(const temp_folder&) = delete;
  temp_folder& operator=(const temp_folder&) = delete;

  const fs::path& dir() const { return dir_; }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  wxString wpath(const std::string& name) const { return wxString::FromUTF8(path(name)); }

private:
  fs::path dir_;
};

// Every test in a fresh folder; the working folder it started in is put
// back afterwards.
class folder_test : public ::testing::Test {
public:
  void SetUp() override;
  void TearDown() override;

  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  wxString wpath(const std::string& name) const { return wxString::FromUTF8(path(name)); }

  // Writes the file (making its folders) and fails the test when it cannot.
  static void put(const std::string& file, const bytes& b);
  // (Text of any string type; a braced list is bytes.)
  template <class S, class = std::enable_if_t<std::is_convertible_v<const S&, std::string>>>
  static void put(const std::string& file, const S& s) {
    put_text(file, s);
  }
  static void put_text(const std::string& file, const std::string& s);
  static bytes get(const std::string& file) { return read_file(file); }
  static std::string get_text(const std::string& file) { return read_text(file); }
  static bool exists(const std::string& file) { return file_exists(file); }
  static std::int64_t length(const std::string& file) { return file_length(file); }
  // The permission bits of a path, -1 when it is missing.
  static int mode_of(const std::string& file);

  // Writes the file in the folder and returns its path as the toolkit's string.
  wxString file(const std::string& name, const bytes& b) const;
  wxString file(const std::string& name, const std::string& s) const;

  std::vector<std::string> listing() const { return testsupport::listing(dir_); }
  std::map<std::string, bytes> snapshot() const { return testsupport::snapshot(dir_); }
  // A new file can be made in the folder.
  bool folder_takes_files() const;

  fs::path dir_;
  wxString wdir_;
  fs::path old_cwd_;
};

// While alive, this thread (and the threads it starts) is refused writes
// into folders without write permission, also when it runs as root: the
// override capability is taken out of its effective set.
class permission_checks_on {
public:
  permission_checks_on();
  ~permission_checks_on();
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
  explicit read_only_folder(const fs::path& dir);
  ~read_only_folder();
  read_only_folder(const read_only_folder&) = delete;
  read_only_folder& operator=(const read_only_folder&) = delete;

private:
  fs::path dir_;
};

}  // namespace testsupport
