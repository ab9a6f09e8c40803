// Driving dialogs under a real (virtual) X display: actions are queued on
// the main loop before ShowModal and run from inside its modal loop.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/colour.h>
#include <wx/dialog.h>
#include <wx/timer.h>
#include <wx/toplevel.h>
#include <wx/utils.h>

namespace gui_test {

inline wxWindow* named(wxWindow* top, const wxString& name) {
  return wxWindow::FindWindowByName(name, top);
}

// A click on the named button, as the toolkit delivers it.
inline void click(wxWindow* top, const wxString& name) {
  wxWindow* b = named(top, name);
  ASSERT_NE(b, nullptr) << name;
  wxCommandEvent ev(wxEVT_BUTTON, b->GetId());
  ev.SetEventObject(b);
  b->GetEventHandler()->ProcessEvent(ev);
}

// The title bar's close button.
inline void close_box(wxWindow* top) { top->Close(); }

// The Escape key as the dialog sees it before any control.
inline void press_escape(wxWindow* top) {
  wxKeyEvent ev(wxEVT_CHAR_HOOK);
  ev.m_keyCode = WXK_ESCAPE;
  ev.SetEventObject(top);
  top->GetEventHandler()->ProcessEvent(ev);
}

// The timers of the scheduled actions; a test ends before some of them fire,
// so they are freed by the fixture, not by themselves.
inline std::vector<std::unique_ptr<wxTimer>>& pending_timers() {
  static std::vector<std::unique_ptr<wxTimer>> timers;
  return timers;
}

// Runs `fn` once, `ms` milliseconds from now, on the main loop.
inline void after(int ms, std::function<void()> fn) {
  pending_timers().push_back(std::make_unique<wxTimer>());
  wxTimer* t = pending_timers().back().get();
  t->Bind(wxEVT_TIMER, [fn](wxTimerEvent&) { fn(); });
  t->StartOnce(ms);
}

// Base of every GUI test: drops the timers a test left behind.
class gui_case : public ::testing::Test {
protected:
  void TearDown() override { pending_timers().clear(); }
};

inline wxDialog* modal_dialog() {
  for (wxWindowList::compatibility_iterator n = wxTopLevelWindows.GetFirst(); n; n = n->GetNext()) {
    auto* d = dynamic_cast<wxDialog*>(n->GetData());
    if (d != nullptr && d->IsModal()) return d;
  }
  return nullptr;
}

// Waits (polling the main loop) until a modal dialog is up, then hands it to
// fn; gives up after about ten seconds.
inline void when_modal(std::function<void(wxDialog*)> fn, int tries = 200) {
  after(50, [fn, tries] {
    if (wxDialog* d = modal_dialog()) {
      fn(d);
    } else if (tries > 0) {
      when_modal(fn, tries - 1);
    } else {
      ADD_FAILURE() << "no modal dialog came up";
    }
  });
}

// Writes what the display shows in `r` (screen coordinates) to a PNG file,
// read from the X server at the moment of the call.
bool save_screen_rect(const wxRect& r, const wxString& file);

// The colour the display shows at one point (screen coordinates), read from
// the X server; not valid off the screen.
wxColour screen_pixel(const wxPoint& at);

// Copies what the window shows on screen into a PNG file. Tests run side by
// side on one display, each window at the default place; the window is first
// moved to `place`, a spot of its own, so no other window covers it.
inline bool save_screenshot(wxWindow* w, const wxString& file, wxPoint place) {
  w->Move(place);
  w->Raise();
  w->Update();
  wxTheApp->Yield(true);
  // Colours changed just before are drawn on the toolkit's next frames:
  // a few turns of the loop let them reach the screen.
  for (int turn = 0; turn < 5; ++turn) {
    wxMilliSleep(20);
    wxTheApp->Yield(true);
  }
  return save_screen_rect(w->GetScreenRect(), file);
}

// What the display shows of a field's background, as "#RRGGBB": a point a
// few pixels in from its right edge, half way down, where a left-aligned
// text rarely reaches. The toolkit draws a changed colour on a later frame
// of the main loop, not at the call that changes it, so the loop runs
// (about two seconds at most) until the point shows `expected`; what it
// shows last is returned. The window should be on the screen and uncovered
// (save_screenshot puts it so).
inline std::string shown_background(wxWindow* w, const wxColour& expected) {
  wxColour seen;
  for (int tries = 0; tries < 100; ++tries) {
    const wxRect r = w->GetScreenRect();
    seen = screen_pixel(wxPoint(r.GetRight() - 6, r.y + r.height / 2));
    if (seen == expected) break;
    wxMilliSleep(20);
    wxTheApp->Yield(true);
  }
  return seen.IsOk() ? seen.GetAsString(wxC2S_HTML_SYNTAX).ToStdString() : std::string();
}

}  // namespace gui_test
