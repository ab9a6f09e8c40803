// The data folder settled at the start: a change of the program's own files
// that a crash cut off is completed when it had reached its commit point,
// else dropped, and every work file left behind (plain work copies
// included) is removed (store_io::repair_folder). One message says what was
// done; nothing is asked.
#pragma once

#include <wx/string.h>

extern const char* const repair_completed;  // the change was completed
extern const char* const repair_not_made;   // the change was dropped
extern const char* const repair_failed;     // the change could not be settled yet

// False when a journal was found that could not be settled (reported; its
// files stay for the next start).
bool repair_store(const wxString& secrets_dir);
