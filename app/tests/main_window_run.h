// One run of the main window in the window tests: the window is made from
// the program's services, and `while_open` (which closes it) runs while it
// is open; the events are then spun until it is gone. Returns whether the
// start-up kept the window open.
#pragma once

#include <gtest/gtest.h>
#include <wx/weakref.h>

#include <functional>

#include "../../common/tests/gui_test_util.h"
#include "app/paxhold_frame.h"

namespace app_test {

inline bool run_main_window(frame_services& services,
                            const std::function<void(paxholdFrame&)>& while_open) {
  wxWeakRef<wxFrame> weak;
  bool open = false;
  {
    auto* frame = new paxholdFrame(nullptr, wxID_ANY, services);
    weak = frame;
    open = !frame->startup_result().close;
    if (open) {
      frame->Show();
      while_open(*frame);
    }
  }
  for (int i = 0; i < 200 && weak; ++i) {
    wxTheApp->Yield(true);
    wxTheApp->ProcessIdle();
  }
  EXPECT_FALSE(weak);
  gui_test::pending_timers().clear();
  return open;
}

}  // namespace app_test
