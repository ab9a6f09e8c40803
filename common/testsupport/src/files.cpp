/*
 * Reads, writes and lists files for tests, and holds two guards that change process-wide state
 * (the file size limit, the working folder) and put it back when they die. Both writers go through
 * write_raw, which reports trouble as a test failure instead of a return value. Because the guards
 * act on the whole process, other threads feel them too.
 */
#include "testsupport/files.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

#include <algorithm>
#include <fstream>
#include <iterator>

namespace testsupport {

namespace {
void write_raw(const std::string& file, const char* data, std::size_t n) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(data, std::streamsize(n));
  // EXPECT, not ASSERT: the failure is recorded with the file name and the caller carries on.
  EXPECT_TRUE(out.good()) << file;
}
}  // namespace

void write_file(const std::string& file, const bytes& content) {
  write_raw(file, reinterpret_cast<const char*>(content.data()), content.size());
}
void write_text(const std::string& file, const std::string& content) {
  write_raw(file, content.data(), content.size());
}

// A file that cannot be opened reads as empty, so callers that care must ask file_exists first.
bytes read_file(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
std::string read_text(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool file_exists(const std::string& file) { return fs::exists(fs::path(file)); }

// Throws filesystem_error when the file is missing.
std::int64_t file_length(const std::string& file) {
  return std::int64_t(fs::file_size(fs::path(file)));
}

std::vector<std::string> listing(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  // directory_iterator gives no fixed order; sorting lets tests compare whole lists.
  std::sort(names.begin(), names.end());
  return names;
}

std::map<std::string, bytes> snapshot(const fs::path& dir) {
  std::map<std::string, bytes> s;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    // A subfolder is noted by a marker only; its contents are not read.
    if (e.is_directory())
      s[name] = bytes{'<', 'd', 'i', 'r', '>'};
    else
      s[name] = read_file(e.path().string());
  }
  return s;
}

file_size_cap::file_size_cap(std::uint64_t bytes) {
  // By default SIGXFSZ ends the process; ignored, a write past the limit fails with EFBIG instead.
  old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
  rlimit old{};
  ::getrlimit(RLIMIT_FSIZE, &old);
  old_cur_ = old.rlim_cur;
  old_max_ = old.rlim_max;
  // Only the soft limit is lowered. The hard one stays, so the destructor can raise the soft limit
  // again without privileges.
  rlimit cap = old;
  cap.rlim_cur = rlim_t(bytes);
  ok_ = ::setrlimit(RLIMIT_FSIZE, &cap) == 0;
}

file_size_cap::~file_size_cap() {
  rlimit old{};
  old.rlim_cur = rlim_t(old_cur_);
  old.rlim_max = rlim_t(old_max_);
  ::setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, old_handler_);
}

scoped_cwd::scoped_cwd(const fs::path& to) : old_(fs::current_path()) { fs::current_path(to); }
scoped_cwd::~scoped_cwd() {
  // The error_code form keeps the destructor from throwing when the old folder is gone.
  std::error_code ec;
  fs::current_path(old_, ec);
}

}  // namespace testsupport
