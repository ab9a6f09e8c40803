/*
 * Creates temporary folders, removes them again, and makes folders refuse writes while a guard
 * lives. temp_folder and folder_test share the same two helpers, with an empty path standing for a
 * folder that could not be made. The guards change permissions or capabilities in the constructor
 * and undo that in the destructor, so a test limits the refusal by scope.
 */
#include "testsupport/folders.h"

#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>

namespace testsupport {

namespace {
fs::path make_temp_folder() {
  std::string pattern = (fs::temp_directory_path() / "qk_tests_XXXXXX").string();
  // mkdtemp replaces the X's in place, so pattern holds the real name afterwards.
  if (::mkdtemp(pattern.data()) == nullptr) return {};
  return pattern;
}
void remove_folder(const fs::path& dir) {
  if (dir.empty()) return;
  std::error_code ec;
  // A test may have left the folder read-only, and entries cannot be removed from it without write
  // permission.
  fs::permissions(dir, fs::perms::owner_all, ec);
  fs::remove_all(dir, ec);
}
}  // namespace

temp_folder::temp_folder() : dir_(make_temp_folder()) {}
temp_folder::~temp_folder() { remove_folder(dir_); }

void folder_test::SetUp() {
  dir_ = make_temp_folder();
  // A failed ASSERT returns here, leaving old_cwd_ empty; TearDown checks for that.
  ASSERT_FALSE(dir_.empty());
  wdir_ = wxString::FromUTF8(dir_.string());
  old_cwd_ = fs::current_path();
}

void folder_test::TearDown() {
  std::error_code ec;
  // The test may have moved into the folder, so it steps out before the folder is removed.
  if (!old_cwd_.empty()) fs::current_path(old_cwd_, ec);
  remove_folder(dir_);
}

void folder_test::put(const std::string& file, const bytes& b) {
  const fs::path parent = fs::path(file).parent_path();
  std::error_code ec;
  if (!parent.empty() && !fs::exists(parent, ec)) fs::create_directories(parent, ec);
  write_file(file, b);
}
void folder_test::put_text(const std::string& file, const std::string& s) {
  put(file, to_bytes(s));
}

int folder_test::mode_of(const std::string& file) {
  struct stat st;
  if (::stat(file.c_str(), &st) != 0) return -1;
  // Drops the file type but keeps the setuid, setgid and sticky bits: 0100644 becomes 0644.
  return int(st.st_mode & 07777);
}

wxString folder_test::file(const std::string& name, const bytes& b) const {
  put(path(name), b);
  return wpath(name);
}
wxString folder_test::file(const std::string& name, const std::string& s) const {
  return file(name, to_bytes(s));
}

// Tries a real write instead of reading mode bits, so the thread's capabilities count too. The
// name "probe" must be free: a file there is truncated and removed.
bool folder_test::folder_takes_files() const {
  const std::string probe = path("probe");
  std::FILE* f = std::fopen(probe.c_str(), "w");
  if (f == nullptr) return false;
  std::fclose(f);
  fs::remove(probe);
  return true;
}

permission_checks_on::permission_checks_on() {
  if (::geteuid() != 0) return;
  hdr_.version = _LINUX_CAPABILITY_VERSION_3;
  // Pid 0 means the calling thread.
  hdr_.pid = 0;
  if (::syscall(SYS_capget, &hdr_, saved_) != 0) return;
  __user_cap_data_struct d[2] = {saved_[0], saved_[1]};
  // The three capabilities are numbers 1 to 3, so they sit in the first 32-bit word. The permitted
  // set is untouched, which lets the destructor raise them again.
  d[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER));
  dropped_ = ::syscall(SYS_capset, &hdr_, d) == 0;
}
permission_checks_on::~permission_checks_on() {
  if (dropped_) ::syscall(SYS_capset, &hdr_, saved_);
}

read_only_folder::read_only_folder(const fs::path& dir) : dir_(dir) {
  fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
}
read_only_folder::~read_only_folder() {
  std::error_code ec;
  // The mode becomes 0700, whatever it was before the guard.
  fs::permissions(dir_, fs::perms::owner_all, ec);
}

}  // namespace testsupport
