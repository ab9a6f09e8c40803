#include "engine/old_placement.h"

#include <sys/stat.h>

#include <cstdio>

#include <wx/intl.h>

#include "common/report.h"
#include "common/store_io.h"

namespace {

constexpr const char* old_suffix = "_old";

bool lexists(const std::string& path, bool& is_dir) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return false;
  is_dir = S_ISDIR(st.st_mode);
  return true;
}

void report_rename_failure() { throw_msg(_("error, could not rename plain file"), 5); }
void report_old_rename_failure() {
  throw_msg(_("error, could not rename the file with orig name to *_old"), 5);
}

}  // namespace

bool place_keeping_old(const std::string& source, const std::string& target) {
  bool is_dir = false;
  bool moved_old = false;
  const std::string old = target + old_suffix;
  if (lexists(target, is_dir)) {
    if (is_dir) {
      report_rename_failure();
      return false;
    }
    news_message(
        _("Attention, File with orig name already exists\nwill rename to *_old and continue"));
    bool old_is_dir = false;
    if (lexists(old, old_is_dir)) {
      if (old_is_dir) {
        report_old_rename_failure();
        return false;
      }
      if (ask_yes_no(_("Attention, File with orig name and its *_old file already exist\n"
                       "replace the *_old file?")) != 1) {
        news_message(_("Deciphering aborted,\nno file was replaced."));
        return false;
      }
    }
    if (std::rename(target.c_str(), old.c_str()) != 0) {
      report_old_rename_failure();
      return false;
    }
    moved_old = true;
  }
  if (store_io::rename_no_replace(source, target) != 0) {
    if (moved_old) store_io::rename_no_replace(old, target);
    report_rename_failure();
    return false;
  }
  return true;
}
