// What the key list dialogs (the two key choosers and the two list editors)
// share around their logic: the guard is asked once, before the window
// exists, and a refusal makes ShowModal return at once with the dialog's
// refused code; the list shows the logic's rows; an idle timer hands every
// tick to the logic; and any handler's answer that names a code stops the
// timer and ends the dialog with it. Main thread only.
#pragma once

#include <functional>
#include <optional>
#include <utility>

#include <wx/dialog.h>
#include <wx/listbox.h>
#include <wx/timer.h>

#include "common/end_dialog.h"

class timed_list_dialog : public wxDialog {
public:
  int ShowModal() override {
    if (!opened_) return refused_code_;
    return wxDialog::ShowModal();
  }

protected:
  // A handler's answer: a code ends the dialog, nullopt keeps it open.
  using answer = std::optional<int>;

  explicit timed_list_dialog(int refused_code) : refused_code_(refused_code) {}
  ~timed_list_dialog() override { timer_.Stop(); }

  // Called once the layout is built: `opened` is the guard's verdict.
  void start(bool opened, wxListBox* list, const wxArrayString& rows, long timer_id,
             int timer_ms, std::function<answer()> tick) {
    opened_ = opened;
    Bind(wxEVT_TIMER, [this, tick = std::move(tick)](wxTimerEvent&) { finish(tick()); },
         timer_id);
    if (!rows.empty()) list->InsertItems(rows, 0);
    timer_.SetOwner(this, timer_id);
    if (opened_) timer_.Start(timer_ms, wxTIMER_CONTINUOUS);
  }

  // Routes a command event of control `id` to `handler`.
  void on(const wxEventTypeTag<wxCommandEvent>& type, long id, std::function<answer()> handler) {
    Bind(type, [this, handler = std::move(handler)](wxCommandEvent&) { finish(handler()); }, id);
  }

  void finish(answer code) {
    if (!code) return;
    timer_.Stop();
    end_dialog(this, *code);
  }

private:
  wxTimer timer_;
  bool opened_ = false;
  int refused_code_;
};
