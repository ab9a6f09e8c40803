// Ends a dialog's modal run, or, for a dialog shown without one, hides it
// with the code as its return code.
#pragma once

#include <wx/dialog.h>

inline void end_dialog(wxDialog* d, int code) {
  if (d->IsModal()) {
    d->EndModal(code);
  } else {
    d->SetReturnCode(code);
    d->Hide();
  }
}
