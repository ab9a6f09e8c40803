// Keys pressed through the X server, as a user presses them, so that a test
// sees what the toolkit really delivers (a field made without Enter
// processing never reports Enter, whatever its handlers say). Use from inside
// the modal loop of the dialog under test.
//
// GUI tests run side by side on one display, and any of them may raise its
// window and so take the input focus. While a key goes out, the window under
// test therefore holds the keyboard grab: the key reaches it wherever the
// focus is, and two tests never type at once (the second waits for the
// grab).
#pragma once

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <wx/app.h>
#include <wx/stopwatch.h>
#include <wx/toplevel.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include "gui_test_util.h"

namespace gui_test {

// The toolkit's keyboard grab, reached in the toolkit library the test has
// loaded already.
class keyboard_grab {
public:
  explicit keyboard_grab(wxWindow* top) {
    using default_display_fn = void*();
    using default_seat_fn = void*(void*);
    using widget_window_fn = void*(void*);
    using seat_grab_fn = int(void*, void*, int, int, void*, void*, void*, void*);
    auto* display = call<default_display_fn>("gdk_display_get_default");
    auto* seat = call<default_seat_fn>("gdk_display_get_default_seat");
    auto* window = call<widget_window_fn>("gtk_widget_get_window");
    auto* grab = call<seat_grab_fn>("gdk_seat_grab");
    if (!display || !seat || !window || !grab || !top->GetHandle()) return;
    display_ = display();
    seat_ = seat(display_);
    void* gdk_window = window(top->GetHandle());
    if (!seat_ || !gdk_window) return;
    constexpr int keyboard = 1 << 3;  // the seat's keyboard capability
    constexpr int grabbed = 0;
    wxStopWatch waited;
    while (waited.Time() < 10000) {
      if (grab(seat_, gdk_window, keyboard, 0, nullptr, nullptr, nullptr, nullptr) == grabbed) {
        held_ = true;
        return;
      }
      wxMilliSleep(20);  // another test is typing
    }
  }
  ~keyboard_grab() {
    if (!held_) return;
    using sync_fn = void(void*);
    using ungrab_fn = void(void*);
    // The server has taken the keys before the grab goes.
    if (auto* sync = call<sync_fn>("gdk_display_sync")) sync(display_);
    if (auto* ungrab = call<ungrab_fn>("gdk_seat_ungrab")) ungrab(seat_);
    if (auto* sync = call<sync_fn>("gdk_display_sync")) sync(display_);
  }
  bool held() const { return held_; }

private:
  template <typename F>
  static F* call(const char* name) {
    return reinterpret_cast<F*>(dlsym(RTLD_DEFAULT, name));
  }
  void* display_ = nullptr;
  void* seat_ = nullptr;
  bool held_ = false;
};

// Enter typed into the named field of `top`. When the dialog is still modal
// five seconds later, the key did nothing: the test fails and the dialog is
// ended with wxID_ABORT so the test does not hang.
inline void key_enter(wxWindow* top, const char* name) {
  wxWindow* f = named(top, name);
  ASSERT_NE(f, nullptr) << name;
  if (auto* tl = dynamic_cast<wxTopLevelWindow*>(wxGetTopLevelParent(top))) tl->Raise();
  f->SetFocus();
  wxTheApp->Yield(true);
  {
    keyboard_grab grab(wxGetTopLevelParent(top));
    EXPECT_TRUE(grab.held()) << "the keyboard stayed with another test";
    wxUIActionSimulator sim;
    sim.Char(WXK_RETURN);
  }
  after(5000, [name] {
    if (wxDialog* d = modal_dialog()) {
      ADD_FAILURE() << "Enter in " << name << " did not end the dialog";
      d->EndModal(wxID_ABORT);
    }
  });
}

}  // namespace gui_test
