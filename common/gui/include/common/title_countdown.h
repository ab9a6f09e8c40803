// The last seconds of a dialog that ends a fixed time after opening, counted
// down in its title once a second. The dialog's own timer ticks coarsely
// (every 30 s for the timestamp dialogs) and still decides when it ends;
// this only keeps the title true between two ticks.
#pragma once

#include <wx/timer.h>
#include <wx/toplevel.h>

#include "common/dialog_logic.h"

class title_countdown {
public:
  // The timer events of `timer_id` on `window` drive the countdown.
  title_countdown(wxTopLevelWindow* window, int timer_id) : window_(window), timer_(window, timer_id) {
    window_->Bind(wxEVT_TIMER, &title_countdown::on_second, this, timer_id);
  }
  ~title_countdown() { timer_.Stop(); }
  title_countdown(const title_countdown&) = delete;
  title_countdown& operator=(const title_countdown&) = delete;

  // After a tick of the dialog's timer, with the seconds it leaves.
  void tick(long long seconds_left) {
    left_ = seconds_left;
    show();
    if (left_ > 0 && left_ <= closing_countdown_seconds && !timer_.IsRunning()) timer_.Start(1000);
  }
  void stop() { timer_.Stop(); }

private:
  void on_second(wxTimerEvent&) {
    if (left_ > 0) --left_;
    show();
    if (left_ <= 0) timer_.Stop();
  }
  void show() { window_->SetTitle(closing_title(wxEmptyString, left_)); }

  wxTopLevelWindow* window_;
  wxTimer timer_;
  long long left_ = 0;
};
