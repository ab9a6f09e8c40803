// The window half of a file field that accepts dropped files; the rule it
// applies is single_file_drop (common/dialog_logic.h).
//
// single_file_drop_target(on_file): install with field->SetDropTarget(new
// single_file_drop_target(...)) (the window owns it). For a drop that holds
// at least one name it shows, until the handler ends (its rejection
// messages included), the busy cursor, every top-level window disabled and
// the busy notice "Adding file, wait please..." without a parent; they go in
// reverse order. An accepted file is handed to on_file while all three are
// still up; a refused drop changes nothing. A drop with no name does
// nothing at all. Main thread only, as every window.
//
// single_file_drop_target(on_file, busy): the same for a dialog whose timer
// ends it when idle: the dialog's busy flag is held set (busy_scope) over
// the whole drop, the rejection boxes included, so that no tick during an
// open box can wipe the keys and end the dialog under it.
#pragma once

#include <cstdint>
#include <functional>
#include <wx/dnd.h>

class single_file_drop_target : public wxFileDropTarget {
public:
  explicit single_file_drop_target(std::function<void(const wxString&)> on_file)
      : on_file_(std::move(on_file)) {}
  single_file_drop_target(std::function<void(const wxString&)> on_file, std::uint8_t& busy)
      : on_file_(std::move(on_file)), busy_(&busy) {}

  bool OnDropFiles(wxCoord x, wxCoord y, const wxArrayString& files) override;

private:
  std::function<void(const wxString&)> on_file_;
  std::uint8_t* busy_ = nullptr;
};
