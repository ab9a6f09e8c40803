// Keys pressed through the X server, as a user presses them, so that a test
// sees what the toolkit really delivers (a field made without Enter
// processing never reports Enter, whatever its handlers say). Use from inside
// the modal loop of the dialog under test.
#pragma once

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/toplevel.h>
#include <wx/uiaction.h>

#include "gui_test_util.h"

namespace gui_test {

// Gives the named control of `top` the keyboard: the window is raised (on a
// display without a window manager that also hands it the X input focus),
// the pointer rests on the control, and the control takes the focus.
inline void give_keyboard(wxWindow* top, wxWindow* control) {
  if (auto* tl = dynamic_cast<wxTopLevelWindow*>(wxGetTopLevelParent(top))) tl->Raise();
  wxUIActionSimulator sim;
  const wxRect r = control->GetScreenRect();
  sim.MouseMove(r.x + r.width / 2, r.y + r.height / 2);
  control->SetFocus();
  wxTheApp->Yield(true);
}

// Enter typed into the named field of `top`. When the dialog is still modal
// five seconds later, the key did nothing: the test fails and the dialog is
// ended with wxID_ABORT so the test does not hang.
inline void key_enter(wxWindow* top, const char* name) {
  wxWindow* f = named(top, name);
  ASSERT_NE(f, nullptr) << name;
  give_keyboard(top, f);
  wxUIActionSimulator sim;
  sim.Char(WXK_RETURN);
  after(5000, [name] {
    if (wxDialog* d = modal_dialog()) {
      ADD_FAILURE() << "Enter in " << name << " did not end the dialog";
      d->EndModal(wxID_ABORT);
    }
  });
}

}  // namespace gui_test
