// What the login dialogs' windows share: their font and the way a dialog
// ends (modal or not).
#pragma once

#include <wx/dialog.h>
#include <wx/font.h>

namespace login_gui {

inline wxFont sans(int points, bool bold = false) {
  return wxFont(points, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL,
                bold ? wxFONTWEIGHT_BOLD : wxFONTWEIGHT_NORMAL, false, "Sans",
                wxFONTENCODING_DEFAULT);
}

inline void finish(wxDialog* d, int code) {
  if (d->IsModal()) {
    d->EndModal(code);
  } else {
    d->SetReturnCode(code);
    d->Hide();
  }
}

}  // namespace login_gui
