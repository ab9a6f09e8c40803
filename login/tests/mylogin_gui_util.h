// The login-dialog fixtures under a real display: the data-folder fixture
// of the logic tests, the GUI helpers, and a few control checks.
#pragma once

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "../../common/tests/gui_test_util.h"
#include "mylogin_test_util.h"

namespace login_test {

class login_gui_case : public login_case {
protected:
  void TearDown() override {
    gui_test::pending_timers().clear();
    login_case::TearDown();
  }
};

template <class W>
W* control(wxWindow* top, const char* name) {
  return dynamic_cast<W*>(gui_test::named(top, name));
}

// The control's label, font size and face.
inline void expect_text(wxWindow* top, const char* name, const char* label, int points) {
  wxWindow* w = gui_test::named(top, name);
  ASSERT_NE(w, nullptr) << name;
  EXPECT_EQ(w->GetLabel(), wxString::FromUTF8(label)) << name;
  EXPECT_EQ(w->GetFont().GetPointSize(), points) << name;
  EXPECT_EQ(w->GetFont().GetFaceName(), "Sans") << name;
}

inline void type(wxWindow* top, const char* name, const wxString& text) {
  auto* f = control<wxTextCtrl>(top, name);
  ASSERT_NE(f, nullptr) << name;
  f->ChangeValue(text);
}

inline wxString field(wxWindow* top, const char* name) {
  auto* f = control<wxTextCtrl>(top, name);
  return f ? f->GetValue() : wxString("<none>");
}

// Enter in a text field, as the toolkit reports it.
inline void press_enter(wxWindow* top, const char* name) {
  wxWindow* f = gui_test::named(top, name);
  ASSERT_NE(f, nullptr) << name;
  wxCommandEvent ev(wxEVT_TEXT_ENTER, f->GetId());
  ev.SetEventObject(f);
  f->GetEventHandler()->ProcessEvent(ev);
}

}  // namespace login_test
