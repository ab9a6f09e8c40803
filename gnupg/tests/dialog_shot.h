// The screenshot of a dialog in the GnuPG layer's GUI tests.
#pragma once

#include <wx/app.h>
#include <wx/utils.h>

#include "../../common/tests/gui_test_util.h"

namespace gnupg_test {

// A dialog that has just become modal may not be drawn yet: the screen
// copy waits for the display to catch up.
inline bool screenshot(wxWindow* w, const char* file, wxPoint place) {
  w->Move(place);
  for (int i = 0; i < 20; ++i) {
    wxTheApp->Yield(true);
    wxMilliSleep(20);
  }
  return gui_test::save_screenshot(w, file, place);
}

}  // namespace gnupg_test
