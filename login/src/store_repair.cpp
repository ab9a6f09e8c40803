/*
 * Settles a key store change that was cut short: repair_store hands the folder to repair_folder
 * and turns the result into at most one message. True covers a change completed or dropped as well
 * as nothing to do; false is left for a repair that failed.
 */
#include "login/store_repair.h"

#include <wx/intl.h>

#include "common/report.h"
#include "common/store_journal.h"

const char* const repair_completed =
    "The last change of the key store was interrupted; it has been completed.";
const char* const repair_not_made =
    "The last change of the key store was interrupted; it was not made; nothing changed.";
const char* const repair_failed =
    "The last change of the key store was interrupted; it could not be completed yet.\n"
    "Keep the data folder as it is; the next start tries again.";

bool repair_store(const wxString& secrets_dir) {
  if (secrets_dir.empty()) return true;
  switch (store_io::repair_folder(secrets_dir)) {
    case store_io::repair_result::clean:
      return true;
    case store_io::repair_result::completed:
      news_message(wxGetTranslation(repair_completed));
      return true;
    case store_io::repair_result::not_made:
      news_message(wxGetTranslation(repair_not_made));
      return true;
    case store_io::repair_result::failed:
      // Leaves the switch, so a result without a case of its own would also end in the failure
      // message and false.
      break;
  }
  news_message(wxGetTranslation(repair_failed));
  return false;
}
