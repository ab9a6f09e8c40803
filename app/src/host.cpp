/*
 * Answers questions about files and the environment through stat, mkdir and getenv; a path that
 * stat cannot reach counts as absent.
 */
#include "app/host.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <sys/types.h>

#include <wx/strconv.h>

namespace {
bool stat_is(const wxString& path, mode_t kind) {
  struct stat st;
  return ::stat(path.fn_str(), &st) == 0 && (st.st_mode & S_IFMT) == kind;
}
}  // namespace

bool real_file_system::file_exists(const wxString& path) { return stat_is(path, S_IFREG); }
bool real_file_system::dir_exists(const wxString& path) { return stat_is(path, S_IFDIR); }

bool real_file_system::make_dirs(const wxString& path, int mode) {
  const wxCharBuffer b = path.fn_str();
  std::string p(b.data() ? b.data() : "");
  if (p.empty()) return false;
  // Every prefix ending before a separator, then the whole path.
  for (std::size_t i = 1; i <= p.size(); ++i) {
    // For "/a/b" this passes at i = 2 ("/a") and i = 4 ("/a/b"); starting at 1 avoids an empty
    // first prefix.
    if (i < p.size() && p[i] != '/') continue;
    const std::string part = p.substr(0, i);
    struct stat st;
    // What exists keeps its mode. A plain file in the way makes the next mkdir or the final check
    // fail.
    if (::stat(part.c_str(), &st) == 0) continue;
    if (::mkdir(part.c_str(), mode_t(mode)) != 0 && errno != EEXIST) return false;
    ::chmod(part.c_str(), mode_t(mode));
  }
  return dir_exists(path);
}

std::optional<wxString> real_environment::get(const wxString& name) {
  const char* v = std::getenv(name.mb_str());
  // Unset gives nullopt; set but empty gives an empty text.
  if (v == nullptr) return std::nullopt;
  return wxString(v, wxConvLibc);
}
