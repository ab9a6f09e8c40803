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

namespace {

// What placing a file under `target` needs, found (and agreed) before
// anything is renamed.
enum class placement { refused, free, move_old };

placement check_target(const std::string& target) {
  bool is_dir = false;
  if (!lexists(target, is_dir)) return placement::free;
  if (is_dir) {
    report_rename_failure();
    return placement::refused;
  }
  news_message(
      _("Attention, File with orig name already exists\nwill rename to *_old and continue"));
  bool old_is_dir = false;
  if (lexists(target + old_suffix, old_is_dir)) {
    if (old_is_dir) {
      report_old_rename_failure();
      return placement::refused;
    }
    if (ask_yes_no(_("Attention, File with orig name and its *_old file already exist\n"
                     "replace the *_old file?")) != 1) {
      news_message(_("Deciphering aborted,\nno file was replaced."));
      return placement::refused;
    }
  }
  return placement::move_old;
}

// Moves an existing target to target + "_old" when `how` says so, then
// gives source the target's name; on failure the old file is put back.
bool commit_target(const std::string& source, const std::string& target, placement how) {
  const std::string old = target + old_suffix;
  if (how == placement::move_old && std::rename(target.c_str(), old.c_str()) != 0) {
    report_old_rename_failure();
    return false;
  }
  if (store_io::rename_no_replace(source, target) != 0) {
    if (how == placement::move_old) store_io::rename_no_replace(old, target);
    report_rename_failure();
    return false;
  }
  // The names survive a power loss (best effort: the files are in place).
  store_io::sync_folder_of(target);
  return true;
}

}  // namespace

bool place_keeping_old(const std::string& source, const std::string& target) {
  const placement how = check_target(target);
  return how != placement::refused && commit_target(source, target, how);
}

bool place_pair_keeping_old(const std::string& source1, const std::string& target1,
                            const std::string& source2, const std::string& target2) {
  const placement first = check_target(target1);
  if (first == placement::refused) return false;
  const placement second = check_target(target2);
  if (second == placement::refused) return false;
  if (!commit_target(source1, target1, first)) return false;
  if (!commit_target(source2, target2, second)) {
    // Undo the first placement: the first source goes back, its target's
    // file returns from "_old".
    std::rename(target1.c_str(), source1.c_str());
    if (first == placement::move_old) store_io::rename_no_replace(target1 + old_suffix, target1);
    return false;
  }
  return true;
}
