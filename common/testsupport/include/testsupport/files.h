// Whole test files written and read in one call, the names in a folder,
// and a scope that runs in another working folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include "testsupport/bytes.h"

namespace testsupport {

namespace fs = std::filesystem;

// The writers fail the running test when the file cannot be written; the
// readers give an empty result for a missing file.
void write_file(const std::string& file, const bytes& content);
void write_text(const std::string& file, const std::string& content);
// (Text of any string type; a braced list is bytes.)
template <class S, class = std::enable_if_t<std::is_convertible_v<const S&, std::string>>>
void write_file(const std::string& file, const S& content) {
  write_text(file, content);
}
bytes read_file(const std::string& file);
std::string read_text(const std::string& file);
bool file_exists(const std::string& file);
std::int64_t file_length(const std::string& file);

// Names in the folder, sorted.
std::vector<std::string> listing(const fs::path& dir);
// Every entry of the folder with its bytes ("<dir>" for a folder).
std::map<std::string, bytes> snapshot(const fs::path& dir);

// While alive, no file of this process may grow beyond `bytes`: writes past
// that fail (EFBIG) instead of raising SIGXFSZ. Lets a test make a plain
// file whose writes fail part way.
class file_size_cap {
public:
  explicit file_size_cap(std::uint64_t bytes);
  ~file_size_cap();
  file_size_cap(const file_size_cap&) = delete;
  file_size_cap& operator=(const file_size_cap&) = delete;
  bool ok() const { return ok_; }

private:
  std::uint64_t old_cur_ = 0;
  std::uint64_t old_max_ = 0;
  void (*old_handler_)(int) = nullptr;
  bool ok_ = false;
};

// Runs the rest of a scope inside another working folder.
class scoped_cwd {
public:
  explicit scoped_cwd(const fs::path& to);
  ~scoped_cwd();
  scoped_cwd(const scoped_cwd&) = delete;
  scoped_cwd& operator=(const scoped_cwd&) = delete;

private:
  fs::path old_;
};

}  // namespace testsupport
