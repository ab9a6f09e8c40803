// One change of several files of a folder made whole or not at all, also
// across a crash, and the repair of a folder whose last change was cut off.
//
//   store_io::journal j(folder);
//   wxString w = j.add(target);   a new work file for `target` (a file of the
//                                 folder), created exclusively; write it
//   j.adopt(work, target);        a work file made otherwise (a name derived
//                                 from a work name) joins the change
//   j.also_remove(path);          a work file that goes when the change is
//                                 made (plain copies)
//   j.commit();                   the change, in four steps:
//     (a) every work file is flushed to disk and closed; each target that
//         exists keeps its old bytes under a backup work name (a hard link);
//     (b) the journal ".qk_journal" names each (work file, target, backup),
//         ends with its length and check sum, is flushed, and the folder
//         flushed: the commit point;
//     (c) each work file is renamed over its target; the folder is flushed;
//     (d) the backups and the other work files are removed, then the journal.
//   A failure before the commit point changes nothing. A failure after it
//   puts the backups back (the journal first turned into an undo journal,
//   so that a crash during the undo is undone at the next start too). In
//   both cases commit() is false and every target holds its old bytes. The
//   work files not committed are removed when the object dies.
//
// All work files of a data folder have names of one shape, ".qkw_" <stem>
// "." <six random characters> [derived suffix], made by
// work_file::create_unique; repair_folder() finds them by that shape alone.
//
// Every disk step asks store_io::step() first (the fault seam of the tests).
#pragma once

#include <string>
#include <vector>

#include <wx/string.h>

#include "common/store_io.h"

namespace store_io {

extern const char* const work_prefix;   // ".qkw_"
extern const char* const journal_name;  // ".qk_journal"

// A name (no folder) of the work-file shape of a data folder: the prefix,
// an older program's fixed work names and their derived names, and the
// temporary names of a staged_set.
bool is_work_name(const std::string& name);

class journal {
public:
  explicit journal(const wxString& folder);
  ~journal();
  journal(const journal&) = delete;
  journal& operator=(const journal&) = delete;

  // The new work file for `target` (folder + "/" + name), created
  // exclusively and empty; empty on failure.
  wxString add(const wxString& target);
  // A work file the caller made (a name of the work shape in the folder).
  // False when the name is not of that shape or not in the folder.
  bool adopt(const wxString& work, const wxString& target);
  void also_remove(const wxString& path) { extra_.push_back(path); }
  bool empty() const { return items_.empty(); }
  const wxString& folder() const { return folder_; }

  // True when every target holds its new bytes (see above).
  bool commit();
  // After a false commit: the change could not even be undone (a second
  // fault); the next repair_folder() completes it.
  bool pending() const { return pending_; }

private:
  struct item {
    std::string work;    // names in the folder
    std::string target;
    std::string backup;  // empty: the target did not exist
  };
  bool undo();
  void drop_backups();

  wxString folder_;
  std::string dir_;
  std::vector<item> items_;
  std::vector<wxString> extra_;
  bool committed_ = false;
  bool pending_ = false;
};

enum class repair_result {
  clean,        // nothing was found
  completed,    // a journal was found and its change completed
  not_made,     // the change was cut off before its commit point: work
                // files removed, nothing changed
  failed,       // a journal could not be completed (kept for the next try)
};

// Completes or undoes what a journal in `folder` names (a journal that does
// not read whole counts as none), then removes every work file and work
// folder of the data-folder shapes. Asks no question and reports nothing.
// From then on the process holds the folder (a shared lock); a folder held
// by another process (a second instance of the program, mid-change) is not
// touched: clean.
repair_result repair_folder(const wxString& folder);

}  // namespace store_io
